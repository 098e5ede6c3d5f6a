// Turns bytes in a named character set into text: Qt's own converters for UTF-8 and
// ISO-8859-1, ICU for every other name ICU knows.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

class CharsetConverter
{
public:
    // The converter's own name for charsetName ("UTF-8" for "utf8", "ISO-8859-1" for
    // "Latin1"), or nothing when the name is unknown. Letter case, "-", "_" and blanks in the
    // name do not matter.
    static std::optional<QByteArray> CanonicalName(QByteArrayView charsetName);

    // The bytes decoded by the named character set, or nothing when the name is unknown or the
    // converter fails. Malformed or unmapped input becomes U+FFFD; a byte order mark at the start
    // is not part of the text ("UTF-16" and "UTF-32" read it to choose the byte order).
    static std::optional<QString> Decode(QByteArrayView bytes, QByteArrayView charsetName);
};
