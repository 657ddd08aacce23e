// The sample installation on a system that works against it: Program Manager absent or
// refusing every command, a read-only WIN.INI, a disk that fills while the package list is
// written, the Windows directory gone. Each case says what the user is told, what the log reports
// as a problem and what the installation still does; none may crash, hang or claim a listed
// file it did not install.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/hosted/progman/program_manager.h"
#include "setup/install/install_driver.h"
#include "setup/integration/program_groups.h"
#include "setup/packages/package_merge.h"
#include "tests/setup/install/sample_installation.h"
#include "tests/support/install_log_lines.h"

namespace {

using sample_installation::Count;
using sample_installation::FaultRun;
using sample_installation::FileState;
using sample_installation::RunSample;
using sample_installation::Sample;

// Every file installed and the lists merged, but the run ends saying a step after the copy
// failed.
void ExpectAllFilesInstalled(const FaultRun& run) {
    for (std::size_t i = 0; i < run.outcome.files.size(); ++i)
        EXPECT_EQ(run.outcome.files[i], FileState::Complete) << "listed file " << i + 1;
    EXPECT_FALSE(run.outcome.scriptCopyLeft);
    sample_installation::ExpectListsAfterOneInstallation(run.outcome);
    EXPECT_EQ(run.ending, setup::RunEnding::AfterStepsFailed);
}

// Runs the sample with the fault armed, and gives the problems its log reported (as told on
// standard error: the machine's folder, where the log was kept, is gone after the run).
std::vector<std::string> ProblemsOfRun(FaultRun& run,
                                       const std::function<void(test_support::VirtualPc&)>& arm) {
    run = RunSample([&arm](test_support::VirtualPc& pc) {
        arm(pc);
        test_support::StartInstallLog(pc.Root() + "/install.log");
    });
    return test_support::FinishInstallLog().problems;
}

const char* kAddItem = "[AddItem(C:\\KIVO\\KIVO.EXE,Kivoshow,C:\\KIVO\\KIVO.EXE,0)]";

TEST(HostileSystem, ProgramManagerNotRunning) {
    FaultRun run;
    const std::vector<std::string> problems = ProblemsOfRun(
        run, [](test_support::VirtualPc&) { hosted::SetProgramManagerRunning(false); });
    hosted::ResetProgramManager();
    ExpectAllFilesInstalled(run);
    EXPECT_EQ(problems,
              std::vector<std::string>{"Program Manager did not answer: no group created"});
    EXPECT_EQ(Count(run.boxes, setup::kDdeConnectFailedText), 1);
    EXPECT_FALSE(run.outcome.groupFileExists);
    EXPECT_TRUE(run.outcome.iniEntryWritten) << "the INI entries follow all the same";
    EXPECT_TRUE(run.outcome.winIniEntryWritten);
    EXPECT_EQ(Count(run.boxes, setup::kInstalledSuccessfullyText), 1);
    EXPECT_EQ(run.groupCount, 0);
    EXPECT_EQ(run.helpRequests, 0u) << "no help without the groups";
}

TEST(HostileSystem, ProgramManagerRefusingEveryCommand) {
    FaultRun run;
    const std::vector<std::string> problems = ProblemsOfRun(
        run, [](test_support::VirtualPc&) { hosted::SetProgramManagerRefusesCommands(true); });
    hosted::ResetProgramManager();
    ExpectAllFilesInstalled(run);
    // Every refusal but the ReplaceItem's is a problem in the log, and no message to the user;
    // every command of the group was still sent.
    EXPECT_EQ(problems,
              (std::vector<std::string>{"Program Manager refused [CreateGroup(Kivoshow,KIVO.GRP)]",
                                        std::string("Program Manager refused ") + kAddItem,
                                        "Program Manager refused [ShowGroup(Kivoshow,1)]",
                                        "Program Manager refused [ShowGroup(Kivoshow,1)]"}));
    EXPECT_EQ(Count(run.boxes, setup::kDdeConnectFailedText), 0);
    EXPECT_FALSE(run.outcome.groupFileExists);
    EXPECT_TRUE(run.outcome.progmanCommandsCarriedOut.empty());
    EXPECT_TRUE(run.outcome.iniEntryWritten);
    EXPECT_EQ(Count(run.boxes, setup::kInstalledSuccessfullyText), 1);
}

TEST(HostileSystem, ReadOnlyWinIni) {
    const std::string winIni = "[windows]\r\nScreenSaveActive=0\r\n";
    std::string hostWinIni;
    FaultRun run;
    const std::vector<std::string> problems = ProblemsOfRun(run, [&](test_support::VirtualPc& pc) {
        pc.WriteFile("C:\\WINDOWS\\WIN.INI", winIni);
        hostWinIni = pc.HostPath("C:\\WINDOWS\\WIN.INI");
        ::chmod(hostWinIni.c_str(), 0444);
    });
    ExpectAllFilesInstalled(run);
    // The refused write is a problem in the log, not a message: WIN.INI stays as it was, and
    // the other INI file is written.
    EXPECT_EQ(problems,
              std::vector<std::string>{"INI entry [Kivoshow] Installed=C:\\KIVO\\ not written "
                                       "to WIN.INI"});
    EXPECT_EQ(run.after.at("/WINDOWS/WIN.INI"), winIni);
    EXPECT_FALSE(run.outcome.winIniEntryWritten);
    EXPECT_TRUE(run.outcome.iniEntryWritten);
    EXPECT_FALSE(run.outcome.workFilesLeft);
    EXPECT_EQ(Count(run.boxes, setup::kInstalledSuccessfullyText), 1);
}

// A disk that fills while the merged package list is written: the merge reports it, and the
// group and the INI entries are still made.
TEST(HostileSystem, DiskFullWhileThePackageListIsWritten) {
    FaultRun run;
    const std::vector<std::string> problems = ProblemsOfRun(run, [](test_support::VirtualPc&) {
        hosted::InjectShortWrite(1, 0, setup::kMergedListWorkName);
    });
    EXPECT_EQ(problems, std::vector<std::string>{"package list C:\\WINDOWS\\KIVO.CFG not merged: "
                                                 "C:\\WINDOWS\\KIVO.CFN could not be written "
                                                 "in full"});
    // The fresh list cannot be merged, so the lists go back to what the installation found:
    // the user's list stays in use, and the next complete run merges it.
    sample_installation::ExpectListsAsFound(run.outcome);
    EXPECT_EQ(run.ending, setup::RunEnding::AfterStepsFailed);
    EXPECT_FALSE(run.outcome.workFilesLeft);
    EXPECT_TRUE(run.outcome.groupFileExists);
    EXPECT_TRUE(run.outcome.iniEntryWritten);
    EXPECT_TRUE(run.outcome.winIniEntryWritten);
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
