// Content-Type parsing: "type/subtype; name=value; name="quoted value"".
#include "core/MediaType.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

QByteArrayView Trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && IsBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && IsBlank(text.back()))
        text.chop(1);
    return text;
}

QByteArray Lowered(QByteArrayView text)
{
    return text.toByteArray().toLower();
}

} // namespace

MediaType MediaType::Parse(QByteArrayView value)
{
    MediaType result;
    qsizetype pos = value.indexOf(';');
    const QByteArrayView essence = Trimmed(pos < 0 ? value : value.first(pos));
    const qsizetype slash = essence.indexOf('/');
    if (slash >= 0) {
        result.type_ = Lowered(Trimmed(essence.first(slash)));
        result.subtype_ = Lowered(Trimmed(essence.sliced(slash + 1)));
    } else {
        result.type_ = Lowered(essence);
    }

    // Parameters: name=token or name="quoted\"string", separated by semicolons.
    while (pos >= 0 && pos < value.size()) {
        ++pos; // past ';'
        const qsizetype nameStart = pos;
        while (pos < value.size() && value[pos] != '=' && value[pos] != ';')
            ++pos;
        const QByteArrayView name = Trimmed(value.sliced(nameStart, pos - nameStart));
        if (pos >= value.size() || value[pos] == ';')
            continue; // a parameter without a value
        ++pos; // past '='
        while (pos < value.size() && IsBlank(value[pos]))
            ++pos;

        QByteArray parameterValue;
        if (pos < value.size() && value[pos] == '"') {
            ++pos;
            while (pos < value.size() && value[pos] != '"') {
                if (value[pos] == '\\' && pos + 1 < value.size())
                    ++pos;
                parameterValue += value[pos++];
            }
            // Whatever follows the closing quote, up to the next ';', is not part of the value.
            pos = value.indexOf(';', pos);
        } else {
            const qsizetype valueStart = pos;
            pos = value.indexOf(';', pos);
            QByteArrayView token
                = Trimmed(value.sliced(valueStart, (pos < 0 ? value.size() : pos) - valueStart));
            // Pages often write charset='x' inside a META tag's content.
            if (token.size() >= 2 && token.front() == '\'' && token.back() == '\'')
                token = token.sliced(1, token.size() - 2);
            parameterValue = token.toByteArray();
        }

        if (!result.charset_ && name.compare("charset", Qt::CaseInsensitive) == 0)
            result.charset_ = parameterValue;
    }
    return result;
}
