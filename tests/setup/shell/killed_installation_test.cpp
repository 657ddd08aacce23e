// An installation whose process is killed (SIGKILL) at a random moment, then run again to its
// end: the second run completes, and the user's previous package list is not lost: it is in
// the merged KIVO.CFG, whole, wherever the first run was stopped.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/hosted/frontends/scripted.h"
#include "platform/user.h"
#include "setup/install/install_driver.h"
#include "setup/shell/startup.h"
#include "tests/setup/install/sample_installation.h"
#include "tests/support/virtual_pc.h"

namespace {

using sample_installation::FileState;
using sample_installation::Sample;

// Runs setup as the user starts it: Enter in the dialog, diskette 2 when asked, Yes and OK.
// Gives whether the success message was shown.
bool RunSetup() {
    hosted::UseScriptedFrontEnd();
    bool succeeded = false;
    hosted::SetMessageBoxHandler([&succeeded](const hosted::MessageBoxEvent& box) {
        if (box.text.rfind("Please insert disk 2 ", 0) == 0) {
            std::string error;
            hosted::InsertDiskette(2, &error);
        }
        if (box.text == setup::kInstalledSuccessfullyText) succeeded = true;
        return (box.type & 0x0F) == win::MB_YESNO ? win::IDYES : win::IDOK;
    });
    hosted::QueueKey(hosted::Key::Enter);
    setup::SetupMain();
    hosted::SetMessageBoxHandler(nullptr);
    return succeeded;
}

// Runs setup in a child process and kills it after `delay` (when it has not ended by then).
// Gives whether the kill came before the end.
bool RunAndKill(std::chrono::microseconds delay) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        RunSetup();
        ::_exit(0);
    }
    EXPECT_GT(child, 0);
    std::this_thread::sleep_for(delay);
    const bool killed = ::kill(child, SIGKILL) == 0;
    int status = 0;
    ::waitpid(child, &status, 0);
    return killed && WIFSIGNALED(status);
}

// The package titles of a list file, in order; empty when it is not whole.
std::vector<std::string> WholeListTitles(const std::string& bytes) {
    std::vector<std::string> titles;
    if (bytes.size() < 8) return {};
    std::size_t at = 8;
    for (int p = 0; p < static_cast<unsigned char>(bytes[7]); ++p) {
        if (at + 28 > bytes.size()) return {};
        titles.push_back(bytes.substr(at + 7, static_cast<unsigned char>(bytes[at + 6])));
        at += 28 + 260 * static_cast<unsigned char>(bytes[at + 27]);
    }
    if (at != bytes.size()) return {};
    return titles;
}

// A small screen: every run paints the backdrop again.
void SmallScreen(hosted::MachineDescription& machine) {
    machine.screenWidth = 160;
    machine.screenHeight = 120;
}

std::chrono::microseconds TimeOfOneRun() {
    test_support::VirtualPc pc(SmallScreen);
    Sample sample(pc);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) ::_exit(RunSetup() ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run itself succeeds";
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}

TEST(KilledInstallation, RunAgainCompletesAndKeepsTheUsersPackages) {
    const std::chrono::microseconds whole = TimeOfOneRun();
    std::mt19937 random(20261222);
    // Moments within the first four fifths of a run, which later runs may take less time for.
    std::uniform_int_distribution<long> moment(0, whole.count() * 4 / 5);
    int killedRuns = 0;
    constexpr int kRuns = 16;
    for (int i = 0; i < kRuns; ++i) {
        const std::chrono::microseconds delay(moment(random));
        SCOPED_TRACE("killed after " + std::to_string(delay.count()) + " microseconds of " +
                     std::to_string(whole.count()));
        test_support::VirtualPc pc(SmallScreen);
        Sample sample(pc);
        killedRuns += RunAndKill(delay) ? 1 : 0;

        // The files are as the killed process left them; this process's machine, which the
        // child's run did not touch, runs setup again to its end.
        EXPECT_TRUE(RunSetup()) << "the second run completes";
        const sample_installation::Outcome outcome = sample.State();
        for (std::size_t f = 0; f < outcome.files.size(); ++f) {
            // The package list is checked below: after a run killed once its merge was done,
            // the user's list is the merged one, and the fresh packages come twice.
            if (sample.Files()[f].target == sample_installation::kPackageListPath) continue;
            EXPECT_EQ(outcome.files[f], FileState::Complete) << sample.Files()[f].target;
        }
        EXPECT_FALSE(outcome.scriptCopyLeft);

        EXPECT_TRUE(outcome.groupFileExists);
        EXPECT_TRUE(outcome.iniEntryWritten);

        // The merged list is whole, starts with the fresh package and still holds the user's.
        const std::vector<std::string> titles = WholeListTitles(outcome.packageList);
        ASSERT_FALSE(titles.empty()) << "KIVO.CFG is a whole package list";
        EXPECT_EQ(titles.front(), "Sunsets");
        EXPECT_NE(std::find(titles.begin(), titles.end(), "Holiday"), titles.end())
            << "the user's package is in the merged list";
        if (HasFailure()) break;
    }
    std::printf("%d of %d runs killed before their end (a run takes %ld microseconds)\n",
                killedRuns, kRuns, static_cast<long>(whole.count()));
    EXPECT_GT(killedRuns, 0);
}

} // namespace
