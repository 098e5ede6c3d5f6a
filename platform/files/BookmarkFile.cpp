#include "platform/files/BookmarkFile.h"

#include "core/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
// Descriptor work QSaveFile cannot do: a new file created 0600 (mkostemp), a lock file never
// followed through a link and waited for only so long (flock), the data on disk before the
// rename (fsync), so a crash or another user can neither read nor lose the list.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

QString SystemErrorText(int error)
{
    return QString::fromLocal8Bit(strerror(error));
}

Exception OpenError(const QString &fileName, int error)
{
    return Exception(
        QStringLiteral("ファイル %1 は開けません。 %2 ").arg(fileName, SystemErrorText(error)));
}

Exception CreateError(const QString &fileName, int error)
{
    return Exception(QStringLiteral("ファイル \"%1\" を作成できません。%2")
                         .arg(fileName, SystemErrorText(error)));
}

Exception WriteError()
{
    return Exception(QStringLiteral("ストリームへの書き込みエラー"));
}

// Closes a descriptor on every path.
class Descriptor
{
public:
    explicit Descriptor(int fd) : fd_(fd) { }
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int Get() const { return fd_; }
    // Closes now, reporting the error a delayed write may only show here.
    bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

enum class ReadOutcome { NoFile, Read, Failed };

// Reads the whole file when a file (not a folder) of that name exists. Failed, with *error,
// when it cannot be opened or read, or is larger than BookmarkFile::MaxSize.
ReadOutcome ReadWholeFile(const QString &fileName, QByteArray *bytes, int *error)
{
    const QByteArray name = QFile::encodeName(fileName);
    struct stat info;
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return ReadOutcome::NoFile;
    // Not blocking: a name replaced by a pipe meanwhile must not hold the start.
    Descriptor fd(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) {
        *error = errno;
        return *error == ENOENT ? ReadOutcome::NoFile : ReadOutcome::Failed;
    }
    if (::fstat(fd.Get(), &info) != 0) {
        *error = errno;
        return ReadOutcome::Failed;
    }
    if (!S_ISREG(info.st_mode))
        return ReadOutcome::NoFile;
    if (info.st_size > BookmarkFile::MaxSize) {
        *error = EFBIG;
        return ReadOutcome::Failed;
    }
    bytes->reserve(qsizetype(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n == 0)
            return ReadOutcome::Read;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return ReadOutcome::Failed;
        }
        // The file may grow while it is read.
        if (bytes->size() + n > BookmarkFile::MaxSize) {
            *error = EFBIG;
            return ReadOutcome::Failed;
        }
        bytes->append(buffer, qsizetype(n));
    }
}

// Makes the rename of a new file into the folder last across a crash; best effort.
void SyncFolder(const QString &folder)
{
    Descriptor fd(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0)
        ::fsync(fd.Get());
}

// Lets copies of the program take turns to read, merge and replace the file, so that copies
// closing at the same moment (a desktop session ending) usually find each other's changes at
// once. The lock is a file of this user's own, which no other user can open, let alone hold.
// It only spares work: a save that replaces the file checks what it replaced (see
// BookmarkFile::Replace), so nothing is lost without it (on a file system that cannot swap two
// names, a moment between check and rename stays open). That is why the wait is bounded and
// then the save goes on, where a tool whose lock is its only guard (git) gives up: a copy that
// hangs while holding the lock can hang neither this one's exit nor cost it its list.
class SaveLock
{
public:
    explicit SaveLock(const QString &name)
        : fd_(::open(QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                     0600))
    {
        struct stat info;
        if (fd_.Get() < 0 || ::fstat(fd_.Get(), &info) != 0 || !S_ISREG(info.st_mode)
            || info.st_uid != ::geteuid())
            return;
        std::chrono::milliseconds delay { 1 };
        std::chrono::milliseconds waited { 0 };
        while (::flock(fd_.Get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK || waited >= BookmarkFile::LockWait)
                return;
            std::this_thread::sleep_for(delay);
            waited += delay;
            delay = std::min(delay * 2, std::chrono::milliseconds(100));
        }
    }
    // Closing the descriptor releases the lock.

private:
    Descriptor fd_;
};

} // namespace

BookmarkFile::BookmarkFile(QString fileName, QByteArray ansiCodeset)
    : fileName_(std::move(fileName)), readName_(fileName_), sync_(std::move(ansiCodeset))
{
}

// The saved file as it is now; none when it exists but cannot be read.
std::optional<BookmarkSync::Snapshot> BookmarkFile::TakeSnapshot() const
{
    BookmarkSync::Snapshot now;
    int error = 0;
    switch (ReadWholeFile(fileName_, &now.Bytes, &error)) {
    case ReadOutcome::NoFile:
        return BookmarkSync::Snapshot {};
    case ReadOutcome::Failed:
        return std::nullopt;
    case ReadOutcome::Read:
        break;
    }
    now.Exists = true;
    return now;
}

