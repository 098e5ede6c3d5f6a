// Reading and writing the bookmark file: byte-order marks, the system character set through
// iconv, line breaks, and the atomic replacement of the file at exit.
#include "core/BookmarkFile.h"

#include "core/Exception.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <QStringDecoder>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray utf8Mark("\xEF\xBB\xBF");
const QByteArray utf16LEMark("\xFF\xFE");
const QByteArray utf16BEMark("\xFE\xFF");

QString SystemErrorText(int error)
{
    return QString::fromLocal8Bit(strerror(error));
}

Exception OpenError(const QString& fileName, int error)
{
    return Exception(
        QStringLiteral("ファイル %1 は開けません。 %2 ").arg(fileName, SystemErrorText(error)));
}

Exception CreateError(const QString& fileName, const QString& reason)
{
    return Exception(QStringLiteral("ファイル \"%1\" を作成できません。%2").arg(fileName, reason));
}

Exception WriteError()
{
    return Exception(QStringLiteral("ストリームへの書き込みエラー"));
}

// A conversion descriptor released on every path.
class Iconv
{
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) { }
    ~Iconv()
    {
        if (IsOpen())
            iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool IsOpen() const { return cd_ != iconv_t(-1); }
    iconv_t Handle() const { return cd_; }

private:
    iconv_t cd_;
};

// A UTF-8 locale counts as the UTF-8 code page; so does a character set iconv does not know,
// because UTF-8 is the one choice that cannot lose a character.
bool IsUtf8Codeset(QByteArrayView codeset)
{
    QByteArray name = codeset.toByteArray().toUpper();
    name.replace('-', "").replace('_', "");
    if (name == "UTF8")
        return true;
    Iconv probe("UTF-16LE", codeset.toByteArray().constData());
    return !probe.IsOpen();
}

// Runs one iconv conversion over the whole input. onInvalid is called with the remaining input
// when iconv meets a sequence it cannot convert; it appends a substitute to the output and
// returns how many input bytes to skip (0: stop).
template<typename OnInvalid>
QByteArray Convert(iconv_t cd, QByteArrayView input, OnInvalid onInvalid)
{
    QByteArray output;
    output.resize(input.size() * 2 + 16);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = size_t(input.size());
    qsizetype used = 0;

    auto step = [&](char** inPtr, size_t* inLeftPtr) {
        char* out = output.data() + used;
        size_t outLeft = size_t(output.size() - used);
        const size_t result = iconv(cd, inPtr, inLeftPtr, &out, &outLeft);
        const int error = result == size_t(-1) ? errno : 0;
        used = out - output.data();
        return error;
    };
    auto append = [&](QByteArrayView bytes) {
        if (output.size() - used < bytes.size())
            output.resize(output.size() * 2 + bytes.size());
        memcpy(output.data() + used, bytes.data(), size_t(bytes.size()));
        used += bytes.size();
    };

    while (inLeft > 0) {
        const int error = step(&in, &inLeft);
        if (error == E2BIG) {
            output.resize(output.size() * 2);
        } else if (error == EILSEQ || error == EINVAL) {
            const size_t skip = onInvalid(QByteArrayView(in, qsizetype(inLeft)), append);
            if (skip == 0 || skip > inLeft)
                break;
            in += skip;
            inLeft -= skip;
        } else if (error != 0) {
            break;
        }
    }
    // Return a stateful character set to its initial shift state.
    for (;;) {
        if (step(nullptr, nullptr) != E2BIG)
            break;
        output.resize(output.size() * 2);
    }
    output.truncate(used);
    return output;
}

// UTF-8 text after the mark: a further U+FEFF belongs to the first entry, so it is kept
// (QString::fromUtf8 would drop it as another mark).
QString DecodeUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QString DecodeAnsi(QByteArrayView bytes, QByteArrayView codeset)
{
    if (IsUtf8Codeset(codeset))
        return DecodeUtf8(bytes);

    Iconv iconv("UTF-16LE", codeset.toByteArray().constData());
    // A byte that does not begin a valid character becomes U+FFFD; decoding goes on after it.
    const QByteArray utf16 = Convert(iconv.Handle(), bytes, [](QByteArrayView, auto append) {
        append("\xFD\xFF");
        return size_t(1);
    });
    QString text(utf16.size() / 2, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(utf16.constData(), text.size(), text.data());
    return text;
}

QByteArray EncodeAnsi(const QString& text, QByteArrayView codeset)
{
    Iconv iconv(codeset.toByteArray().constData(), "UTF-16LE");
    QByteArray utf16(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(text.utf16(), text.size(), utf16.data());
    // A character the set cannot hold becomes "?"; a surrogate pair is one character.
    return Convert(iconv.Handle(), utf16, [](QByteArrayView rest, auto append) {
        append("?");
        if (rest.size() >= 4) {
            const char16_t first = qFromLittleEndian<char16_t>(rest.data());
            const char16_t second = qFromLittleEndian<char16_t>(rest.data() + 2);
            if (QChar::isHighSurrogate(first) && QChar::isLowSurrogate(second))
                return size_t(4);
        }
        return size_t(2);
    });
}

QString DecodeUtf16(QByteArrayView bytes, bool littleEndian)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    if (littleEndian)
        qFromLittleEndian<char16_t>(bytes.data(), text.size(), text.data());
    else
        qFromBigEndian<char16_t>(bytes.data(), text.size(), text.data());
    // An odd last byte is half a character.
    if (bytes.size() % 2)
        text.append(QChar::ReplacementCharacter);
    return text;
}

QByteArray EncodeUtf16(const QString& text, bool littleEndian)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    if (littleEndian)
        qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
    else
        qToBigEndian<char16_t>(text.utf16(), text.size(), bytes.data());
    return bytes;
}

