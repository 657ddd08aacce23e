// A small Windows program run inside the virtual PC: a main window whose first focus opens a
// dialog from a template, fields with the modified mark, a command handler that pumps
// messages while it works, message boxes, and the end through WM_DESTROY. The user is played
// by the scripted front end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/hosted/frontends/scripted.h"
#include "platform/hosted/user/window_system.h"
#include "platform/user.h"
#include "tests/support/virtual_pc.h"

namespace {

using namespace win;

// The tests also spell some of these ids as plain numbers in the transcript lines they look for
// (1001, 1005 and 100), so a change here has to be made there too.
constexpr int kSource = 1000;
constexpr int kDest = 1001;
constexpr int kStart = 100;
constexpr int kCancel = 101;
constexpr int kPercent = 1005;

// What the window procedures leave behind for the tests, which read it after RunProgram has
// returned. Both procedures reach it through the one global below, since a window procedure has no
// other parameter for it.
struct Program {
    std::vector<std::string> commands; // "id/notification" of every WM_COMMAND
    std::string source, dest;          // the fields as last taken over
    bool dialogOpened = false;
    bool cancelRequested = false;
    bool cancelSeenWhilePumping = false;
    int dialogResult = 0;
    // -1 means that no message box has returned yet; an unanswered box gives 0, so the two can be
    // told apart.
    int answer = -1;
    int steps = 0;
    bool destroyed = false;
    HWND controlOfLastCommand = nullptr;
    bool startCameFromButton = false;
};

Program program;

// Handles whatever is queued and returns as soon as the queue is empty, where GetMessage would
// wait. Called from inside a handler, it can enter ProbeDialog again before the outer call has
// finished; that is how a Cancel click reaches a program that is busy.
void PumpMessages() {
    MSG message{};
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
}

// Copies a field into its entry only when the user has edited it. Every notification of the field
// ends here, also those caused by SetDlgItemText, and these must not overwrite the entry.
void TakeOver(HWND dialog, int id, std::string* entry) {
    if (SendDlgItemMessage(dialog, id, EM_GETMODIFY, 0, 0) > 0) {
        char text[256] = {};
        SendDlgItemMessage(dialog, id, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
        *entry = text;
        // Clearing the mark makes the next notification copy again only if something was typed in
        // between.
        SendDlgItemMessage(dialog, id, EM_SETMODIFY, FALSE, 0);
    }
    // Done on every notification, modified or not, because Start depends on both entries and
    // either field may have changed the outcome.
    EnableWindow(GetDlgItem(dialog, kStart), !program.source.empty() && !program.dest.empty());
}

INT_PTR WIN_CALLBACK ProbeDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // The entry is set before its field, because SetDlgItemText sends notifications that lead
        // to TakeOver, which judges Start by the entries. Here the destination is still empty, so
        // Start is disabled; the second pair of lines enables it. With the order reversed, the
        // destination's notifications would still find it empty and leave Start disabled.
        program.source = "A:\\";
        SetDlgItemText(dialog, kSource, program.source.c_str());
        PumpMessages();
        program.dest = "C:\\KIVO";
        SetDlgItemText(dialog, kDest, program.dest.c_str());
        return TRUE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        // Recorded before the switch, so commands that are not handled are listed too, and those
        // arriving during a nested call appear in their order of arrival. A click on button 100 is
        // stored as "100/" followed by the value of BN_CLICKED.
        program.commands.push_back(std::to_string(id) + "/" + std::to_string(HIWORD(wParam)));
        program.controlOfLastCommand = reinterpret_cast<HWND>(lParam);
        switch (id) {
        case kSource:
            TakeOver(dialog, kSource, &program.source);
            return TRUE;
        case kDest:
            TakeOver(dialog, kDest, &program.dest);
            return TRUE;
        case kStart:
        case IDOK:
            // Enter and a click both end up in this case; only the handle in lParam shows that the
            // command came from the Start button.
            program.startCameFromButton =
                program.controlOfLastCommand == GetDlgItem(dialog, kStart);
            // The message box and the loop below both let further messages in, and a second click
            // on Start would run this case again inside itself.
            EnableWindow(GetDlgItem(dialog, kStart), FALSE);
            program.answer =
                MessageBox(dialog, "Install now?", "Probe", MB_YESNO | MB_ICONQUESTION);
            if (program.answer == IDYES) {
                // Without a cancel the loop shows 33, 66 and 99 and leaves steps at 4. If Cancel
                // arrives in the first pump, that round still writes 33 and notes the cancel,
                // steps becomes 2, and the test of the loop then ends it.
                for (program.steps = 1; program.steps <= 3 && !program.cancelRequested;
                     ++program.steps) {
                    PumpMessages();
                    SetDlgItemInt(dialog, kPercent, static_cast<UINT>(program.steps * 33), FALSE);
                    if (program.cancelRequested) program.cancelSeenWhilePumping = true;
                }
            }
            // Reached after a cancel as well. The nested call has by then ended the dialog with
            // kCancel, and this later call replaces that result with kStart.
            EndDialog(dialog, kStart);
            return TRUE;
        case kCancel:
        case IDCANCEL:
            // EndDialog does not stop a loop that is running further up the call stack; the flag
            // is what that loop tests.
            program.cancelRequested = true;
            EndDialog(dialog, kCancel);
            return TRUE;
        default:
            return FALSE;
        }
    }
    default:
        return FALSE;
    }
}

