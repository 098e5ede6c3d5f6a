// Finds the character set an XML document names for itself: its byte order mark, the byte
// pattern of "<?xml" in a 16- or 32-bit encoding, or the declaration's "encoding".
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

struct XmlEncoding
{
    QByteArray Charset; // as written in the document, or a UTF name for a mark or pattern
    qsizetype MarkLength = 0; // bytes of the byte order mark to pass over before decoding
    bool Declared = false; // named by an encoding declaration read as 8-bit text
};

// Nothing when the document names no character set.
std::optional<XmlEncoding> SniffXmlEncoding(QByteArrayView document);
