// How the hosted platform turns the name given to a file service into a host path.
//
// A DOS path (C:\WINDOWS\WIN.INI, A:README, \DIR\FILE, DIR\FILE, ..\FILE) is resolved against
// the drive table: the drive's host folder and the drive's current directory. Both "\" and "/"
// separate levels. "." stays, ".." goes up one level and fails with 3 at the drive's root; no
// path leaves its drive's folder, and a symbolic link inside it is followed only when its
// target lies inside the same folder. Every existing level is matched without regard to case
// (the exact spelling first; among several host names that differ only in case, the first in
// byte order); a last level that does not exist keeps the spelling it was given.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hosted/kernel/charset.h"
#include "platform/types.h"

namespace hosted {

struct ResolvedPath {
    // 0: the name exists. 2 (file not found): every directory level exists but the last level
    // does not (or holds wildcards); hostPath is where it would be created. 3 (path not found):
    // a drive that is not mapped, a directory level that is missing or no directory, ".."
    // above the root, wildcards in a directory level. 5 (access denied): the last level is a
    // symbolic link that leads outside the drive's folder or nowhere.
    win::WORD error = 3;
    char drive = 0;                  // the drive letter of the name, a capital
    std::string hostPath;            // error 0 or 2: the host path of the name (UTF-8); for a
                                     // symbolic link inside the drive, where it leads
    std::string entryHostPath;       // error 0 or 2: the directory entry itself (the link, not
                                     // its target), which delete and rename act on
    std::string directoryHostPath;   // error 0 or 2: the host path of the directory holding it
    std::vector<std::string> levels; // error 0 or 2: host names of the levels below the root
    std::string lastLevel;           // the last level as given (UTF-8); empty for a directory
                                     // named by a trailing separator, ".", ".." or the root
    bool isDirectory = false;        // error 0: the name is a directory
    bool hasWildcards = false;       // the last level holds "*" or "?" (it is not looked up)
    // error 0 and a last level looked up (not a directory named by its form): what stat says
    // of hostPath, as the lookup found it.
    bool hostInfoKnown = false;
    struct stat hostInfo {};
    // error 0 or 2, when the lookup examined the directory directoryHostPath on its way (every
    // directory but a drive's root): what stat said of it.
    bool directoryInfoKnown = false;
    struct stat directoryInfo {};
};

// Resolves a name as a DOS (OEM) or Windows (ANSI) service receives it.
ResolvedPath ResolveDosPath(std::string_view name, Charset charset);

// A service's own host call on the last level in its exact spelling, made in place of the
// lookup's status call: true, with what the host says of the entry (as lstat would), when the
// entry is there and is no symbolic link; false to have the lookup go on as without it (the
// status of the exact spelling, then the other spellings). Opening a file to read, for one,
// learns with its open and status call all that the lookup's status call would.
using ExactEntryProbe = std::function<bool(const std::string& hostPath, struct stat& info)>;
// ResolveDosPath with the probe tried on the last level (not on directory levels).
ResolvedPath ResolveDosPath(std::string_view name, Charset charset, const ExactEntryProbe& probe);

// The host path for a name as a Windows (ANSI) or DOS (OEM) service receives it, for an
// existing file or one that can be created; nullopt when the name can be no host file (such a
// name fails like a missing file).
std::optional<std::string> HostPathOf(std::string_view name, Charset charset);

// True when the entry at hostPath is no symbolic link, or one whose target exists inside the
// host folder of the drive.
bool StaysOnDrive(const std::string& hostPath, char drive);

// The names of the levels of a canonical host path below the folder root ("/" for the host's
// root): "/d/a/b" below "/d" gives a and b.
std::vector<std::string> LevelsBelow(const std::string& path, const std::string& root);

// The host name of an entry of a host directory that matches name (UTF-8) without regard to
// case; nullopt when there is none.
std::optional<std::string> MatchEntry(const std::string& directoryHostPath, std::string_view name);

} // namespace hosted