LRESULT MainWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFOCUS:
        if (!program.dialogOpened) {
            // Set before the dialog opens, since the focus can come back to this window afterwards
            // and would otherwise open a second one.
            program.dialogOpened = true;
            // DialogBox returns only when the dialog has ended, so the whole conversation with the
            // user takes place inside this one focus message.
            program.dialogResult = DialogBox(0, "PROBE", window, ProbeDialog);
            // Leads to WM_DESTROY, whose PostQuitMessage(0) ends the loop in RunProgram.
            DestroyWindow(window);
        }
        return DefWindowProc(window, message, wParam, lParam);
    case WM_DESTROY:
        program.destroyed = true;
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

// The program's main routine: as a Windows program writes it.
int RunProgram() {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = MainWindow;
    windowClass.hIcon = LoadIcon(0, IDI_APPLICATION);
    windowClass.hCursor = LoadCursor(0, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    windowClass.lpszClassName = "Probe";
    // 255 and 254 tell a failed registration from a failed window; a run that gets through returns
    // 0.
    if (RegisterClass(&windowClass) == 0) return 255;
    HWND main = CreateWindow("Probe", "Probe", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, 0, nullptr);
    if (main == nullptr) return 254;
    ShowWindow(main, SW_SHOWMAXIMIZED);
    UpdateWindow(main);
    MSG message{};
    while (GetMessage(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    // GetMessage returned 0 for WM_QUIT, whose wParam is the value given to PostQuitMessage.
    return static_cast<int>(message.wParam);
}

// Each test queues the user's actions first and then calls RunProgram, which returns only when the
// program has quit; nothing can be added from the test body in between.
class WindowProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The global outlives a test, so entries and flags of the test before would otherwise be
        // taken for this one's.
        program = Program{};
        hosted::ResetWindowSystem();
        hosted::UseScriptedFrontEnd();
    }
    void TearDown() override { hosted::ResetWindowSystem(); }

    // Looks for a part of a line, so a test need not know what else the transcript puts on it.
    static bool Contains(const std::vector<std::string>& lines, const std::string& part) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        });
    }

    test_support::VirtualPc pc;
};

TEST_F(WindowProgramTest, TypedDestinationStartsAndCancelArrivesWhilePumping) {
    hosted::QueueFill(kDest, "d:\\apps\\");
    hosted::QueueClick(kStart);
    hosted::QueueMessageBoxAnswer(IDYES);
    // Meant for the time when the program is pumping, not for its next wait; the answer Yes above
    // is what starts that loop.
    hosted::QueueClick(kCancel, /*whileBusy=*/true);

    EXPECT_EQ(RunProgram(), 0);

    EXPECT_TRUE(program.destroyed);
    EXPECT_EQ(program.dest, "D:\\APPS\\") << "typed letters become capitals";
    EXPECT_EQ(program.source, "A:\\") << "the source field was never modified by the user";
    EXPECT_EQ(program.answer, IDYES);
    EXPECT_TRUE(program.cancelSeenWhilePumping);
    EXPECT_EQ(program.steps, 2) << "the loop stops at its first test after the cancel";
    EXPECT_EQ(program.dialogResult, kStart) << "the last EndDialog before the loop ends counts";
    ASSERT_EQ(hosted::MessageBoxesShown().size(), 1u);
    EXPECT_EQ(hosted::MessageBoxesShown()[0].caption, "Probe");
    EXPECT_TRUE(hosted::ScriptErrors().empty());

    // The field told the dialog of every typed letter, and of losing the focus to the button.
    auto typed = std::count(program.commands.begin(), program.commands.end(),
                            std::to_string(kDest) + "/" + std::to_string(EN_CHANGE));
    // The typed text has eight characters. Setting the field at the start sends notifications too,
    // hence at least eight and not exactly eight.
    EXPECT_GE(typed, 8);
    EXPECT_NE(std::find(program.commands.begin(), program.commands.end(),
                        std::to_string(kDest) + "/" + std::to_string(EN_KILLFOCUS)),
              program.commands.end());
    const auto& lines = hosted::Transcript();
    // The transcript doubles each backslash, and the C++ literal doubles them once more.
    EXPECT_TRUE(Contains(lines, "field 1001 of \"Probe Setup\" = \"D:\\\\APPS\\\\\" (typed)"));
    EXPECT_TRUE(
        Contains(lines, "message box \"Probe\" [question; Yes, No]: \"Install now?\" -> Yes"));
    EXPECT_TRUE(Contains(lines, "field 1005 of \"Probe Setup\" = \"33\" (set by the program)"));
    EXPECT_TRUE(Contains(lines, "button 100 of \"Probe Setup\" disabled"));
}

