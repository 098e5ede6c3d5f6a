// The question before a page's link starts another program of the desktop: it names the asking
// page's host, the link's address and the program, "No" is the default, and nothing is
// remembered. Only "Yes" hands the link to the desktop.
#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

class QMessageBox;
class TEdgeBrowser;

class OtherProgramPrompt : public QObject
{
    Q_OBJECT
public:
    // Owned by browser; asks about every such link its pages report.
    explicit OtherProgramPrompt(TEdgeBrowser *browser);

private:
    void ask(const QUrl &address, const QUrl &page);

    QPointer<TEdgeBrowser> browser_;
    QPointer<QMessageBox> open_; // one question at a time; links meanwhile are dropped
};
