// Turns fuzzer bytes into UTF-16 text that keeps ASCII readable (so seeds and dictionaries are
// plain text) while still reaching every code unit, lone surrogates included.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace FuzzText {

// Code units the parsers treat specially: line terminators beyond ASCII, surrogates, the byte
// order mark, letters whose case folding is unusual, characters beyond Latin-1.
inline constexpr char16_t Special[] = {
    0x0085, 0x2028, 0x2029, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xD83D, 0xDE00, 0xFEFF, 0xFFFD,
    0x00A0, 0x00DF, 0x1E9E, 0x0130, 0x0131, 0x017F, 0x212A, 0x00E9, 0x00C9, 0x3042, 0x6771,
    0xFF0F, 0xFF1A, 0x2215, 0x0000, 0x00FF, 0x0100, 0x03A3, 0x03C2, 0xFB00, 0x0345,
};

// Bytes below 0x80 stand for themselves; 0x80 to 0xEF pick a code unit of Special; 0xF0 to 0xFF
// followed by two bytes give that big-endian code unit.
inline QString FromBytes(const uint8_t *data, size_t size)
{
    QString text;
    text.reserve(qsizetype(size));
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        if (b < 0x80) {
            text.append(QChar(char16_t(b)));
        } else if (b < 0xF0) {
            text.append(QChar(Special[(b - 0x80) % (sizeof Special / sizeof Special[0])]));
        } else if (i + 2 < size) {
            text.append(QChar(char16_t((data[i + 1] << 8) | data[i + 2])));
            i += 2;
        }
    }
    return text;
}

} // namespace FuzzText
