// The setup dialog driven through the scripted front end: the entries and the Start button as
// the user edits the fields, Start with the creation of the destination, Enter and Escape,
// Cancel, and Start again while the installation runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/gdi.h"
#include "platform/hosted/dosfs/drives.h"
#include "platform/hosted/frontends/scripted.h"
#include "platform/user.h"
#include "setup/shell/session.h"
#include "setup/shell/setup_dialog.h"
#include "tests/setup/shell/shell_fixture.h"
#include "tests/support/virtual_pc.h"

namespace {

using hosted::Key;
using shell_test::BoxTexts;
using shell_test::kSuccessText;
using shell_test::ShownBox;

// What the dialog looked like after each command it handled.
struct Snapshot {
    int id;
    bool startEnabled;
    std::string sourceEntry;
    std::string destEntry;
};

std::vector<Snapshot> snapshots;
// Run by the probe right after WM_INITDIALOG, to set up a case.
void (*afterInit)(win::HWND dialog) = nullptr;

// The dialog procedure under test, with a record of the state after every command.
win::INT_PTR WIN_CALLBACK ProbeDialogProc(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                                          win::LPARAM lParam) {
    win::INT_PTR handled = setup::SetupDialogProc(dialog, message, wParam, lParam);
    if (message == win::WM_INITDIALOG && afterInit != nullptr) {
        snapshots.clear();
        afterInit(dialog);
    }
    if (message == win::WM_COMMAND) {
        setup::SetupSession& session = setup::Session();
        snapshots.push_back(
            {win::LOWORD(wParam),
             win::IsWindowEnabled(win::GetDlgItem(dialog, setup::kStartButton)) != 0,
             session.SourceEntry.str(), session.DestEntry.str()});
    }
    return handled;
}

win::LRESULT PlainWindowProc(win::HWND window, win::UINT message, win::WPARAM wParam,
                             win::LPARAM lParam) {
    return win::DefWindowProc(window, message, wParam, lParam);
}

class SetupDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pc.Started());
        hosted::UseScriptedFrontEnd();
        snapshots.clear();
        afterInit = nullptr;
        pc.WriteFile("A:\\SETUP.INI", shell_test::kEmptyScript);
        setup::CreateSession();
        setup::SetupSession& session = setup::Session();
        session.ScriptPath.assign("A:\\SETUP.INI");
        session.Caption.assign("Shell Test");
        session.DefaultPath.assign("C:\\KIVO");

        win::WNDCLASS windowClass{};
        windowClass.lpfnWndProc = PlainWindowProc;
        windowClass.hbrBackground = static_cast<win::HBRUSH>(win::GetStockObject(win::GRAY_BRUSH));
        windowClass.lpszClassName = "ShellTestMain";
        win::RegisterClass(&windowClass);
        mainWindow = win::CreateWindow("ShellTestMain", "Shell Test", win::WS_OVERLAPPEDWINDOW,
                                       win::CW_USEDEFAULT, win::CW_USEDEFAULT, win::CW_USEDEFAULT,
                                       win::CW_USEDEFAULT, nullptr, nullptr, 0, nullptr);
        ASSERT_NE(mainWindow, nullptr);
        session.MainWindow = mainWindow;
        win::ShowWindow(mainWindow, win::SW_SHOWMAXIMIZED);
    }
    void TearDown() override { setup::ReleaseSession(); }

    void RunDialog() {
        win::DialogBox(0, setup::kSetupDialogName, mainWindow, ProbeDialogProc);
        EXPECT_TRUE(hosted::ScriptErrors().empty())
            << "the script could not go on: " << hosted::ScriptErrors().front();
        EXPECT_EQ(hosted::PendingUserActions(), 0) << "the dialog ended before the script did";
    }

    // Answers the success message, checking the dialog as it stands while the box is up.
    void ExpectSuccessWith(const std::string& fieldText, const std::string& destDir) {
        hosted::SetMessageBoxHandler(
            [this, fieldText, destDir](const hosted::MessageBoxEvent& box) {
                if (box.text == kSuccessText) {
                    char shown[512] = {};
                    win::GetDlgItemText(box.owner, setup::kDestinationField, shown, sizeof shown);
                    EXPECT_EQ(std::string(shown), fieldText);
                    EXPECT_EQ(setup::Session().DestDir.str(), destDir);
                    EXPECT_TRUE(pc.Exists(destDir)) << "the destination exists";
                }
                return win::IDOK;
            });
    }

    test_support::VirtualPc pc;
    win::HWND mainWindow = nullptr;
};

