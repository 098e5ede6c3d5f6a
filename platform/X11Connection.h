// Qt's own connection to the X server, shared by the window-manager adapters.
#pragma once

struct _XDisplay; // Xlib's Display, without Xlib's macros in every includer

// The display Qt talks to, or null when the program does not run on X11 (Wayland, offscreen)
// or before the application object exists.
_XDisplay *QtX11Display();
