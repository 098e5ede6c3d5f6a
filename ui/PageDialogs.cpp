/*
 * Answers the login, proxy, permission and certificate signals of a view's page. Both login
 * signals meet in askLogin, which has to fill or clear the engine's authenticator before it
 * returns, so its dialog runs a nested event loop. Permission questions don't wait: the box is
 * opened, and the answer goes back through PagePermissions once it finishes. Certificate errors
 * are rejected without asking.
 */
#include "ui/PageDialogs.h"

#include "core/ProxyLogin.h"
#include "ui/AuthDialog.h"

#include <QAuthenticator>
#include <QMessageBox>
#include <QWebEngineCertificateError>
#include <QWebEngineView>

#include <utility>

PageDialogs::PageDialogs(QWebEngineView *view, std::shared_ptr<ProxyLogin> proxyLogin)
    : QObject(view), view_(view), proxyLogin_(std::move(proxyLogin))
{
    // The signals are taken from the page the view has at this moment; a page set on the view
    // later would not be connected here.
    QWebEnginePage *page = view->page();
    connect(page, &QWebEnginePage::authenticationRequired, this,
            [this](const QUrl &url, QAuthenticator *authenticator) {
                askLogin(url, authenticator, QString(), false);
            });
    connect(page, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl &url, QAuthenticator *authenticator, const QString &proxyHost) {
                askLogin(url, authenticator, proxyHost, true);
            });
    permissions_ = new PagePermissions(page);
    connect(permissions_, &PagePermissions::Asked, this, &PageDialogs::askPermission);
    connect(page, &QWebEnginePage::certificateError, this, &PageDialogs::refuseCertificate);
}

QString PageDialogs::FeatureName(PagePermissions::Kind kind)
{
    // Without a default case a compiler can warn when a new kind has no words here; until it gets
    // some, it falls through to the general text below.
    switch (kind) {
    case PagePermissions::Notifications:
        return QStringLiteral("通知の表示");
    case PagePermissions::Position:
        return QStringLiteral("位置情報");
    case PagePermissions::Microphone:
        return QStringLiteral("マイク");
    case PagePermissions::Camera:
        return QStringLiteral("カメラ");
    case PagePermissions::MicrophoneAndCamera:
        return QStringLiteral("マイクとカメラ");
    case PagePermissions::MouseLock:
        return QStringLiteral("マウス ポインターの固定");
    case PagePermissions::Screen:
        return QStringLiteral("画面の共有");
    case PagePermissions::ScreenAndSound:
        return QStringLiteral("画面と音声の共有");
    }
    return QStringLiteral("不明な機能");
}

void PageDialogs::askLogin(const QUrl &url, QAuthenticator *authenticator, const QString &proxyHost,
                           bool proxy)
{
    // The engine reads no credentials from a proxy variable: it asks, and gets the ones the
    // environment gives, as the title lookup sends them, so pages open behind that proxy.
    if (proxy && proxyLogin_) {
        // An empty offer is not a failure: control goes on to the dialog and the user is asked.
        if (const std::optional<ProxyCredentials> given = proxyLogin_->Offer(url, proxyHost)) {
            authenticator->setUser(QString::fromUtf8(given->User));
            authenticator->setPassword(QString::fromUtf8(given->Password));
            return;
        }
    }
    // The engine waits for the answer inside this call, so the dialog is modal here.
    const QString site = proxy ? proxyHost
                               : url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery
                                              | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
                                     .toDisplayString();
    // For a site the dialog names only scheme, host and port, since path, query, fragment and user
    // info are cut from the address; for a proxy it names the host as the engine gave it.
    AuthDialog dialog(view_ ? view_->window() : nullptr, site, authenticator->realm(), proxy);
    if (dialog.exec() != QDialog::Accepted) {
        // A null authenticator cancels: the page shows what the server sends without login.
        *authenticator = QAuthenticator();
        return;
    }
    authenticator->setUser(dialog.User());
    authenticator->setPassword(dialog.Password());
}

void PageDialogs::askPermission(const PagePermissions::Question &question)
{
    if (!view_)
        return;
    auto *box
        = new QMessageBox(QMessageBox::Question, QStringLiteral("許可の確認"),
                          QStringLiteral("%1 が%2の使用を求めています。許可しますか?")
                              .arg(question.Origin.toDisplayString(), FeatureName(question.What)),
                          QMessageBox::Yes | QMessageBox::No, view_->window());
    box->setObjectName(QStringLiteral("PermissionQuestion"));
    box->setTextFormat(Qt::PlainText);
    // Enter refuses, and so does Escape or closing the box, because Qt takes the only button with
    // a "no" role as the escape button.
    box->setDefaultButton(QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The question is copied because the box outlives this call, and the permissions object is
    // held weakly because the page may be gone before the user answers.
    connect(box, &QMessageBox::finished, this,
            [permissions = QPointer(permissions_), question](int result) {
                if (permissions)
                    permissions->Answer(question, result == QMessageBox::Yes);
            });
    box->open();
}

void PageDialogs::refuseCertificate(const QWebEngineCertificateError &error)
{
    // The signal hands over a const reference while rejecting needs a mutable object, hence the
    // copy, which shares its state with the engine's error.
    QWebEngineCertificateError refused = error;
    refused.rejectCertificate();
}