TEST_F(SetupDialogTest, OffersTheCurrentDirectoryAndTheDefaultPath) {
    pc.MakeFolder("A:\\SETUP\\DISK1");
    ASSERT_EQ(win::DosSetCurrentDirectory("A:\\SETUP\\DISK1"), win::DOS_OK);
    hosted::QueueKey(Key::Escape);
    RunDialog();
    EXPECT_EQ(setup::Session().SourceEntry.str(), "A:\\SETUP\\DISK1\\");
    EXPECT_EQ(setup::Session().DestEntry.str(), "C:\\KIVO");
}

TEST_F(SetupDialogTest, DestinationTypedWithABackslashIsStoredWithout) {
    hosted::QueueFill(setup::kDestinationField, "C:\\APPS\\");
    hosted::QueueKey(Key::Escape);
    RunDialog();
    EXPECT_EQ(setup::Session().DestEntry.str(), "C:\\APPS");
    EXPECT_FALSE(pc.Exists("C:\\APPS")) << "Escape creates nothing";
}

TEST_F(SetupDialogTest, StartCreatesTheDestinationAndShowsItWithItsBackslash) {
    hosted::QueueFill(setup::kDestinationField, "C:\\APPS\\");
    hosted::QueueClick(setup::kStartButton);
    ExpectSuccessWith("C:\\APPS\\", "C:\\APPS\\");
    RunDialog();
    EXPECT_TRUE(pc.Exists("C:\\APPS"));
    EXPECT_EQ(setup::Session().SourceDir.str(), "A:\\");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kSuccessText});
}

TEST_F(SetupDialogTest, CreatesEveryLevelOfTheDestination) {
    hosted::QueueFill(setup::kDestinationField, "C:\\PROGRAMS\\KIVO\\DATA");
    hosted::QueueKey(Key::Enter);
    ExpectSuccessWith("C:\\PROGRAMS\\KIVO\\DATA\\", "C:\\PROGRAMS\\KIVO\\DATA\\");
    RunDialog();
    EXPECT_TRUE(pc.Exists("C:\\PROGRAMS\\KIVO\\DATA"));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kSuccessText});
}

TEST_F(SetupDialogTest, AnExistingDestinationIsAcceptedWithoutAMessage) {
    pc.WriteFile("C:\\KIVO\\OLD.TXT", "kept");
    hosted::QueueKey(Key::Enter);
    ExpectSuccessWith("C:\\KIVO\\", "C:\\KIVO\\");
    RunDialog();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kSuccessText});
    EXPECT_EQ(pc.ReadFile("C:\\KIVO\\OLD.TXT"), "kept");
}

// A destination typed to the field's full 255 characters still gets its backslash: the
// installation goes into that directory, not beside it under names glued to its last level.
TEST_F(SetupDialogTest, AFullLengthDestinationKeepsItsBackslash) {
    pc.WriteFile("A:\\SETUP.INI", "[Requirements]\r\nNumGroups=1\r\nNumFiles=1\r\n[Files]\r\n"
                                  "File1=ONE.TXT\r\nPath1=%PROG%ONE.TXT\r\nDisk1=1\r\n");
    pc.WriteFile("A:\\ONE.TXT", "one");
    const std::string destination = "C:\\" + std::string(100, 'D') + "\\" + std::string(151, 'E');
    ASSERT_EQ(destination.size(), 255u);
    hosted::QueueFill(setup::kDestinationField, destination);
    hosted::QueueClick(setup::kStartButton);
    ExpectSuccessWith(destination + "\\", destination + "\\");
    RunDialog();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kSuccessText});
    EXPECT_EQ(pc.ReadFile(destination + "\\ONE.TXT"), "one");
    EXPECT_FALSE(pc.Exists(destination + "ONE.TXT")) << "nothing lands beside the destination";
}

