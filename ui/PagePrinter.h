// Printing a page: the print dialog, then the page printed to the chosen printer. One print
// per view at a time; the printer lives until the engine reports the end.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

class QPrinter;
class QWebEngineView;

class PagePrinter : public QObject
{
    Q_OBJECT
public:
    explicit PagePrinter(QWebEngineView *view);
    ~PagePrinter() override;

    // Asks with the print dialog and prints when it is accepted; does nothing while a print
    // of this view still runs.
    void Print();
    bool Printing() const { return printer_ != nullptr; }

signals:
    void Finished(bool success);

private:
    QPointer<QWebEngineView> view_;
    std::unique_ptr<QPrinter> printer_;
};
