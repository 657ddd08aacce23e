// The drive table of the virtual PC: which host folder each DOS drive letter stands for, and
// the current drive and directories.
//
// A process that maps no drive sees the host file system as drive Z:, whose root is the host's
// root and whose current directory is the process's own, so host paths keep working.
#pragma once

#include <optional>
#include <string>

namespace hosted {

// Maps drive letter (A to Z, either case) onto a host folder; replaces an earlier mapping.
// The first mapped drive becomes the current drive, with its root as current directory.
bool MapDrive(char letter, const std::string& hostFolder);
// Removes every mapping and returns to the unconfigured state (the host as drive Z:).
void UnmapAllDrives();
// The host folder of a mapped drive.
std::optional<std::string> DriveFolder(char letter);
// Sets the current drive (it must be mapped).
bool SetCurrentDrive(char letter);

} // namespace hosted
