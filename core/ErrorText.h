// The text the standard error display shows for an error.
#pragma once

#include <QString>

class Exception;

// The innermost non-empty message of a wrapped error, else the chain's messages joined by
// CR LF; then "." appended when the last character lies above U+002E.
QString ErrorDisplayText(const Exception &error);

// The full-stop rule alone.
QString WithFullStop(const QString &text);
