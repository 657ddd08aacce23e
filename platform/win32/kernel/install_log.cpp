// The installation log on Windows: SETUP.EXE keeps none, as the program it re-creates kept none
// (the hosted machine keeps one when it is asked to); a line handed here goes nowhere.
#include "platform/install_log.h"

namespace win {

void WriteInstallLog(const char* /*line*/) {}

} // namespace win

namespace win {

// Windows has no unattended front end: a problem is a log line like any other.
void WriteInstallProblem(const char* line) {
    WriteInstallLog(line);
}

} // namespace win
