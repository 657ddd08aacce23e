// The installation log as the hosted machine keeps it: a host file the lines are appended to.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/hosted/kernel/install_log.h"
#include "platform/install_log.h"

namespace {

// The installation log: lines appended in order and kept across runs; a file that cannot be
// opened is told once and changes nothing else.
TEST(InstallLog, AppendsEachLineAndTellsOnceWhenTheFileCannotBeWritten) {
    std::string pattern = (std::filesystem::temp_directory_path() / "log-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string log = pattern + "/install.log";
    std::ofstream(log) << "earlier run\n";
    hosted::SetInstallLogFile(log);
    win::WriteInstallLog("first");
    win::WriteInstallLog("second");
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "earlier run\nfirst\nsecond\n");

    hosted::SetInstallLogFile(pattern + "/no/such/folder/install.log");
    ::testing::internal::CaptureStderr();
    win::WriteInstallLog("lost");
    win::WriteInstallLog("lost too");
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(told,
              pattern + "/no/such/folder/install.log: the installation log cannot be written\n");

    // With no log kept a line goes nowhere, and nothing is told.
    hosted::SetInstallLogFile("");
    ::testing::internal::CaptureStderr();
    win::WriteInstallLog("nowhere");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
}

} // namespace
