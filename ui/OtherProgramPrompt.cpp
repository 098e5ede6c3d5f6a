// Asking, then handing the link to the desktop on "Yes". The box opens at once and names the
// program when the desktop has said which: the window and its page go on meanwhile.
#include "ui/OtherProgramPrompt.h"

#include "core/OtherProgramQuestion.h"
#include "platform/SchemeHandlerQuery.h"
#include "platform/TEdgeBrowser.h"
#include "ui/TApplication.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

OtherProgramPrompt::OtherProgramPrompt(TEdgeBrowser *browser) : QObject(browser), browser_(browser)
{
    connect(browser, &TEdgeBrowser::OnOtherProgramRequested, this, &OtherProgramPrompt::ask);
}

void OtherProgramPrompt::ask(const QUrl &address, const QUrl &page)
{
    if (open_ || !browser_)
        return;
    auto *box = new QMessageBox(QMessageBox::Question, TApplication::Instance()->Title(),
                                OtherProgramQuestion(page, address, std::nullopt),
                                QMessageBox::Yes | QMessageBox::No, browser_->window());
    box->setObjectName(QStringLiteral("OtherProgramQuestion"));
    box->setTextFormat(Qt::PlainText);
    box->button(QMessageBox::Yes)->setText(QStringLiteral("はい"));
    box->button(QMessageBox::No)->setText(QStringLiteral("いいえ"));
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // "Yes" waits until the question says which program it starts (a few seconds at most).
    box->button(QMessageBox::Yes)->setEnabled(false);
    // Goes with the box: a question answered first stops the desktop's tool.
    auto *query = new SchemeHandlerQuery(address.scheme().toLower(), box);
    connect(query, &SchemeHandlerQuery::Answered, box, [box, page, address](const QString &name) {
        box->setText(OtherProgramQuestion(page, address, name));
        box->button(QMessageBox::Yes)->setEnabled(true);
    });
    connect(box, &QMessageBox::finished, this, [address](int result) {
        if (result == QMessageBox::Yes)
            QDesktopServices::openUrl(address);
    });
    open_ = box;
    box->open();
}
