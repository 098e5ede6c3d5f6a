// The bookmark file's bytes, its reading rules, and saving that never loses the old file:
// real failures of the file system (size limit, full tmpfs, refused permissions) included.
#include "platform/files/BookmarkFile.h"

#include "core/Exception.h"
#include "support/AsOtherUser.h"
#include "support/BookmarkTestBytes.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using E = BookmarkEncoding;

// A file that cannot be opened gives a marker text instead of an empty array, so a comparison with
// an expected empty file cannot pass by mistake.
QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// Returns void because the ASSERT macros need it. A failed ASSERT here leaves only this helper:
// the test is marked as failed, but the caller goes on with its next line.
void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Gives 0 when stat fails, so a missing file fails any comparison with a real mode such as 0600.
// The mask drops the file type bits and keeps the permission, set-id and sticky bits. stat follows
// a symbolic link, so the mode is that of its target.
mode_t ModeOf(const QString &path)
{
    struct stat info
    {
    };
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// Hidden and System are included so that a temporary file left behind by a save, even a dot file,
// shows up in the comparison. Sorting by name makes the result comparable with a fixed list.
QStringList FolderEntries(const QString &path)
{
    return QDir(path).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Turns the outcome of an action into a text that can be compared. Only Exception is caught:
// anything else travels on to the test framework, which reports it as a failure. The marker at the
// end tells "nothing was thrown" apart from an exception with an empty message.
QString ErrorMessage(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

// The expected message is built from strerror at run time, so the tests do not depend on one
// wording of the system's error texts.
QString SystemText(int error)
{
    return QString::fromLocal8Bit(strerror(error));
}

// Makes a repeatable list that is hard to store: empty entries, characters outside Latin-1, an
// emoji that takes two UTF-16 units, and spaces at both ends that a trimming reader would lose.
// For example, 0 gives a page address, 1 the Japanese text, 2 the padded text and 7 an empty
// entry.
QStringList ManyEntries(int count)
{
    QStringList entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Must be asked before the remainders of 3: 7 % 3 is 1, so entry 7 would otherwise become
        // Japanese text and the list would hold no empty entry.
        if (i % 1000 == 7)
            entries << QString();
        else if (i % 3 == 0)
            entries << QStringLiteral("https://example.com/page/%1?q=%2").arg(i).arg(i * 7);
        else if (i % 3 == 1)
            entries << QStringLiteral("検索 ことば %1 😀").arg(i);
        else
            entries << QStringLiteral("  Mixed Case %1  ").arg(i);
    }
    return entries;
}

// ---- Whole files ----------------------------------------------------------------------------

class BookmarkFileOnDisk : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs with an
        // unusable folder.
        ASSERT_TRUE(dir.isValid());
        // Lets the other user of AsOtherUser into the folder.
        ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        path = dir.filePath(QStringLiteral("MyApp.dat"));
    }

    // Each test gets its own fixture object and so its own folder, which is removed with its
    // contents when the fixture is destroyed.
    QTemporaryDir dir;
    QString path;
};

// One row: the bytes on disk before the run, the codeset handed to BookmarkFile, and the exact
// bytes expected once the entry "z" has been added and saved.
struct WriteBackCase
{
    const char *name;
    QByteArray original;
    const char *codeset;
    QByteArray writtenBack;
};
// The framework finds this by argument lookup, so it has to stay in the namespace of the type.
// Without it, a failure would print the raw bytes of the struct.
void PrintTo(const WriteBackCase &c, std::ostream *os)
{
    *os << c.name;
}

class BookmarkFileWriteBack : public BookmarkFileOnDisk,
                              public testing::WithParamInterface<WriteBackCase>
{
};

