// The local-file rule: the page's folder, links resolved, and the kinds of request it allows.
#include "core/LocalFileRule.h"

#include <QDir>

namespace {

bool isLocalFileOfThisMachine(const QUrl &url)
{
    return url.isLocalFile() && url.host().isEmpty();
}

// True when `folder` is `/` or holds `home` (the home folder itself included): the whole tree
// below such a folder is far more than one page's own.
bool isWide(const QString &folder, const QString &home)
{
    if (folder == QLatin1String("/"))
        return true;
    return !home.isEmpty() && (home == folder || home.startsWith(folder + u'/'));
}

bool isShown(FileRequest kind)
{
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

} // namespace

QString LocalPageFolder(const QUrl &page)
{
    if (!isLocalFileOfThisMachine(page))
        return {};
    const QString path = page.path();
    if (path.endsWith(u'/'))
        return QDir::cleanPath(path);
    const QString folder = QDir::cleanPath(path).section(u'/', 0, -2);
    return folder.isEmpty() ? QStringLiteral("/") : folder;
}

bool LocalFileRequestAllowed(FileRequest kind, const QUrl &file, const QUrl &page,
                             const QString &home, const ResolveLinks &resolve)
{
    if (kind == FileRequest::Page)
        return true;
    if (!isShown(kind) || !isLocalFileOfThisMachine(file))
        return false;
    const QString pageFolder = LocalPageFolder(page);
    if (pageFolder.isEmpty())
        return false;
    const QString folder = resolve(pageFolder);
    const QString target = resolve(QDir::cleanPath(file.path()));
    if (folder.isEmpty() || target.isEmpty())
        return false;
    const QString realHome = home.isEmpty() ? QString() : resolve(QDir::cleanPath(home));
    if (isWide(folder, realHome)) {
        const QString parent = target.section(u'/', 0, -2);
        return (parent.isEmpty() ? QStringLiteral("/") : parent) == folder && target != folder;
    }
    return target.startsWith(folder + u'/');
}
