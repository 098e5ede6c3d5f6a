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
    // Qt keeps letters, digits and - . _ ~ as they are; the query keeps ! $ ' ( ) * @ too but
    // encodes "~". A blank passes the encoding untouched and then becomes "+".
    const QByteArray utf8 = WithoutLoneSurrogates(words).toUtf8();
    return QString::fromLatin1(utf8.toPercentEncoding("!$'()*@ ", "~").replace(' ', '+'));
}
