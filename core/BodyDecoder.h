// Turns the bytes of a fetched body into text by the character set its response declares.
#pragma once

#include <QByteArray>
#include <QString>

// contentType: the value of the response's "Content-Type" header, or a null QByteArray when
// the response had none.
QString DecodeResponseBody(const QByteArray &body, const QByteArray &contentType);
