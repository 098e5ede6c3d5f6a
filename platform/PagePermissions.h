// A page's permission requests (notifications, position, microphone, camera, screen...) in
// the same form on every Qt WebEngine this program builds with: the only place that knows
// whether the engine asks by feature or with permission objects.
#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtWebEngineCore/qtwebenginecoreversion.h>

#if QTWEBENGINECORE_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <QList>
#include <QWebEnginePermission>
#else
#include <QSet>
#include <utility>
#endif

class QWebEnginePage;
class QWebEngineProfile;

class PagePermissions : public QObject
{
    Q_OBJECT
public:
    // What a page may ask the user for. Anything else the engine asks about (the clipboard,
    // local fonts) is refused without a question, as engines before Qt 6.8 did.
    enum Kind {
        Notifications,
        Position,
        Microphone,
        Camera,
        MicrophoneAndCamera,
        MouseLock,
        Screen,
        ScreenAndSound,
    };
    struct Question
    {
        QUrl Origin;
        Kind What = Notifications;
    };

    explicit PagePermissions(QWebEnginePage *page);

    // The profile puts every request to the user and keeps no answer for later requests, on
    // every engine; from Qt 6.8 a profile with a storage folder would otherwise remember each
    // answer on disk and never ask again. Call before the profile's first page.
    static void AskAtEveryRequest(QWebEngineProfile *profile);

    // Answers the page's open requests of this origin and kind; one no longer open is ignored.
    // A yes holds for the page: its later requests of that origin and kind are granted without
    // a question, on every engine (from Qt WebEngine 6.11 the engine itself no longer asks,
    // and on 6.8 taking back a yes for position crashes the engine).
    // A no is never kept: the next request is put to the user again.
    void Answer(const Question &question, bool granted);

signals:
    // The page waits for Answer.
    void Asked(const PagePermissions::Question &question);

private:
#if QTWEBENGINECORE_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QList<QWebEnginePermission> open_; // asked, not yet answered
#else
    QPointer<QWebEnginePage> page_;
    QSet<std::pair<QUrl, int>> granted_; // what the user said yes to for this page
#endif
};
