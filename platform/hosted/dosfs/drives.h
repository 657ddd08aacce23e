// The drive table of the virtual PC: which host folder each DOS drive letter stands for, and
// the current drive and directories.
//
// A process that maps no drive sees the host file system as drive Z:, whose root is the host's
// root and whose current directory is the process's own, so host paths keep working.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace hosted {

// Maps drive letter (A to Z, either case) onto a host folder; replaces an earlier mapping.
// The folder must exist; it is kept in its canonical form (symbolic links resolved), which is
// the boundary no DOS path on that drive can leave. The first mapped drive becomes the current
// drive, with its root as current directory; a remapped drive's current directory is its root.
bool MapDrive(char letter, const std::string& hostFolder);
// Write-protects a drive (or lifts it), as the tab of a diskette does: every service that would
// change something on it fails with 19 (write-protected). The mark belongs to the letter and
// stays when the drive is mapped anew (another diskette put in) until UnmapAllDrives.
void SetDriveWriteProtected(char letter, bool writeProtected);
bool DriveWriteProtected(char letter);
// Removes every mapping and returns to the unconfigured state (the host as drive Z:).
void UnmapAllDrives();
// The host folder of a mapped drive (canonical). Unconfigured, Z: gives "/" and others nothing.
std::optional<std::string> DriveFolder(char letter);
// Sets the current drive (it must be mapped).
bool SetCurrentDrive(char letter);

// The current drive as a capital letter ('Z' when no drive is mapped).
char CurrentDrive();
// The current directory of a drive as the host names of its levels below the drive's root
// ({} for the root, {"SETUP", "DISK1"} below it); nothing for a drive that is not mapped.
// Unconfigured, Z: reports the process's current directory.
std::optional<std::vector<std::string>> DriveCurrentDirectory(char letter);
// Sets the current directory of a mapped drive to the given levels below its root (host
// names, which must name an existing directory). Unconfigured, Z: changes the process's
// current directory. DosSetCurrentDirectory is the DOS-path form of this call.
bool SetDriveCurrentDirectory(char letter, const std::vector<std::string>& levels);

} // namespace hosted
