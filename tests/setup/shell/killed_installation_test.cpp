// An installation whose process is killed (SIGKILL) right after each line it writes to its log,
// and at random moments, then run again to its end: the second run completes as if the killed
// one had never run (the merged KIVO.CFG holds the fresh and the user's packages once each, the
// backups are the user's lists), or, when the kill came after the first run had completed, as a
// second installation; and nothing the killed run was writing stays behind.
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
#include "platform/hosted/kernel/install_log.h"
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

// Runs setup in a child process that kills itself right after it writes the nth line of its
// log. Gives whether it was killed there.
bool RunAndKillAtLogLine(int nthLine) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        int lines = 0;
        hosted::SetInstallLogObserver([&lines, nthLine](const char*) {
            if (++lines == nthLine) ::kill(::getpid(), SIGKILL);
        });
        RunSetup();
        ::_exit(0);
    }
    EXPECT_GT(child, 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The killed run had completed (its rotation kept, its record gone): the next run is a second
// installation.
bool CompletedBeforeTheKill(const test_support::VirtualPc& pc, const Sample& sample) {
    const sample_installation::Outcome outcome = sample.State();
    return !pc.Exists("C:\\WINDOWS\\KIVO.CFR") && outcome.packageList == Sample::MergedList() &&
           outcome.packageBackup == Sample::PreviousList() &&
           outcome.packageOlderBackup == Sample::OlderList();
}

// The run after the killed one: complete, the lists as after one installation (or two, when
// the killed one had completed), nothing left of what the killed run was writing.
void ExpectCompleteAfterTheKill(const Sample& sample, bool killedRunCompleted) {
    const sample_installation::Outcome outcome = sample.State();
    for (std::size_t f = 0; f < outcome.files.size(); ++f)
        EXPECT_EQ(outcome.files[f], FileState::Complete) << sample.Files()[f].target;
    EXPECT_FALSE(outcome.scriptCopyLeft);
    EXPECT_FALSE(outcome.workFilesLeft);
    EXPECT_TRUE(outcome.groupFileExists);
    EXPECT_TRUE(outcome.iniEntryWritten);
    if (killedRunCompleted)
        sample_installation::ExpectListsAfterTwoInstallations(outcome);
    else
        sample_installation::ExpectListsAfterOneInstallation(outcome);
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
    constexpr int kRuns = 64;
    for (int i = 0; i < kRuns; ++i) {
        const std::chrono::microseconds delay(moment(random));
        SCOPED_TRACE("killed after " + std::to_string(delay.count()) + " microseconds of " +
                     std::to_string(whole.count()));
        test_support::VirtualPc pc(SmallScreen);
        Sample sample(pc);
        killedRuns += RunAndKill(delay) ? 1 : 0;

        // The files are as the killed process left them; this process's machine, which the
        // child's run did not touch, runs setup again to its end.
        const bool completed = CompletedBeforeTheKill(pc, sample);
        EXPECT_TRUE(RunSetup()) << "the second run completes";
        ExpectCompleteAfterTheKill(sample, completed);
        if (HasFailure()) break;
    }
    std::printf("%d of %d runs killed before their end (a run takes %ld microseconds)\n",
                killedRuns, kRuns, static_cast<long>(whole.count()));
    EXPECT_GT(killedRuns, 0);
}

// A kill right after each line of the log: after each rotation step, each file, each step after
// the copy, each putting back, and the end.
TEST(KilledInstallation, AtEveryLineOfTheLogThenRunAgain) {
    int lines = 0;
    {
        test_support::VirtualPc pc(SmallScreen);
        Sample sample(pc);
        hosted::SetInstallLogObserver([&lines](const char*) { ++lines; });
        EXPECT_TRUE(RunSetup());
        hosted::SetInstallLogObserver(nullptr);
    }
    ASSERT_GT(lines, 20);
    int completedBeforeTheKill = 0;
    for (int n = 1; n <= lines; ++n) {
        SCOPED_TRACE("killed after line " + std::to_string(n) + " of " + std::to_string(lines));
        test_support::VirtualPc pc(SmallScreen);
        Sample sample(pc);
        EXPECT_TRUE(RunAndKillAtLogLine(n));
        const bool completed = CompletedBeforeTheKill(pc, sample);
        completedBeforeTheKill += completed ? 1 : 0;
        EXPECT_TRUE(RunSetup()) << "the second run completes";
        ExpectCompleteAfterTheKill(sample, completed);
        if (HasFailure()) break;
    }
    // The sweep reached the end of the first run: the last lines come after it completed.
    EXPECT_GT(completedBeforeTheKill, 0);
    std::printf("Killed after each of %d lines of the log, each followed by a complete run; "
                "%d kills came after the first run had completed\n",
                lines, completedBeforeTheKill);
}

} // namespace
