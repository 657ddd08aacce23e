// Inside the virtual PC: how the machine description is recorded once the machine runs.
#pragma once

#include <string>

#include "platform/hosted/kernel/machine_description.h"

namespace hosted {

// Records the description that CurrentMachine reports.
void SetCurrentMachine(const MachineDescription& machine);
// A directory as the KERNEL services report it: no trailing backslash unless it is a root.
std::string DirectoryText(const std::string& path);

} // namespace hosted
