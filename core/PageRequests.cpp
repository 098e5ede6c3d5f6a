// Which schemes the engine shows itself.
#include "core/PageRequests.h"

#include <QStringList>

namespace {

// Schemes the engine shows or handles itself; a link with any other goes to the desktop.
const QStringList EngineSchemes
    = { QStringLiteral("http"),         QStringLiteral("https"),       QStringLiteral("file"),
        QStringLiteral("data"),         QStringLiteral("blob"),        QStringLiteral("about"),
        QStringLiteral("javascript"),   QStringLiteral("filesystem"),  QStringLiteral("ws"),
        QStringLiteral("wss"),          QStringLiteral("view-source"), QStringLiteral("chrome"),
        QStringLiteral("chrome-error"), QStringLiteral("devtools"),    QStringLiteral("qrc") };

} // namespace

bool BelongsToAnotherProgram(const QUrl &address)
{
    const QString scheme = address.scheme().toLower();
    return !scheme.isEmpty() && !EngineSchemes.contains(scheme);
}
