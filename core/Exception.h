// Errors of the program. Every failure is an Exception carrying the text the user sees;
// the one error display (ui/TApplication) turns it into a message box.
#pragma once

#include <QString>
#include <exception>
#include <memory>
#include <string>

class Exception : public std::exception
{
public:
    explicit Exception(QString message, std::shared_ptr<const Exception> inner = {});

    const QString &Message() const { return message_; }
    // The error this one wraps, if any.
    const Exception *Inner() const { return inner_.get(); }
    const char *what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::shared_ptr<const Exception> inner_;
    std::string utf8_;
};

// The silent error: ends a handler without any display.
class EAbort : public Exception
{
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) { }
};
