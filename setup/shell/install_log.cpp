/*
 * Hands finished lines to the platform's installation log and words the results written there, the
 * text for an exit code following the constants of startup.h.
 */
#include "setup/shell/install_log.h"

#include "platform/install_log.h"
#include "setup/shell/startup.h"

namespace setup {

void LogLine(const std::string& line) {
    win::WriteInstallLog(line.c_str());
}

void LogProblem(const std::string& line) {
    win::WriteInstallProblem(line.c_str());
}

std::string DosResultText(win::WORD code) {
    return code == 0 ? "done" : "failed (DOS error " + std::to_string(code) + ")";
}

std::string RunEndText(int exitCode) {
    std::string text;
    switch (exitCode) {
    case kExitCompleted:
        text = "completed";
        break;
    case kExitCancelled:
        text = "cancelled by the user";
        break;
    case kExitStoppedByError:
        text = "stopped by an error";
        break;
    case kExitAfterStepsFailed:
        text = "installed, but a step after the copy failed";
        break;
    case kExitEndedEarly:
        // RunSetup returns this code both when it cannot learn the program's file name and when
        // there is nothing to install, so the text names neither cause.
        text = "ended before the installation began";
        break;
    case kExitNoMainWindow:
        text = "the main window could not be created";
        break;
    case kExitNoWindowClass:
        text = "the window class could not be registered";
        break;
    default:
        // A code outside the list still leaves its number in the line built below.
        text = "ended";
        break;
    }
    return "end: " + text + " (exit code " + std::to_string(exitCode) + ")";
}

} // namespace setup
