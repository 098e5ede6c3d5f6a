// The bookmark file on disk: POSIX reads, the atomic replacement at exit (with the ".bak" of a
// file that could not be read), the folder lock and sync, and the merge with another copy's save.
#include "core/BookmarkFile.h"

#include "core/BookmarkMerge.h"
#include "core/Exception.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

Exception CreateError(const QString &fileName, const QString &reason)
{
    return Exception(QStringLiteral("ファイル \"%1\" を作成できません。%2").arg(fileName, reason));
}

Exception WriteError()
{
    return Exception(QStringLiteral("ストリームへの書き込みエラー"));
}

// Reads the whole file; false with errno set when it cannot be opened or read.
bool ReadWholeFile(const QString &fileName, QByteArray *bytes)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
        bytes->reserve(qsizetype(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
        bytes->append(buffer, qsizetype(n));
    }
    ::close(fd);
    return true;
}

// Makes the rename of a new file into the folder last across a crash; best effort.
void SyncFolderOf(const QString &fileName)
{
    const QByteArray folder = QFile::encodeName(fileName.left(fileName.lastIndexOf(u'/') + 1));
    const int fd
        = ::open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString FolderOf(const QString &fileName)
{
    return fileName.left(fileName.lastIndexOf(u'/') + 1);
}

// Holds the folder's lock while one copy of the program reads, merges and replaces the file,
// so two copies closing at the same moment (a desktop session ending) take turns. Advisory and
// best effort: a folder that cannot be opened or locked is written without it.
class FolderLock
{
public:
    explicit FolderLock(const QString &folder)
    {
        const QByteArray name = QFile::encodeName(folder);
        fd_ = ::open(name.isEmpty() ? "." : name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) { }
        }
    }
    ~FolderLock()
    {
        if (fd_ >= 0)
            ::close(fd_); // releases the lock
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    int fd_ = -1;
};

} // namespace

BookmarkFile::BookmarkFile(QString fileName, QByteArray ansiCodeset)
    : fileName_(std::move(fileName)), readName_(fileName_), ansiCodeset_(std::move(ansiCodeset))
{
}

// The saved file as it is now; none when it exists but cannot be read.
std::optional<BookmarkFile::Snapshot> BookmarkFile::TakeSnapshot() const
{
    struct stat info;
    if (::stat(QFile::encodeName(fileName_).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return Snapshot {};
    Snapshot now { true, {} };
    if (!ReadWholeFile(fileName_, &now.Bytes))
        return std::nullopt;
    return now;
}

QStringList BookmarkFile::Load()
{
    struct stat info;
    if (::stat(QFile::encodeName(readName_).constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        read_ = QStringList();
        onDisk_ = TakeSnapshot().value_or(Snapshot {});
        return {};
    }

    QByteArray bytes;
    if (!ReadWholeFile(readName_, &bytes)) {
        readFailed_ = true;
        throw OpenError(readName_, errno);
    }
    BookmarkEncoding encoding;
    QStringList entries = BookmarkText::Decode(bytes, ansiCodeset_, &encoding);
    recorded_ = encoding;
    readFailed_ = false;
    read_ = entries;
    if (readName_ == fileName_)
        onDisk_ = Snapshot { true, std::move(bytes) };
    else
        onDisk_ = TakeSnapshot().value_or(Snapshot {});
    return entries;
}

void BookmarkFile::Save(const QStringList &entries, const QStringList &touched)
{
    if (read_ ? entries == *read_ : entries.isEmpty())
        return;

    // The user's data folder may not exist yet.
    const QString folder = FolderOf(fileName_);
    struct stat info;
    if (!folder.isEmpty() && ::stat(QFile::encodeName(folder).constData(), &info) != 0)
        QDir().mkpath(folder);
    FolderLock lock(folder);

    QStringList result = entries;
    if (read_) {
        // Another copy of the program saved since this run read the file: keep its changes.
        const std::optional<Snapshot> now = TakeSnapshot();
        if (now && *now != onDisk_) {
            BookmarkEncoding found = BookmarkEncoding::Ansi;
            const QStringList theirs = now->Exists
                ? BookmarkText::Decode(now->Bytes, ansiCodeset_, &found)
                : QStringList();
            if (now->Exists && !recorded_)
                recorded_ = found;
            result = MergeBookmarks(*read_, theirs, entries, touched);
            if (result == theirs) {
                read_ = theirs;
                onDisk_ = *now;
                return;
            }
        }
    }

    QByteArray bytes
        = BookmarkText::Encode(result, recorded_.value_or(BookmarkEncoding::Ansi), ansiCodeset_);
    Write(bytes);
    if (read_) {
        read_ = result;
        onDisk_ = Snapshot { true, std::move(bytes) };
    }
}

void BookmarkFile::Write(const QByteArray &bytes)
{
    // Only the file read at start is kept when it could not be read; one beside a read-only
    // program is never written.
    const bool keepOld = readFailed_ && readName_ == fileName_;
    // An existing file that may not be written is refused, as creating it over would be; the
    // system's own reason is the one shown.
    const QByteArray target = QFile::encodeName(fileName_);
    struct stat info;
    if (::stat(target.constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            throw CreateError(fileName_, SystemErrorText(EISDIR));
        if (::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
            throw CreateError(fileName_, SystemErrorText(errno));
    }

    QSaveFile file(fileName_);
    if (!file.open(QIODevice::WriteOnly))
        throw CreateError(fileName_, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw WriteError(); // file's destructor discards the temporary file

    // The file that could not be read at start still holds the old entries: keep it.
    bool movedAway = false;
    if (keepOld && ::lstat(target.constData(), &info) == 0) {
        const QString backupName = fileName_ + QStringLiteral(".bak");
        const QByteArray backup = QFile::encodeName(backupName);
        const QByteArray fresh = backup + ".new";
        // A second name for the same file keeps it even if the replacement below fails; where
        // that is refused (for instance a file of another user), the file is moved instead.
        ::unlink(fresh.constData());
        if (::linkat(AT_FDCWD, target.constData(), AT_FDCWD, fresh.constData(), AT_SYMLINK_FOLLOW)
            == 0) {
            if (::rename(fresh.constData(), backup.constData()) != 0) {
                const int error = errno;
                ::unlink(fresh.constData());
                throw CreateError(backupName, SystemErrorText(error));
            }
        } else if (::rename(target.constData(), backup.constData()) == 0) {
            movedAway = true;
        } else {
            throw CreateError(backupName, SystemErrorText(errno));
        }
    }

    if (!file.commit()) {
        if (movedAway)
            ::rename(QFile::encodeName(fileName_ + QStringLiteral(".bak")).constData(),
                     target.constData());
        if (file.error() == QFileDevice::RenameError)
            throw CreateError(fileName_, file.errorString());
        throw WriteError();
    }
    // The replacement inherits the old file's permissions; when those kept it from being read,
    // the next start would fail again, so its owner may at least read and write it.
    if (keepOld && ::stat(target.constData(), &info) == 0)
        ::chmod(target.constData(), (info.st_mode & 07777) | S_IRUSR | S_IWUSR);
    SyncFolderOf(fileName_);
    readFailed_ = false;
}