// Loads, appends one entry and saves, then compares whole files byte by byte. A mark at the start
// decides the encoding and is written again. In the row with "a\nb\rc" the lone breaks split three
// entries, and the save ends each of them, and "z", with CR LF.
TEST_P(BookmarkFileWriteBack, KeepsTheEncodingItWasReadIn)
{
    const WriteBackCase &c = GetParam();
    WriteBytes(path, c.original);

    BookmarkFile file(path, c.codeset);
    QStringList entries = file.Load();
    ASSERT_FALSE(entries.isEmpty());
    entries.append("z"); // an unchanged list would not be written at all
    file.Save(entries);

    EXPECT_EQ(ReadBytes(path), c.writtenBack);
    // The lock file stays after a save. Any third name would be a leftover of the writing.
    EXPECT_EQ(FolderEntries(dir.path()), QStringList({ "MyApp.dat", "MyApp.dat.lock" }));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, BookmarkFileWriteBack, testing::Values(
    WriteBackCase{"Utf8Mark", B("\xEF\xBB\xBF\xE6\x97\xA5\r\nb\r\n"), Latin1Locale,
                  B("\xEF\xBB\xBF\xE6\x97\xA5\r\nb\r\nz\r\n")},
    WriteBackCase{"Utf16LittleEndianMark", B("\xFF\xFE" "a\0\r\0\n\0\xE5\x65\r\0\n\0"), Latin1Locale,
                  B("\xFF\xFE" "a\0\r\0\n\0\xE5\x65\r\0\n\0z\0\r\0\n\0")},
    WriteBackCase{"Utf16BigEndianMark", B("\xFE\xFF" "\0a\0\r\0\n\x65\xE5\0\r\0\n"), Latin1Locale,
                  B("\xFE\xFF" "\0a\0\r\0\n\x65\xE5\0\r\0\n\0z\0\r\0\n")},
    WriteBackCase{"EightBitWithoutMark", B("caf\xE9\r\nb\r\n"), Latin1Locale,
                  B("caf\xE9\r\nb\r\nz\r\n")},
    WriteBackCase{"Utf8LocaleGainsMark", B("\xE6\x97\xA5\r\n"), Utf8Locale,
                  B("\xEF\xBB\xBF\xE6\x97\xA5\r\nz\r\n")},
    WriteBackCase{"LoneBreaksBecomeCrLf", B("a\nb\rc"), Latin1Locale,
                  B("a\r\nb\r\nc\r\nz\r\n")}
), [](const testing::TestParamInfo<WriteBackCase> &info) { return std::string(info.param.name); });
// clang-format on

class BookmarkFileRoundTrip : public BookmarkFileOnDisk, public testing::WithParamInterface<E>
{
};

// Writes with one BookmarkFile and reads with a second one, so nothing remembered by the writer
// can hide an error in the bytes on disk.
TEST_P(BookmarkFileRoundTrip, HundredThousandEntriesComeBackUnchanged)
{
    const QStringList entries = ManyEntries(100000);
    // A file in the wanted encoding makes the writer use it.
    const QByteArray marks[] = { "", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF" };
    // The enum value is the index, so the marks must stand in the order of the enumerators: none
    // for Ansi, then UTF-8, UTF-16 little endian and UTF-16 big endian.
    WriteBytes(path, marks[int(GetParam())]);
    BookmarkFile writer(path, Utf8Locale);
    // A file that holds only a mark, or nothing, has no entries. This load must come before the
    // save, because it is what tells the writer which encoding to use.
    ASSERT_TRUE(writer.Load().isEmpty());
    writer.Save(entries);

    // The reader gets a different locale from the writer's on purpose: the entries come back right
    // only if the mark in the file decides, not the locale.
    BookmarkFile reader(path, Latin1Locale);
    EXPECT_EQ(reader.Load(), entries);
    // Without a mark under a UTF-8 locale the writer adds the UTF-8 mark, so the reader records
    // Utf8 for the Ansi case. The other encodings are recorded as they were.
    const E expected = GetParam() == E::Ansi ? E::Utf8 : GetParam();
    EXPECT_EQ(reader.RecordedEncoding(), expected);
}

// Test names may hold only letters, digits and underscores and must differ from one another. The
// switch has no default, so a compiler that warns about unhandled enumerators points here when one
// is added.
std::string EncodingName(const testing::TestParamInfo<E> &info)
{
    switch (info.param) {
    case E::Ansi:
        return "AnsiUtf8Locale";
    case E::Utf8:
        return "Utf8";
    case E::Utf16LE:
        return "Utf16LE";
    case E::Utf16BE:
        return "Utf16BE";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Encodings, BookmarkFileRoundTrip,
                         testing::Values(E::Ansi, E::Utf8, E::Utf16LE, E::Utf16BE), EncodingName);

TEST_F(BookmarkFileOnDisk, MissingFileGivesEmptyListAndFirstSaveCreatesIt)
{
    BookmarkFile file(path, Latin1Locale);
    EXPECT_TRUE(file.Load().isEmpty());
    // No encoding is recorded for a missing file, which is different from an unreadable one:
    // ReadFailed stays false and the first save makes no ".bak".
    EXPECT_FALSE(file.RecordedEncoding().has_value());
    EXPECT_FALSE(file.ReadFailed());

    file.Save({ "alpha", "beta" });

    EXPECT_EQ(ReadBytes(path), B("alpha\r\nbeta\r\n"));
    EXPECT_EQ(FolderEntries(dir.path()), QStringList({ "MyApp.dat", "MyApp.dat.lock" }));
}

// Without a list read at start there is nothing an empty list could have emptied.
TEST_F(BookmarkFileOnDisk, EmptyListWithoutReadWritesNothing)
{
    BookmarkFile noFile(path, Latin1Locale);
    noFile.Save({});
    EXPECT_FALSE(QFile::exists(path));
}

// A folder under the file's name counts as nothing to read, so the start shows no error. Only the
// save reports it, with EISDIR, and the folder must still be there afterwards.
TEST_F(BookmarkFileOnDisk, FolderInPlaceOfFileIsNotReadButRefusesTheSave)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("MyApp.dat"));
    BookmarkFile file(path, Latin1Locale);
    EXPECT_TRUE(file.Load().isEmpty());
    EXPECT_FALSE(file.ReadFailed());

    const QString message = ErrorMessage([&] { file.Save({ "a" }); });

    EXPECT_EQ(message,
              QStringLiteral("ファイル \"%1\" を作成できません。%2").arg(path, SystemText(EISDIR)));
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(FolderEntries(dir.path()), QStringList({ "MyApp.dat", "MyApp.dat.lock" }));
}

