// Cancel at every step of a sample installation, run as the program runs it (the main routine,
// the setup dialog, Start with Enter): the user clicks the dialog's Cancel at the k-th time the
// installation pumps messages, for every k, and right after each message box. Whatever the
// moment, the installation stops in a state the installer promises: the listed files up to the
// one being installed, each whole, and none after it; no group and no INI entry unless the
// after-steps had begun (and then all of them); never the success message; the script's copy
// gone; the package lists as the installation found them. Setup run again afterwards completes
// as if the cancelled run had never been: the merged list holds the fresh and the user's
// packages once each, and the backups are the user's lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/hosted/frontends/scripted.h"
#include "platform/user.h"
#include "setup/install/install_driver.h"
#include "setup/shell/session.h"
#include "setup/shell/setup_dialog.h"
#include "setup/shell/startup.h"
#include "tests/setup/install/sample_installation.h"
#include "tests/support/virtual_pc.h"

namespace {

using sample_installation::FileState;
using sample_installation::Outcome;
using sample_installation::Sample;

struct SampleRun {
    int exitCode = -1;
    int pumps = 0;              // times the program found no message waiting
    int pumpsBeforeSuccess = 0; // of them, those before the success message
    std::vector<std::string> boxes;
    bool cancelClicked = false;
    std::string targetAtCancel; // the file shown in the dialog when Cancel was clicked
    std::vector<std::string> listedTargets;
    std::vector<std::string> listedSources;
    Outcome outcome;
    std::size_t helpRequests = 0;
    std::vector<std::string> scriptErrors;
    int pendingActions = 0;
};

// Runs setup in the machine as the user starts it (Enter in the dialog) with diskette 1 in the
// drive; Cancel is clicked at the pump numbered cancelAtPump, or right after the message box
// numbered cancelAfterBox (0: never).
void RunSetupOnce(const Sample& sample, int cancelAtPump, int cancelAfterBox, SampleRun& run) {
    hosted::UseScriptedFrontEnd();
    std::string error;
    EXPECT_TRUE(hosted::InsertDiskette(1, &error)) << error;
    auto clickCancel = [&run] {
        run.cancelClicked = true;
        run.targetAtCancel = setup::Session().TargetPath.str();
        hosted::QueueClick(setup::kCancelButton, /*whileBusy=*/true);
    };
    hosted::SetIdleHandler([&run, cancelAtPump, clickCancel] {
        if (++run.pumps == cancelAtPump) clickCancel();
    });
    hosted::SetMessageBoxHandler(
        [&run, cancelAfterBox, clickCancel](const hosted::MessageBoxEvent& box) {
            run.boxes.push_back(box.text);
            if (box.text == setup::kInstalledSuccessfullyText) run.pumpsBeforeSuccess = run.pumps;
            if (box.text.rfind("Please insert disk 2 ", 0) == 0) {
                std::string error;
                EXPECT_TRUE(hosted::InsertDiskette(2, &error)) << error;
            }
            if (static_cast<int>(run.boxes.size()) == cancelAfterBox) clickCancel();
            return (box.type & 0x0F) == win::MB_YESNO ? win::IDYES : win::IDOK;
        });
    hosted::QueueKey(hosted::Key::Enter);

    run.exitCode = setup::SetupMain();

    run.outcome = sample.State();
    run.helpRequests = hosted::HelpRequests().size();
    run.scriptErrors = hosted::ScriptErrors();
    run.pendingActions = hosted::PendingUserActions();
    hosted::SetIdleHandler(nullptr);
    hosted::SetMessageBoxHandler(nullptr);
}

// Runs the sample installation in a fresh machine with the Cancel above, and then, in the same
// machine, setup once more without a Cancel into *rerun when it is given.
SampleRun RunSample(int cancelAtPump, int cancelAfterBox, SampleRun* rerun = nullptr) {
    SampleRun run;
    // A small screen: the sweep repaints the backdrop for every run.
    test_support::VirtualPc pc([](hosted::MachineDescription& machine) {
        machine.screenWidth = 160;
        machine.screenHeight = 120;
    });
    EXPECT_TRUE(pc.Started());
    hosted::UseScriptedFrontEnd();
    Sample sample(pc);
    for (const sample_installation::ListedFile& file : sample.Files()) {
        run.listedTargets.push_back(file.target);
        run.listedSources.push_back(file.sourceName);
    }
    RunSetupOnce(sample, cancelAtPump, cancelAfterBox, run);
    if (rerun != nullptr) RunSetupOnce(sample, 0, 0, *rerun);
    return run;
}

int ListIndex(const SampleRun& run, const std::string& target) {
    for (std::size_t i = 0; i < run.listedTargets.size(); ++i)
        if (run.listedTargets[i] == target) return static_cast<int>(i);
    return -1; // the script's own copy, or nothing yet
}

int CompleteFiles(const Outcome& outcome) {
    int count = 0;
    for (FileState state : outcome.files)
        count += state == FileState::Complete ? 1 : 0;
    return count;
}

// The promises of a cancelled installation. Gives whether the after-steps ran.
bool ExpectCancelledState(const SampleRun& run) {
    const Outcome& outcome = run.outcome;
    EXPECT_TRUE(run.cancelClicked);
    EXPECT_TRUE(run.scriptErrors.empty()) << run.scriptErrors.front();
    EXPECT_EQ(run.pendingActions, 0) << "the Cancel click was played";
    EXPECT_EQ(run.exitCode, setup::kExitCancelled);
    for (const std::string& box : run.boxes)
        EXPECT_NE(box, setup::kInstalledSuccessfullyText);
    EXPECT_EQ(run.helpRequests, 0u);
    EXPECT_FALSE(outcome.scriptCopyLeft) << "the script's copy is removed";
    EXPECT_FALSE(outcome.workFilesLeft);
    // Whenever it stopped, the package lists are as the installation found them: the user's
    // list in KIVO.CFG, its two backups as they were.
    sample_installation::ExpectListsAsFound(outcome);

    // Files: whole up to the last one shown in the dialog when Cancel was clicked; none after
    // the file whose installation was under way, each either whole or not (yet) replaced. The
    // copier pumps once before it shows its file's name, so the file under way is the one
    // shown or the next. The package list is the user's again, put back.
    const int shown = ListIndex(run, run.targetAtCancel);
    for (int i = 0; i < static_cast<int>(outcome.files.size()); ++i) {
        const FileState state = outcome.files[i];
        SCOPED_TRACE(run.listedTargets[i]);
        EXPECT_NE(state, FileState::Damaged);
        EXPECT_NE(state, FileState::Empty);
        if (run.listedTargets[i] == sample_installation::kPackageListPath) {
            EXPECT_EQ(state, FileState::Earlier);
        } else if (i < shown) {
            EXPECT_EQ(state, FileState::Complete);
        } else if (i > shown + 1) {
            EXPECT_TRUE(state == FileState::Absent || state == FileState::Earlier);
        }
    }

    // The after-steps run together once reached, and only after the whole list.
    const bool afterSteps = outcome.groupFileExists || outcome.iniEntryWritten ||
                            outcome.winIniEntryWritten ||
                            !outcome.progmanCommandsCarriedOut.empty();
    if (afterSteps) {
        EXPECT_EQ(CompleteFiles(outcome), static_cast<int>(outcome.files.size()) - 1);
        EXPECT_TRUE(outcome.groupFileExists);
        EXPECT_FALSE(outcome.progmanCommandsCarriedOut.empty());
        EXPECT_TRUE(outcome.iniEntryWritten);
        EXPECT_TRUE(outcome.winIniEntryWritten);
    }
    return afterSteps;
}

// The run after a cancelled one completes as if the cancelled one had never run.
void ExpectCompleteRunAfterwards(const SampleRun& rerun) {
    EXPECT_EQ(rerun.exitCode, setup::kExitCompleted);
    ASSERT_FALSE(rerun.boxes.empty());
    EXPECT_EQ(rerun.boxes.back(), setup::kInstalledSuccessfullyText);
    EXPECT_EQ(CompleteFiles(rerun.outcome), static_cast<int>(rerun.outcome.files.size()));
    EXPECT_FALSE(rerun.outcome.workFilesLeft);
    EXPECT_FALSE(rerun.outcome.scriptCopyLeft);
    sample_installation::ExpectListsAfterOneInstallation(rerun.outcome);
}

class CancelAtEveryStep : public ::testing::Test {
  protected:
    void SetUp() override {
        reference = RunSample(0, 0);
        ASSERT_TRUE(reference.scriptErrors.empty()) << reference.scriptErrors.front();
        ASSERT_EQ(CompleteFiles(reference.outcome), 6);
        sample_installation::ExpectListsAfterOneInstallation(reference.outcome);
        ASSERT_FALSE(reference.boxes.empty());
        ASSERT_EQ(reference.boxes.back(), setup::kInstalledSuccessfullyText);
    }
    SampleRun reference;
};

// Every pump until the success message (after it the installation is over: the dialog pumps
// once more before it closes).
TEST_F(CancelAtEveryStep, AtEveryPumpOfTheInstallation) {
    ASSERT_GT(reference.pumpsBeforeSuccess, 20);
    int previousComplete = 0;
    int stoppedBeforeAfterSteps = 0;
    int stoppedAfterThem = 0;
    for (int k = 1; k <= reference.pumpsBeforeSuccess; ++k) {
        SCOPED_TRACE("Cancel at pump " + std::to_string(k) + " of " +
                     std::to_string(reference.pumpsBeforeSuccess));
        SampleRun rerun;
        const SampleRun run = RunSample(k, 0, &rerun);
        const bool afterSteps = ExpectCancelledState(run);
        ExpectCompleteRunAfterwards(rerun);
        (afterSteps ? stoppedAfterThem : stoppedBeforeAfterSteps) += 1;
        // A later Cancel never leaves less installed than an earlier one.
        const int complete = CompleteFiles(run.outcome);
        EXPECT_GE(complete, previousComplete);
        previousComplete = complete;
        if (HasFailure()) break;
    }
    // The sweep reached every phase: before the first file and inside the after-steps.
    EXPECT_GT(stoppedBeforeAfterSteps, 0);
    EXPECT_GT(stoppedAfterThem, 0);
    std::printf("Cancelled at each of %d pumps, each followed by a complete run: %d stopped "
                "before the after-steps, %d in them\n",
                reference.pumpsBeforeSuccess, stoppedBeforeAfterSteps, stoppedAfterThem);
}

TEST_F(CancelAtEveryStep, RightAfterEveryMessageBox) {
    // Every box but the last, the success message, after which nothing is left to cancel.
    const int boxes = static_cast<int>(reference.boxes.size()) - 1;
    ASSERT_GE(boxes, 3) << "the replace prompt, the diskette prompt and the merge's message";
    for (int m = 1; m <= boxes; ++m) {
        SCOPED_TRACE("Cancel after: " + reference.boxes[m - 1]);
        SampleRun rerun;
        const SampleRun run = RunSample(0, m, &rerun);
        ExpectCancelledState(run);
        ExpectCompleteRunAfterwards(rerun);
        EXPECT_EQ(run.boxes.size(), static_cast<std::size_t>(m)) << "no box after the Cancel";
    }
}

} // namespace
