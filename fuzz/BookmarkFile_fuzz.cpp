// The bookmark file reader over any bytes, and the writer/reader round trip over any entries.
// Input: one byte choosing the encoding and the system character set, then either the file's
// bytes (reader) or entries separated by LF (round trip, see FuzzText.h), chosen by its low bit.
#include "FuzzText.h"

#include "core/BookmarkText.h"
#include "core/Pcre2Pattern.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

void Require(bool condition, const char *what)
{
    if (!condition) {
        fprintf(stderr, "violated: %s\n", what);
        abort();
    }
}

const QByteArray Codesets[] = { "UTF-8",  "ISO-8859-1",     "EUC-JP",      "SHIFT_JIS",
                                "CP1252", "ANSI_X3.4-1968", "ISO-8859-15", "GB18030" };
const BookmarkEncoding Encodings[] = { BookmarkEncoding::Ansi, BookmarkEncoding::Utf8,
                                       BookmarkEncoding::Utf16LE, BookmarkEncoding::Utf16BE };

bool HasLineBreak(const QString &entry)
{
    return entry.contains(u'\r') || entry.contains(u'\n');
}

bool StartsWithMark(const QByteArray &bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE")
        || bytes.startsWith("\xFE\xFF");
}

// Whether the system character set holds every character of the entries, each on its own.
// Answers are kept per character set and character: each one costs two conversions.
bool AnsiHolds(const QStringList &entries, const QByteArray &codeset)
{
    static std::map<std::pair<QByteArray, QString>, bool> known;
    for (const QString &entry : entries) {
        for (qsizetype i = 0; i < entry.size(); ++i) {
            const qsizetype length = entry[i].isHighSurrogate() && i + 1 < entry.size() ? 2 : 1;
            const QString character = entry.mid(i, length);
            i += length - 1;
            const auto [it, added] = known.try_emplace({ codeset, character }, false);
            if (added) {
                const QStringList one { character };
                it->second
                    = BookmarkText::Decode(
                          BookmarkText::Encode(one, BookmarkEncoding::Ansi, codeset), codeset)
                    == one;
            }
            if (!it->second)
                return false;
        }
    }
    return true;
}

void Read(const QByteArray &bytes, const QByteArray &codeset)
{
    BookmarkEncoding found = BookmarkEncoding::Ansi;
    const QStringList entries = BookmarkText::Decode(bytes, codeset, &found);
    for (const QString &entry : entries)
        Require(!HasLineBreak(entry), "no entry read holds a line break");
    // What was read is written back in the same encoding and read again unchanged, unless the
    // system character set cannot hold a character that stood in for an undecodable byte.
    const QByteArray written = BookmarkText::Encode(entries, found, codeset);
    if (found != BookmarkEncoding::Ansi || AnsiHolds(entries, codeset))
        Require(BookmarkText::Decode(written, codeset) == entries, "read, write, read again");
}

void RoundTrip(const QStringList &entries, BookmarkEncoding encoding, const QByteArray &codeset)
{
    const QByteArray bytes = BookmarkText::Encode(entries, encoding, codeset);
    BookmarkEncoding found = BookmarkEncoding::Ansi;
    const QStringList read = BookmarkText::Decode(bytes, codeset, &found);
    Require(read.size() == entries.size()
                || (encoding == BookmarkEncoding::Ansi && StartsWithMark(bytes)
                    && found != BookmarkEncoding::Ansi),
            "as many entries come back as were written");

    bool representable = true;
    switch (encoding) {
    case BookmarkEncoding::Utf16LE:
    case BookmarkEncoding::Utf16BE:
        break;
    case BookmarkEncoding::Utf8:
        for (const QString &entry : entries)
            representable = representable && Pcre2Pattern::IsValidUtf16(entry);
        break;
    case BookmarkEncoding::Ansi:
        for (const QString &entry : entries)
            representable = representable && Pcre2Pattern::IsValidUtf16(entry);
        representable = representable && AnsiHolds(entries, codeset);
        // Without a mark, text that happens to begin with the bytes of one is read as UTF: the
        // format cannot tell them apart.
        if (StartsWithMark(bytes) && found != BookmarkEncoding::Utf8)
            representable = false;
        break;
    }
    if (representable)
        Require(read == entries, "every entry without a line break comes back unchanged");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    const QByteArray &codeset = Codesets[(mode >> 1) % (sizeof Codesets / sizeof Codesets[0])];
    if ((mode & 1) == 0) {
        Read(QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)), codeset);
        return 0;
    }
    const BookmarkEncoding encoding = Encodings[(mode >> 4) % 4];
    QStringList entries = FuzzText::FromBytes(data + 1, size - 1).split(u'\n');
    if (entries.size() == 1 && entries.first().isEmpty())
        entries.clear();
    for (QString &entry : entries)
        entry.remove(u'\r');
    RoundTrip(entries, encoding, codeset);
    return 0;
}
