#include "core/MediaType.h"

#include "core/AsciiWhitespace.h"

namespace {

// The characters of an HTTP token, the only ones a type or subtype may hold.
bool IsToken(QByteArrayView text)
{
    for (char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
        if (!ok)
            return false;
    }
    return true;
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
    const QByteArrayView essence = TrimmedAsciiWhitespace(pos < 0 ? value : value.first(pos));
    const qsizetype slash = essence.indexOf('/');
    const QByteArrayView type = TrimmedAsciiWhitespace(slash >= 0 ? essence.first(slash) : essence);
    const QByteArrayView subtype
        = slash >= 0 ? TrimmedAsciiWhitespace(essence.sliced(slash + 1)) : QByteArrayView();
    // A malformed type names no kind of content; its charset parameter may still be read.
    if (IsToken(type) && IsToken(subtype)) {
        result.type_ = Lowered(type);
        result.subtype_ = Lowered(subtype);
    }

    // Parameters: name=token or name="quoted\"string", separated by semicolons.
    while (pos >= 0 && pos < value.size()) {
        ++pos; // past ';'
        const qsizetype nameStart = pos;
        while (pos < value.size() && value[pos] != '=' && value[pos] != ';')
            ++pos;
        const QByteArrayView name
            = TrimmedAsciiWhitespace(value.sliced(nameStart, pos - nameStart));
        if (pos >= value.size() || value[pos] == ';')
            continue; // a parameter without a value
        ++pos; // past '='
        while (pos < value.size() && IsAsciiWhitespace(value[pos]))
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
            QByteArrayView token = TrimmedAsciiWhitespace(
                value.sliced(valueStart, (pos < 0 ? value.size() : pos) - valueStart));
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