TEST_F(WindowProgramTest, ModifiedMarkIsSetByTypingAndClearedByTheProgram) {
    hosted::QueueFill(kSource, "B:");
    hosted::QueueKey(hosted::Key::Escape);
    RunProgram();
    // Typing set the modified mark, so TakeOver replaced the "A:\" from the start of the dialog.
    EXPECT_EQ(program.source, "B:");
    // Setting a field's text is no user edit: the notification comes, the mark stays clear.
    std::vector<std::string> fromInit(program.commands.begin(), program.commands.begin() + 2);
    EXPECT_EQ(fromInit[0], std::to_string(kSource) + "/" + std::to_string(EN_UPDATE));
    EXPECT_EQ(program.dialogResult, kCancel);
}

TEST_F(WindowProgramTest, EmptiedFieldsDisableStartAndEnterThenDoesNothing) {
    hosted::QueueFill(kSource, "");
    hosted::QueueFill(kDest, "");
    hosted::QueueKey(hosted::Key::Enter); // Start is disabled: no command
    hosted::QueueFill(kDest, "E:\\X");
    hosted::QueueKey(hosted::Key::Enter); // still disabled, the source is empty
    hosted::QueueFill(kSource, "A:");
    hosted::QueueKey(hosted::Key::Enter); // now Start
    hosted::QueueMessageBoxAnswer(IDNO);
    RunProgram();
    EXPECT_EQ(program.answer, IDNO);
    EXPECT_EQ(program.dest, "E:\\X");
    // Enter is pressed three times, but only the last press finds both fields filled and Start
    // enabled.
    auto starts = std::count(program.commands.begin(), program.commands.end(),
                             std::to_string(kStart) + "/" + std::to_string(BN_CLICKED));
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(program.startCameFromButton) << "lParam carries the button's handle";
}

TEST_F(WindowProgramTest, EscapeSendsIdCancelAndTabMovesBetweenTabStops) {
    hosted::QueueKey(hosted::Key::Tab); // from the source field to the destination
    hosted::QueueType("Z:\\");          // replaces the selected text
    hosted::QueueKey(hosted::Key::Escape);
    RunProgram();
    EXPECT_EQ(program.dest, "Z:\\");
    // Escape comes as IDCANCEL, not as the id of the dialog's own Cancel button; ProbeDialog
    // treats both alike and ends with kCancel.
    EXPECT_NE(std::find(program.commands.begin(), program.commands.end(),
                        std::to_string(IDCANCEL) + "/" + std::to_string(BN_CLICKED)),
              program.commands.end());
    EXPECT_TRUE(program.cancelRequested);
    EXPECT_EQ(program.dialogResult, kCancel);
}

TEST_F(WindowProgramTest, UnansweredMessageBoxIsAnErrorNotAHang) {
    hosted::QueueClick(kStart);
    RunProgram();
    // The box returned 0, which is not IDYES, so the loop is skipped and the dialog closes as
    // after No.
    EXPECT_EQ(program.answer, 0);
    ASSERT_EQ(hosted::ScriptErrors().size(), 1u);
    EXPECT_NE(hosted::ScriptErrors()[0].find("Install now?"), std::string::npos);
}

TEST_F(WindowProgramTest, ProgramWaitingWithNoActionLeftIsToldToQuit) {
    EXPECT_EQ(RunProgram(), 0) << "the quit ends the dialog; the main window then quits with 0";
    // Neither EndDialog call passes -1, so this result shows that the dialog was ended by the quit
    // and not by a command.
    EXPECT_EQ(program.dialogResult, -1);
    ASSERT_FALSE(hosted::ScriptErrors().empty());
    EXPECT_NE(hosted::ScriptErrors()[0].find("waits for input"), std::string::npos);
}

TEST_F(WindowProgramTest, HandlerAnswersAndSeesTheBox) {
    std::vector<std::string> seen;
    // The handler takes the place of a queued answer. It holds a reference to the local list,
    // which is good for as long as RunProgram runs.
    hosted::SetMessageBoxHandler([&](const hosted::MessageBoxEvent& box) {
        seen.push_back(box.caption + "|" + box.text);
        EXPECT_FALSE(IsWindowEnabled(box.owner)) << "the box is modal to its owner";
        return IDNO;
    });
    hosted::QueueClick(kStart);
    RunProgram();
    EXPECT_EQ(seen, std::vector<std::string>{"Probe|Install now?"});
    EXPECT_EQ(program.answer, IDNO);
}

} // namespace
