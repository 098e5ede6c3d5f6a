#include "ui/PageDialogs.h"

#include "core/ProxyLogin.h"
#include "ui/AuthDialog.h"

#include <QAuthenticator>
#include <QMessageBox>
#include <QWebEngineCertificateError>
#include <QWebEngineView>

#include <utility>

namespace {

const char *const OriginProperty = "permissionOrigin";
const char *const FeatureProperty = "permissionFeature";

} // namespace

PageDialogs::PageDialogs(QWebEngineView *view, std::shared_ptr<ProxyLogin> proxyLogin)
    : QObject(view), view_(view), proxyLogin_(std::move(proxyLogin))
{
    QWebEnginePage *page = view->page();
    connect(page, &QWebEnginePage::authenticationRequired, this,
            [this](const QUrl &url, QAuthenticator *authenticator) {
                askLogin(url, authenticator, QString(), false);
            });
    connect(page, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl &url, QAuthenticator *authenticator, const QString &proxyHost) {
                askLogin(url, authenticator, proxyHost, true);
            });
    connect(page, &QWebEnginePage::featurePermissionRequested, this, &PageDialogs::askPermission);
    connect(page, &QWebEnginePage::featurePermissionRequestCanceled, this,
            &PageDialogs::dropPermissionQuestion);
    connect(page, &QWebEnginePage::certificateError, this, &PageDialogs::refuseCertificate);
}

QString PageDialogs::FeatureName(QWebEnginePage::Feature feature)
{
    switch (feature) {
    case QWebEnginePage::Notifications:
        return QStringLiteral("通知の表示");
    case QWebEnginePage::Geolocation:
        return QStringLiteral("位置情報");
    case QWebEnginePage::MediaAudioCapture:
        return QStringLiteral("マイク");
    case QWebEnginePage::MediaVideoCapture:
        return QStringLiteral("カメラ");
    case QWebEnginePage::MediaAudioVideoCapture:
        return QStringLiteral("マイクとカメラ");
    case QWebEnginePage::MouseLock:
        return QStringLiteral("マウス ポインターの固定");
    case QWebEnginePage::DesktopVideoCapture:
        return QStringLiteral("画面の共有");
    case QWebEnginePage::DesktopAudioVideoCapture:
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
    AuthDialog dialog(view_ ? view_->window() : nullptr, site, authenticator->realm(), proxy);
    if (dialog.exec() != QDialog::Accepted) {
        // A null authenticator cancels: the page shows what the server sends without login.
        *authenticator = QAuthenticator();
        return;
    }
    authenticator->setUser(dialog.User());
    authenticator->setPassword(dialog.Password());
}

void PageDialogs::askPermission(const QUrl &origin, QWebEnginePage::Feature feature)
{
    const QPointer<QWebEnginePage> page = view_ ? view_->page() : nullptr;
    if (!page)
        return;
    auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("許可の確認"),
                                QStringLiteral("%1 が%2の使用を求めています。許可しますか?")
                                    .arg(origin.toDisplayString(), FeatureName(feature)),
                                QMessageBox::Yes | QMessageBox::No, view_->window());
    box->setObjectName(QStringLiteral("PermissionQuestion"));
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setProperty(OriginProperty, origin);
    box->setProperty(FeatureProperty, int(feature));
    connect(box, &QMessageBox::finished, this, [page, origin, feature](int result) {
        if (page)
            page->setFeaturePermission(origin, feature,
                                       result == QMessageBox::Yes
                                           ? QWebEnginePage::PermissionGrantedByUser
                                           : QWebEnginePage::PermissionDeniedByUser);
    });
    box->open();
}

void PageDialogs::dropPermissionQuestion(const QUrl &origin, QWebEnginePage::Feature feature)
{
    // The page gave up asking: its open question goes away unanswered.
    QWidget *window = view_ ? view_->window() : nullptr;
    if (!window)
        return;
    for (auto *box : window->findChildren<QMessageBox *>(QStringLiteral("PermissionQuestion"))) {
        if (box->property(OriginProperty).toUrl() == origin
            && box->property(FeatureProperty).toInt() == int(feature)) {
            box->disconnect(this);
            box->close();
        }
    }
}

void PageDialogs::refuseCertificate(const QWebEngineCertificateError &error)
{
    QWebEngineCertificateError refused = error;
    refused.rejectCertificate();
}
