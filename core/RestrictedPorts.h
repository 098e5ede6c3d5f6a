// The ports no page fetch may connect to: those of services a browser must never be aimed at
// (mail, shell, file sharing...), as Chromium refuses them.
#pragma once

// Whether a fetch to this port is refused before any connection is made.
bool IsRestrictedPort(int port);