// Drive E: stands for a drive whose folder has gone (a network drive that went away): the
// drive designator, the first level, is never created; the second level, E:\KIVO, fails with
// the code of a missing path component, which is not one of the tolerated ones.
TEST_F(SetupDialogTest, AFailingSecondLevelNamesItsCodeAndItsPath) {
    const std::string gone = pc.Root() + "/E";
    std::filesystem::create_directories(gone);
    ASSERT_TRUE(hosted::MapDrive('E', gone));
    std::filesystem::remove(gone);
    setup::Session().DefaultPath.assign("E:\\KIVO\\DATA");
    hosted::QueueMessageBoxAnswer(win::IDOK);
    hosted::QueueKey(Key::Enter);
    RunDialog();

    ASSERT_EQ(hosted::MessageBoxesShown().size(), 1u) << "nothing is installed after the error";
    const hosted::MessageBoxEvent& box = hosted::MessageBoxesShown().front();
    EXPECT_EQ(box.text, " Error #2 occured while attempting to create the directory E:\\KIVO");
    EXPECT_EQ(box.caption, "Shell Test");
    EXPECT_EQ(box.type, win::MB_OK | win::MB_ICONINFORMATION);
    EXPECT_NE(box.owner, nullptr);
    EXPECT_NE(box.owner, mainWindow) << "the dialog owns the message";
    EXPECT_TRUE(setup::Session().DestDir.empty()) << "the installation did not start";
}

// Start is disabled while the destination is empty, so an empty destination reaches Start only
// when the field is emptied in the pumping right after Start: the dialog ends, nothing is
// created or installed.
TEST_F(SetupDialogTest, AnEmptyDestinationEndsTheDialogWithoutInstalling) {
    hosted::QueueKey(Key::Enter);
    hosted::UserAction empty;
    empty.kind = hosted::UserAction::Kind::Fill;
    empty.control = setup::kDestinationField;
    empty.whileBusy = true;
    hosted::QueueUserAction(empty);
    RunDialog();
    EXPECT_EQ(setup::Session().DestEntry.str(), "");
    EXPECT_FALSE(setup::Session().CancelRequested);
    EXPECT_FALSE(setup::Session().InstallRunning);
    EXPECT_TRUE(setup::Session().DestDir.empty()) << "the installation did not start";
    EXPECT_TRUE(hosted::MessageBoxesShown().empty());
    EXPECT_FALSE(pc.Exists("C:\\KIVO"));
}

TEST_F(SetupDialogTest, StartIsEnabledOnlyWhileBothEntriesHoldText) {
    hosted::QueueFill(setup::kSourceField, "X");
    hosted::QueueKey(Key::Backspace);
    hosted::QueueFill(setup::kDestinationField, "X");
    hosted::QueueKey(Key::Backspace);
    hosted::QueueFill(setup::kDestinationField, "D:\\APPS");
    hosted::QueueFill(setup::kSourceField, "B:");
    hosted::QueueKey(Key::Escape);
    RunDialog();

    // The state after the last notification of each step.
    auto lastFor = [](auto predicate) -> const Snapshot* {
        const Snapshot* found = nullptr;
        for (const Snapshot& s : snapshots)
            if (predicate(s)) found = &s;
        return found;
    };
    const Snapshot* bothEmpty =
        lastFor([](const Snapshot& s) { return s.sourceEntry.empty() && s.destEntry.empty(); });
    ASSERT_NE(bothEmpty, nullptr);
    EXPECT_FALSE(bothEmpty->startEnabled);
    const Snapshot* onlyDest = lastFor(
        [](const Snapshot& s) { return s.sourceEntry.empty() && s.destEntry == "D:\\APPS"; });
    ASSERT_NE(onlyDest, nullptr);
    EXPECT_FALSE(onlyDest->startEnabled) << "one entry is not enough";
    ASSERT_FALSE(snapshots.empty());
    EXPECT_TRUE(snapshots.back().startEnabled);
    EXPECT_EQ(setup::Session().SourceEntry.str(), "B:") << "no backslash is added to the source";
    EXPECT_EQ(setup::Session().DestEntry.str(), "D:\\APPS");
}

