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

// The installation went on to its end: every listed file whole, the script's copy gone, no
// file left half written, and the user's previous list kept in KIVO.CFB.
void ExpectCompleteInstallation(const FaultRun& run) {
    EXPECT_TRUE(run.scriptErrors.empty()) << run.scriptErrors.front();
    EXPECT_TRUE(Succeeded(run));
    for (std::size_t i = 0; i < run.outcome.files.size(); ++i)
        EXPECT_EQ(run.outcome.files[i], FileState::Complete) << "listed file " << i + 1;
    EXPECT_FALSE(run.outcome.scriptCopyLeft);
    EXPECT_FALSE(run.outcome.workFilesLeft);
    EXPECT_EQ(run.outcome.packageBackup, Sample::PreviousList());
}

class FaultsAtEveryStep : public ::testing::Test {
  protected:
    void SetUp() override {
        reference = RunSample(nullptr, nullptr, /*record=*/true);
        ExpectCompleteInstallation(reference);
        ASSERT_EQ(reference.outcome.packageList, Sample::MergedList());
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

// A full disk at each write: a write of an installed file (or of the script's copy) gives the
// disk-space prompt, and after OK, with the space freed, the file is whole. A write the
// installer does not check (the merged package list, INI files, Program Manager's files)
// leaves the file it would have replaced whole and the rest of the installation complete.
TEST_F(FaultsAtEveryStep, AFullDiskAtEveryWrite) {
    const std::vector<Strike> writes = Calls(/*writes=*/true);
    ASSERT_GT(writes.size(), 10u);
    int prompted = 0;
    for (const Strike& write : writes) {
        SCOPED_TRACE("write " + std::to_string(write.nthOnFile) + " of " + write.hostPath);
        const std::string path = write.hostPath;
        const FaultRun run = RunSample([&](test_support::VirtualPc&) {
            hosted::InjectShortWrite(write.nthOnFile, write.count / 2, path);
        });
        ExpectCompleteInstallation(run);
        const bool copied = path.find("/KIVO/") != std::string::npos ||
                            path.find("/SYSTEM/MOPAK2.DLL") != std::string::npos ||
                            path.find("/WINDOWS/KIVO.CFG") != std::string::npos;
        const bool profileFile = path.find("/.~") != std::string::npos;
        if (copied && !profileFile) {
            EXPECT_EQ(Count(run.boxes, kSpacePrompt), 1);
            ++prompted;
        } else {
            EXPECT_EQ(Count(run.boxes, kSpacePrompt), 0);
        }
        // Files that a failed write would have replaced stay as they were, whole. Program
        // Manager rewrites its group file once per command: after a refused command it stays
        // as the command before left it.
        EXPECT_EQ(run.after.count("/WINDOWS/~PROGMAN.TMP"), 0u);
        for (const auto& [name, contents] : run.after) {
            if (name == "/WINDOWS/KIVO.CFG" || name == "/WINDOWS/KIVO.GRP") continue;
            const auto earlier = run.before.find(name);
            const auto expected = reference.after.find(name);
            const bool asBefore = earlier != run.before.end() && earlier->second == contents;
            const bool asInstalled =
                expected != reference.after.end() && expected->second == contents;
            EXPECT_TRUE(asBefore || asInstalled)
                << name << " is neither as it was nor as installed";
        }
        if (path.find("KIVO.CFN") != std::string::npos) {
            // The merged list could not be written: the fresh list stays, nothing is said.
            EXPECT_EQ(run.outcome.packageList, Sample::FreshList());
        } else {
            EXPECT_EQ(run.outcome.packageList, Sample::MergedList());
        }
    }
    EXPECT_GT(prompted, 5);
    std::printf("A full disk at each of %zu writes; %d of them prompted for space\n", writes.size(),
                prompted);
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

} // namespace
