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
    if (c > 0x0D && c < 0x85)
        return false; // most of any page
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

} // namespace

std::optional<QString> ExtractPageTitle(const QString &body)
{
    // The pattern is matched in UTF mode, and a matcher refuses text with an unpaired surrogate
    // as a whole before looking for anything: that failure counts as no match, so the scan
    // refuses the same texts.
    if (!Pcre2Pattern::IsValidUtf16(body))
        return std::nullopt;

    // Within one line the leftmost match starts at the line's first "<title>" (a later one can
    // only see fewer closing tags) and the greedy group ends at the line's last "</title>".
    // So: find the next "<title>", look for the last "</title>" up to the end of its line, and
    // otherwise go on after that line. Every character is looked at a bounded number of times.
    const QStringView text(body);
    const qsizetype size = text.size();
    qsizetype from = 0;
    while (from < size) {
        const qsizetype open = text.indexOf(Open, from);
        if (open < 0)
            break;
        const qsizetype titleStart = open + Open.size();
        qsizetype lineEnd = titleStart;
        while (lineEnd < size && !IsLineTerminator(text[lineEnd].unicode()))
            ++lineEnd;
        const QStringView rest = text.sliced(titleStart, lineEnd - titleStart);
        const qsizetype close = rest.lastIndexOf(Close);
        if (close >= 0)
            return rest.first(close).toString();
        from = lineEnd + 1;
    }
    return std::nullopt;
}
