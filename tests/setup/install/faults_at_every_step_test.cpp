// Faults at every step of a sample installation: a full disk at each write the installation
// makes (copies, expansions, the script's copy, the package list, INI files, Program Manager's
// files), a read failure at each block of each source on the diskettes, a diskette taken out
// in the middle of a file, and a source that grows or shrinks while it is copied. Each fault
// is struck alone, in a fresh machine, and the user answers every prompt with OK as one who
// freed space or put the diskette back.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/hosted/dosfs/faults.h"
#include "platform/hosted/machine/diskettes.h"
#include "platform/user.h"
#include "setup/install/install_driver.h"
#include "tests/setup/install/sample_installation.h"
#include "tests/support/virtual_pc.h"

namespace {

using sample_installation::Count;
using sample_installation::FaultRun;
using sample_installation::FileState;
using sample_installation::Outcome;
using sample_installation::RunSample;
using sample_installation::SamePathInAnyRun;
using sample_installation::Sample;

constexpr const char* kDiskPrompt1 =
    "Please insert disk 1 and click on OK, or select Cancel to quit.";
constexpr const char* kSpacePrompt =
    "Unable to write the file to the destination drive.  Erase some files on the destination "
    "drive and click on OK, or click on Cancel to quit.";
constexpr const char* kErrorPrompt =
    "An error occurred while attempting to copy files  to the destination drive.";

bool Succeeded(const FaultRun& run) {
    return Count(run.boxes, setup::kInstalledSuccessfullyText) == 1;
}

// Every listed file whole; the package list as installed, or put back as the user's list.
void ExpectFilesInstalled(const Outcome& outcome) {
    for (std::size_t i = 0; i < outcome.files.size(); ++i) {
        if (i == 3 && outcome.files[i] == FileState::Earlier) continue; // KIVO.CFG put back
        EXPECT_EQ(outcome.files[i], FileState::Complete) << "listed file " << i + 1;
    }
}

// The installation went on to its end: every listed file whole, the script's copy gone, no
// file left half written, and the lists moved on, the user's list in KIVO.CFB.
void ExpectCompleteInstallation(const FaultRun& run) {
    EXPECT_TRUE(run.scriptErrors.empty()) << run.scriptErrors.front();
    EXPECT_TRUE(Succeeded(run));
    ExpectFilesInstalled(run.outcome);
    EXPECT_EQ(run.outcome.files[3], FileState::Complete);
    EXPECT_FALSE(run.outcome.scriptCopyLeft);
    EXPECT_FALSE(run.outcome.workFilesLeft);
    sample_installation::ExpectListsAfterOneInstallation(run.outcome);
}

class FaultsAtEveryStep : public ::testing::Test {
  protected:
    void SetUp() override {
        reference = RunSample(nullptr, nullptr, /*record=*/true);
        ExpectCompleteInstallation(reference);
        EXPECT_EQ(reference.ending, setup::RunEnding::Completed);
        ASSERT_TRUE(reference.outcome.iniEntryWritten && reference.outcome.winIniEntryWritten);
        ASSERT_TRUE(reference.outcome.groupFileExists);
    }
    // The recorded calls of one kind, with their number among the calls on the same file.
    struct Strike {
        std::string hostPath;
        int nthOnFile;
        long count;
    };
    std::vector<Strike> Calls(bool writes, const std::string& pathPart = "") const {
        std::vector<Strike> strikes;
        std::map<std::string, int> perFile;
        for (const hosted::FileCall& call : reference.calls) {
            if (call.write != writes) continue;
            if (call.hostPath.find(pathPart) == std::string::npos) continue;
            const std::string path = SamePathInAnyRun(call.hostPath, reference.root);
            strikes.push_back({path, ++perFile[path], call.count});
        }
        return strikes;
    }
    FaultRun reference;
};

// A full disk at each write, the user answering the disk-space prompt with OK (space freed) or
// with Cancel, and then setup run once more to its end. A write of an installed file (or of the
// script's copy) gives the disk-space prompt: after OK the file is whole, after Cancel the
// installation stops and puts the package lists back. A write after the copy (the merged
// package list, INI files, Program Manager's files) gives no prompt: the installation ends with
// its success message but says, by its ending, that a step failed; the file that write would
// have replaced stays whole, and a merged list that could not be written leaves the user's
// lists as they were. Whatever the first run did, the next one leaves the lists as one or two
// completed installations do, never with a stopped one's fresh list among them.
TEST_F(FaultsAtEveryStep, AFullDiskAtEveryWriteThenACompleteRun) {
    const std::vector<Strike> writes = Calls(/*writes=*/true);
    ASSERT_GT(writes.size(), 10u);
    int prompted = 0;
    for (const Strike& write : writes) {
        for (const bool cancel : {false, true}) {
            SCOPED_TRACE("write " + std::to_string(write.nthOnFile) + " of " + write.hostPath +
                         (cancel ? ", Cancel at the prompt" : ", OK at the prompt"));
            const std::string path = write.hostPath;
            const FaultRun run = RunSample(
                [&](test_support::VirtualPc&) {
                    hosted::InjectShortWrite(write.nthOnFile, write.count / 2, path);
                },
                [cancel](const hosted::MessageBoxEvent& box, int) {
                    return cancel && box.text == kSpacePrompt ? win::IDCANCEL : 0;
                },
                /*record=*/false, /*rerun=*/true);
            EXPECT_TRUE(run.scriptErrors.empty()) << run.scriptErrors.front();
            const bool copied = path.find("/KIVO/") != std::string::npos ||
                                path.find("/SYSTEM/MOPAK2.DLL") != std::string::npos ||
                                path.find("/WINDOWS/KIVO.CFG") != std::string::npos;
            const bool profileFile = path.find("/.~") != std::string::npos;
            const bool record = path.find("KIVO.CFR") != std::string::npos;
            const bool merge = path.find("KIVO.CFN") != std::string::npos;
            const bool prompt = copied && !profileFile;
            EXPECT_EQ(Count(run.boxes, kSpacePrompt), prompt ? 1 : 0);
            EXPECT_FALSE(run.outcome.scriptCopyLeft);
            EXPECT_FALSE(run.outcome.workFilesLeft);
            if (prompt && cancel) {
                EXPECT_FALSE(Succeeded(run));
                EXPECT_EQ(run.ending, setup::RunEnding::Failed);
                sample_installation::ExpectListsAsFound(run.outcome);
            } else if (merge) {
                EXPECT_TRUE(Succeeded(run));
                EXPECT_EQ(run.ending, setup::RunEnding::AfterStepsFailed);
                ExpectFilesInstalled(run.outcome);
                sample_installation::ExpectListsAsFound(run.outcome);
            } else {
                EXPECT_TRUE(Succeeded(run));
                EXPECT_EQ(run.ending, prompt || record ? setup::RunEnding::Completed
                                                       : setup::RunEnding::AfterStepsFailed);
                ExpectCompleteInstallation(run);
            }
            prompted += prompt && !cancel ? 1 : 0;
            // Files that a failed write would have replaced stay as they were, whole. Program
            // Manager rewrites its group file once per command: after a refused command it
            // stays as the command before left it. A file whose copy was given up at the
            // prompt holds what was written before the disk was full.
            for (const auto& [name, contents] : run.after) {
                if (name == "/WINDOWS/KIVO.CFG" || name == "/WINDOWS/KIVO.GRP") continue;
                if (prompt && cancel && path == "/C" + name) continue;
                const auto earlier = run.before.find(name);
                const auto expected = reference.after.find(name);
                const bool asBefore = earlier != run.before.end() && earlier->second == contents;
                const bool asInstalled =
                    expected != reference.after.end() && expected->second == contents;
                EXPECT_TRUE(asBefore || asInstalled)
                    << name << " is neither as it was nor as installed";
            }

            // The next run completes, and the lists are those of one completed installation
            // more than the first run left.
            ASSERT_FALSE(run.rerunBoxes.empty());
            EXPECT_EQ(run.rerunBoxes.back(), setup::kInstalledSuccessfullyText);
            ExpectFilesInstalled(run.afterRerun);
            EXPECT_FALSE(run.afterRerun.workFilesLeft);
            if ((prompt && cancel) || merge)
                sample_installation::ExpectListsAfterOneInstallation(run.afterRerun);
            else
                sample_installation::ExpectListsAfterTwoInstallations(run.afterRerun);
        }
    }
    EXPECT_GT(prompted, 5);
    std::printf("A full disk at each of %zu writes, OK or Cancel at the prompt, then a complete "
                "run; %d of them prompted for space\n",
                writes.size(), prompted);
}

// A read failure at each block of each source on the diskettes: the diskette prompt, and after
// OK the file is whole.
TEST_F(FaultsAtEveryStep, AReadFailureAtEveryBlockOfEverySource) {
    const std::vector<Strike> reads = Calls(/*writes=*/false, "/DISK");
    ASSERT_GT(reads.size(), 8u);
    for (const Strike& read : reads) {
        SCOPED_TRACE("read " + std::to_string(read.nthOnFile) + " of " + read.hostPath);
        const std::string path = read.hostPath;
        const FaultRun run = RunSample(
            [&](test_support::VirtualPc&) { hosted::InjectReadFailure(read.nthOnFile, path); });
        ExpectCompleteInstallation(run);
        const bool onDisk2 = path.find("/DISK2/") != std::string::npos;
        const std::string prompt = onDisk2 ? "Please insert disk 2 and click on OK, or select "
                                             "Cancel to quit."
                                           : kDiskPrompt1;
        // Diskette 2 is asked for once anyway, when its first file is met.
        EXPECT_EQ(Count(run.boxes, prompt), onDisk2 ? 2 : 1);
    }
    std::printf("A read failure at each of %zu reads of the sources\n", reads.size());
}

// The diskette is taken out while a file is read: the read fails, the user first clicks OK
// with the drive empty, is asked again, then puts the diskette back.
TEST_F(FaultsAtEveryStep, ADisketteTakenOutInTheMiddleOfAFile) {
    // Files read in more than one block.
    std::vector<Strike> laterReads;
    for (const Strike& read : Calls(/*writes=*/false, "/DISK1/"))
        if (read.nthOnFile >= 2) laterReads.push_back(read);
    ASSERT_FALSE(laterReads.empty());
    for (const Strike& read : laterReads) {
        SCOPED_TRACE("read " + std::to_string(read.nthOnFile) + " of " + read.hostPath);
        const std::string path = read.hostPath;
        std::string emptyDrive;
        int asked = 0;
        const FaultRun run = RunSample(
            [&](test_support::VirtualPc& pc) {
                emptyDrive = pc.Root() + "/EMPTY";
                std::filesystem::create_directories(emptyDrive);
                std::string error;
                ASSERT_TRUE(hosted::SetDiskettes(
                    {pc.DisketteFolder(1), pc.DisketteFolder(2), emptyDrive}, &error))
                    << error;
                hosted::InjectBeforeRead(
                    read.nthOnFile,
                    [path] {
                        std::string error;
                        EXPECT_TRUE(hosted::InsertDiskette(3, &error)) << error;
                        hosted::InjectReadFailure(1, path);
                    },
                    path);
            },
            [&asked](const hosted::MessageBoxEvent& box, int) {
                if (box.text != kDiskPrompt1) return 0;
                if (++asked % 2 == 0) {
                    std::string error;
                    EXPECT_TRUE(hosted::InsertDiskette(1, &error)) << error;
                }
                return win::IDOK;
            });
        ExpectCompleteInstallation(run);
        EXPECT_EQ(Count(run.boxes, kDiskPrompt1), 2);
    }
}

// A source that grows, or shrinks, between two of its reads. A plain copy reads to the end and
// so takes what the file holds by then; whatever the copy gave, the installation ends, and a
// packed file that no longer expands is reported instead of being counted as installed.
TEST_F(FaultsAtEveryStep, ASourceThatChangesSizeWhileItIsCopied) {
    struct Change {
        const char* what;
        const char* source;
        long newSize; // bytes kept, or, when above the file's size, grown to
    };
    const Change changes[] = {
        {"a plain file grows", "README.TXT", 15000},
        {"a plain file shrinks", "README.TXT", 5000},
        {"a packed file grows", "KIVO.EX_", 30000},
        {"a packed file shrinks", "KIVO.EX_", 3000},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        std::string original;
        std::string changed;
        std::string lastBox;
        const FaultRun run = RunSample(
            [&](test_support::VirtualPc& pc) {
                const std::string path = pc.DisketteFolder(1) + "/" + change.source;
                hosted::InjectBeforeRead(
                    2,
                    [path, &change, &original, &changed] {
                        std::string contents = test_support::VirtualPc::ReadHostFile(path);
                        original = contents;
                        if (change.newSize < static_cast<long>(contents.size())) {
                            contents.resize(static_cast<std::size_t>(change.newSize));
                        } else {
                            contents += std::string(
                                static_cast<std::size_t>(change.newSize) - contents.size(), 'x');
                        }
                        changed = contents;
                        test_support::VirtualPc::WriteHostFile(path, contents);
                    },
                    path);
            },
            [&lastBox](const hosted::MessageBoxEvent& box, int) {
                // A file that cannot be put in place after one retry ends the installation.
                const bool again = box.text == lastBox;
                lastBox = box.text;
                return again && box.text != setup::kInstalledSuccessfullyText ? win::IDCANCEL : 0;
            });
        EXPECT_TRUE(run.scriptErrors.empty());
        const bool packed = std::string(change.source).back() == '_';
        const FileState state = run.outcome.files[packed ? 1 : 2];
        if (Succeeded(run) && !packed) {
            // The plain copy holds each block as the source held it when the block was read:
            // the first before the change, the rest after it.
            const std::string installed = run.after.at("/KIVO/README.TXT");
            const std::size_t block = 8192;
            EXPECT_EQ(installed, original.substr(0, block) +
                                     (changed.size() > block ? changed.substr(block) : ""));
        }
        if (Succeeded(run) && packed) {
            // Counted as installed only when the expansion gave the whole file.
            EXPECT_EQ(state, FileState::Complete);
        }
        if (!Succeeded(run)) {
            EXPECT_TRUE(Count(run.boxes, kErrorPrompt) > 0 || Count(run.boxes, kDiskPrompt1) > 0);
        }
        std::printf("%s: %s after %zu message boxes\n", change.what,
                    Succeeded(run) ? "installed" : "stopped", run.boxes.size());
    }
}

// A reinstallation over a complete one, stopped at the prompt for diskette 2: the user agrees
// to replace every file, but the files of diskette 2 cannot be read while diskette 1 is in the
// drive, and the user cancels there. Nothing on drive C: has changed: the files of diskette 1
// were replaced by the same bytes, those of diskette 2 were not touched (their expansion was
// never called), and the package lists are put back as the complete installation left them.
TEST(ReinstallationStopped, AtTheSecondDisketteLeavesEveryFileAsItWas) {
    test_support::VirtualPc pc;
    ASSERT_TRUE(pc.Started());
    hosted::UseScriptedFrontEnd();
    Sample sample(pc);
    const std::vector<std::string> first = sample_installation::InstallOnce(nullptr, nullptr);
    setup::ReleaseSession();
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.back(), setup::kInstalledSuccessfullyText);
    const std::map<std::string, std::string> installed =
        sample_installation::FilesBelow(pc.DriveFolder('C'));

    setup::RunEnding ending = setup::RunEnding::Completed;
    const std::vector<std::string> boxes = sample_installation::InstallOnce(
        [](const hosted::MessageBoxEvent& box, int) {
            return box.text.rfind("Please insert disk 2 ", 0) == 0 ? win::IDCANCEL : 0;
        },
        &ending);
    setup::ReleaseSession();

    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Please insert disk 2 and click on OK, or select Cancel to quit.");
    EXPECT_GE(boxes.size(), 3u) << "the replace prompts came first";
    EXPECT_EQ(ending, setup::RunEnding::Cancelled);
    const std::map<std::string, std::string> after =
        sample_installation::FilesBelow(pc.DriveFolder('C'));
    EXPECT_EQ(after.size(), installed.size());
    for (const auto& [name, contents] : installed) {
        const auto now = after.find(name);
        ASSERT_NE(now, after.end()) << name;
        EXPECT_EQ(now->second, contents) << name << " changed";
    }
    sample_installation::ExpectListsAfterOneInstallation(sample.State());
}

} // namespace
