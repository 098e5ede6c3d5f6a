/*
 * Builds an error, with its UTF-8 text made up front for what().
 */
#include "core/Exception.h"

Exception::Exception(QString message, std::shared_ptr<const Exception> inner)
    : message_(std::move(message)), inner_(std::move(inner)), utf8_(message_.toStdString())
{
}