// The fields change without their modified mark (as SetDlgItemText does) and the entries are
// cleared behind the dialog's back: the next notification, a change of focus, leaves the
// entries as they are but sets Start again from them.
TEST_F(SetupDialogTest, ANotificationWithoutAModifiedTextKeepsTheEntries) {
    afterInit = [](win::HWND dialog) {
        setup::Session().DestEntry.clear();
        win::SetDlgItemText(dialog, setup::kSourceField, "Z:\\ELSEWHERE\\");
    };
    hosted::QueueKey(Key::Tab);
    hosted::QueueKey(Key::Escape);
    RunDialog();
    ASSERT_FALSE(snapshots.empty());
    for (const Snapshot& s : snapshots) {
        if (s.id != setup::kSourceField && s.id != setup::kDestinationField) continue;
        EXPECT_EQ(s.sourceEntry, "A:\\");
        EXPECT_EQ(s.destEntry, "");
        EXPECT_FALSE(s.startEnabled);
    }
    EXPECT_EQ(setup::Session().SourceEntry.str(), "A:\\");
}

struct KeyCase {
    const char* name;
    Key key;
    bool installs;
};

class SetupDialogKeyTest : public SetupDialogTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SetupDialogKeyTest, EnterStartsAndEscapeCancels) {
    const KeyCase& c = GetParam();
    hosted::QueueKey(c.key);
    if (c.installs) hosted::QueueMessageBoxAnswer(win::IDOK);
    RunDialog();
    EXPECT_EQ(pc.Exists("C:\\KIVO"), c.installs);
    EXPECT_EQ(ShownBox(kSuccessText), c.installs);
    EXPECT_EQ(setup::Session().CancelRequested, !c.installs);
    EXPECT_FALSE(setup::Session().InstallRunning);
}

