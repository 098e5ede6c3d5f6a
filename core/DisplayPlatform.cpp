/*
 * Names the platform plugin to request before Qt starts, then maps the platform's actual name to
 * the window options that work there and the tooltips for those that don't.
 */
#include "core/DisplayPlatform.h"

QString PreferredPlatform(const DisplaySession &session)
{
    // Without a reachable X server, forcing xcb would keep Qt from starting.
    if (session.PlatformChosen || !session.WaylandDisplaySet || !session.XServerReachable)
        return {};
    return QStringLiteral("xcb");
}

WindowOptionsSupport WindowOptionsOn(const QString &platformName)
{
    if (platformName == u"xcb")
        return { true, true, {}, {} };
    // Qt's Wayland plugins are "wayland", "wayland-egl", "wayland-brcm" ...
    if (platformName.startsWith(u"wayland")) {
        return { false, false,
                 QStringLiteral("Wayland ではウィンドウが自分を最前面に置けないため、最前面表示は"
                                "使えません（X11 または XWayland で起動すると使えます）"),
                 QStringLiteral(
                     "Wayland ではウィンドウ全体の透明度を変えられないため、この"
                     "スライダーは使えません（X11 または XWayland で起動すると使えます）") };
    }
    // Any other platform, such as "offscreen", gets both options disabled, its name filled into
    // each reason.
    return {
        false, false,
        QStringLiteral("この表示環境（%1）では最前面表示を切り替えられません").arg(platformName),
        QStringLiteral("この表示環境（%1）ではウィンドウの透明度を変えられません").arg(platformName)
    };
}
