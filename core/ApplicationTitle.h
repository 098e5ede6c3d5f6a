// The application's title, derived from its program file's name.
#pragma once

#include <QString>

// The name without its folder, cut at its first ".", every character after the first in
// lower case: "/opt/AbcDef.exe" gives "Abcdef".
QString ApplicationTitleFromPath(const QString &programPath);
