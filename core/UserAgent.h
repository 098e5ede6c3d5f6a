// The user agent the view sends: the engine's own, without the token that names Qt WebEngine,
// which some sites refuse. Everything else, the real Chrome version included, stays.
#pragma once

#include <QString>

// The user agent without its QtWebEngine/x.y token (and the space before it); one without
// such a token comes back as it is.
QString UserAgentWithoutEngineToken(const QString &userAgent);