QStringList BookmarkFile::Load()
{
    QByteArray bytes;
    int error = 0;
    switch (ReadWholeFile(readName_, &bytes, &error)) {
    case ReadOutcome::NoFile:
        readFailed_ = false;
        return sync_.Read(std::nullopt, TakeSnapshot().value_or(BookmarkSync::Snapshot {}));
    case ReadOutcome::Failed:
        readFailed_ = true;
        throw OpenError(readName_, error);
    case ReadOutcome::Read:
        break;
    }
    readFailed_ = false;
    const BookmarkSync::Snapshot saved = readName_ == fileName_
        ? BookmarkSync::Snapshot { true, bytes }
        : TakeSnapshot().value_or(BookmarkSync::Snapshot {});
    return sync_.Read(bytes, saved);
}

void BookmarkFile::Save(const QStringList &entries, const QStringList &touched)
{
    if (!sync_.Changed(entries))
        return;

    PrepareFolder();
    const QFileInfo file(fileName_);
    SaveLock lock(QDir(file.absolutePath()).filePath(file.fileName() + QStringLiteral(".lock")));

    const std::optional<BookmarkSync::Snapshot> now = TakeSnapshot();
    std::optional<BookmarkSync::Write> plan = sync_.Plan(entries, touched, now);
    if (!plan)
        return;
    // A file that cannot be read may still hold entries worth having: it is kept. One beside
    // a read-only program is never written, so it needs no keeping.
    const bool keepOld = (readFailed_ && readName_ == fileName_) || !now;
    Replace(*plan, now, touched, keepOld);
    readFailed_ = false;
    sync_.Written(std::move(*plan));
}

// Another copy may save between this one's read of the file and its replacement (when the lock
// wait ran out, or a copy saves without taking turns). The new file is therefore swapped with
// the old one in one step (RENAME_EXCHANGE), which hands this save the very file it replaced:
// when that is not the file the plan was made from, its entries are added to a new plan,
// which replaces this save's own file in turn, until the file replaced is the one expected.
// Every replaced file is thus looked at by exactly one save, so no copy's entries are lost.
void BookmarkFile::Replace(BookmarkSync::Write &plan,
                           std::optional<BookmarkSync::Snapshot> expected,
                           const QStringList &touched, bool keepOld) const
{
    for (;;) {
        const Installed installed = Install(plan.Bytes, expected, keepOld);
        keepOld = false;
        std::optional<BookmarkSync::Write> next;
        switch (installed.Outcome) {
        case Installed::Done:
            return;
        case Installed::Swapped:
            if (installed.Replaced == expected)
                return;
            next = sync_.Rebase(plan, expected, installed.Replaced, touched);
            expected = BookmarkSync::Snapshot { true, plan.Bytes };
            if (!next)
                return;
            break;
        case Installed::FileChanged: {
            // Nothing was installed: plan again over the file as it is now.
            const std::optional<BookmarkSync::Snapshot> found = TakeSnapshot();
            next = sync_.Rebase(plan, expected, found, touched);
            expected = found;
            break;
        }
        }
        if (next)
            plan = std::move(*next);
    }
}

// Creates the missing folders up to the file's, each accessible to this user alone; a private
// folder that exists is narrowed to its owner, when that is this user.
void BookmarkFile::PrepareFolder() const
{
    constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
        | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    const QString folder = QFileInfo(fileName_).absolutePath();
    QStringList missing;
    for (QString at = folder; !QFileInfo::exists(at) && !QDir(at).isRoot();
         at = QFileInfo(at).absolutePath())
        missing.prepend(at);
    for (const QString &at : std::as_const(missing)) {
        if (!QDir().mkdir(at, OwnerOnly))
            break; // the save that follows reports why
    }
    if (!privateFolder_)
        return;
    const QFileInfo info(folder);
    if (info.isDir() && info.ownerId() == ::geteuid()
        && (info.permissions() & ~OwnerOnly) != QFile::Permissions())
        QFile::setPermissions(folder, OwnerOnly);
}

