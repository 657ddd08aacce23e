// Edit fields and push buttons as a dialog sees them: typing with the upper-case and read-only
// styles, the modified mark, the selection, the text limit, and the notifications.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/hosted/frontends/scripted.h"
#include "platform/hosted/user/window_system.h"
#include "platform/user.h"
#include "tests/support/virtual_pc.h"

namespace {

using namespace win;

// Sends window messages to edit fields and push buttons and checks their text, marks, selection
// and focus. The fixture builds a fresh parent window for each test, and the controls report to it
// with WM_COMMAND. Its window procedure appends each report to this vector, a global because a
// plain callback cannot reach the fixture. Tests clear it before the step they count, so earlier
// reports do not mix in.
std::vector<std::pair<int, int>> notifications; // id and code of every WM_COMMAND

LRESULT Parent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) notifications.emplace_back(LOWORD(wParam), HIWORD(wParam));
    return DefWindowProc(window, message, wParam, lParam);
}

class ControlsTest : public ::testing::Test {
  protected:
    // The class must be registered before CreateWindow can find it by name. A failed ASSERT here
    // makes gtest skip the test body, so no test runs without a parent.
    void SetUp() override {
        hosted::ResetWindowSystem();
        hosted::UseScriptedFrontEnd();
        notifications.clear();
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = Parent;
        windowClass.lpszClassName = "Parent";
        ASSERT_NE(RegisterClass(&windowClass), 0);
        parent = CreateWindow("Parent", "Parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                              nullptr, 0, nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override { hosted::ResetWindowSystem(); }

    // For a child window the menu argument carries the control id. The cast through intptr_t
    // widens the int to pointer size first.
    HWND Edit(DWORD style, int id = 7) {
        return CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | style, 10,
                            10, 100, 20, parent,
                            reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), 0, nullptr);
    }

    // The cast to unsigned char keeps upper-half bytes intact: where char is signed, \xe9 would
    // otherwise be sign-extended and arrive as a huge WPARAM instead of 0xE9.
    static void Type(HWND edit, const std::string& text) {
        for (char c : text)
            SendMessage(edit, WM_CHAR, static_cast<unsigned char>(c), 0);
    }

    static std::string Text(HWND window) {
        char buffer[64] = {};
        GetWindowText(window, buffer, sizeof buffer);
        return buffer;
    }

    // Counts a code over all control ids, so it tells nothing about which control sent it.
    static int Count(int code) {
        int n = 0;
        for (auto [id, c] : notifications)
            n += c == code ? 1 : 0;
        return n;
    }

    test_support::VirtualPc pc;
    HWND parent = nullptr;
};

