#include "ui/CrashNotice.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

CrashNotice::CrashNotice(QWebEngineView *view) : QFrame(view), view_(view)
{
    setObjectName(QStringLiteral("CrashNotice"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("CrashMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setTextFormat(Qt::PlainText);
    auto *reload = new QPushButton(QStringLiteral("再読み込み"), this);
    reload->setObjectName(QStringLiteral("CrashReload"));

    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(message_);
    layout->addWidget(reload, 0, Qt::AlignHCenter);
    layout->addStretch();

    connect(reload, &QPushButton::clicked, this, &CrashNotice::Reload);
    connect(view->page(), &QWebEnginePage::renderProcessTerminated, this,
            &CrashNotice::handleTermination);
    connect(view->page(), &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo &info) {
                if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
                    hide();
            });
    view->installEventFilter(this);
    hide();
}

QString CrashNotice::Message() const
{
    return !isHidden() ? message_->text() : QString();
}

void CrashNotice::Reload()
{
    if (view_)
        view_->reload();
}

void CrashNotice::handleTermination(QWebEnginePage::RenderProcessTerminationStatus status,
                                    int exitCode)
{
    QString why;
    switch (status) {
    case QWebEnginePage::NormalTerminationStatus:
        return;
    case QWebEnginePage::AbnormalTerminationStatus:
        why = QStringLiteral("異常終了しました (終了コード %1)").arg(exitCode);
        break;
    case QWebEnginePage::CrashedTerminationStatus:
        why = QStringLiteral("クラッシュしました");
        break;
    case QWebEnginePage::KilledTerminationStatus:
        why = QStringLiteral("強制終了されました");
        break;
    }
    message_->setText(QStringLiteral("このページを表示していたプロセスが%1。\n"
                                     "再読み込みすると、もう一度表示します。")
                          .arg(why));
    if (view_)
        setGeometry(view_->rect());
    show();
    raise();
}

bool CrashNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view_ && event->type() == QEvent::Resize)
        setGeometry(view_->rect());
    return QFrame::eventFilter(watched, event);
}
