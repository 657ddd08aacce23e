// Where the hosted machine keeps the installation log (platform/install_log.h): a host file
// that every line is appended to, or none.
#pragma once

#include <functional>
#include <string>

namespace hosted {

// From now on the log's lines are appended to this host file ("" keeps no log). The file is
// opened at the first line; one that cannot be opened is reported once on standard error.
void SetInstallLogFile(const std::string& hostPath);
const std::string& InstallLogFile();
// Whether the lines that report a problem (win::WriteInstallProblem) are also printed on
// standard error: set for a run that nobody watches, cleared when another front end is chosen.
void SetInstallProblemsOnStandardError(bool print);
// For tests: called with every line once it is in the log (also when no log file is kept), so
// that a test can act at each step the program reports, such as ending the process there.
// nullptr removes it.
void SetInstallLogObserver(std::function<void(const char* line)> observer);

} // namespace hosted
