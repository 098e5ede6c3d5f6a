// Address test and search-word encoding.
#include "core/AddressRules.h"

#include "core/Pcre2Pattern.h"

// clang-format off
const QString UrlPattern   = QStringLiteral(R"(https?://[\w!\?/\+\-_~=;\.,\*&@#\$%\(\)'\[\]]+)");
const QString HomeAddress  = QStringLiteral("https://www.google.com");
const QString SearchPrefix = QStringLiteral("https://www.google.com/search?hl=ja&output=search&q=");
// clang-format on

bool ContainsAddress(const QString &text)
{
    static const Pcre2Pattern pattern(UrlPattern);
    return pattern.Contains(text);
}

namespace {

bool KeptAsIs(unsigned char byte)
{
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
        || (byte >= '0' && byte <= '9'))
        return true;
    switch (byte) {
    case '!':
    case '$':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '-':
    case '.':
    case '@':
    case '_':
        return true;
    default:
        return false;
    }
}

// Qt's UTF-8 converter writes "?" for an unpaired surrogate; the query wants U+FFFD there.
QString WithoutLoneSurrogates(const QString &text)
{
    QString result = text;
    const qsizetype size = result.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = result.at(i);
        if (c.isHighSurrogate() && i + 1 < size && result.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            result[i] = QChar::ReplacementCharacter;
    }
    return result;
}

} // namespace

QString EncodeSearchWords(const QString &words)
{
    const QByteArray utf8 = WithoutLoneSurrogates(words).toUtf8();
    static const char hex[] = "0123456789ABCDEF";
    QString query;
    query.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (KeptAsIs(byte)) {
            query += QLatin1Char(c);
        } else if (byte == ' ') {
            query += QLatin1Char('+');
        } else {
            query += QLatin1Char('%');
            query += QLatin1Char(hex[byte >> 4]);
            query += QLatin1Char(hex[byte & 0xF]);
        }
    }
    return query;
}