// ---- A file that cannot be read at start ---------------------------------------------------

class BookmarkFileUnreadable : public BookmarkFileOnDisk, public testing::WithParamInterface<bool>
{
};

// Parameter: whether the save at exit also runs as the user who could not read the file
// (then the file is moved to the .bak, since a second name for another user's file is refused).
TEST_P(BookmarkFileUnreadable, ShowsOpenErrorAndSaveKeepsOldBytesAsBak)
{
    const bool saveAsSameUser = GetParam();
    if (saveAsSameUser && geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user";
    const QByteArray old = B("\xEF\xBB\xBF"
                             "old one\r\nold two\r\n");
    // The bytes have to be written before the mode changes. Mode 0202 gives no one the right to
    // read, but root is not held by mode bits, which is why the load below runs as the other user.
    WriteBytes(path, old);
    // Write-only: it can be replaced, but not read.
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0202), 0);
    // An older backup is replaced by the file that could not be read now.
    WriteBytes(path + ".bak", "older backup");

    BookmarkFile file(path, Latin1Locale);
    QString message;
    {
        AsOtherUser other;
        message = ErrorMessage([&] { file.Load(); });
    }
    EXPECT_EQ(message,
              QStringLiteral("ファイル %1 は開けません。 %2 ").arg(path, SystemText(EACCES)));
    EXPECT_TRUE(file.ReadFailed());

    // The two branches reach the same result by different means, so the checks that follow are
    // shared.
    if (saveAsSameUser) {
        AsOtherUser other;
        file.Save({ "new" });
    } else {
        file.Save({ "new" });
    }

    // The new file can be read by whoever wrote it, so the next start does not fail again.
    struct stat info;
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // The ".bak" still has the write-only mode of the old file, so it must be made readable before
    // its bytes can be compared when the tests do not run as root.
    ASSERT_EQ(chmod(QFile::encodeName(path + ".bak").constData(), 0644), 0);
    EXPECT_EQ(ReadBytes(path + ".bak"), old);
    EXPECT_EQ(ReadBytes(path), B("new\r\n"));
    EXPECT_EQ(FolderEntries(dir.path()),
              QStringList({ "MyApp.dat", "MyApp.dat.bak", "MyApp.dat.lock" }));
}

INSTANTIATE_TEST_SUITE_P(SaveUser, BookmarkFileUnreadable, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "SameUser" : "Owner");
                         });

