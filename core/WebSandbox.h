// Whether the web view's sandbox is on, and whether the program may start at all: as in
// Chromium, root starts only with the sandbox switched off explicitly, never on its own.
#pragma once

#include <QByteArray>
#include <QString>

// The ways a user switches the sandbox off, as the program finds them at start.
struct SandboxSwitches
{
    // --no-sandbox on the program's command line; it counts for root only.
    bool Argument = false;
    // QTWEBENGINE_DISABLE_SANDBOX is set (Qt turns the sandbox off for any value, even empty).
    bool DisableVariableSet = false;
    // QTWEBENGINE_CHROMIUM_FLAGS, the switches Qt hands to Chromium (--no-sandbox among them).
    QByteArray ChromiumFlags;
};

enum class SandboxStart {
    On, // an ordinary user with the sandbox on
    OffAsAsked, // switched off by the user: start, and say so
    Refused, // root without the switch: Chromium will not start, and nothing turns it off silently
};

SandboxStart DecideSandbox(bool asRoot, const SandboxSwitches &switches);

// What the program prints before it exits when the start is refused.
QString SandboxRefusalText();
