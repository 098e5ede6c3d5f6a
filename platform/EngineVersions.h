// The versions of Qt and of the web engine this program runs on, read from the libraries
// without starting the engine.
#pragma once

#include "core/VersionText.h"

// program is the program's own version; the rest come from the loaded Qt and Qt WebEngine.
ProgramVersions RunningVersions(const QString &program);
