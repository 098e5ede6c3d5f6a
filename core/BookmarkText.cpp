// The bookmark file's text: byte-order marks, the system character set through iconv, and
// line breaks. The 8-bit conversions are glibc's, as every other program on the system reads
// that character set; ICU's tables differ (Shift_JIS byte 5C is U+00A5 here, U+005C in ICU).
#include "core/BookmarkText.h"

#include <QStringDecoder>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

namespace {

const QByteArray Utf8Mark("\xEF\xBB\xBF");
const QByteArray Utf16LeMark("\xFF\xFE");
const QByteArray Utf16BeMark("\xFE\xFF");

// A conversion descriptor released on every path.
class Iconv
{
public:
    Iconv(const char *to, const char *from) : cd_(iconv_open(to, from)) { }
    ~Iconv()
    {
        if (IsOpen())
            iconv_close(cd_);
    }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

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
    char *in = const_cast<char *>(input.data());
    size_t inLeft = size_t(input.size());
    qsizetype used = 0;

    auto step = [&](char **inPtr, size_t *inLeftPtr) {
        char *out = output.data() + used;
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

QByteArray EncodeAnsi(const QString &text, QByteArrayView codeset)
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

QByteArray EncodeUtf16(const QString &text, bool littleEndian)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    if (littleEndian)
        qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
    else
        qToBigEndian<char16_t>(text.utf16(), text.size(), bytes.data());
    return bytes;
}

// Lines end at CR LF, a lone CR or a lone LF; text after the last break is a last entry.
QStringList SplitLines(const QString &text)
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

} // namespace

QByteArray BookmarkText::SystemAnsiCodeset()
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

QStringList BookmarkText::Decode(QByteArrayView bytes, QByteArrayView ansiCodeset,
                                 BookmarkEncoding *found)
{
    BookmarkEncoding encoding = BookmarkEncoding::Ansi;
    QString text;
    if (bytes.startsWith(Utf8Mark)) {
        encoding = BookmarkEncoding::Utf8;
        text = DecodeUtf8(bytes.sliced(Utf8Mark.size()));
    } else if (bytes.startsWith(Utf16LeMark)) {
        encoding = BookmarkEncoding::Utf16LE;
        text = DecodeUtf16(bytes.sliced(Utf16LeMark.size()), true);
    } else if (bytes.startsWith(Utf16BeMark)) {
        encoding = BookmarkEncoding::Utf16BE;
        text = DecodeUtf16(bytes.sliced(Utf16BeMark.size()), false);
    } else {
        text = DecodeAnsi(bytes, ansiCodeset);
    }
    if (found)
        *found = encoding;
    return SplitLines(text);
}

QByteArray BookmarkText::Encode(const QStringList &entries, BookmarkEncoding encoding,
                                QByteArrayView ansiCodeset)
{
    QString text;
    qsizetype length = 0;
    for (const QString &entry : entries)
        length += entry.size() + 2;
    text.reserve(length);
    for (const QString &entry : entries) {
        text += entry;
        text += u"\r\n";
    }

    if (encoding == BookmarkEncoding::Ansi && IsUtf8Codeset(ansiCodeset))
        encoding = BookmarkEncoding::Utf8;
    switch (encoding) {
    case BookmarkEncoding::Utf8:
        return Utf8Mark + text.toUtf8();
    case BookmarkEncoding::Utf16LE:
        return Utf16LeMark + EncodeUtf16(text, true);
    case BookmarkEncoding::Utf16BE:
        return Utf16BeMark + EncodeUtf16(text, false);
    case BookmarkEncoding::Ansi:
        break;
    }
    return EncodeAnsi(text, ansiCodeset);
}
