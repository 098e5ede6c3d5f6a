// The engine's request kinds mapped onto the kinds the rule knows.
#include "platform/LocalFileGuard.h"

#include "core/PageRequests.h"

namespace {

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
    default:
        return FileRequest::Other;
    }
}

} // namespace

void LocalFileGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const QUrl &file = info.requestUrl();
    if (file.scheme() == QLatin1String("file")
        && !LocalFileRequestAllowed(kindOf(info.resourceType()), file, info.firstPartyUrl()))
        info.block(true);
}
