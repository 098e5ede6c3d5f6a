// The whole run of an option command (Quillmoor --on-top off): the running copies apply it and
// the command reports how that went. No window and no web engine start.
#pragma once

#include "core/OptionCommand.h"

#include <vector>

// Returns the exit status once every copy has answered; the message, if any, is printed.
int SendOptionCommands(const std::vector<OptionChange> &changes, int argc, char **argv);