TEST_F(ControlsTest, TypingFollowsTheStylesAndMarksTheFieldModified) {
    struct Case {
        DWORD style;
        const char* typed;
        const char* text;
        bool modified;
    };
    const Case cases[] = {
        {ES_LEFT, "c:\\Kivo", "c:\\Kivo", true},
        {ES_UPPERCASE, "c:\\kivo\xe9", "C:\\KIVO\xc9", true},
        {ES_LOWERCASE, "ABC", "abc", true},
        {ES_READONLY, "abc", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        notifications.clear();
        // Each case gets a new field, as text and modified mark would carry over from the case
        // before.
        HWND edit = Edit(c.style);
        Type(edit, c.typed);
        EXPECT_EQ(Text(edit), c.text);
        EXPECT_EQ(SendMessage(edit, EM_GETMODIFY, 0, 0) != 0, c.modified);
        // One EN_CHANGE is due per typed character: "ABC" gives 3, the read-only field gives 0.
        EXPECT_EQ(Count(EN_CHANGE), c.modified ? static_cast<int>(std::string(c.typed).size()) : 0);
        DestroyWindow(edit);
    }
}

TEST_F(ControlsTest, TextTypedJustBeforeTheProgramExitsReachesTheTranscriptFile) {
    std::string path = pc.Root() + "/transcript";
    // The block runs in a child process, so only its exit code and the file come back. Code 9
    // tells a transcript that could not be set from the expected 4. Nothing follows the typing but
    // the exit, so the text has to be written by then.
    EXPECT_EXIT(
        {
            if (!hosted::SetTranscriptFile(path)) std::exit(9);
            Type(Edit(ES_LEFT), "c:\\late");
            std::exit(4);
        },
        ::testing::ExitedWithCode(4), "");
    std::string transcript = test_support::VirtualPc::ReadHostFile(path);
    // The transcript doubles backslashes: the typed c:\late stands in the file as c:\\late, which
    // takes four in this literal. The 7 is the default id of Edit.
    EXPECT_NE(transcript.find("field 7 of \"Parent\" = \"c:\\\\late\" (typed)"), std::string::npos)
        << transcript;
}

TEST_F(ControlsTest, SettingTheTextNotifiesButClearsTheMark) {
    HWND edit = Edit(ES_UPPERCASE);
    // Typing sets the mark first; otherwise the later check that it is cleared would prove
    // nothing.
    Type(edit, "x");
    ASSERT_TRUE(SendMessage(edit, EM_GETMODIFY, 0, 0));
    notifications.clear();
    SetWindowText(edit, "c:\\kivo");
    EXPECT_EQ(Text(edit), "C:\\KIVO") << "the style applies to the program's text too";
    EXPECT_FALSE(SendMessage(edit, EM_GETMODIFY, 0, 0));
    EXPECT_EQ(Count(EN_CHANGE), 1);
    SendMessage(edit, EM_SETMODIFY, TRUE, 0);
    EXPECT_TRUE(SendMessage(edit, EM_GETMODIFY, 0, 0));
}

TEST_F(ControlsTest, SelectionIsReplacedByTypingAndKeysEditAroundTheCaret) {
    HWND edit = Edit(0);
    SetWindowText(edit, "A:\\SETUP");
    // The low word is the start and the high word the end. An end of 0xFFFF is cut to the text
    // length, here 8.
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    EXPECT_EQ(SendMessage(edit, EM_GETSEL, 0, 0), MAKELPARAM(0, 8));
    // The "B" replaces the whole selection, and ":" then goes in behind it.
    Type(edit, "B:");
    EXPECT_EQ(Text(edit), "B:");
    SendMessage(edit, WM_KEYDOWN, VK_HOME, 0);
    SendMessage(edit, WM_CHAR, VK_BACK, 0); // nothing before the caret
    // With the caret still at the start, this removes the "B" after it and leaves ":".
    SendMessage(edit, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(Text(edit), ":");
    SendMessage(edit, WM_KEYDOWN, VK_END, 0);
    SendMessage(edit, WM_CHAR, VK_BACK, 0);
    EXPECT_EQ(Text(edit), "");
    SendMessage(edit, EM_LIMITTEXT, 3, 0);
    Type(edit, "abcd");
    EXPECT_EQ(Text(edit), "abc");
    char small[3] = {};
    EXPECT_EQ(SendMessage(edit, WM_GETTEXT, sizeof small, reinterpret_cast<LPARAM>(small)), 2)
        << "the text is cut to the buffer less one";
    EXPECT_STREQ(small, "ab");
}

TEST_F(ControlsTest, FocusChangesAreReportedAndDisabledWindowsTakeNoFocus) {
    HWND first = Edit(0, 1);
    HWND second = Edit(0, 2);
    SetFocus(first);
    SetFocus(second);
    // Guards the three index accesses below. The order matters: the old field reports its loss
    // before the new one reports its gain.
    ASSERT_GE(notifications.size(), 3u);
    EXPECT_EQ(notifications[0], std::make_pair(1, static_cast<int>(EN_SETFOCUS)));
    EXPECT_EQ(notifications[1], std::make_pair(1, static_cast<int>(EN_KILLFOCUS)));
    EXPECT_EQ(notifications[2], std::make_pair(2, static_cast<int>(EN_SETFOCUS)));
    // EnableWindow returns whether the window was disabled before the call, not whether the call
    // worked.
    EXPECT_FALSE(EnableWindow(first, FALSE)) << "it was enabled";
    EXPECT_TRUE(EnableWindow(first, FALSE)) << "now it was disabled";
    EXPECT_EQ(SetFocus(first), nullptr);
    EXPECT_EQ(GetFocus(), second);
}

TEST_F(ControlsTest, ButtonsClickOnlyWhenEnabled) {
    HWND button = CreateWindow("BUTTON", "Start", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 0,
                               50, 20, parent, reinterpret_cast<HMENU>(100), 0, nullptr);
    SendMessage(button, WM_LBUTTONDOWN, 0, 0);
    SendMessage(button, WM_LBUTTONUP, 0, 0);
    SendMessage(button, WM_KEYDOWN, VK_SPACE, 0);
    EnableWindow(button, FALSE);
    SendMessage(button, WM_LBUTTONUP, 0, 0);
    // One click comes from the mouse press and release, one from the space key; the release after
    // disabling adds none.
    EXPECT_EQ(Count(BN_CLICKED), 2);
    EXPECT_FALSE(IsWindowEnabled(button));
}

} // namespace
