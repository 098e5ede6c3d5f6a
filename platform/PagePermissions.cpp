// Permission requests over the two engine interfaces: features named to the page (before
// Qt WebEngine 6.8), and permission objects (from 6.8, where the feature calls are deprecated).
#include "platform/PagePermissions.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <optional>

#if QTWEBENGINECORE_VERSION >= QT_VERSION_CHECK(6, 8, 0)

namespace {

std::optional<PagePermissions::Kind> kindOf(QWebEnginePermission::PermissionType type)
{
    using Type = QWebEnginePermission::PermissionType;
    switch (type) {
    case Type::Notifications:
        return PagePermissions::Notifications;
    case Type::Geolocation:
        return PagePermissions::Position;
    case Type::MediaAudioCapture:
        return PagePermissions::Microphone;
    case Type::MediaVideoCapture:
        return PagePermissions::Camera;
    case Type::MediaAudioVideoCapture:
        return PagePermissions::MicrophoneAndCamera;
    case Type::MouseLock:
        return PagePermissions::MouseLock;
    case Type::DesktopVideoCapture:
        return PagePermissions::Screen;
    case Type::DesktopAudioVideoCapture:
        return PagePermissions::ScreenAndSound;
    default:
        return std::nullopt;
    }
}

} // namespace

PagePermissions::PagePermissions(QWebEnginePage *page) : QObject(page)
{
    connect(page, &QWebEnginePage::permissionRequested, this,
            [this](QWebEnginePermission permission) {
                const std::optional<Kind> kind = kindOf(permission.permissionType());
                if (!kind) {
                    permission.deny();
                    return;
                }
                // The engine keeps the page's yes (per page and origin): asking again could
                // only take it back, which Qt WebEngine 6.8 does not survive for position.
                if (permission.state() == QWebEnginePermission::State::Granted) {
                    permission.grant();
                    return;
                }
                open_.append(permission);
                emit Asked(Question { permission.origin(), *kind });
            });
}

void PagePermissions::AskAtEveryRequest(QWebEngineProfile *profile)
{
    profile->setPersistentPermissionsPolicy(
        QWebEngineProfile::PersistentPermissionsPolicy::AskEveryTime);
}

void PagePermissions::Answer(const Question &question, bool granted)
{
    // Every waiting request of the origin and kind gets the answer, as the feature interface
    // gave it.
    const QList<QWebEnginePermission> asked = open_;
    open_.clear();
    for (const QWebEnginePermission &permission : asked) {
        if (permission.origin() != question.Origin
            || kindOf(permission.permissionType()) != question.What) {
            open_.append(permission);
        } else if (granted) {
            permission.grant();
        } else {
            // The page gets its no; the engine forgets it, or from 6.11 it would refuse the
            // page's later requests without asking.
            permission.deny();
            permission.reset();
        }
    }
}

#else

namespace {

std::optional<PagePermissions::Kind> kindOf(QWebEnginePage::Feature feature)
{
    switch (feature) {
    case QWebEnginePage::Notifications:
        return PagePermissions::Notifications;
    case QWebEnginePage::Geolocation:
        return PagePermissions::Position;
    case QWebEnginePage::MediaAudioCapture:
        return PagePermissions::Microphone;
    case QWebEnginePage::MediaVideoCapture:
        return PagePermissions::Camera;
    case QWebEnginePage::MediaAudioVideoCapture:
        return PagePermissions::MicrophoneAndCamera;
    case QWebEnginePage::MouseLock:
        return PagePermissions::MouseLock;
    case QWebEnginePage::DesktopVideoCapture:
        return PagePermissions::Screen;
    case QWebEnginePage::DesktopAudioVideoCapture:
        return PagePermissions::ScreenAndSound;
    }
    return std::nullopt;
}

QWebEnginePage::Feature featureOf(PagePermissions::Kind kind)
{
    switch (kind) {
    case PagePermissions::Notifications:
        return QWebEnginePage::Notifications;
    case PagePermissions::Position:
        return QWebEnginePage::Geolocation;
    case PagePermissions::Microphone:
        return QWebEnginePage::MediaAudioCapture;
    case PagePermissions::Camera:
        return QWebEnginePage::MediaVideoCapture;
    case PagePermissions::MicrophoneAndCamera:
        return QWebEnginePage::MediaAudioVideoCapture;
    case PagePermissions::MouseLock:
        return QWebEnginePage::MouseLock;
    case PagePermissions::Screen:
        return QWebEnginePage::DesktopVideoCapture;
    case PagePermissions::ScreenAndSound:
        return QWebEnginePage::DesktopAudioVideoCapture;
    }
    return QWebEnginePage::Notifications;
}

} // namespace

PagePermissions::PagePermissions(QWebEnginePage *page) : QObject(page), page_(page)
{
    connect(page, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &origin, QWebEnginePage::Feature feature) {
                const std::optional<Kind> kind = kindOf(feature);
                if (!kind) {
                    page_->setFeaturePermission(origin, feature,
                                                QWebEnginePage::PermissionDeniedByUser);
                    return;
                }
                // A yes holds for the page, as newer engines keep it.
                if (granted_.contains({ origin, int(*kind) })) {
                    page_->setFeaturePermission(origin, feature,
                                                QWebEnginePage::PermissionGrantedByUser);
                    return;
                }
                emit Asked(Question { origin, *kind });
            });
}

void PagePermissions::AskAtEveryRequest(QWebEngineProfile *)
{
    // This engine asks at every request and keeps answers only for the page's own queries.
}

void PagePermissions::Answer(const Question &question, bool granted)
{
    if (granted)
        granted_.insert({ question.Origin, int(question.What) });
    if (page_)
        page_->setFeaturePermission(question.Origin, featureOf(question.What),
                                    granted ? QWebEnginePage::PermissionGrantedByUser
                                            : QWebEnginePage::PermissionDeniedByUser);
}

#endif
