// Reads the versions of the loaded Qt and Qt WebEngine libraries. The engine's functions only
// return strings built into the library: no engine starts and no display is needed.
#include "platform/EngineVersions.h"

#include <QtWebEngineCore/qtwebenginecoreglobal.h>

ProgramVersions RunningVersions(const QString &program)
{
    return ProgramVersions {
        program,
        QString::fromLatin1(qVersion()),
        QString::fromLatin1(qWebEngineVersion()),
        QString::fromLatin1(qWebEngineChromiumVersion()),
        QString::fromLatin1(qWebEngineChromiumSecurityPatchVersion()),
    };
}
