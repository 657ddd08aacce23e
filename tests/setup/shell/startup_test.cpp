// The main routine in a virtual PC: the supplementary-script check with KIVO.SCR, the defaults
// of a missing script, the main window's title, and the exit codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/hosted/frontends/scripted.h"
#include "platform/user.h"
#include "setup/shell/startup.h"
#include "tests/setup/shell/shell_fixture.h"
#include "tests/support/install_log_lines.h"
#include "tests/support/virtual_pc.h"

namespace {

using hosted::Key;

enum class Marker { None, File, Directory, HiddenFile };

struct MarkerCase {
    const char* name;
    const char* script;     // SETUP.INI beside the program; null: none
    const char* windowsDir; // the Windows directory
    const char* markerPath; // where KIVO.SCR is made
    Marker marker;
    bool runs;
    const char* problem; // the log's line when it does not run
};

constexpr const char* kSupplementary = "[Requirements]\r\nNumGroups=0\r\n";

constexpr const char* kNoMarker = "A:\\SETUP.INI is a supplementary script (NumGroups 0), and the "
                                  "product is not installed on this PC: no C:\\WINDOWS\\KIVO.SCR";

const MarkerCase kMarkerCases[] = {
    {"SupplementaryWithoutMarker", kSupplementary, "C:\\WINDOWS", "", Marker::None, false,
     kNoMarker},
    {"SupplementaryWithMarker", kSupplementary, "C:\\WINDOWS", "C:\\WINDOWS\\KIVO.SCR",
     Marker::File, true, nullptr},
    {"MarkerThatIsADirectory", kSupplementary, "C:\\WINDOWS", "C:\\WINDOWS\\KIVO.SCR",
     Marker::Directory, false, kNoMarker},
    {"MarkerThatIsHidden", kSupplementary, "C:\\WINDOWS", "C:\\WINDOWS\\KIVO.SCR",
     Marker::HiddenFile, false, kNoMarker},
    {"WindowsDirectoryARoot", kSupplementary, "C:\\", "C:\\KIVO.SCR", Marker::File, true, nullptr},
    {"WindowsDirectoryARootMarkerBelow", kSupplementary, "C:\\", "C:\\WINDOWS\\KIVO.SCR",
     Marker::File, false,
     "A:\\SETUP.INI is a supplementary script (NumGroups 0), and the product is not installed "
     "on this PC: no C:\\KIVO.SCR"},
    {"NegativeGroupCount", "[Requirements]\r\nNumGroups=-1\r\n", "C:\\WINDOWS",
     "C:\\WINDOWS\\KIVO.SCR", Marker::File, false,
     "A:\\SETUP.INI gives NumGroups -1: no installation has fewer than 0 groups"},
    {"ScriptMissingWithMarker", nullptr, "C:\\WINDOWS", "C:\\WINDOWS\\KIVO.SCR", Marker::File, true,
     nullptr},
    {"ScriptMissingWithoutMarker", nullptr, "C:\\WINDOWS", "", Marker::None, false,
     "the setup script A:\\SETUP.INI is not there: nothing to install"},
    {"ScriptOfGarbageBytes", "\x8F\x01\xFEZ\x00\x13\r\n\xE0\xE1", "C:\\WINDOWS", "", Marker::None,
     false, "A:\\SETUP.INI has no [Requirements] section: it cannot be read as a setup script"},
    {"FullScript", "[Requirements]\r\nNumGroups=2\r\n", "C:\\WINDOWS", "", Marker::None, true,
     nullptr},
};

class StartupMarkerTest : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(StartupMarkerTest, RunsOnlyWhenTheProductIsThereOrTheScriptMakesGroups) {
    const MarkerCase& c = GetParam();
    test_support::VirtualPc pc(
        [&](hosted::MachineDescription& machine) { machine.windowsDirectory = c.windowsDir; });
    ASSERT_TRUE(pc.Started());
    hosted::UseScriptedFrontEnd();
    if (c.script != nullptr) pc.WriteFile("A:\\SETUP.INI", c.script);
    switch (c.marker) {
    case Marker::None:
        break;
    case Marker::File:
        pc.WriteFile(c.markerPath, "screen saver");
        break;
    case Marker::Directory:
        pc.MakeFolder(c.markerPath);
        break;
    case Marker::HiddenFile:
        pc.WriteFile(c.markerPath, "screen saver");
        ASSERT_EQ(win::DosSetAttributes(c.markerPath, win::DOS_ATTR_HIDDEN), win::DOS_OK);
        break;
    }
    hosted::SetMessageBoxHandler([](const hosted::MessageBoxEvent&) { return win::IDOK; });
    hosted::QueueKey(Key::Escape);
    test_support::StartInstallLog(pc.Root() + "/install.log");

    const int exitCode = setup::SetupMain();
    const test_support::LoggedLines log = test_support::FinishInstallLog();

