// The engine's request kinds mapped onto the kinds the rule knows; links resolved on disk.
#include "platform/LocalFileGuard.h"

#include "core/LocalFileRule.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Translates the engine's resource type into the FileRequest that LocalFileRequestAllowed judges,
// so the rule itself needs no engine types.
FileRequest kindOf(QWebEngineUrlRequestInfo::ResourceType type)
{
    switch (type) {
    case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
        return FileRequest::Page;
    case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
        return FileRequest::Style;
    case QWebEngineUrlRequestInfo::ResourceTypeScript:
        return FileRequest::Script;
    case QWebEngineUrlRequestInfo::ResourceTypeImage:
        return FileRequest::Image;
    case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
        return FileRequest::Font;
    case QWebEngineUrlRequestInfo::ResourceTypeMedia:
        return FileRequest::Media;
    case QWebEngineUrlRequestInfo::ResourceTypeFavicon:
        return FileRequest::Icon;
    case QWebEngineUrlRequestInfo::ResourceTypeXhr:
        return FileRequest::Read;
    case QWebEngineUrlRequestInfo::ResourceTypeSubFrame:
        return FileRequest::Frame;
    // Types without a case of their own, such as workers, plugin objects and pings, end here, as
    // would a type added by a newer engine.
    default:
        return FileRequest::Other;
    }
}

// The path the file system reaches through every link; empty when nothing is there.
QString resolveLinks(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

// Requests of other schemes skip the rule and go on untouched. For a file: address the rule weighs
// the kind, the file, the first-party URL and the home folder, and receives resolveLinks as a
// function to look up real paths with. A refusal blocks the request before it is carried out.
void LocalFileGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const QUrl &file = info.requestUrl();
    if (file.scheme() == QLatin1String("file")
        && !LocalFileRequestAllowed(kindOf(info.resourceType()), file, info.firstPartyUrl(),
                                    QDir::homePath(), resolveLinks))
        info.block(true);
}
