// The small dialog asking for a user name and password when a site (or a proxy) requires a
// login; what the user types goes to the engine only, never stored by the program.
#pragma once

#include <QDialog>

class QLineEdit;

class AuthDialog : public QDialog
{
    Q_OBJECT
public:
    // site: the address (or proxy host) asking; realm: the name it gives, possibly empty.
    AuthDialog(QWidget *parent, const QString &site, const QString &realm, bool proxy);

    QString User() const;
    QString Password() const;

private:
    QLineEdit *user_ = nullptr;
    QLineEdit *password_ = nullptr;
};
