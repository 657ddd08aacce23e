// What the tool tells its user about an outcome of the LZH export.
#pragma once

#include <cstdint>
#include <string>

namespace mopak2_tool {

// Exit code of a command-line mistake (unknown command, missing file name).
constexpr int EXIT_USAGE = 64;
// Exit code of a status the library does not define.
constexpr int EXIT_UNKNOWN_STATUS = 9;

// The exit code for an LZH status: 0 for success, the status itself (1 to 8) for a failure.
int ExitCodeOf(std::int32_t status);
// A one-line message naming the file concerned and the cause of a failed run.
std::string FailureMessage(std::int32_t status, const std::string& source,
                           const std::string& target);
// The table of exit codes, for the help text.
std::string ExitCodeTable();

} // namespace mopak2_tool
