// Asking, then handing the link to the desktop on "Yes".
#include "ui/OtherProgramPrompt.h"

#include "core/PageRequests.h"
#include "platform/SchemeHandlerName.h"
#include "platform/TEdgeBrowser.h"
#include "ui/TApplication.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

OtherProgramPrompt::OtherProgramPrompt(TEdgeBrowser *browser) : QObject(browser), browser_(browser)
{
    connect(browser, &TEdgeBrowser::OnOtherProgramRequested, this, &OtherProgramPrompt::ask);
}

void OtherProgramPrompt::ask(const QUrl &address)
{
    if (open_ || !browser_)
        return;
    const QString scheme = address.scheme().toLower();
    auto *box = new QMessageBox(QMessageBox::Question, TApplication::Instance()->Title(),
                                OtherProgramQuestion(scheme, SchemeHandlerName(scheme)),
                                QMessageBox::Yes | QMessageBox::No, browser_->window());
    box->setObjectName(QStringLiteral("OtherProgramQuestion"));
    box->setTextFormat(Qt::PlainText);
    box->button(QMessageBox::Yes)->setText(QStringLiteral("はい"));
    box->button(QMessageBox::No)->setText(QStringLiteral("いいえ"));
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [address](int result) {
        if (result == QMessageBox::Yes)
            QDesktopServices::openUrl(address);
    });
    open_ = box;
    box->open();
}
