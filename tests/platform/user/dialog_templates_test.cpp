// Reading dialog templates from resource scripts, their conversion to pixels, and a dialog
// built from one: positions, sizes, styles and ids of its controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/hosted/frontends/scripted.h"
#include "platform/hosted/user/dialog_templates.h"
#include "platform/hosted/user/window_system.h"
#include "platform/user.h"
#include "tests/support/virtual_pc.h"

namespace {

using namespace win;

// Parses this script and checks the templates it yields, then the error texts, the unit conversion
// and a dialog built from it. The script mixes what the parser must cope with: both comment forms,
// an include and an icon to pass over, BEGIN/END as well as braces, doubled quotes, and NOT to
// take a style away. Several tests share it, so a change here also changes the expected table and
// the pixel values checked in the dialog procedure.
constexpr const char* kScript = R"(// a comment
#include "ids.h"
APPICON ICON "setup.ico"
/* the dialog */
SETUP DIALOG 22, 17, 199, 162
STYLE DS_MODALFRAME | WS_CAPTION | WS_POPUP
CAPTION "Application Setup"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT "Into which drive?", -1, 4, 12, 167, 8
    EDITTEXT 1000, 4, 24, 189, 12, ES_AUTOHSCROLL
    EDITTEXT 1001, 3, 58, 189, 13, ES_AUTOHSCROLL | ES_UPPERCASE
    DEFPUSHBUTTON "Start", 100, 38, 79, 56, 20, WS_GROUP
    PUSHBUTTON "Cancel", 101, 102, 79, 56, 20, WS_GROUP | NOT WS_TABSTOP
    CONTROL "", 1005, "Edit", ES_READONLY | WS_BORDER | WS_TABSTOP, 120, 114, 26, 11
    CTEXT "Say ""hi""", IDC_STATIC, 0, 0, 10, 10
END
SMALL DIALOG 0, 0, 40, 20
{
    PUSHBUTTON "OK", IDOK, 1, 1, 30, 12
}
)";

