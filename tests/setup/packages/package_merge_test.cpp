/*
 * Runs the merge of two package lists on a virtual PC and compares the resulting files byte for
 * byte. Each test puts a fresh list in KIVO.CFG and usually a previous one in KIVO.CFB, calls
 * MergePackageList between the start and the finish of an install log, then checks the files, the
 * log and the message boxes shown. One table covers merges that succeed, including those over
 * malformed lists, and another covers file faults that make the merge fail. The last test checks
 * the memory limit from both sides. The fixture supplies the session, whose destination folder and
 * caption show up in the expected results.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/hosted/dosfs/faults.h"
#include "platform/hosted/frontends/scripted.h"
#include "platform/hosted/kernel/heap_limit.h"
#include "platform/user.h"
#include "setup/packages/package_merge.h"
#include "setup/shell/session.h"
#include "tests/setup/packages/package_bytes.h"
#include "tests/support/install_log_lines.h"
#include "tests/support/virtual_pc.h"

namespace {

using package_bytes::Bytes;
using package_bytes::File;
using package_bytes::Header;
using package_bytes::Numbered;
using package_bytes::Package;

// Differs from the first six bytes given to the previous lists, so the expected headers show whose
// bytes are carried over: the fresh list's, or zeros when that list is missing or too short, but
// not the previous list's.
const Bytes kFreshMark = {'K', 'I', 'V', 'O', '9', '6'};

// Takes the first list by value because it is extended in place; the caller's list stays as it
// was. The order matters, since the expected files hold fresh packages before previous ones.
std::vector<Package> Join(std::vector<Package> first, const std::vector<Package>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

class PackageMerge : public test_support::VirtualPcTest {
  protected:
    void SetUp() override {
        FreshFrontEnd();
        setup::CreateSession();
        setup::Session().DestDir.assign("C:\\KIVO\\");
        setup::Session().Caption.assign("Kivo Setup");
    }
    void TearDown() override {
        // Lifts the memory limit here as well, because a failed ASSERT leaves the test body early
        // while the limit is still set, and later tests would then run under it.
        hosted::LimitLargestFreeBlock(std::nullopt);
        hosted::SetMessageBoxHandler(nullptr);
        setup::ReleaseSession();
    }
    // Tests that loop over cases call this again for each one: Texts() is compared with the
    // messages of a single case, so boxes from the case before must not be in it. The handler
    // answers every box with OK, so no merge waits for a user.
    static void FreshFrontEnd() {
        hosted::UseScriptedFrontEnd();
        hosted::SetMessageBoxHandler([](const hosted::MessageBoxEvent&) { return win::IDOK; });
    }
    std::string LogPath() const { return pc.Root() + "/install.log"; }
    static std::string WindowsFile(const char* name) { return std::string("C:\\WINDOWS\\") + name; }
    void Put(const char* name, const Bytes& bytes) {
        pc.WriteFile(WindowsFile(name), std::string(bytes.begin(), bytes.end()));
    }
    // A missing file reads as no bytes, just like an empty one. The comparisons still notice a
    // lost list, since every expected list has at least its 8-byte header.
    Bytes Get(const char* name) const {
        if (!pc.Exists(WindowsFile(name))) return {};
        const std::string text = pc.ReadFile(WindowsFile(name));
        return Bytes(text.begin(), text.end());
    }
    // Checks each box's caption along the way against the one SetUp put in the session, so callers
    // compare only the texts.
    static std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const hosted::MessageBoxEvent& box : hosted::MessageBoxesShown()) {
            EXPECT_EQ(box.caption, "Kivo Setup");
            texts.push_back(box.text);
        }
        return texts;
    }
};

struct MergeCase {
    const char* what;
    // No value means the file does not exist, which is a different case from a file that is there
    // but too short to hold a header.
    std::optional<Bytes> fresh;
    std::optional<Bytes> previous;
    Bytes expected;
    std::vector<std::string> messages;
};

// The texts as the user reads them, spelled out so that a slip in the program's own copy shows.
const std::string kAdded = "Your original KIVO.CFG file, if any, was renamed to KIVO.CFB and its "
                           "packages were added to the new KIVO.CFG file.";
// Expected in place of kAdded, not in addition to it. It belongs to dropped packages of the
// previous list: a fresh list of 45 with no previous list is also cut to 40, yet no box is
// expected.
const std::string kDropped =
    "Your original KIVO.CFG file, if any, was renamed to KIVO.CFB and its packages were added to "
    "the new KIVO.CFG.  However, when combined there were more than 40 packages, so some of the "
    "original packages are not in the new KIVO.CFG file.";

// The expected header has flag 1 whatever the fresh list held (0 or 7), and a count of the
// packages really written: 10 + 12 gives 22, while 30 + 15 = 45 is cut to 40, so U11 to U15 are
// lost and no fresh package is.
std::vector<MergeCase> MergeCases() {
    // Covers the forms a name can take: a full path, a drive with no backslash, a bare file name
    // and an empty name.
    const Package names{
        "Names", {{"C:\\OLD\\PICS\\SUN.BMP", "A:SUN.WAV"}, {"A:SUN.BMP", ""}, {"", "B.WAV"}}};
    // What follows the last backslash or colon is kept and put behind the destination folder, so
    // an empty name becomes the folder alone. Only fresh names change; previous ones are expected
    // exactly as the user had them.
    const Package rebased{"Names",
                          {{"C:\\KIVO\\SUN.BMP", "C:\\KIVO\\SUN.WAV"},
                           {"C:\\KIVO\\SUN.BMP", "C:\\KIVO\\"},
                           {"C:\\KIVO\\", "C:\\KIVO\\B.WAV"}}};
    // Once rebased, this package equals sunKept. The case with a package in both files expects it
    // twice, with a count of 2: the merge does not fold duplicates.
    const Package sunFresh{"Sun", {{"A:SUN.BMP", "A:SUN.WAV"}}};
    const Package sunKept{"Sun", {{"C:\\KIVO\\SUN.BMP", "C:\\KIVO\\SUN.WAV"}}};
    return {
        {"first installation",
         File(Header(kFreshMark, 0, 3), Numbered("F", 3, 2, "C:\\OLD\\PICS\\")),
         std::nullopt,
         File(Header(kFreshMark, 1, 3), Numbered("F", 3, 2, "C:\\KIVO\\")),
         {}},
        {"rebased names",
         File(Header(kFreshMark, 7, 1), {names}),
         std::nullopt,
         File(Header(kFreshMark, 1, 1), {rebased}),
         {}},
        {"10 fresh and 12 previous",
         File(Header(kFreshMark, 0, 10), Numbered("F", 10, 1, "A:")),
         File(Header({9, 9, 9, 9, 9, 9}, 1, 12), Numbered("U", 12, 2, "D:\\MINE\\")),
         File(Header(kFreshMark, 1, 22),
              Join(Numbered("F", 10, 1, "C:\\KIVO\\"), Numbered("U", 12, 2, "D:\\MINE\\"))),
         {kAdded}},
        {"30 fresh and 15 previous",
         File(Header(kFreshMark, 0, 30), Numbered("F", 30, 1, "A:")),
         File(Header({}, 1, 15), Numbered("U", 15, 1, "D:\\")),
         File(Header(kFreshMark, 1, 40),
              Join(Numbered("F", 30, 1, "C:\\KIVO\\"), Numbered("U", 10, 1, "D:\\"))),
         {kDropped}},
        {"a package in both files",
         File(Header(kFreshMark, 0, 1), {sunFresh}),
         File(Header({}, 1, 1), {sunKept}),
         File(Header(kFreshMark, 1, 2), {sunKept, sunKept}),
         {kAdded}},
        {"fresh list missing",
         std::nullopt,
         File(Header({5, 5, 5, 5, 5, 5}, 1, 2), {names, names}),
         File(Header({}, 1, 2), {names, names}),
         {kAdded}},
        {"fresh list shorter than its header",
         Bytes{1, 2, 3, 4, 5},
         File(Header({}, 1, 1), {names}),
         File(Header({}, 1, 1), {names}),
         {kAdded}},
        // Files that break the format are taken up to their first fault.
        {"fresh list announcing 45 packages",
         File(Header(kFreshMark, 0, 45), Numbered("F", 45, 1, "")),
         std::nullopt,
         File(Header(kFreshMark, 1, 40), Numbered("F", 40, 1, "C:\\KIVO\\")),
         {}},
        {"fresh package with no pairs",
         [] {
             // The count of 4 is true: F1, F2, the empty package and F1 again. Reading stops at
             // the empty one, so the valid package behind it is not taken either, but the previous
             // list is still added: 2 + 2 = 4.
             Bytes b = File(Header(kFreshMark, 0, 4), Numbered("F", 2, 1, ""));
             package_bytes::AppendRecord(b, {"Empty", {}}, 0);
             package_bytes::AppendPackage(b, Numbered("F", 1, 1, "")[0]);
             return b;
         }(),
         File(Header({}, 1, 2), Numbered("U", 2, 1, "")),
         File(Header(kFreshMark, 1, 4),
              Join(Numbered("F", 2, 1, "C:\\KIVO\\"), Numbered("U", 2, 1, ""))),
         {kAdded}},
        {"previous package with 51 pairs",
         File(Header(kFreshMark, 0, 1), {sunFresh}),
         [] {
             // Only U1, ahead of the oversized package, is taken. The valid package after it shows
             // that reading stops there instead of skipping to the next record.
             Bytes b = File(Header({}, 1, 3), Numbered("U", 1, 1, ""));
             Package big{"Big", std::vector<package_bytes::Pair>(51, {"G.BMP", "S.WAV"})};
             package_bytes::AppendPackage(b, big);
             package_bytes::AppendPackage(b, Numbered("U", 1, 1, "")[0]);
             return b;
         }(),
         File(Header(kFreshMark, 1, 2), Join({sunKept}, Numbered("U", 1, 1, ""))),
         {kAdded}},
        {"previous entries that are not pairs",
         File(Header(kFreshMark, 0, 1), {sunFresh}),
         [] {
             Bytes b = File(Header({}, 1, 4), Numbered("U", 2, 1, ""));
             // The pair count is passed by hand because the entries follow separately, with the
             // sound before the picture. The record announces one pair and has two entries, so
             // only their order is wrong.
             package_bytes::AppendRecord(b, {"Odd", {}}, 1);
             package_bytes::AppendEntry(b, 'S', "S.WAV");
             package_bytes::AppendEntry(b, 'G', "G.BMP");
             package_bytes::AppendPackage(b, Numbered("U", 1, 1, "")[0]);
             return b;
         }(),
         File(Header(kFreshMark, 1, 3), Join({sunKept}, Numbered("U", 2, 1, ""))),
         {kAdded}},
        {"previous list ending early",
         File(Header(kFreshMark, 0, 1), {sunFresh}),
         [] {
             Bytes b = File(Header({}, 1, 3), Numbered("U", 2, 2, ""));
             // An entry takes 1 + 1 + 128 = 130 bytes, so cutting 200 removes the last sound and
             // 70 bytes of the picture before it. U2 keeps its first pair whole but is dropped
             // entirely; U1 alone is expected, although the header announces three.
             b.erase(b.end() - 200, b.end());
             return b;
         }(),
         File(Header(kFreshMark, 1, 2), Join({sunKept}, Numbered("U", 1, 2, ""))),
         {kAdded}},
        {"previous list shorter than its header",
         File(Header(kFreshMark, 0, 1), {sunFresh}),
         Bytes{0, 0, 0},
         File(Header(kFreshMark, 1, 1), {sunKept}),
         {kAdded}},
    };
}

TEST_F(PackageMerge, MergedFileBytes) {
    for (const MergeCase& c : MergeCases()) {
        SCOPED_TRACE(c.what);
        FreshFrontEnd();
        // All cases share one machine, so both lists of the case before must go first; otherwise a
        // case without a fresh or previous list would find the old one.
        std::error_code ignored;
        for (const char* name : {"KIVO.CFG", "KIVO.CFB"})
            std::filesystem::remove(pc.HostPath(WindowsFile(name)), ignored);
        if (c.fresh) Put("KIVO.CFG", *c.fresh);
        if (c.previous) Put("KIVO.CFB", *c.previous);

        test_support::StartInstallLog(LogPath());
        const bool merged = setup::MergePackageList(nullptr);
        const test_support::LoggedLines log = test_support::FinishInstallLog();

        // A list that breaks the format is read as far as it goes: no failure.
        EXPECT_TRUE(merged);
        // The streamed front() is evaluated only when the check fails, that is, when there is at
        // least one problem, so it never reads from an empty list.
        EXPECT_TRUE(log.problems.empty()) << log.problems.front();
        EXPECT_EQ(Get("KIVO.CFG"), c.expected);
        EXPECT_EQ(Texts(), c.messages);
        for (const hosted::MessageBoxEvent& box : hosted::MessageBoxesShown())
            EXPECT_EQ(box.type, win::MB_OK | win::MB_ICONINFORMATION);
        // The previous list stays as it was, as the backup of the user's packages.
        if (c.previous) {
            EXPECT_EQ(Get("KIVO.CFB"), *c.previous);
        }
        EXPECT_FALSE(pc.Exists(WindowsFile(setup::kMergedListWorkName)));
    }
}

// A merged list that cannot be written whole and put in place makes the merge fail with one
// problem line saying why. Until the old KIVO.CFG is deleted it stays the fresh list, and no work
// file is left beside it; KIVO.CFB is never touched.
TEST_F(PackageMerge, FailuresAreToldAndKeepTheFreshList) {
    const Bytes fresh = File(Header(kFreshMark, 0, 2), Numbered("F", 2, 3, "A:"));
    const Bytes previous = File(Header({}, 1, 1), Numbered("U", 1, 1, ""));
    const std::string notMerged = "package list C:\\WINDOWS\\KIVO.CFG not merged: ";
    struct FailureCase {
        const char* what;
        // Called after both lists are in place and before the log starts, so a fault can act on
        // the existing files and the log holds only the merge's own lines.
        std::function<void(test_support::VirtualPc&)> arrange;
        std::string problem;
        bool freshListStays; // else KIVO.CFG is gone
    };
    // The cases follow the merge's order: create the work file, write it, delete the old KIVO.CFG,
    // rename. Only the last one fails after the deletion, which is why it alone expects KIVO.CFG
    // to be gone.
    const std::vector<FailureCase> cases = {
        {"work file cannot be created",
         [](test_support::VirtualPc& pc) { pc.MakeFolder("C:\\WINDOWS\\KIVO.CFN"); },
         notMerged + "C:\\WINDOWS\\KIVO.CFN could not be created", true},
        {"disk full while writing",
         [](test_support::VirtualPc&) {
             hosted::InjectShortWrite(3, 10, setup::kMergedListWorkName);
         },
         notMerged + "C:\\WINDOWS\\KIVO.CFN could not be written in full", true},
        {"read-only KIVO.CFG",
         [](test_support::VirtualPc&) {
             win::DosSetAttributes("C:\\WINDOWS\\KIVO.CFG", win::DOS_ATTR_READONLY);
         },
         notMerged + "C:\\WINDOWS\\KIVO.CFG could not be deleted (DOS error 5)", true},
        {"work file gone before it is renamed",
         [](test_support::VirtualPc& pc) {
             // At the first pump while the merged list is written, the file goes.
             hosted::SetIdleHandler([&pc] {
                 // The handler can run at pumps before the work file exists and again after it was
                 // removed, so it looks first; this form of remove throws on an error.
                 if (pc.Exists("C:\\WINDOWS\\KIVO.CFN"))
                     std::filesystem::remove(pc.HostPath("C:\\WINDOWS\\KIVO.CFN"));
             });
         },
         notMerged + "C:\\WINDOWS\\KIVO.CFN could not be renamed to KIVO.CFG (DOS error 2)", false},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        FreshFrontEnd();
        Put("KIVO.CFG", fresh);
        Put("KIVO.CFB", previous);
        c.arrange(pc);

        test_support::StartInstallLog(LogPath());
        const bool merged = setup::MergePackageList(nullptr);
        const test_support::LoggedLines log = test_support::FinishInstallLog();
        // Faults and the idle handler are taken back before the checks, so that they cannot reach
        // into the next case.
        hosted::ClearInjectedFaults();
        hosted::SetIdleHandler(nullptr);

        EXPECT_FALSE(merged);
        // Comparing the whole log, and then the problems with it, proves that the failure gives
        // exactly one line and that this line counts as a problem.
        EXPECT_EQ(log.all, std::vector<std::string>{c.problem});
        EXPECT_EQ(log.problems, log.all);
        // The user gets the usual message even though the merge fails; the failure itself is told
        // only by the return value and the log.
        EXPECT_EQ(Texts(), std::vector<std::string>{kAdded});
        EXPECT_EQ(pc.Exists(WindowsFile("KIVO.CFG")), c.freshListStays);
        if (c.freshListStays) {
            EXPECT_EQ(Get("KIVO.CFG"), fresh);
        }
        EXPECT_EQ(Get("KIVO.CFB"), previous);
        // Without this the read-only attribute would stay on KIVO.CFG and get in the way of
        // writing the next case's list.
        win::DosSetAttributes("C:\\WINDOWS\\KIVO.CFG", win::DOS_ATTR_NORMAL);
        std::error_code ignored;
        // Also clears the folder that the first case put under the work file's name, since remove
        // deletes an empty folder too. Left there, it would make every later case fail at creating
        // the file.
        std::filesystem::remove(pc.HostPath(WindowsFile(setup::kMergedListWorkName)), ignored);
    }
}

TEST_F(PackageMerge, ShortOfMemoryTouchesNoFile) {
    const Bytes fresh = File(Header(kFreshMark, 0, 1), Numbered("F", 1, 1, "A:"));
    const Bytes previous = File(Header({}, 1, 1), Numbered("U", 1, 1, ""));
    Put("KIVO.CFG", fresh);
    Put("KIVO.CFB", previous);

    // One byte below the need must fail and the exact size, set further down, must do, which pins
    // kNameTablesMemory as the true limit.
    hosted::LimitLargestFreeBlock(setup::kNameTablesMemory - 1);
    test_support::StartInstallLog(LogPath());
    EXPECT_FALSE(setup::MergePackageList(nullptr));
    const test_support::LoggedLines log = test_support::FinishInstallLog();
    EXPECT_EQ(log.problems, std::vector<std::string>{"package list C:\\WINDOWS\\KIVO.CFG not "
                                                     "merged: not enough memory for the picture "
                                                     "and sound names"});
    // Stops the test if there is no box, because the next lines index the first one.
    ASSERT_EQ(hosted::MessageBoxesShown().size(), 1u);
    EXPECT_EQ(hosted::MessageBoxesShown()[0].text,
              "Not enough memory for picture and sound name arrays.");
    EXPECT_EQ(hosted::MessageBoxesShown()[0].type, win::MB_OK | win::MB_ICONEXCLAMATION);
    EXPECT_EQ(Get("KIVO.CFG"), fresh);
    EXPECT_EQ(Get("KIVO.CFB"), previous);

    // The second merge runs in the same session on the same two files, so its success also shows
    // that the refused attempt left nothing behind that hinders a new one.
    hosted::LimitLargestFreeBlock(setup::kNameTablesMemory);
    EXPECT_TRUE(setup::MergePackageList(nullptr));
    EXPECT_EQ(Get("KIVO.CFG"),
              File(Header(kFreshMark, 1, 2),
                   Join(Numbered("F", 1, 1, "C:\\KIVO\\"), Numbered("U", 1, 1, ""))));
}

} // namespace
