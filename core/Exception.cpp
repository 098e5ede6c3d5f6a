// The program's one error type: a user-facing message and the error that caused it.
#include "core/Exception.h"

Exception::Exception(QString message, std::shared_ptr<const Exception> inner)
    : message_(std::move(message)), inner_(std::move(inner)), utf8_(message_.toStdString())
{
}
