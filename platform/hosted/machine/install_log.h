// Where the hosted machine keeps the installation log (platform/install_log.h): a host file
// that every line is appended to, or none.
#pragma once

#include <string>

namespace hosted {

// From now on the log's lines are appended to this host file ("" keeps no log). The file is
// opened at the first line; one that cannot be opened is reported once on standard error.
void SetInstallLogFile(const std::string& hostPath);
const std::string& InstallLogFile();
// Whether the lines that report a problem (win::WriteInstallProblem) are also printed on
// standard error: set for a run that nobody watches, cleared when another front end is chosen.
void SetInstallProblemsOnStandardError(bool print);

} // namespace hosted