BookmarkFile::Installed BookmarkFile::Install(const QByteArray &bytes,
                                              const std::optional<BookmarkSync::Snapshot> &expected,
                                              bool keepOld) const
{
    // A symbolic link in the user's own folder says where the user keeps the list: the file it
    // leads to is replaced, not the link.
    const QFileInfo named(fileName_);
    QString targetName = fileName_;
    if (named.isSymLink())
        targetName = named.exists() ? named.canonicalFilePath() : named.symLinkTarget();
    const QFileInfo target(targetName);
    const QByteArray targetPath = QFile::encodeName(targetName);

    // An existing file that may not be written is refused, as creating it over would be; the
    // system's own reason is the one shown.
    struct stat info;
    if (::stat(targetPath.constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            throw CreateError(fileName_, EISDIR);
        if (::faccessat(AT_FDCWD, targetPath.constData(), W_OK, AT_EACCESS) != 0)
            throw CreateError(fileName_, errno);
    }

    // The new contents go to a file of their own beside the target, private from the start
    // (mkostemp creates it 0600), which then replaces the target in one step.
    QByteArray tempPath = QFile::encodeName(
        QDir(target.absolutePath()).filePath(u'.' + target.fileName() + QStringLiteral(".XXXXXX")));
    Descriptor fd(::mkostemp(tempPath.data(), O_CLOEXEC));
    if (fd.Get() < 0)
        throw CreateError(fileName_, errno);
    // Removed on every path, unless renamed into place: after a swap it holds the file replaced.
    struct TempFile
    {
        const QByteArray &path;
        bool renamed = false;
        ~TempFile()
        {
            if (!renamed)
                ::unlink(path.constData());
        }
    } temp { tempPath };

    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd.Get(), bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw WriteError();
        done += n;
    }
    if (::fsync(fd.Get()) != 0 || !fd.Close())
        throw WriteError();

    // The file that could not be read still holds the old entries: keep it.
    const QString backupName = fileName_ + QStringLiteral(".bak");
    const QByteArray backup = QFile::encodeName(backupName);
    bool movedAway = false;
    if (keepOld && ::lstat(targetPath.constData(), &info) == 0) {
        const QByteArray fresh = backup + ".new";
        // A second name for the same file keeps it even if the replacement below fails; where
        // that is refused (for instance a file of another user), the file is moved instead.
        ::unlink(fresh.constData());
        if (::linkat(AT_FDCWD, targetPath.constData(), AT_FDCWD, fresh.constData(),
                     AT_SYMLINK_FOLLOW)
            == 0) {
            if (::rename(fresh.constData(), backup.constData()) != 0) {
                const int error = errno;
                ::unlink(fresh.constData());
                throw CreateError(backupName, error);
            }
        } else if (::rename(targetPath.constData(), backup.constData()) == 0) {
            movedAway = true;
        } else {
            throw CreateError(backupName, errno);
        }
    }

    Installed installed;
    const bool fileExpected = !expected || expected->Exists;
    int error = 0;
    if (fileExpected && !movedAway) {
        if (::renameat2(AT_FDCWD, tempPath.constData(), AT_FDCWD, targetPath.constData(),
                        RENAME_EXCHANGE)
            == 0) {
            // The temporary name now holds the file replaced.
            installed.Outcome = Installed::Swapped;
            QByteArray replaced;
            int readError = 0;
            switch (ReadWholeFile(QFile::decodeName(tempPath), &replaced, &readError)) {
            case ReadOutcome::NoFile:
                installed.Replaced = BookmarkSync::Snapshot {};
                break;
            case ReadOutcome::Read:
                installed.Replaced = BookmarkSync::Snapshot { true, replaced };
                break;
            case ReadOutcome::Failed:
                // What cannot be read cannot be merged: it is kept, not dropped.
                if (::rename(tempPath.constData(), backup.constData()) != 0)
                    throw CreateError(backupName, errno);
                break;
            }
            SyncFolder(target.absolutePath());
            return installed;
        }
        error = errno;
        if (error != ENOENT && error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
            throw CreateError(fileName_, error);
    }
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP) {
        // No file to replace (or it went meanwhile): create it, unless another copy just did.
        if (::renameat2(AT_FDCWD, tempPath.constData(), AT_FDCWD, targetPath.constData(),
                        RENAME_NOREPLACE)
            == 0) {
            temp.renamed = true;
            SyncFolder(target.absolutePath());
            installed.Outcome = Installed::Done;
            return installed;
        }
        error = errno;
        if (error == EEXIST) {
            installed.Outcome = Installed::FileChanged;
            return installed;
        }
        if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
            throw CreateError(fileName_, error);
    }

    // A file system that can neither swap nor refuse to replace: the file is compared with
    // the one expected right before the rename, which leaves another copy only that moment.
    if (!movedAway && TakeSnapshot() != expected) {
        installed.Outcome = Installed::FileChanged;
        return installed;
    }
    if (::rename(tempPath.constData(), targetPath.constData()) != 0) {
        const int renameError = errno;
        if (movedAway)
            ::rename(backup.constData(), targetPath.constData());
        throw CreateError(fileName_, renameError);
    }
    temp.renamed = true;
    SyncFolder(target.absolutePath());
    installed.Outcome = Installed::Done;
    return installed;
}
