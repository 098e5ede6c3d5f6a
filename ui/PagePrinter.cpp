#include "ui/PagePrinter.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QWebEngineView>

namespace {

constexpr int MaxResolution = 300; // dpi

} // namespace

PagePrinter::PagePrinter(QWebEngineView *view) : QObject(view), view_(view)
{
    connect(view, &QWebEngineView::printRequested, this, &PagePrinter::Print);
    connect(view, &QWebEngineView::printFinished, this, [this](bool success) {
        printer_.reset();
        emit Finished(success);
    });
}

PagePrinter::~PagePrinter() = default;

void PagePrinter::Print()
{
    if (!view_ || printer_)
        return;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(view_->title());
    QPrintDialog dialog(printer.get(), view_->window());
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (dialog.exec() != QDialog::Accepted || !view_)
        return;
    // The engine rasterises each page at the printer's resolution: at the 1200 dpi of a PDF
    // printer an A4 page needs over half a gigabyte and the print fails.
    if (printer->resolution() > MaxResolution)
        printer->setResolution(MaxResolution);
    printer_ = std::move(printer);
    view_->print(printer_.get());
}
