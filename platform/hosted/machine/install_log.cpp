// The installation log as a host file, appended to line by line.
#include "platform/hosted/machine/install_log.h"

#include <cstdio>

#include "platform/install_log.h"

namespace hosted {
namespace {

// One process-wide record holds the path, the open file and the flags. Setting a path only stores
// it; the first line written opens the file, which stays open until a path is set again.
struct InstallLog {
    std::string path;
    std::FILE* file = nullptr;
    bool failed = false; // the file could not be opened: told once, then no more attempts
    bool problemsOnStandardError = false;
};

InstallLog& Log() {
    static InstallLog log;
    return log;
}

void CloseLog() {
    if (Log().file != nullptr) std::fclose(Log().file);
    Log().file = nullptr;
}

} // namespace

void SetInstallLogFile(const std::string& hostPath) {
    CloseLog();
    Log().path = hostPath;
    // A new path gets its own attempt, even after an earlier one could not be opened.
    Log().failed = false;
}

const std::string& InstallLogFile() {
    return Log().path;
}

void SetInstallProblemsOnStandardError(bool print) {
    Log().problemsOnStandardError = print;
}

} // namespace hosted

namespace win {

void WriteInstallLog(const char* line) {
    hosted::InstallLog& log = hosted::Log();
    // An empty path means no log is kept: the line is dropped without a message.
    if (log.path.empty() || log.failed || line == nullptr) return;
    if (log.file == nullptr) {
        log.file = std::fopen(log.path.c_str(), "a");
        if (log.file == nullptr) {
            log.failed = true;
            std::fprintf(stderr, "%s: the installation log cannot be written\n", log.path.c_str());
            return;
        }
    }
    std::fputs(line, log.file);
    std::fputc('\n', log.file);
    // Flushed after each line, so an abrupt end of the process does not lose lines still in the
    // buffer.
    std::fflush(log.file);
}

void WriteInstallProblem(const char* line) {
    if (line == nullptr) return;
    WriteInstallLog(line);
    // Does not depend on the log: a problem is printed even when no log file is set.
    if (hosted::Log().problemsOnStandardError) std::fprintf(stderr, "unattended: %s\n", line);
}

} // namespace win
