// Reads a "Content-Type" value: its media type and its "charset" parameter.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

class MediaType
{
public:
    // Never fails: an empty or malformed value gives an empty type and no charset.
    static MediaType Parse(QByteArrayView value);

    // Lower case, surrounding blanks removed ("text", "html").
    const QByteArray &Type() const { return type_; }
    const QByteArray &Subtype() const { return subtype_; }
    // The first "charset" parameter with its quotes removed; empty when written as "charset=".
    const std::optional<QByteArray> &Charset() const { return charset_; }

private:
    QByteArray type_;
    QByteArray subtype_;
    std::optional<QByteArray> charset_;
};
