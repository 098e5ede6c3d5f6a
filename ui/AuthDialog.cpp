#include "ui/AuthDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

AuthDialog::AuthDialog(QWidget *parent, const QString &site, const QString &realm, bool proxy)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AuthDialog"));
    setWindowTitle(proxy ? QStringLiteral("プロキシの認証") : QStringLiteral("認証"));
    QString text = proxy
        ? QStringLiteral("プロキシ %1 がユーザー名とパスワードを求めています。").arg(site)
        : QStringLiteral("%1 がユーザー名とパスワードを求めています。").arg(site);
    if (!realm.isEmpty())
        text += QStringLiteral("\n領域: %1").arg(realm);
    auto *message = new QLabel(text, this);
    message->setObjectName(QStringLiteral("AuthMessage"));
    // Site and realm come from the network: never let them format the text.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);

    user_ = new QLineEdit(this);
    user_->setObjectName(QStringLiteral("AuthUser"));
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("AuthPassword"));
    password_->setEchoMode(QLineEdit::Password);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("ユーザー名:"), user_);
    fields->addRow(QStringLiteral("パスワード:"), password_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(message);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    user_->setFocus();
}

QString AuthDialog::User() const
{
    return user_->text();
}

QString AuthDialog::Password() const
{
    return password_->text();
}
