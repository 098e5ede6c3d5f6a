// Shown forms of the asking page, the address and the program, and the question they make.
#include "core/OtherProgramQuestion.h"

#include <QTextBoundaryFinder>

namespace {

const QString ThisPage = QStringLiteral("このページ");
const QString ADesktopProgram = QStringLiteral("デスクトップのプログラム");
const QString Ellipsis = QStringLiteral("…");
// Shown text keeps its own direction inside the question, whatever letters it holds: a left-
// to-right isolate, which the text's own characters can neither end nor reach beyond.
const QChar IsolateStart(0x2066);
// The closing isolate is itself a format character, so Escaped percent-escapes any copy found in
// the text; that is what keeps a text from ending its own isolate early.
const QChar IsolateEnd(0x2069);

// Characters that could break, hide or reorder the shown text.
bool Hidden(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    case QChar::Separator_Space:
        // Other spaces, such as the no-break and the ideographic one, can pass for the plain space
        // or pad the text, so only U+0020 stays as it is.
        return c != U' ';
    default:
        return false;
    }
}

QString Escaped(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    // Whole code points, not UTF-16 units: the two halves of a pair would each count as a
    // surrogate and be escaped.
    const QList<uint> points = text.toUcs4();
    for (const uint c : points) {
        if (!Hidden(char32_t(c))) {
            shown += QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
            continue;
        }
        // U+202E, for example, has the UTF-8 bytes E2 80 AE and becomes "%E2%80%AE", which counts
        // as nine characters when Cut measures the text.
        const QByteArray bytes = QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1)
                                     .toUtf8()
                                     .toPercentEncoding();
        shown += QString::fromLatin1(bytes);
    }
    return shown;
}

// Where each user-perceived character ends (the text's size last), so no cut splits one.
QList<qsizetype> CharacterEnds(const QString &text)
{
    QList<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The start, 0, is not reported: "ab" gives 1 and 2, and an empty text gives an empty list.
    for (qsizetype at = finder.toNextBoundary(); at >= 0; at = finder.toNextBoundary())
        ends << at;
    return ends;
}

enum class Keep { Start, End, Both };

QString Cut(const QString &text, qsizetype limit, Keep keep)
{
    const QList<qsizetype> ends = CharacterEnds(text);
    const qsizetype count = ends.size();
    if (count <= limit)
        return text;
    const qsizetype room = limit - 1; // the ellipsis takes one
    const auto head = [&](qsizetype n) { return n > 0 ? text.left(ends[n - 1]) : QString(); };
    // The tail starts where the character before it ends: with 5 characters and n = 2 that is
    // ends[2], the end of the third.
    const auto tail
        = [&](qsizetype n) { return n > 0 ? text.mid(ends[count - n - 1]) : QString(); };
    switch (keep) {
    case Keep::Start:
        return head(room) + Ellipsis;
    case Keep::End:
        return Ellipsis + tail(room);
    case Keep::Both:
        break;
    }
    // With a limit of 100, room is 99: 66 characters from the start, the ellipsis and 33 from the
    // end make 100.
    return head(room - room / 3) + Ellipsis + tail(room / 3);
}

QString Isolated(const QString &text)
{
    // Has to come after Escaped and Cut: escaping would turn the marks into percent-escapes, and a
    // cut could drop the closing one.
    return IsolateStart + text + IsolateEnd;
}

} // namespace

QString ReadableAddress(const QUrl &address)
{
    return Cut(Escaped(address.toDisplayString(QUrl::RemovePassword)), ShownAddressLength,
               Keep::Both);
}

QString ReadableAsker(const QUrl &page)
{
    const QString host = page.host();
    if (host.isEmpty())
        return ThisPage;
    const QString ascii = page.host(QUrl::EncodeUnicode);
    const QString shown = Cut(Escaped(host), ShownHostLength, Keep::End);
    return ascii == host ? shown : shown + u'（' + Cut(ascii, ShownHostLength, Keep::End) + u'）';
}

QString OtherProgramQuestion(const QUrl &page, const QUrl &address,
                             const std::optional<QString> &program)
{
    const QString who = Isolated(ReadableAsker(page));
    const QString link = Isolated(ReadableAddress(address));
    if (!program)
        return QStringLiteral("%1 がデスクトップのプログラムでリンクを開こうとしています"
                              "（プログラムを確認しています…）。\n"
                              "リンク: %2\n"
                              "開きますか？")
            .arg(who, link);
    const QString name = program->trimmed().isEmpty()
        ? ADesktopProgram
        : Cut(Escaped(program->trimmed()), ShownProgramLength, Keep::Start);
    // One arg call fills all places in a single pass; chained calls could take percent-escapes in
    // the address for places.
    return QStringLiteral("%1 が「%2」でリンクを開こうとしています。\n"
                          "リンク: %3\n"
                          "開きますか？")
        .arg(who, Isolated(name), link);
}
