// What the bookmark file tests share: readable failure output for texts and bytes, byte
// literals that may hold NUL, and the two system character sets they switch between.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray &b, std::ostream *os)
{
    *os << b.toHex(' ').toStdString();
}

inline constexpr const char *Latin1Locale = "ISO-8859-1";
inline constexpr const char *Utf8Locale = "UTF-8";

inline QByteArray Bytes(const char *data, size_t size)
{
    return QByteArray(data, qsizetype(size));
}
// A string literal's bytes, NULs included.
#define B(literal) Bytes(literal, sizeof(literal) - 1)
