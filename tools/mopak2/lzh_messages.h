// What the tool tells its user about an outcome of the LZH export.
#pragma once

#include <cstdint>
#include <string>

namespace mopak2_tool {

// Exit code of a command-line mistake (unknown command, missing file name).
constexpr int EXIT_USAGE = 64;
// Exit code of a status the library does not define.
constexpr int EXIT_UNKNOWN_STATUS = 9;
// The target exists and -f was not given: nothing was written.
constexpr int EXIT_TARGET_EXISTS = 10;
// The source holds 2 GiB or more, more than the packed format's 32-bit sizes can describe.
constexpr int EXIT_TOO_LARGE = 11;
// The source is a directory, a symbolic link (for pack and expand, without -f) or another thing
// that is no regular file.
constexpr int EXIT_NOT_A_FILE = 12;
// No usable setup script: it cannot be found or read, has no [Requirements] or lists no file.
constexpr int EXIT_BAD_SCRIPT = 13;
// A diskette image that cannot be read: no FAT12 image of a diskette's size, or damaged.
constexpr int EXIT_BAD_IMAGE = 14;
// A diskette that the set's files are on is missing: not given, or not found beside the first.
constexpr int EXIT_NO_DISKETTE = 15;
// A file that the script lists is not on its diskette.
constexpr int EXIT_FILE_MISSING = 16;
// A warning: the result is whole, but its source could not be removed and stays beside it.
constexpr int EXIT_NOT_REMOVED = 17;

// The exit code for an LZH status: 0 for success, the status itself (1 to 8) for a failure.
int ExitCodeOf(std::int32_t status);
// A one-line message naming the file concerned and the cause of a failed run.
std::string FailureMessage(std::int32_t status, const std::string& source,
                           const std::string& target);
// The table of exit codes, for the help text.
std::string ExitCodeTable();

} // namespace mopak2_tool
