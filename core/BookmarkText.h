// The bookmark file's text: byte-order marks, the system's 8-bit character set, and lines.
// Pure conversions between the file's bytes and the list of entries.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// The text encodings a bookmark file can be in. Ansi is the system's own character set (the
// locale's; a UTF-8 locale counts as the UTF-8 code page and is written with a mark).
enum class BookmarkEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

class BookmarkText
{
public:
    // The locale's character set (from the environment, as setlocale(LC_CTYPE, "") would
    // choose it), queried without changing the process's locale.
    static QByteArray SystemAnsiCodeset();

    // The entries held by the file's bytes and the encoding they were found in. ansiCodeset:
    // the character set a file without a mark is in, as nl_langinfo(CODESET) names it
    // ("UTF-8", "ISO-8859-1", "EUC-JP", ...).
    static QStringList Decode(QByteArrayView bytes, QByteArrayView ansiCodeset,
                              BookmarkEncoding *found = nullptr);

    // The file's bytes for the entries: the encoding's mark, then each entry and CR LF.
    // Characters the 8-bit character set cannot hold become "?".
    static QByteArray Encode(const QStringList &entries, BookmarkEncoding encoding,
                             QByteArrayView ansiCodeset);
};