    if (c.runs) {
        EXPECT_EQ(exitCode, setup::kExitCancelled);
        EXPECT_TRUE(hosted::MessageBoxesShown().empty());
        EXPECT_EQ(hosted::PendingUserActions(), 0) << "the dialog took the Escape";
    } else {
        EXPECT_EQ(exitCode, setup::kExitEndedEarly);
        ASSERT_EQ(hosted::MessageBoxesShown().size(), 1u);
        const hosted::MessageBoxEvent& box = hosted::MessageBoxesShown().front();
        EXPECT_EQ(box.text, "Kivoshow is not installed on this PC.");
        EXPECT_EQ(box.caption, "Setup");
        EXPECT_EQ(box.type, win::MB_OK | win::MB_ICONHAND);
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_EQ(hosted::PendingUserActions(), 1) << "no dialog was opened";
        // The log (and, unattended, standard error) says why.
        EXPECT_EQ(log.problems, std::vector<std::string>{c.problem});
    }
    if (c.runs) {
        EXPECT_TRUE(log.problems.empty());
    }
    EXPECT_FALSE(pc.Exists("C:\\KIVO"));
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupMarkerTest, ::testing::ValuesIn(kMarkerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Starts setup, presses Enter in the dialog and records the first message box of the
// installation with the main window's title at that moment.
struct FirstBox {
    hosted::MessageBoxEvent box;
    std::string mainTitle;
    bool seen = false;
};

FirstBox RunAndCatchFirstBox(int answer, int exitCode) {
    FirstBox first;
    hosted::SetMessageBoxHandler([&first, answer](const hosted::MessageBoxEvent& box) {
        if (!first.seen) {
            first.seen = true;
            first.box = box;
            char title[512] = {};
            win::GetWindowText(win::GetParent(box.owner), title, sizeof title);
            first.mainTitle = title;
        }
        return answer;
    });
    hosted::QueueKey(Key::Enter);
    EXPECT_EQ(setup::SetupMain(), exitCode);
    return first;
}

TEST(StartupTest, ALongCaptionIsCutTo127Characters) {
    test_support::VirtualPc pc;
    ASSERT_TRUE(pc.Started());
    hosted::UseScriptedFrontEnd();
    std::string caption;
    for (int i = 0; caption.size() < 200; ++i)
        caption += static_cast<char>('A' + i % 26);
    pc.WriteFile("A:\\SETUP.INI",
                 "[Requirements]\r\nNumGroups=1\r\nNumFiles=0\r\nCaption=" + caption + "\r\n");
    FirstBox first = RunAndCatchFirstBox(win::IDOK, setup::kExitCompleted);
    ASSERT_TRUE(first.seen);
    EXPECT_EQ(first.box.text, shell_test::kSuccessText);
    EXPECT_EQ(first.box.caption, caption.substr(0, 127));
    EXPECT_EQ(first.mainTitle, caption.substr(0, 127));
}

// Without a script every key reads as missing: the defaults C:\KIVO and SETUP apply, and the
// installation asks for diskette 1 since there is no script to install.
TEST(StartupTest, AMissingScriptGivesTheDefaults) {
    test_support::VirtualPc pc;
    ASSERT_TRUE(pc.Started());
    hosted::UseScriptedFrontEnd();
    pc.WriteFile("C:\\WINDOWS\\KIVO.SCR", "screen saver");
    FirstBox first = RunAndCatchFirstBox(win::IDCANCEL, setup::kExitCancelled);
    ASSERT_TRUE(first.seen);
    EXPECT_EQ(first.box.caption, "SETUP");
    EXPECT_EQ(first.mainTitle, "SETUP");
    EXPECT_EQ(first.box.text, "Please insert disk 1 and click on OK, or select Cancel to quit.");
    EXPECT_TRUE(pc.Exists("C:\\KIVO"));
    EXPECT_EQ(hosted::MessageBoxesShown().size(), 1u);
}

} // namespace

namespace {

// Any command that reaches the main window counts as a cancel: posted while the installation
// asks whether to replace a file, it stops the installation before the next file.
TEST(StartupTest, ACommandToTheMainWindowCancelsTheInstallation) {
    test_support::VirtualPc pc;
    ASSERT_TRUE(pc.Started());
    hosted::UseScriptedFrontEnd();
    pc.WriteFile("A:\\SETUP.INI", "[Requirements]\r\nNumGroups=1\r\nNumFiles=2\r\n[Files]\r\n"
                                  "File1=ONE.TXT\r\nPath1=%PROG%ONE.TXT\r\nDisk1=1\r\n"
                                  "File2=TWO.TXT\r\nPath2=%PROG%TWO.TXT\r\nDisk2=1\r\n");
    pc.WriteFile("A:\\ONE.TXT", "one");
    pc.WriteFile("A:\\TWO.TXT", "two");
    pc.WriteFile("C:\\KIVO\\ONE.TXT", "old one");
    hosted::SetMessageBoxHandler([](const hosted::MessageBoxEvent& box) {
        win::PostMessage(win::GetParent(box.owner), win::WM_COMMAND, 0, 0);
        return win::IDYES;
    });
    hosted::QueueKey(Key::Enter);
    EXPECT_EQ(setup::SetupMain(), setup::kExitCancelled);
    ASSERT_EQ(hosted::MessageBoxesShown().size(), 1u) << "no success message";
    EXPECT_EQ(pc.ReadFile("C:\\KIVO\\ONE.TXT"), "one");
    EXPECT_FALSE(pc.Exists("C:\\KIVO\\TWO.TXT"));
}

} // namespace

namespace {

// A second instance finds the class "Setup" registered by the first: it does not register it
// again (which would fail and end it with 255) but runs with the class as it is.
TEST(StartupTest, RunsWithTheClassAnotherInstanceRegistered) {
    test_support::VirtualPc pc;
    ASSERT_TRUE(pc.Started());
    hosted::UseScriptedFrontEnd();
    pc.WriteFile("A:\\SETUP.INI", shell_test::kEmptyScript);
    win::WNDCLASS first{};
    first.lpfnWndProc = setup::MainWindowProc;
    first.lpszClassName = setup::kMainWindowClass;
    win::WNDCLASS existing{};
    // An earlier run of the main routine in this process may have left it registered.
    if (!win::GetClassInfo(0, setup::kMainWindowClass, &existing)) {
        ASSERT_NE(win::RegisterClass(&first), 0);
    }
    hosted::QueueKey(Key::Escape);
    EXPECT_EQ(setup::SetupMain(), setup::kExitCancelled);
    EXPECT_EQ(hosted::PendingUserActions(), 0) << "the dialog took the Escape";
}

} // namespace
