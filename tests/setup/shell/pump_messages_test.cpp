/*
 * Checks that PumpMessages empties the message queue without waiting and without swallowing
 * WM_QUIT. The fixture creates a window whose procedure records application messages in a list
 * shared by the tests; each test posts messages, pumps, and compares the list with what was
 * posted. The scripted front end must be in use before pumping, since it reports an input wait
 * that the script cannot answer.
 */
#include "setup/shell/pump_messages.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/hosted/frontends/scripted.h"
#include "platform/user.h"
#include "tests/support/virtual_pc.h"

namespace {

// A static list, because a window procedure is a plain function and cannot reach the fixture's
// members. It outlives each test, so SetUp clears it.
std::vector<win::UINT>& Received() {
    static std::vector<win::UINT> received;
    return received;
}

win::LRESULT RecordingProc(win::HWND window, win::UINT message, win::WPARAM wParam,
                           win::LPARAM lParam) {
    // Messages below WM_USER, such as those sent while the window is created, are left out so that
    // the tests can compare the exact list.
    if (message >= win::WM_USER) Received().push_back(message);
    return win::DefWindowProc(window, message, wParam, lParam);
}

class PumpMessagesTest : public test_support::VirtualPcTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pc.Started());
        hosted::UseScriptedFrontEnd();
        Received().clear();
        win::WNDCLASS windowClass{};
        // A window class stays registered for later tests in the same process, and registering the
        // name twice would fail.
        if (!win::GetClassInfo(0, "PumpTestWindow", &windowClass)) {
            windowClass.lpfnWndProc = RecordingProc;
            windowClass.lpszClassName = "PumpTestWindow";
            ASSERT_NE(win::RegisterClass(&windowClass), 0);
        }
        window = win::CreateWindow("PumpTestWindow", "", win::WS_OVERLAPPED, 0, 0, 100, 100,
                                   nullptr, nullptr, 0, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { win::DestroyWindow(window); }
    win::HWND window = nullptr;
};

TEST_F(PumpMessagesTest, DispatchesEveryWaitingMessageAndReturnsWhenNoneIsLeft) {
    for (win::UINT message : {win::WM_USER + 1, win::WM_USER + 2, win::WM_USER + 3})
        win::PostMessage(window, message, 0, 0);

    setup::PumpMessages();
    EXPECT_EQ(Received(),
              (std::vector<win::UINT>{win::WM_USER + 1, win::WM_USER + 2, win::WM_USER + 3}));
    // Nothing waiting: it returns at once, and the script has no input wait to complain of.
    setup::PumpMessages();
    EXPECT_EQ(Received().size(), 3u);
    EXPECT_TRUE(hosted::ScriptErrors().empty());
}

TEST_F(PumpMessagesTest, LeavesTheQuitMessageForTheProgramsOwnLoop) {
    win::PostMessage(window, win::WM_USER + 1, 0, 0);
    win::PostQuitMessage(7);

    setup::PumpMessages();

    EXPECT_EQ(Received(), (std::vector<win::UINT>{win::WM_USER + 1}));
    win::MSG message{};
    // PeekMessage does not wait, so a quit message lost in the pumping fails here instead of
    // hanging the test.
    ASSERT_TRUE(win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE));
    EXPECT_EQ(message.message, win::WM_QUIT);
    EXPECT_EQ(message.wParam, 7u);
}

} // namespace
