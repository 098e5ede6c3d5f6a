// Download names: one safe file name, and the first free numbered variant of it.
#include "core/DownloadFileName.h"

#include <QTextBoundaryFinder>

namespace {

constexpr int MaxNumber = 9999;
// File systems take 255 bytes per name, and names are stored in UTF-8. Until it completes, the
// engine writes a download to "<name>.download"; a taken name gets up to " (9999)" more.
constexpr qsizetype MaxNameBytes = 255 - 9 - 7;
// An extension longer than this is part of the name, cut like the rest of it.
constexpr qsizetype MaxExtensionLength = 20;

qsizetype extensionStart(const QString &name)
{
    static const QString compound[] = { QStringLiteral(".tar.gz"), QStringLiteral(".tar.bz2"),
                                        QStringLiteral(".tar.xz"), QStringLiteral(".tar.zst") };
    for (const QString &ext : compound)
        if (name.size() > ext.size() && name.endsWith(ext, Qt::CaseInsensitive))
            return name.size() - ext.size();
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot is part of the name, not an extension.
    return dot > 0 ? dot : name.size();
}

// Bytes of text in UTF-8; a lone surrogate counts as the replacement character it becomes.
qsizetype Utf8Size(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80)
            bytes += 1;
        else if (u < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(u) && i + 1 < text.size()
                 && QChar::isLowSurrogate(text[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else
            bytes += 3;
    }
    return bytes;
}

// The longest start of text that fits in maxBytes of UTF-8, ending where a character as the
// reader sees it ends (a base letter keeps its accents, a surrogate pair stays whole). Only a
// single such character longer than maxBytes is cut between its code points.
QString CutToBytes(const QString &text, qsizetype maxBytes)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    qsizetype bytes = 0;
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        bytes += Utf8Size(QStringView(text).mid(end, next - end));
        if (bytes > maxBytes)
            break;
        end = next;
    }
    if (end == 0) {
        bytes = 0;
        while (end < text.size()) {
            const qsizetype step = text.at(end).isHighSurrogate() && end + 1 < text.size()
                    && text.at(end + 1).isLowSurrogate()
                ? 2
                : 1;
            bytes += Utf8Size(QStringView(text).mid(end, step));
            if (bytes > maxBytes)
                break;
            end += step;
        }
    }
    return text.left(end);
}

} // namespace

QString SafeDownloadName(const QString &suggested)
{
    QString name = suggested;
    name.replace(u'\\', u'/');
    name = name.mid(name.lastIndexOf(u'/') + 1);
    for (QChar &c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u'_';
    qsizetype start = 0;
    while (start < name.size() && (name[start] == u'.' || name[start].isSpace()))
        ++start;
    name = name.mid(start).trimmed();
    if (Utf8Size(name) > MaxNameBytes) {
        const qsizetype ext = extensionStart(name);
        const QString tail = name.size() - ext <= MaxExtensionLength ? name.mid(ext) : QString();
        name = CutToBytes(name.left(name.size() - tail.size()), MaxNameBytes - Utf8Size(tail))
            + tail;
    }
    return name.isEmpty() ? QStringLiteral("download") : name;
}

QString NumberedFileName(const QString &name, int n)
{
    const qsizetype ext = extensionStart(name);
    return name.left(ext) + QStringLiteral(" (%1)").arg(n) + name.mid(ext);
}

QString FreeFileName(const QString &name, const std::function<bool(const QString &)> &taken)
{
    if (!taken(name))
        return name;
    for (int n = 1; n <= MaxNumber; ++n) {
        const QString candidate = NumberedFileName(name, n);
        if (!taken(candidate))
            return candidate;
    }
    return {};
}
