// The sample installation on a system that works against it: Program Manager absent or
// refusing every command, a read-only WIN.INI, the Windows directory gone. Each case says what
// the user is told and what the installation still does; none may crash, hang or claim a
// listed file it did not install.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/hosted/progman/program_manager.h"
#include "setup/install/install_driver.h"
#include "setup/integration/program_groups.h"
#include "tests/setup/install/sample_installation.h"

namespace {

using sample_installation::Count;
using sample_installation::FaultRun;
using sample_installation::FileState;
using sample_installation::RunSample;
using sample_installation::Sample;

void ExpectAllFilesInstalled(const FaultRun& run) {
    for (std::size_t i = 0; i < run.outcome.files.size(); ++i)
        EXPECT_EQ(run.outcome.files[i], FileState::Complete) << "listed file " << i + 1;
    EXPECT_FALSE(run.outcome.scriptCopyLeft);
    EXPECT_EQ(run.outcome.packageList, Sample::MergedList());
    EXPECT_EQ(run.outcome.packageBackup, Sample::PreviousList());
}

TEST(HostileSystem, ProgramManagerNotRunning) {
    const FaultRun run =
        RunSample([](test_support::VirtualPc&) { hosted::SetProgramManagerRunning(false); });
    hosted::ResetProgramManager();
    ExpectAllFilesInstalled(run);
    EXPECT_EQ(Count(run.boxes, setup::kDdeConnectFailedText), 1);
    EXPECT_FALSE(run.outcome.groupFileExists);
    EXPECT_TRUE(run.outcome.iniEntryWritten) << "the INI entries follow all the same";
    EXPECT_TRUE(run.outcome.winIniEntryWritten);
    EXPECT_EQ(Count(run.boxes, setup::kInstalledSuccessfullyText), 1);
    EXPECT_EQ(run.groupCount, 0);
    EXPECT_EQ(run.helpRequests, 0u) << "no help without the groups";
}

TEST(HostileSystem, ProgramManagerRefusingEveryCommand) {
    const FaultRun run =
        RunSample([](test_support::VirtualPc&) { hosted::SetProgramManagerRefusesCommands(true); });
    hosted::ResetProgramManager();
    ExpectAllFilesInstalled(run);
    // Refused commands are not reported; every command of the group was still sent.
    EXPECT_EQ(Count(run.boxes, setup::kDdeConnectFailedText), 0);
    EXPECT_FALSE(run.outcome.groupFileExists);
    EXPECT_TRUE(run.outcome.progmanCommandsCarriedOut.empty());
    EXPECT_TRUE(run.outcome.iniEntryWritten);
    EXPECT_EQ(Count(run.boxes, setup::kInstalledSuccessfullyText), 1);
}

TEST(HostileSystem, ReadOnlyWinIni) {
    const std::string winIni = "[windows]\r\nScreenSaveActive=0\r\n";
    std::string hostWinIni;
    const FaultRun run = RunSample([&](test_support::VirtualPc& pc) {
        pc.WriteFile("C:\\WINDOWS\\WIN.INI", winIni);
        hostWinIni = pc.HostPath("C:\\WINDOWS\\WIN.INI");
        ::chmod(hostWinIni.c_str(), 0444);
    });
    ExpectAllFilesInstalled(run);
    // A refused write is not reported: WIN.INI stays as it was, the other INI file is written.
    EXPECT_EQ(run.after.at("/WINDOWS/WIN.INI"), winIni);
    EXPECT_FALSE(run.outcome.winIniEntryWritten);
    EXPECT_TRUE(run.outcome.iniEntryWritten);
    EXPECT_FALSE(run.outcome.workFilesLeft);
    EXPECT_EQ(Count(run.boxes, setup::kInstalledSuccessfullyText), 1);
}

// Without the Windows directory the library cannot go to the system directory: the user is
// asked for space, and cancels. Nothing after that file is installed and nothing is claimed.
TEST(HostileSystem, WindowsDirectoryMissing) {
    const FaultRun run = RunSample(
        [](test_support::VirtualPc& pc) {
            std::filesystem::remove_all(pc.HostPath("C:\\WINDOWS"));
        },
        [](const hosted::MessageBoxEvent& box, int) {
            return box.text.rfind("Unable to write the file", 0) == 0 ? win::IDCANCEL : 0;
        });
    EXPECT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes.front().rfind("Unable to write the file to the destination drive.", 0), 0u);
    for (std::size_t i = 0; i < run.outcome.files.size(); ++i)
        EXPECT_NE(run.outcome.files[i], FileState::Complete) << "listed file " << i + 1;
    EXPECT_FALSE(run.outcome.scriptCopyLeft);
    EXPECT_FALSE(run.outcome.groupFileExists);
    EXPECT_FALSE(run.outcome.iniEntryWritten);
}

} // namespace
