// Title search by one linear scan that answers exactly as the leftmost greedy match of
// "<title>(.*)</title>" would, without the matcher's quadratic worst case. With SSE2 the text
// is read once, eight units at a time, checking it for unpaired surrogates on the way; every
// other target takes the plain scan, which gives the same answers.
#include "core/PageTitle.h"

#include <QStringView>

#include <algorithm>
#include <utility>

// QUILLMOOR_PLAIN_SCAN forces the plain scan, so it is built and tested on x86 too.
#if defined(__SSE2__) && !defined(QUILLMOOR_PLAIN_SCAN)
#define QUILLMOOR_SSE2_SCAN 1
#include <emmintrin.h>
#else
#define QUILLMOOR_SSE2_SCAN 0
#endif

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

// How far the text is known to hold no unpaired surrogate: the search checks as it goes, so
// each unit comes from memory once for both.
class Validation
{
public:
    explicit Validation(QStringView text) : text_(text) { }
    qsizetype Done() const { return done_; }
    void Clean(qsizetype end) { done_ = std::max(done_, end); }
    bool Through(qsizetype end)
    {
        if (end <= done_)
            return true;
        const char16_t *const p = text_.utf16();
        if (end < text_.size() && (p[end - 1] & 0xFC00) == 0xD800)
            ++end;
        if (!QStringView(p + done_, p + end).isValidUtf16())
            return false;
        done_ = end;
        return true;
    }

private:
    QStringView text_;
    qsizetype done_ = 0;
};

// ScanLine one unit at a time from from, close being the last "</title>" seen before from.
std::pair<qsizetype, qsizetype> ScanLineByUnits(QStringView text, qsizetype from, qsizetype close)
{
    const char16_t *const p = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = from; i < size; ++i) {
        if (IsLineTerminator(p[i]))
            return { i, close };
        if (p[i] == u'<' && i + Close.size() <= size && QStringView(p + i, Close.size()) == Close)
            close = i;
    }
    return { size, close };
}

#if QUILLMOOR_SSE2_SCAN

// Units looked at together in one SSE2 register; only a group holding something of interest
// is looked at unit by unit.
constexpr qsizetype Group = 8;

__m128i Load(const char16_t *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

__m128i Units(char16_t c)
{
    return _mm_set1_epi16(short(c));
}

// Nonzero when one of the 8 units at p is a surrogate half.
int Surrogates(__m128i v)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, Units(0xF800)), Units(0xD800)));
}

// The first "<title>" at or after from, everything before it checked; -1 when there is none
// or the text holds an unpaired surrogate.
qsizetype FindOpen(QStringView text, qsizetype from, Validation &check)
{
    const char16_t *const p = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = from;
    for (; i + Group + Open.size() <= size; i += Group) {
        const __m128i v = Load(p + i);
        // A '<' with a '>' six units on.
        const int candidates = _mm_movemask_epi8(_mm_and_si128(
            _mm_cmpeq_epi16(v, Units(u'<')), _mm_cmpeq_epi16(Load(p + i + 6), Units(u'>'))));
        if (Surrogates(v) || check.Done() < i) {
            if (!check.Through(i + Group))
                return -1;
        } else {
            check.Clean(i + Group);
        }
        if (candidates) {
            for (qsizetype k = i; k < i + Group; ++k) {
                if (p[k] == u'<' && QStringView(p + k, Open.size()) == Open)
                    return k;
            }
        }
    }
    if (!check.Through(size))
        return -1;
    for (; i + Open.size() <= size; ++i) {
        if (p[i] == u'<' && QStringView(p + i, Open.size()) == Open)
            return i;
    }
    return -1;
}

// From from to the end of its line: where the line ends and where its last "</title>" starts
// (-1 for none). No character of "</title>" ends a line, so a match never straddles the end.
std::pair<qsizetype, qsizetype> ScanLine(QStringView text, qsizetype from)
{
    const char16_t *const p = text.utf16();
    const qsizetype size = text.size();
    qsizetype close = -1;
    qsizetype i = from;
    for (; i + Group + Close.size() <= size; i += Group) {
        const __m128i v = Load(p + i);
        // A possible line end (a tab or other control passes here too) or a "</" with a '>'
        // six units on.
        const __m128i ends = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(_mm_subs_epu16(v, Units(0x0D)), _mm_setzero_si128()),
                         _mm_cmpeq_epi16(v, Units(0x85))),
            _mm_cmpeq_epi16(_mm_and_si128(v, Units(0xFFFE)), Units(0x2028)));
        const __m128i closes
            = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi16(v, Units(u'<')),
                                          _mm_cmpeq_epi16(Load(p + i + 1), Units(u'/'))),
                            _mm_cmpeq_epi16(Load(p + i + 7), Units(u'>')));
        if (!_mm_movemask_epi8(_mm_or_si128(ends, closes)))
            continue;
        for (qsizetype k = i; k < i + Group; ++k) {
            if (IsLineTerminator(p[k]))
                return { k, close };
            if (p[k] == u'<' && QStringView(p + k, Close.size()) == Close)
                close = k;
        }
    }
    return ScanLineByUnits(text, i, close);
}

#else // the plain scan

// The first "<title>" at or after from, everything before it checked; -1 when there is none
// or the text holds an unpaired surrogate.
qsizetype FindOpen(QStringView text, qsizetype from, Validation &check)
{
    const qsizetype open = text.indexOf(Open, from);
    if (!check.Through(open < 0 ? text.size() : open))
        return -1;
    return open;
}

// From from to the end of its line: where the line ends and where its last "</title>" starts
// (-1 for none).
std::pair<qsizetype, qsizetype> ScanLine(QStringView text, qsizetype from)
{
    return ScanLineByUnits(text, from, -1);
}

#endif

} // namespace

std::optional<QString> ExtractPageTitle(const QString &body)
{
    // Within one line the leftmost match starts at the line's first "<title>" (a later one can
    // only see fewer closing tags) and the greedy group ends at the line's last "</title>".
    // A matcher refuses a text with an unpaired surrogate as a whole: no title then either.
    const QStringView text(body);
    Validation check(text);
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype open = FindOpen(text, from, check);
        if (open < 0)
            return std::nullopt;
        const qsizetype titleStart = open + Open.size();
        const auto [lineEnd, close] = ScanLine(text, titleStart);
        if (close >= 0) {
            if (!check.Through(text.size()))
                return std::nullopt;
            return text.sliced(titleStart, close - titleStart).toString();
        }
        from = lineEnd + 1;
    }
    return std::nullopt;
}

QString CutTitle(const QString &title)
{
    if (title.size() <= MaxTitleLength)
        return title;
    qsizetype length = MaxTitleLength;
    if (title.at(length - 1).isHighSurrogate() && title.at(length).isLowSurrogate())
        --length;
    return title.left(length);
}