TEST_F(BookmarkFileOnDisk, UnreadableFileBehindSymlinkIsKeptNotItsLink)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
    const QString real = dir.filePath("real/list");
    const QByteArray old = B("old\r\n");
    WriteBytes(real, old);
    ASSERT_EQ(chmod(QFile::encodeName(real).constData(), 0202), 0);
    // The target is relative and resolves from the folder that holds the link, so this leads to
    // the file written above.
    ASSERT_TRUE(QFile::link("real/list", path));

    BookmarkFile file(path, Latin1Locale);
    {
        AsOtherUser other;
        // Makes sure the load really failed; otherwise the save would have no reason to keep a
        // ".bak" and the checks below would test nothing.
        EXPECT_NE(ErrorMessage([&] { file.Load(); }), "<no error>");
    }
    file.Save({ "new" });

    ASSERT_EQ(chmod(QFile::encodeName(path + ".bak").constData(), 0644), 0);
    EXPECT_EQ(ReadBytes(path + ".bak"), old);
    EXPECT_EQ(ReadBytes(path), B("new\r\n"));
}

// The counterpart to the unreadable cases: after a successful load the old content is simply
// replaced, in the order of the given list, and no backup appears.
TEST_F(BookmarkFileOnDisk, ReadableFileLeavesNoBak)
{
    WriteBytes(path, "a\r\n");
    BookmarkFile file(path, Latin1Locale);
    ASSERT_EQ(file.Load(), QStringList { "a" });
    file.Save({ "b", "a" });
    EXPECT_EQ(ReadBytes(path), B("b\r\na\r\n"));
    EXPECT_EQ(FolderEntries(dir.path()), QStringList({ "MyApp.dat", "MyApp.dat.lock" }));
}

// ---- A file that cannot be created or written at exit --------------------------------------

TEST_F(BookmarkFileOnDisk, FolderThatIsAFileRaisesCreateError)
{
    // A plain file stands where a folder is needed, so any path through it fails with ENOTDIR, for
    // root as well.
    WriteBytes(dir.filePath("plain"), "x");
    const QString inside = dir.filePath(QStringLiteral("plain/MyApp.dat"));
    BookmarkFile file(inside, Latin1Locale);

    EXPECT_EQ(
        ErrorMessage([&] { file.Save({ "a" }); }),
        QStringLiteral("ファイル \"%1\" を作成できません。%2").arg(inside, SystemText(ENOTDIR)));
}

TEST_F(BookmarkFileOnDisk, ReadOnlyFolderRaisesCreateErrorAndKeepsOldFile)
{
    const QByteArray old = B("one\r\ntwo\r\n");
    WriteBytes(path, old);
    BookmarkFile file(path, Latin1Locale);
    // Loaded while everything is still allowed, so that the later failure can only come from the
    // save.
    ASSERT_EQ(file.Load(), QStringList({ "one", "two" }));
    // The file itself may be written: only the folder refuses.
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0666), 0);
    const QByteArray folder = QFile::encodeName(dir.path());
    ASSERT_EQ(chmod(folder.constData(), 0555), 0);

    QString message;
    {
        AsOtherUser other;
        message = ErrorMessage([&] { file.Save({ "three" }); });
    }
    // Write permission must come back before the test ends, or an ordinary user could not delete
    // the temporary folder's contents.
    ASSERT_EQ(chmod(folder.constData(), 0755), 0);

    EXPECT_EQ(message,
              QStringLiteral("ファイル \"%1\" を作成できません。%2").arg(path, SystemText(EACCES)));
    EXPECT_EQ(ReadBytes(path), old);
    // No lock file here, unlike in the other failed saves: the folder refuses every new name, the
    // lock's included.
    EXPECT_EQ(FolderEntries(dir.path()), QStringList { "MyApp.dat" });
}

// The folder is open to everyone, so replacing the file by a rename would be possible. The save
// must still refuse because the file's own mode forbids writing, and the lock file shows that it
// got as far as creating one.
TEST_F(BookmarkFileOnDisk, ReadOnlyFileRaisesCreateErrorAndStaysAsItWas)
{
    const QByteArray old = B("one\r\n");
    WriteBytes(path, old);
    BookmarkFile file(path, Latin1Locale);
    ASSERT_EQ(file.Load(), QStringList { "one" });
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0444), 0);

    QString message;
    {
        AsOtherUser other;
        message = ErrorMessage([&] { file.Save({ "two" }); });
    }

    EXPECT_EQ(message,
              QStringLiteral("ファイル \"%1\" を作成できません。%2").arg(path, SystemText(EACCES)));
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(FolderEntries(dir.path()), QStringList({ "MyApp.dat", "MyApp.dat.lock" }));
}

