// What the option commands reach in the main window: the options' own actions, the ones its
// menus and keys use, and the slider, so a command acts exactly as the user would.
#pragma once

#include "ui/RemoteOptions.h"

class TForm1;

// The window must outlive the RemoteOptions the target is given to.
RemoteOptions::Target WindowRemoteTarget(TForm1 &form);
