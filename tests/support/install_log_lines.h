// The installation log of one step of a test, read back: every line the installer wrote, and
// apart from them the lines that report a problem, which a run that nobody watches also tells
// on standard error.
//
//     test_support::StartInstallLog(pc.Root() + "/install.log");
//     setup::WriteIniEntries(nullptr);
//     const test_support::LoggedLines log = test_support::FinishInstallLog();
//     EXPECT_EQ(log.problems, ...);
//
// Between the two calls standard error is caught; nothing else may catch it meanwhile.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/hosted/kernel/install_log.h"

namespace test_support {

struct LoggedLines {
    std::vector<std::string> all;      // every line of the log, in order
    std::vector<std::string> problems; // the lines that report a problem, in order
};

// Starts an empty installation log in the host file hostPath, and catches standard error, where
// the problems are told. Call it after choosing the front end, which sets whether they are told.
inline void StartInstallLog(const std::string& hostPath) {
    std::remove(hostPath.c_str());
    hosted::SetInstallLogFile(hostPath);
    hosted::SetInstallProblemsOnStandardError(true);
    ::testing::internal::CaptureStderr();
}

// Ends the log that StartInstallLog began (no log is kept afterwards) and gives its lines.
inline LoggedLines FinishInstallLog() {
    const std::string told = ::testing::internal::GetCapturedStderr();
    hosted::SetInstallProblemsOnStandardError(false);
    const std::string path = hosted::InstallLogFile();
    hosted::SetInstallLogFile("");
    LoggedLines lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
        lines.all.push_back(line);
    std::istringstream error(told);
    const std::string prefix = "unattended: ";
    for (std::string line; std::getline(error, line);)
        if (line.rfind(prefix, 0) == 0) lines.problems.push_back(line.substr(prefix.size()));
    return lines;
}

} // namespace test_support
