// What the page area shows when the process rendering its page has crashed or been killed:
// a message and a reload button over the view, gone as soon as a new load starts.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QWebEnginePage>

class QLabel;
class QWebEngineView;

class CrashNotice : public QFrame
{
    Q_OBJECT
public:
    explicit CrashNotice(QWebEngineView *view);

    // The message now shown (empty while hidden).
    QString Message() const;
    // Reloads the page that was lost.
    void Reload();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void handleTermination(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);

    QPointer<QWebEngineView> view_;
    QLabel *message_ = nullptr;
};
