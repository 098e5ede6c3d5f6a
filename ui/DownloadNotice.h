// A small notice in the bottom-left corner of the page area: one line per download with its
// progress, then its completion (gone after a few seconds) or its error (stays until clicked).
#pragma once

#include <QFrame>
#include <QPointer>

class QLabel;
class QVBoxLayout;
class QWebEngineDownloadRequest;

class DownloadNotice : public QFrame
{
    Q_OBJECT
public:
    // Lies over host (the page area) and follows its size; hidden while nothing is shown.
    explicit DownloadNotice(QWidget *host);

    // Shows download from now to its end.
    void Track(QWebEngineDownloadRequest *download);
    // Shows a download that never started.
    void ShowRefused(const QString &fileName, const QString &reason);

    // The texts now shown, top to bottom.
    QStringList Lines() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A click clears the lines of downloads that have ended, errors included.
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *addLine(const QString &text);
    void update(QLabel *line, QWebEngineDownloadRequest *download);
    void removeLine(QLabel *line);
    void place();

    QPointer<QWidget> host_;
    QVBoxLayout *lines_ = nullptr;
};
