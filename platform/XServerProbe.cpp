/*
 * Probes by opening a throwaway Xlib connection, separate from the one Qt uses.
 */
#include "platform/XServerProbe.h"

#include <cstdlib>

#include <X11/Xlib.h>

bool XServerReachable()
{
    const char *name = std::getenv("DISPLAY");
    // An empty DISPLAY counts as unset; no connection is tried.
    if (!name || !*name)
        return false;
    Display *display = XOpenDisplay(name);
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}
