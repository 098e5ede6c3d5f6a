// What the option commands reach in the main window: the same controls and handlers the user
// reaches, so a command acts exactly as the click or the slider would.
#pragma once

#include "ui/RemoteOptions.h"

class TForm1;

// The window must outlive the RemoteOptions the target is given to.
RemoteOptions::Target WindowRemoteTarget(TForm1 &form);
