// Which of Qt's display platforms the program asks for at start, and what the window options
// (stay-on-top, opacity) can do on the platform it got.
#pragma once

#include <QString>

// What the start sees of the desktop before Qt picks a platform.
struct DisplaySession
{
    bool WaylandDisplaySet = false; // WAYLAND_DISPLAY names a compositor
    bool XServerReachable = false; // DISPLAY is set and a connection to it succeeds
    bool PlatformChosen = false; // QT_QPA_PLATFORM is set or -platform was given
};

// The platform plugin to ask Qt for, or an empty text to leave the choice to Qt (and to the
// user). In a Wayland session with an X server at hand (XWayland) the program asks for X11:
// only there can a window keep itself above others and be made translucent. A platform the
// user chose is never overridden.
QString PreferredPlatform(const DisplaySession &session);

// Whether the window options work on the named platform (QGuiApplication::platformName()), and
// when one does not, the tooltip that tells the user why it is shown disabled.
struct WindowOptionsSupport
{
    bool StayOnTop = false;
    bool Opacity = false;
    QString StayOnTopReason; // empty when StayOnTop
    QString OpacityReason; // empty when Opacity
};

WindowOptionsSupport WindowOptionsOn(const QString &platformName);
