// Starting the virtual PC from its machine description (kernel/machine_description.h).
#pragma once

#include <string>

#include "platform/hosted/kernel/machine_description.h"

namespace hosted {

// Starts the virtual PC: maps the drives, creates the Windows and system directories when they
// are missing, sets the current drive and directory. False when the description cannot be used
// (a drive folder that is no folder, a directory on a drive that is not mapped, ...), with the
// cause in *error naming the drive or directory (error may be null when the cause is not
// wanted). Starting again replaces the machine.
bool StartMachine(const MachineDescription& machine, std::string* error);
// Removes every drive and returns to the description of an unconfigured process.
void StopMachine();

} // namespace hosted
