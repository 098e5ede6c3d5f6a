// Removes the engine's own product token from a user agent string.
#include "core/UserAgent.h"

#include <QStringList>

QString UserAgentWithoutEngineToken(const QString &userAgent)
{
    // Products are separated by single spaces; the parenthesised comments contain spaces too,
    // and splitting at every space and joining again gives them back unchanged.
    QStringList words = userAgent.split(u' ');
    words.removeIf([](const QString &word) {
        return word.startsWith(QLatin1String("QtWebEngine/"), Qt::CaseInsensitive);
    });
    return words.join(u' ');
}
