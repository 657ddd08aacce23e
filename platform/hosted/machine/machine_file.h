// The machine description file (docs/hosted-platform.md), its settings, and the host folders a
// description names. The launcher's options that stand for a setting apply it through here.
#pragma once

#include <filesystem>
#include <string>

#include "platform/hosted/kernel/machine_description.h"

namespace hosted {

// Each function that can fail gives false with the cause in *error, which it leaves alone on
// success; error may be null when the cause is not wanted.

// Reads a machine description file over machine (its settings replace those in machine, the
// rest stay). False with an error naming the file and the setting when the file cannot be read
// or a setting is wrong.
bool ReadMachineFile(const std::string& hostPath, MachineDescription& machine, std::string* error);

// One setting of the [Machine] section (name in any case); false with the cause when the name
// is none of them or the value is wrong.
bool ApplyMachineSetting(MachineDescription& machine, const std::string& name,
                         const std::string& value, std::string* error);
// Drive letter is the host folder (relative folders taken from base); replaces an earlier one.
// False when the letter is none or the folder is empty.
bool ApplyDrive(MachineDescription& machine, const std::string& letter, const std::string& folder,
                const std::filesystem::path& base, std::string* error);
// One more diskette for drive A, in order. False when the folder is empty.
bool AddDiskette(MachineDescription& machine, const std::string& folder,
                 const std::filesystem::path& base, std::string* error);

// The user's home folder: HOME, else the user's entry in the password file, else ".".
std::string HomeFolder();
// True when the folder holds a file of the name (in any case).
bool FolderHolds(const std::string& folder, const std::string& name);
// True when the folder holds the setup script SETUP.INI.
bool FolderHoldsSetupScript(const std::string& folder);

} // namespace hosted
