// Scheme decisions.
#include "core/PageRequests.h"

#include <QDir>
#include <QStringList>

namespace {

// Schemes the engine shows or handles itself; a link with any other goes to the desktop.
const QStringList EngineSchemes
    = { QStringLiteral("http"),         QStringLiteral("https"),       QStringLiteral("file"),
        QStringLiteral("data"),         QStringLiteral("blob"),        QStringLiteral("about"),
        QStringLiteral("javascript"),   QStringLiteral("filesystem"),  QStringLiteral("ws"),
        QStringLiteral("wss"),          QStringLiteral("view-source"), QStringLiteral("chrome"),
        QStringLiteral("chrome-error"), QStringLiteral("devtools"),    QStringLiteral("qrc") };

} // namespace

bool LocalFileRequestAllowed(FileRequest kind, const QUrl &file, const QUrl &page)
{
    if (kind == FileRequest::Page)
        return true;
    if (!page.isLocalFile() || !file.isLocalFile() || !page.host().isEmpty()
        || !file.host().isEmpty())
        return false;
    const QString folder = QDir::cleanPath(page.path()).section(u'/', 0, -2) + u'/';
    if (!QDir::cleanPath(file.path()).startsWith(folder))
        return false;
    switch (kind) {
    case FileRequest::Page:
    case FileRequest::Style:
    case FileRequest::Script:
    case FileRequest::Image:
    case FileRequest::Font:
    case FileRequest::Media:
    case FileRequest::Icon:
        return true;
    case FileRequest::Frame:
    case FileRequest::Read:
    case FileRequest::Other:
        return false;
    }
    return false;
}

bool OpensInPlace(const QUrl &address)
{
    const QString scheme = address.scheme();
    return address.isValid() && !address.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool BelongsToAnotherProgram(const QUrl &address)
{
    const QString scheme = address.scheme().toLower();
    return !scheme.isEmpty() && !EngineSchemes.contains(scheme);
}
