#include "core/CharsetConverter.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <memory>
#include <utility>

namespace {

// Charset names come from servers and pages. ICU reads options after a comma in a converter
// name ("ISO_2022,locale=ja"), so only the characters of registered names are let through.
bool IsPlausibleCharsetName(QByteArrayView name)
{
    if (name.isEmpty() || name.size() > 64)
        return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '-' || c == '_' || c == '.' || c == ':' || c == '+' || c == '(' || c == ')';
        if (!ok)
            return false;
    }
    return true;
}

// One replacement character for each malformed or unmapped sequence, whatever the converter's
// own substitute (some of ICU's single-byte tables would give U+001A).
void U_CALLCONV WriteReplacementCharacter(const void *, UConverterToUnicodeArgs *args, const char *,
                                          int32_t, UConverterCallbackReason reason,
                                          UErrorCode *status)
{
    if (reason > UCNV_IRREGULAR)
        return; // reset, close or clone: nothing to write
    *status = U_ZERO_ERROR;
    static const UChar Replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &Replacement, 1, 0, status);
}

struct ConverterCloser
{
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};

std::optional<QString> DecodeWithIcu(QByteArrayView bytes, const char *converterName)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(converterName, &status));
    if (U_FAILURE(status) || !converter)
        return std::nullopt;
    ucnv_setToUCallBack(converter.get(), WriteReplacementCharacter, nullptr, nullptr, nullptr,
                        &status);
    if (U_FAILURE(status))
        return std::nullopt;

    // Decoded straight into the result. One UTF-16 unit per input byte is enough for nearly
    // every character set; the rare table that maps a byte to a surrogate pair grows the buffer.
    QString text(bytes.size(), Qt::Uninitialized);
    qsizetype written = 0;
    const char *source = bytes.data();
    const char *const sourceEnd = source + bytes.size();
    for (;;) {
        UChar *const base = reinterpret_cast<UChar *>(text.data());
        UChar *target = base + written;
        ucnv_toUnicode(converter.get(), &target, base + text.size(), &source, sourceEnd, nullptr,
                       true, &status);
        written = target - base;
        if (status != U_BUFFER_OVERFLOW_ERROR)
            break;
        status = U_ZERO_ERROR;
        text.resize(text.size() + text.size() / 2 + 16);
    }
    if (U_FAILURE(status))
        return std::nullopt;
    text.truncate(written);
    // Multi-byte pages shrink to about half; give the surplus back rather than hold it.
    if (text.capacity() - written > written / 4 + 4096)
        text.squeeze();
    return text;
}

// US-ASCII through Qt's Latin-1 path; the bytes ASCII lacks become U+FFFD as in every other
// character set, so a page mislabelled as ASCII still shows which characters were lost.
QString DecodeAscii(QByteArrayView bytes)
{
    QString text = QString::fromLatin1(bytes);
    char16_t *it = reinterpret_cast<char16_t *>(text.data());
    char16_t *const end = it + text.size();
    for (; it != end; ++it) {
        if (*it >= 0x80)
            *it = 0xFFFD;
    }
    return text;
}

// Qt's UTF-8 path and ICU's "UTF-16" and "UTF-32" drop a leading byte order mark; the forms
// with a fixed byte order would keep it as U+FEFF. A mark is never part of the text.
QByteArrayView WithoutByteOrderMark(QByteArrayView bytes, const QByteArray &canonicalName)
{
    static const std::pair<const char *, QByteArrayView> Marks[] = {
        { "UTF-16LE", QByteArrayView("\xFF\xFE", 2) },
        { "UTF-16BE", QByteArrayView("\xFE\xFF", 2) },
        { "UTF-32LE", QByteArrayView("\xFF\xFE\x00\x00", 4) },
        { "UTF-32BE", QByteArrayView("\x00\x00\xFE\xFF", 4) },
    };
    for (const auto &[name, mark] : Marks) {
        if (canonicalName == name && bytes.startsWith(mark))
            return bytes.sliced(mark.size());
    }
    return bytes;
}

} // namespace

std::optional<QByteArray> CharsetConverter::CanonicalName(QByteArrayView charsetName)
{
    if (!IsPlausibleCharsetName(charsetName))
        return std::nullopt;
    const QByteArray name = charsetName.toByteArray(); // ICU wants it NUL-terminated
    UErrorCode status = U_ZERO_ERROR;
    const char *canonical = ucnv_getAlias(name.constData(), 0, &status);
    if (U_FAILURE(status) || !canonical)
        return std::nullopt;
    return QByteArray(canonical);
}

std::optional<QString> CharsetConverter::Decode(QByteArrayView bytes, QByteArrayView charsetName)
{
    const std::optional<QByteArray> canonical = CanonicalName(charsetName);
    if (!canonical)
        return std::nullopt;
    if (*canonical == "UTF-8")
        return QString::fromUtf8(bytes);
    if (*canonical == "ISO-8859-1")
        return QString::fromLatin1(bytes);
    if (*canonical == "US-ASCII")
        return DecodeAscii(bytes);
    return DecodeWithIcu(WithoutByteOrderMark(bytes, *canonical), canonical->constData());
}
