// Download names: one safe file name, and the first free numbered variant of it.
#include "core/DownloadFileName.h"

namespace {

constexpr int MaxNumber = 9999;
// File systems here take 255 bytes per name; keep room for " (9999)" and UTF-8.
constexpr int MaxNameLength = 200;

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
    if (name.size() > MaxNameLength) {
        const qsizetype ext = extensionStart(name);
        const QString tail = name.size() - ext <= 20 ? name.mid(ext) : QString();
        name = name.left(MaxNameLength - tail.size()) + tail;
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