// Lowers the largest file this process may write, so a write fails part-way with EFBIG.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Must come before the limit is lowered. The default action of SIGXFSZ ends the process;
        // with the signal ignored, the write returns EFBIG and the code under test can report it.
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        // Starting from the old values keeps the hard limit as it was. Only the soft limit goes
        // down, and a process may raise that again without special rights.
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // The limit holds for the whole process, so the object should live only around the save. It is
    // lifted before the signal handler returns, in the reverse order of the constructor.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }
    // A copy would restore the limit and the handler a second time, possibly while the original is
    // still meant to hold them.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool Active() const { return active_; }

private:
    rlimit old_ {};
    sighandler_t oldHandler_;
    bool active_ = false;
};

TEST_F(BookmarkFileOnDisk, WriteFailingPartWayKeepsOldFileByteIdentical)
{
    const QByteArray old = BookmarkText::Encode(ManyEntries(100), E::Utf16LE, Latin1Locale);
    WriteBytes(path, old);
    BookmarkFile file(path, Latin1Locale);
    ASSERT_EQ(file.Load().size(), 100);

    QString message;
    {
        // 64 KiB is far too little for the new list: its roughly 6,600 "Mixed Case" entries alone
        // take at least 18 bytes each with their line end, about 118,000 bytes.
        FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.Active());
        message = ErrorMessage([&] { file.Save(ManyEntries(20000)); });
    }

    EXPECT_EQ(message, QStringLiteral("ストリームへの書き込みエラー"));
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(FolderEntries(dir.path()), QStringList({ "MyApp.dat", "MyApp.dat.lock" }));
}

