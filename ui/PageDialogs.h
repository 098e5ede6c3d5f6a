// The questions a page can put to the user: logins for the site or a proxy, permissions
// (camera, microphone, location, notifications...) asked each time and never granted
// silently, and certificate errors, always refused so the view shows its error page.
// Script dialogs and the upload file chooser are the view's own.
#pragma once

#include "platform/PagePermissions.h"

#include <QObject>
#include <QPointer>

class QAuthenticator;
class QMessageBox;
class QWebEngineCertificateError;
class QWebEngineView;

class PageDialogs : public QObject
{
    Q_OBJECT
public:
    explicit PageDialogs(QWebEngineView *view);

    // The user's words for a permission, as asked.
    static QString FeatureName(PagePermissions::Kind kind);

private:
    void askLogin(const QUrl &url, QAuthenticator *authenticator, const QString &proxyHost,
                  bool proxy);
    void askPermission(const PagePermissions::Question &question);
    void refuseCertificate(const QWebEngineCertificateError &error);

    QPointer<QWebEngineView> view_;
    PagePermissions *permissions_ = nullptr; // the page's, gone with it
};
