// The name of the program the desktop starts for a link's scheme, as the desktop's own tools
// (xdg-utils) find it: the default handler's desktop entry and the name it gives itself.
#pragma once

#include <QString>

// Empty when the desktop names no handler or cannot be asked.
QString SchemeHandlerName(const QString &scheme);
