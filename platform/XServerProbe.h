// Whether an X server answers on $DISPLAY, asked before Qt picks its display platform.
#pragma once

// True when DISPLAY is set and a connection to that server (with the user's XAUTHORITY)
// succeeds; the connection is closed again at once.
bool XServerReachable();
