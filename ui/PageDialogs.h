// The questions a page can put to the user: logins for the site or a proxy (a proxy the
// environment gives credentials for gets those first, see ProxyLogin), permissions
// (camera, microphone, location, notifications...) asked each time and never granted
// silently, and certificate errors, always refused so the view shows its error page.
// Script dialogs and the upload file chooser are the view's own.
#pragma once

#include "platform/PagePermissions.h"

#include <QObject>
#include <QPointer>

#include <memory>

class ProxyLogin;
class QAuthenticator;
class QMessageBox;
class QWebEngineCertificateError;
class QWebEngineView;

class PageDialogs : public QObject
{
    Q_OBJECT
public:
    // proxyLogin: shared by every view of the profile, as the engine's store of logins is.
    PageDialogs(QWebEngineView *view, std::shared_ptr<ProxyLogin> proxyLogin);

    // The user's words for a permission, as asked.
    static QString FeatureName(PagePermissions::Kind kind);

private:
    void askLogin(const QUrl &url, QAuthenticator *authenticator, const QString &proxyHost,
                  bool proxy);
    void askPermission(const PagePermissions::Question &question);
    void refuseCertificate(const QWebEngineCertificateError &error);

    QPointer<QWebEngineView> view_;
    std::shared_ptr<ProxyLogin> proxyLogin_;
    PagePermissions *permissions_ = nullptr; // the page's, gone with it
};