// Lines end at CR LF, a lone CR or a lone LF; text after the last break is a last entry.
QStringList SplitLines(const QString& text)
{
    QStringList entries;
    const qsizetype size = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        entries.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        entries.append(text.mid(start));
    return entries;
}

// Reads the whole file; false with errno set when it cannot be opened or read.
bool ReadWholeFile(const QString& fileName, QByteArray* bytes)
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
void SyncFolderOf(const QString& fileName)
{
    const QByteArray folder = QFile::encodeName(fileName.left(fileName.lastIndexOf(u'/') + 1));
    const int fd
        = ::open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

BookmarkFile::BookmarkFile(QString fileName, QByteArray ansiCodeset)
    : fileName_(std::move(fileName)), ansiCodeset_(std::move(ansiCodeset))
{
}

QByteArray BookmarkFile::SystemAnsiCodeset()
{
    // A locale object of its own leaves the process's global locale alone.
    locale_t locale = newlocale(LC_CTYPE_MASK, "", locale_t(nullptr));
    if (!locale)
        locale = newlocale(LC_CTYPE_MASK, "C", locale_t(nullptr));
    if (!locale)
        return QByteArrayLiteral("ANSI_X3.4-1968");
    const QByteArray codeset(nl_langinfo_l(CODESET, locale));
    freelocale(locale);
    return codeset;
}

QStringList BookmarkFile::Decode(QByteArrayView bytes, QByteArrayView ansiCodeset,
                                 BookmarkEncoding* found)
{
    BookmarkEncoding encoding = BookmarkEncoding::Ansi;
    QString text;
    if (bytes.startsWith(utf8Mark)) {
        encoding = BookmarkEncoding::Utf8;
        text = DecodeUtf8(bytes.sliced(utf8Mark.size()));
    } else if (bytes.startsWith(utf16LEMark)) {
        encoding = BookmarkEncoding::Utf16LE;
        text = DecodeUtf16(bytes.sliced(utf16LEMark.size()), true);
    } else if (bytes.startsWith(utf16BEMark)) {
        encoding = BookmarkEncoding::Utf16BE;
        text = DecodeUtf16(bytes.sliced(utf16BEMark.size()), false);
    } else {
        text = DecodeAnsi(bytes, ansiCodeset);
    }
    if (found)
        *found = encoding;
    return SplitLines(text);
}

QByteArray BookmarkFile::Encode(const QStringList& entries, BookmarkEncoding encoding,
                                QByteArrayView ansiCodeset)
{
    QString text;
    qsizetype length = 0;
    for (const QString& entry : entries)
        length += entry.size() + 2;
    text.reserve(length);
    for (const QString& entry : entries) {
        text += entry;
        text += u"\r\n";
    }

    if (encoding == BookmarkEncoding::Ansi && IsUtf8Codeset(ansiCodeset))
        encoding = BookmarkEncoding::Utf8;
    switch (encoding) {
    case BookmarkEncoding::Utf8:
        return utf8Mark + text.toUtf8();
    case BookmarkEncoding::Utf16LE:
        return utf16LEMark + EncodeUtf16(text, true);
    case BookmarkEncoding::Utf16BE:
        return utf16BEMark + EncodeUtf16(text, false);
    case BookmarkEncoding::Ansi:
        break;
    }
    return EncodeAnsi(text, ansiCodeset);
}

QStringList BookmarkFile::Load()
{
    struct stat info;
    if (::stat(QFile::encodeName(fileName_).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};

    QByteArray bytes;
    if (!ReadWholeFile(fileName_, &bytes)) {
        readFailed_ = true;
        throw OpenError(fileName_, errno);
    }
    BookmarkEncoding encoding;
    QStringList entries = Decode(bytes, ansiCodeset_, &encoding);
    recorded_ = encoding;
    readFailed_ = false;
    return entries;
}

void BookmarkFile::Save(const QStringList& entries)
{
    if (entries.isEmpty())
        return;
    const QByteArray bytes
        = Encode(entries, recorded_.value_or(BookmarkEncoding::Ansi), ansiCodeset_);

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
    if (readFailed_ && ::lstat(target.constData(), &info) == 0) {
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
    if (readFailed_ && ::stat(target.constData(), &info) == 0)
        ::chmod(target.constData(), (info.st_mode & 07777) | S_IRUSR | S_IWUSR);
    SyncFolderOf(fileName_);
    readFailed_ = false;
}
