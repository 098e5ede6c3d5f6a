// Decoding a 16 MiB body, against Qt's own UTF-8 and Latin-1 conversions of the same bytes:
// the choice of character set must cost next to nothing beyond the one conversion.
#include "core/BodyDecoder.h"
#include "core/HtmlCharsetScan.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr qsizetype kBodySize = 16 * 1024 * 1024;

double ThreadCpuMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The best of several runs in CPU time of this thread (the machine is shared, so wall time
// mostly measures the neighbours); the result is used so nothing is elided.
double BestMilliseconds(const std::function<QString()>& run)
{
    std::vector<double> times;
    qsizetype sink = 0;
    for (int i = 0; i < 11; ++i) {
        const double start = ThreadCpuMilliseconds();
        const QString text = run();
        times.push_back(ThreadCpuMilliseconds() - start);
        sink += text.size();
    }
    if (sink == 0)
        std::puts("(empty)");
    return *std::min_element(times.begin(), times.end());
}

QByteArray Filled(QByteArray head, const QByteArray& unit)
{
    head.reserve(kBodySize);
    while (head.size() + unit.size() <= kBodySize)
        head += unit;
    return head;
}

void Compare(const char* name, const QByteArray& body, const QByteArray& contentType,
             const std::function<QString()>& reference)
{
    // Alternating rounds, so that a burst of load elsewhere hits both sides alike.
    double ours = 1e9, theirs = 1e9;
    for (int round = 0; round < 3; ++round) {
        ours = std::min(ours,
                        BestMilliseconds([&] { return DecodeResponseBody(body, contentType); }));
        theirs = std::min(theirs, BestMilliseconds(reference));
    }
    std::printf("%-44s %8.2f ms  reference %8.2f ms  ratio %.2f\n", name, ours, theirs,
                ours / theirs);
}

} // namespace

int main()
{
    const QByteArray japanese
        = QStringLiteral(u"<p>日本語のページ、本文の段落です。</p>\n").toUtf8();
    const QByteArray latin = "<p class=\"x\">An ordinary paragraph of <b>text</b>.</p>\n";

    const QByteArray utf8Page
        = Filled("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>t</title></head><body>",
                 japanese);
    Compare("HTML, META charset UTF-8", utf8Page, "text/html",
            [&] { return QString::fromUtf8(utf8Page); });

    const QByteArray serverUtf8
        = Filled("<!DOCTYPE html><html><head><title>t</title></head><body>", japanese);
    Compare("HTML, server charset UTF-8, no META", serverUtf8, "text/html; charset=utf-8",
            [&] { return QString::fromUtf8(serverUtf8); });

    const QByteArray undeclared
        = Filled("<!DOCTYPE html><html><head><title>t</title></head><body>", latin);
    Compare("HTML, undeclared (ISO-8859-1)", undeclared, "text/html",
            [&] { return QString::fromLatin1(undeclared); });

    // No HTML tag at all: the search for one runs to its limit over dense markup.
    const QByteArray headless = Filled("", latin);
    Compare("HTML without html tag (scan to its limit)", headless, "text/html",
            [&] { return QString::fromLatin1(headless); });

    const QByteArray plain = Filled("", "plain text line\n");
    Compare("text/plain (ISO-8859-1)", plain, "text/plain",
            [&] { return QString::fromLatin1(plain); });

    const QByteArray xml = Filled("<?xml version=\"1.0\"?><root>", japanese);
    Compare("XML, default UTF-8", xml, "application/xml", [&] { return QString::fromUtf8(xml); });

    // The declaration scan alone, over dense markup up to its limit.
    const double scanMs = BestMilliseconds([&] {
        return ScanHtmlCharsetDeclarations(headless).metaCharset ? QString() : QStringLiteral("-");
    });
    std::printf("%-44s %8.2f ms\n", "declaration scan alone, to its limit", scanMs);

    // ICU's own speed, for scale: the same amount of Shift_JIS.
    const QByteArray sjisUnit = QByteArray::fromHex("93fa967b8cea82cc8379815b83570a");
    const QByteArray sjis = Filled("", sjisUnit);
    const double ms = BestMilliseconds(
        [&] { return DecodeResponseBody(sjis, "text/plain; charset=Shift_JIS"); });
    std::printf("%-44s %8.2f ms  (%.0f MiB/s)\n", "text/plain; charset=Shift_JIS (ICU)", ms,
                16 / (ms / 1000));
    return 0;
}