// A small tmpfs that runs full: the disk-full case itself. Needs the right to mount.
class SmallTmpfs
{
public:
    explicit SmallTmpfs(const QString &where) : where_(QFile::encodeName(where))
    {
        mounted_ = mount("tmpfs", where_.constData(), "tmpfs", 0, "size=64k,mode=0777") == 0;
    }
    ~SmallTmpfs()
    {
        // MNT_DETACH takes the mount out of the tree even if something in it is still open. The
        // object is local to the test and so dies before the fixture's folder, which could not be
        // removed with a file system mounted in it.
        if (mounted_)
            umount2(where_.constData(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs &) = delete;
    SmallTmpfs &operator=(const SmallTmpfs &) = delete;
    bool Mounted() const { return mounted_; }

private:
    QByteArray where_;
    bool mounted_ = false;
};

TEST_F(BookmarkFileOnDisk, FullDiskKeepsOldFileByteIdentical)
{
    const QString folder = dir.filePath("small");
    ASSERT_TRUE(QDir(dir.path()).mkdir("small"));
    SmallTmpfs tmpfs(folder);
    if (!tmpfs.Mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here: " << strerror(errno);
    const QString target = folder + "/MyApp.dat";
    const QByteArray old = B("\xEF\xBB\xBF"
                             "kept\r\n");
    WriteBytes(target, old);
    BookmarkFile file(target, Latin1Locale);
    ASSERT_EQ(file.Load(), QStringList { "kept" });

    EXPECT_EQ(ErrorMessage([&] { file.Save(ManyEntries(20000)); }),
              QStringLiteral("ストリームへの書き込みエラー"));
    EXPECT_EQ(ReadBytes(target), old);
    // The half-written data must be gone as well as harmless: if it stayed, it would go on filling
    // the tmpfs and the second save below could fail too.
    EXPECT_EQ(FolderEntries(folder), QStringList({ "MyApp.dat", "MyApp.dat.lock" }));

    // With room again, the same save succeeds.
    file.Save({ "fits" });
    EXPECT_EQ(ReadBytes(target),
              B("\xEF\xBB\xBF"
                "fits\r\n"));
}

// ---- Private from the first byte ------------------------------------------------------------

struct PrivacyCase
{
    const char *name;
    mode_t existing; // the file's mode before the save; 0 for no file
    bool missingFolders; // the file's folder and its parent do not exist yet
};
void PrintTo(const PrivacyCase &c, std::ostream *os)
{
    *os << c.name;
}

class BookmarkFilePrivacy : public BookmarkFileOnDisk,
                            public testing::WithParamInterface<PrivacyCase>
{
};

// Under the usual umask, a file created the ordinary way could be read by every user of the
// machine; one replaced would keep whatever others were allowed before.
TEST_P(BookmarkFilePrivacy, SavedFileAndMadeFoldersAreTheUsersAlone)
{
    const PrivacyCase &c = GetParam();
    // With 022, files made the ordinary way would get 0644 and folders 0755, so the strict modes
    // below must come from the code itself. The mask belongs to the process and is put back right
    // after the save.
    const mode_t oldMask = umask(022);
    const QString target = c.missingFolders ? dir.filePath("made/Quillmoor/MyApp.dat") : path;
    if (c.existing != 0) {
        WriteBytes(target, "old\r\n");
        ASSERT_EQ(chmod(QFile::encodeName(target).constData(), c.existing), 0);
    }
    BookmarkFile file(target, Latin1Locale);
    file.Load();
    file.Save({ "new" });
    umask(oldMask);

    EXPECT_EQ(ReadBytes(target), B("new\r\n"));
    EXPECT_EQ(ModeOf(target), 0600u);
    // The lock file is checked too, since it is created beside the list by the same save.
    EXPECT_EQ(ModeOf(target + ".lock"), 0600u);
    if (c.missingFolders) {
        // Both levels were missing, and both must be private, not just the innermost one.
        EXPECT_EQ(ModeOf(dir.filePath("made/Quillmoor")), 0700u);
        EXPECT_EQ(ModeOf(dir.filePath("made")), 0700u);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, BookmarkFilePrivacy, testing::Values(
    PrivacyCase{"NewFile", 0, false},
    PrivacyCase{"NewFileInNewFolders", 0, true},
    PrivacyCase{"ReplacesReadableByAll", 0644, false},
    PrivacyCase{"ReplacesWritableByAll", 0666, false}
), [](const testing::TestParamInfo<PrivacyCase> &info) { return std::string(info.param.name); });
// clang-format on

// ---- A file too large to be a bookmark list --------------------------------------------------

struct SizeCase
{
    const char *name;
    // The largest row is 4 GiB, whose low 32 bits are all zero: a size squeezed into 32 bits would
    // pass for an empty file. The shift is done on a qint64 because it would overflow an int.
    qint64 size;
    bool read;
};
void PrintTo(const SizeCase &c, std::ostream *os)
{
    *os << c.name;
}

class BookmarkFileSize : public BookmarkFileOnDisk, public testing::WithParamInterface<SizeCase>
{
};

// Over the limit, the file is treated as one that cannot be read: the open error is shown, the
// file is left as it is, and the save at exit keeps it as the ".bak".
TEST_P(BookmarkFileSize, OverTheLimitIsNotReadAndKeptAsBak)
{
    const SizeCase &c = GetParam();
    {
        // Holes read as NUL bytes: one entry, without the disk space.
        QFile big(path);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(c.size));
    }
    // Taken after the block above has closed the file, so later differences can only come from the
    // load or the save.
    const QDateTime written = QFileInfo(path).lastModified();

    BookmarkFile file(path, Latin1Locale);
    QStringList entries;
    const QString message = ErrorMessage([&] { entries = file.Load(); });
    if (c.read) {
        EXPECT_EQ(message, "<no error>");
        ASSERT_EQ(entries.size(), 1);
        // Under the Latin-1 locale each NUL byte becomes one character, and with no line break
        // among them the single entry is as long as the file.
        EXPECT_EQ(entries.front().size(), c.size);
        return;
    }
    EXPECT_EQ(message,
              QStringLiteral("ファイル %1 は開けません。 %2 ").arg(path, SystemText(EFBIG)));
    EXPECT_TRUE(file.ReadFailed());
    // The list stays empty because Load throws before the assignment in the lambda takes place.
    EXPECT_TRUE(entries.isEmpty());
    EXPECT_EQ(QFileInfo(path).size(), c.size);
    EXPECT_EQ(QFileInfo(path).lastModified(), written);

    file.Save({ "new" });
    EXPECT_EQ(ReadBytes(path), B("new\r\n"));
    EXPECT_EQ(QFileInfo(path + ".bak").size(), c.size);
    // Equal size and time show that the old file was kept itself; a plain copy would have a new
    // time and would need the bytes read.
    EXPECT_EQ(QFileInfo(path + ".bak").lastModified(), written);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, BookmarkFileSize, testing::Values(
    SizeCase{"AtTheLimit", BookmarkFile::MaxSize, true},
    SizeCase{"OneByteOver", BookmarkFile::MaxSize + 1, false},
    SizeCase{"FarOver", qint64(4) << 30, false}
), [](const testing::TestParamInfo<SizeCase> &info) { return std::string(info.param.name); });
// clang-format on

} // namespace
