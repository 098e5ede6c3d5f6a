// Asking xdg-mime for the handler's entry and reading its name.
#include "platform/SchemeHandlerName.h"

#include "core/PageRequests.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>

namespace {

constexpr int QueryTimeoutMs = 3000; // xdg-mime asks gio or the like: a short child process
constexpr qint64 EntrySizeLimit = 1 << 20;

// An empty string fails, and so does an uppercase letter: "mailto" and "svn+ssh" pass, "SSH" and
// "a/b" do not.
bool IsSchemeName(const QString &scheme)
{
    if (scheme.isEmpty())
        return false;
    for (QChar c : scheme) {
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+'
            || c == u'-' || c == u'.';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

// Blocks the calling thread while the tool runs. Failures up to a valid entry id give an empty
// string; after that there is always a name, if need be the id without its suffix.
QString SchemeHandlerName(const QString &scheme)
{
    if (!IsSchemeName(scheme))
        return {};
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (tool.isEmpty())
        return {};
    QProcess query;
    query.setProcessChannelMode(QProcess::SeparateChannels);
    query.start(tool,
                { QStringLiteral("query"), QStringLiteral("default"),
                  QStringLiteral("x-scheme-handler/") + scheme });
    // Also false when the tool could not be started; the kill then has nothing to act on.
    if (!query.waitForFinished(QueryTimeoutMs)) {
        query.kill();
        // Collects the killed process before the QProcess leaves scope, since its destructor must
        // not meet a running child.
        query.waitForFinished();
        return {};
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return {};
    const QString entryId
        = QString::fromUtf8(query.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
    // Without a slash the id stays a bare file name, so the lookup below cannot be led into
    // another directory.
    if (!entryId.endsWith(QLatin1String(".desktop")) || entryId.contains(u'/'))
        return {};
    const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entryId);
    QFile entry(path);
    // "viewer.desktop" gives "viewer".
    if (path.isEmpty() || !entry.open(QIODevice::ReadOnly))
        return entryId.chopped(int(qstrlen(".desktop")));
    const QString name
        = DesktopEntryName(QString::fromUtf8(entry.read(EntrySizeLimit)), QLocale().name());
    return name.isEmpty() ? entryId.chopped(int(qstrlen(".desktop"))) : name;
}