TEST(DialogTemplates, ReadsTheDialogStatementAndItsControls) {
    std::vector<hosted::DialogTemplate> dialogs;
    std::string error;
    ASSERT_TRUE(hosted::ParseResourceScript(kScript, "setup.rc", &dialogs, &error)) << error;
    // The ICON statement counts as no dialog, so only SETUP and SMALL are expected.
    ASSERT_EQ(dialogs.size(), 2u);
    const hosted::DialogTemplate& d = dialogs[0];
    EXPECT_EQ(d.name, "SETUP");
    EXPECT_EQ(d.caption, "Application Setup");
    EXPECT_EQ(d.pointSize, 8);
    EXPECT_EQ(d.fontName, "MS Sans Serif");
    EXPECT_EQ(d.x, 22);
    EXPECT_EQ(d.height, 162);
    // DS_SETFONT does not appear in the STYLE line; the FONT statement adds it.
    EXPECT_EQ(d.style, DS_MODALFRAME | WS_CAPTION | WS_POPUP | DS_SETFONT);
    // Must stop the test on a wrong count, since the loop below indexes the controls by table row.
    ASSERT_EQ(d.controls.size(), 7u);

    struct Expected {
        const char* className;
        const char* text;
        int id;
        int x, y, w, h;
        DWORD style;
    };
    const DWORD child = WS_CHILD | WS_VISIBLE;
    // Rows follow the order of the script. Each statement brings its own default styles: EDITTEXT
    // adds border and tab stop, LTEXT and CTEXT add WS_GROUP. "Cancel" has lost its default tab
    // stop through NOT WS_TABSTOP. CONTROL gets just the child styles and those it names, and its
    // class "Edit" is stored as EDIT.
    const Expected table[] = {
        {"STATIC", "Into which drive?", -1, 4, 12, 167, 8, child | SS_LEFT | WS_GROUP},
        {"EDIT", "", 1000, 4, 24, 189, 12, child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
        {"EDIT", "", 1001, 3, 58, 189, 13,
         child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_UPPERCASE},
        {"BUTTON", "Start", 100, 38, 79, 56, 20, child | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
        {"BUTTON", "Cancel", 101, 102, 79, 56, 20, child | BS_PUSHBUTTON | WS_GROUP},
        {"EDIT", "", 1005, 120, 114, 26, 11, child | ES_READONLY | WS_BORDER | WS_TABSTOP},
        {"STATIC", "Say \"hi\"", -1, 0, 0, 10, 10, child | SS_CENTER | WS_GROUP},
    };
    for (std::size_t i = 0; i < std::size(table); ++i) {
        SCOPED_TRACE(i);
        const hosted::DialogControl& c = d.controls[i];
        EXPECT_EQ(c.className, table[i].className);
        EXPECT_EQ(c.text, table[i].text);
        EXPECT_EQ(c.id, table[i].id);
        EXPECT_EQ(c.x, table[i].x);
        EXPECT_EQ(c.y, table[i].y);
        EXPECT_EQ(c.width, table[i].w);
        EXPECT_EQ(c.height, table[i].h);
        EXPECT_EQ(c.style, table[i].style);
    }
    EXPECT_EQ(dialogs[1].style, WS_POPUP | WS_BORDER | WS_SYSMENU) << "no STYLE: the default";
    EXPECT_EQ(dialogs[1].controls[0].id, IDOK);
}

TEST(DialogTemplates, ErrorsNameTheSourceLineAndCause) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"D DIALOG 1, 2, 3\nBEGIN\nEND\n", "x.rc:2: ',' expected before 'BEGIN'"},
        {"D DIALOG 1, 2, 3, 4\nSTYLE WS_BOGUS\nBEGIN\nEND\n", "x.rc:2: unknown style WS_BOGUS"},
        {"D DIALOG 1, 2, 3, 4\nBEGIN\n  LTEXT \"open, 1, 2, 3, 4\nEND\n",
         "x.rc:3: text without its closing quote"},
        {"D DIALOG 1, 2, 3, 4\nBEGIN\n  LISTBOX 1, 2, 3, 4, 5\nEND\n",
         "x.rc:3: unknown control statement LISTBOX"},
        {"D DIALOG 1, 2, 3, 4\nBEGIN\n  CONTROL \"\", 1, \"ComboBox\", 0, 1, 2, 3, 4\nEND\n",
         "is not one of Static, Edit, Button"},
        {"D DIALOG 1, 2, 3, 4\nBEGIN\n  EDITTEXT 1, 2, 3, 4, 5\n", "END of dialog missing"},
        {"D MENU\nBEGIN\nEND\n", "only DIALOG"},
        // Template values are 16 bits wide: larger numbers are refused, not wrapped round.
        {"D DIALOG 0, 0, 4294967336, 20\nBEGIN\nEND\n",
         "x.rc:1: number 4294967336 is out of range"},
        {"D DIALOG 0, 0, 40, 20\nBEGIN\n  EDITTEXT 99999999999999999999, 1, 1, 9, 9\nEND\n",
         "x.rc:3: number 99999999999999999999 is out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        // Only the error matters here, so no list is passed for the dialogs.
        EXPECT_FALSE(hosted::ParseResourceScript(c.text, "x.rc", nullptr, &error));
        // A substring search, because some expected texts leave out the file and line.
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(DialogTemplates, EveryCutOfAScriptIsReadOrRefusedWithItsLine) {
    // A script cut short anywhere (inside a comment, a text, a number, a statement) is either
    // whole enough to read or refused with the line; never read beyond its end.
    const std::string script = kScript;
    // Runs from the empty script up to and including the whole one.
    for (std::size_t length = 0; length <= script.size(); ++length) {
        // A copy of its own, so that the rest of the script does not lie behind the cut.
        std::string cut = script.substr(0, length);
        std::string error;
        std::vector<hosted::DialogTemplate> dialogs;
        if (hosted::ParseResourceScript(cut, "x.rc", &dialogs, &error)) continue;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(error.rfind("x.rc:", 0), 0u) << length << ": " << error;
    }
}

// A horizontal unit is a quarter of the base width, a vertical one an eighth of the base height.
// The two sizes check rounding to nearest in both directions: 298.5 goes up to 299, 263.25 down to
// 263.
TEST(DialogTemplates, DialogUnitsBecomePixelsOfTheEightPointFont) {
    hosted::DialogTemplate eight;
    eight.pointSize = 8;
    hosted::DialogBaseUnits base = hosted::BaseUnitsOf(eight);
    EXPECT_EQ(base.x, 6);
    EXPECT_EQ(base.y, 13);
    EXPECT_EQ(hosted::DialogUnitsToPixelsX(199, base), 299) << "199 * 6 / 4 = 298.5, rounded";
    EXPECT_EQ(hosted::DialogUnitsToPixelsY(162, base), 263) << "162 * 13 / 8 = 263.25";
    EXPECT_EQ(hosted::DialogUnitsToPixelsY(0, base), 0);
    hosted::DialogTemplate system;
    EXPECT_EQ(hosted::BaseUnitsOf(system).x, 8) << "without FONT: the system font";
}

// Centres the dialog when it is initialised, then measures it on the first WM_COMMAND, whatever
// its id, and closes it. The checks therefore see the window after its move.
INT_PTR WIN_CALLBACK Centring(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        RECT r{};
        GetWindowRect(dialog, &r);
        int w = r.right - r.left, h = r.bottom - r.top;
        // SWP_NOSIZE makes the two zero sizes count for nothing; only the position changes.
        SetWindowPos(dialog, HWND_TOP, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                     (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0, SWP_NOSIZE);
        return TRUE;
    }
    if (message == WM_COMMAND) {
        RECT window{}, client{}, field{};
        GetWindowRect(dialog, &window);
        GetClientRect(dialog, &client);
        GetWindowRect(GetDlgItem(dialog, 1001), &field);
        // The dialog's client area is the template's size; the field sits at its position.
        EXPECT_EQ(client.right, 299);
        EXPECT_EQ(client.bottom, 263);
        // The window is wider than its client area by one frame on each side, and it is centred on
        // a screen 640 pixels wide.
        EXPECT_EQ(window.left, (640 - (299 + 2 * hosted::kDialogFrame)) / 2);
        // Both rectangles are in screen coordinates, so the window's origin and frame come off
        // first. 4.5 rounds up to 5.
        EXPECT_EQ(field.left - window.left - hosted::kDialogFrame, 5) << "3 units * 6 / 4";
        EXPECT_EQ(field.top - window.top - hosted::kDialogFrame - hosted::kCaptionHeight, 94)
            << "58 units * 13 / 8 = 94.25";
        EXPECT_NE(GetDlgItem(dialog, 1005), nullptr);
        // The 7 becomes the return value of DialogBox, which shows the caller that the checks
        // above were reached.
        EndDialog(dialog, 7);
        return TRUE;
    }
    return FALSE;
}

TEST(DialogTemplates, DialogBoxBuildsTheControlsAtTheirPixelPositions) {
    test_support::VirtualPc pc;
    hosted::ResetWindowSystem();
    hosted::UseScriptedFrontEnd();
    std::string error;
    ASSERT_TRUE(hosted::RegisterResourceScript(kScript, "setup.rc", &error)) << error;
    // Queued beforehand, because DialogBox does not return until the dialog has ended. Button 100
    // is "Start", and its click brings the WM_COMMAND that Centring waits for.
    hosted::QueueClick(100);
    EXPECT_EQ(DialogBox(0, "setup", nullptr, Centring), 7) << "names compare without case";
    // An unknown template name gives -1 and never reaches the EndDialog value of 7.
    EXPECT_EQ(DialogBox(0, "NOSUCH", nullptr, Centring), -1);
    hosted::ResetWindowSystem();
}

} // namespace
