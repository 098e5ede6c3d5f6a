#include "ui/DownloadNotice.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>

namespace {

constexpr int DoneLineMs = 5000; // a finished download's line stays this long
constexpr int Margin = 8;

QString fileName(const QWebEngineDownloadRequest *download)
{
    return download->downloadFileName();
}

QString progressText(const QWebEngineDownloadRequest *download)
{
    const QLocale locale;
    const qint64 received = download->receivedBytes();
    const qint64 total = download->totalBytes();
    if (total > 0)
        return QStringLiteral("ダウンロード中: %1 (%2%)")
            .arg(fileName(download))
            .arg(received * 100 / total);
    return QStringLiteral("ダウンロード中: %1 (%2)")
        .arg(fileName(download), locale.formattedDataSize(received));
}

} // namespace

DownloadNotice::DownloadNotice(QWidget *host) : QFrame(host), host_(host)
{
    setObjectName(QStringLiteral("DownloadNotice"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    lines_ = new QVBoxLayout(this);
    lines_->setContentsMargins(6, 3, 6, 3);
    lines_->setSpacing(2);
    host->installEventFilter(this);
    hide();
}

void DownloadNotice::Track(QWebEngineDownloadRequest *download)
{
    QLabel *line = addLine(progressText(download));
    line->setToolTip(QFileInfo(QDir(download->downloadDirectory()), download->downloadFileName())
                         .absoluteFilePath());
    const QPointer<QLabel> guard(line);
    const auto refresh = [this, guard, download] {
        if (guard)
            update(guard, download);
    };
    connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, line, refresh);
    connect(download, &QWebEngineDownloadRequest::totalBytesChanged, line, refresh);
    connect(download, &QWebEngineDownloadRequest::stateChanged, line, refresh);
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, line, refresh);
    update(line, download);
}

void DownloadNotice::ShowRefused(const QString &fileName, const QString &reason)
{
    QLabel *line = addLine(QStringLiteral("ダウンロード失敗: %1 (%2)").arg(fileName, reason));
    line->setProperty("failed", true);
}

QStringList DownloadNotice::Lines() const
{
    QStringList texts;
    for (int i = 0; i < lines_->count(); ++i)
        if (auto *label = qobject_cast<QLabel *>(lines_->itemAt(i)->widget()))
            texts << label->text();
    return texts;
}

QLabel *DownloadNotice::addLine(const QString &text)
{
    auto *line = new QLabel(text, this);
    line->setTextFormat(Qt::PlainText);
    lines_->addWidget(line);
    place();
    show();
    raise();
    return line;
}

void DownloadNotice::update(QLabel *line, QWebEngineDownloadRequest *download)
{
    switch (download->state()) {
    case QWebEngineDownloadRequest::DownloadRequested:
    case QWebEngineDownloadRequest::DownloadInProgress:
        line->setText(progressText(download));
        break;
    case QWebEngineDownloadRequest::DownloadCompleted:
        line->setText(QStringLiteral("ダウンロード完了: %1").arg(fileName(download)));
        break;
    case QWebEngineDownloadRequest::DownloadCancelled:
        line->setText(QStringLiteral("ダウンロード中止: %1").arg(fileName(download)));
        break;
    case QWebEngineDownloadRequest::DownloadInterrupted:
        line->setText(QStringLiteral("ダウンロード失敗: %1 (%2)")
                          .arg(fileName(download), download->interruptReasonString()));
        line->setProperty("failed", true);
        break;
    }
    place();
    if (download->isFinished() && !line->property("failed").toBool()
        && !line->property("leaving").toBool()) {
        line->setProperty("leaving", true);
        QTimer::singleShot(DoneLineMs, line, [this, line] { removeLine(line); });
    }
}

void DownloadNotice::removeLine(QLabel *line)
{
    lines_->removeWidget(line);
    line->deleteLater();
    if (lines_->count() == 0)
        hide();
    else
        place();
}

bool DownloadNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == host_ && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

void DownloadNotice::mouseReleaseEvent(QMouseEvent *)
{
    for (auto *line : findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        if (line->property("failed").toBool() || line->property("leaving").toBool())
            removeLine(line);
}

void DownloadNotice::place()
{
    if (!host_)
        return;
    adjustSize();
    const int width = qMin(sizeHint().width(), host_->width() - 2 * Margin);
    const int height = sizeHint().height();
    setGeometry(Margin, host_->height() - height - Margin, qMax(width, 0), height);
}
