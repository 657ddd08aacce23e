// The installation log as a host file, appended to line by line.
#include "platform/hosted/kernel/install_log.h"

#include <cstdio>
#include <utility>

#include "platform/install_log.h"

namespace hosted {
namespace {

struct InstallLog {
    std::string path;
    std::FILE* file = nullptr;
    bool failed = false; // the file could not be opened: told once, then no more attempts
    bool problemsOnStandardError = false;
    std::function<void(const char*)> observer;
};

InstallLog& Log() {
    static InstallLog log;
    return log;
}

void AppendToLogFile(InstallLog& log, const char* line) {
    if (log.path.empty() || log.failed) return;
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
    std::fflush(log.file);
}

void CloseLog() {
    if (Log().file != nullptr) std::fclose(Log().file);
    Log().file = nullptr;
}

} // namespace

void SetInstallLogFile(const std::string& hostPath) {
    CloseLog();
    Log().path = hostPath;
    Log().failed = false;
}

const std::string& InstallLogFile() {
    return Log().path;
}

void SetInstallLogObserver(std::function<void(const char* line)> observer) {
    Log().observer = std::move(observer);
}

void SetInstallProblemsOnStandardError(bool print) {
    Log().problemsOnStandardError = print;
}

} // namespace hosted

namespace win {

void WriteInstallLog(const char* line) {
    hosted::InstallLog& log = hosted::Log();
    if (line == nullptr) return;
    hosted::AppendToLogFile(log, line);
    // The observer hears the line once it is written, as a later reader of the log would.
    if (log.observer) log.observer(line);
}

void WriteInstallProblem(const char* line) {
    if (line == nullptr) return;
    WriteInstallLog(line);
    if (hosted::Log().problemsOnStandardError) std::fprintf(stderr, "unattended: %s\n", line);
}

} // namespace win
