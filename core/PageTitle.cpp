// Title search by one linear scan that answers exactly as the leftmost greedy match of
// "<title>(.*)</title>" would, without the matcher's quadratic worst case.
#include "core/PageTitle.h"

#include "core/Pcre2Pattern.h"

const QString TitlePattern = QStringLiteral("<title>(.*)</title>");

namespace {

constexpr QStringView Open = u"<title>";
constexpr QStringView Close = u"</title>";

// The characters that "." does not cross.
bool IsLineTerminator(char16_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

} // namespace

std::optional<QString> ExtractPageTitle(const QString& body)
{
    // The pattern is matched in UTF mode, and a matcher refuses text with an unpaired surrogate
    // as a whole before looking for anything: that failure counts as no match, so the scan
    // refuses the same texts.
    if (!Pcre2Pattern::IsValidUtf16(body))
        return std::nullopt;

    // Within one line the leftmost match starts at the line's first "<title>" (a later one can
    // only see fewer closing tags) and the greedy group ends at the line's last "</title>".
    // Lines are independent, so each line is visited once.
    const QStringView text(body);
    const qsizetype size = text.size();
    qsizetype lineStart = 0;
    while (lineStart < size) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < size && !IsLineTerminator(text[lineEnd].unicode()))
            ++lineEnd;
        const QStringView line = text.sliced(lineStart, lineEnd - lineStart);
        const qsizetype open = line.indexOf(Open);
        if (open >= 0) {
            const qsizetype titleStart = open + Open.size();
            const qsizetype close = line.lastIndexOf(Close);
            if (close >= titleStart)
                return line.sliced(titleStart, close - titleStart).toString();
        }
        lineStart = lineEnd + 1;
    }
    return std::nullopt;
}