INSTANTIATE_TEST_SUITE_P(Keys, SetupDialogKeyTest,
                         ::testing::Values(KeyCase{"Enter", Key::Enter, true},
                                           KeyCase{"Escape", Key::Escape, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupDialogTest, CancelBeforeStartInstallsNothing) {
    hosted::QueueClick(setup::kCancelButton);
    RunDialog();
    EXPECT_TRUE(setup::Session().CancelRequested);
    EXPECT_TRUE(hosted::MessageBoxesShown().empty());
    EXPECT_FALSE(pc.Exists("C:\\KIVO"));
    EXPECT_TRUE(setup::Session().DestDir.empty());
}

// Installing ONE.TXT over an existing copy asks first; the user's actions queued while that
// question is up are played as the installation goes on.
constexpr const char* kTwoFileScript = "[Requirements]\r\nNumGroups=1\r\nNumFiles=2\r\n[Files]\r\n"
                                       "File1=ONE.TXT\r\nPath1=%PROG%ONE.TXT\r\nDisk1=1\r\n"
                                       "File2=TWO.TXT\r\nPath2=%PROG%TWO.TXT\r\nDisk2=1\r\n";

void WriteTwoFileDiskette(test_support::VirtualPc& pc) {
    pc.WriteFile("A:\\SETUP.INI", kTwoFileScript);
    pc.WriteFile("A:\\ONE.TXT", "one");
    pc.WriteFile("A:\\TWO.TXT", "two");
    pc.WriteFile("C:\\KIVO\\ONE.TXT", "old one");
}

bool IsReplacePrompt(const hosted::MessageBoxEvent& box) {
    return box.text.rfind("The file C:\\KIVO\\ONE.TXT already exists", 0) == 0;
}

// While the installation runs the destination field stays editable: typing into it enables
// Start again, and a second Start is ignored; the installation goes on with the destination
// it began with and runs once.
TEST_F(SetupDialogTest, StartPressedAgainWhileRunningIsIgnored) {
    WriteTwoFileDiskette(pc);
    hosted::SetMessageBoxHandler([](const hosted::MessageBoxEvent& box) {
        if (IsReplacePrompt(box)) {
            hosted::UserAction retype;
            retype.kind = hosted::UserAction::Kind::Fill;
            retype.control = setup::kDestinationField;
            retype.text = "C:\\OTHER";
            retype.whileBusy = true;
            hosted::QueueUserAction(retype);
            hosted::QueueClick(setup::kStartButton, /*whileBusy=*/true);
            return win::IDYES;
        }
        return win::IDOK;
    });
    hosted::QueueKey(Key::Enter);
    RunDialog();

    const std::vector<std::string> boxes = BoxTexts();
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), kSuccessText), 1) << "one installation";
    EXPECT_EQ(pc.ReadFile("C:\\KIVO\\TWO.TXT"), "two");
    EXPECT_FALSE(pc.Exists("C:\\OTHER"));
    EXPECT_EQ(setup::Session().DestDir.str(), "C:\\KIVO\\");
    EXPECT_EQ(setup::Session().DestEntry.str(), "C:\\OTHER") << "the entry follows the field";
    bool reenabled = false;
    for (const Snapshot& s : snapshots)
        if (s.id == setup::kDestinationField && s.destEntry == "C:\\OTHER" && s.startEnabled)
            reenabled = true;
    EXPECT_TRUE(reenabled) << "typing while the installation runs enables Start again";
    int starts = 0;
    for (const Snapshot& s : snapshots)
        starts += s.id == setup::kStartButton ? 1 : 0;
    EXPECT_EQ(starts, 2) << "the second Start reached the dialog";
}

// Cancel while the installation runs: the installation stops at its next test (no second
// file, no success message, the script's copy removed) and the dialog closes after it.
TEST_F(SetupDialogTest, CancelWhileRunningStopsTheInstallation) {
    WriteTwoFileDiskette(pc);
    hosted::SetMessageBoxHandler([](const hosted::MessageBoxEvent& box) {
        if (IsReplacePrompt(box)) hosted::QueueClick(setup::kCancelButton, /*whileBusy=*/true);
        return win::IDYES;
    });
    hosted::QueueKey(Key::Enter);
    RunDialog();
    EXPECT_TRUE(setup::Session().CancelRequested);
    EXPECT_FALSE(ShownBox(kSuccessText));
    EXPECT_FALSE(pc.Exists("C:\\KIVO\\TWO.TXT"));
    EXPECT_FALSE(pc.Exists("C:\\KIVO\\SETUP.INI")) << "the script's copy is removed";
}

// Cancel handled in the very pumping that follows Start, before the destination is made: the
// installation does not start at all.
TEST_F(SetupDialogTest, CancelRightAfterStartInstallsNothing) {
    hosted::QueueKey(Key::Enter);
    hosted::QueueClick(setup::kCancelButton, /*whileBusy=*/true);
    RunDialog();
    EXPECT_TRUE(setup::Session().CancelRequested);
    EXPECT_FALSE(setup::Session().InstallRunning);
    EXPECT_TRUE(hosted::MessageBoxesShown().empty());
    EXPECT_FALSE(pc.Exists("C:\\KIVO"));
}

} // namespace
