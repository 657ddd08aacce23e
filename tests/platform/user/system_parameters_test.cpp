// SystemParametersInfo for the screen saver: the live values and their record in WIN.INI.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/hosted/user/system_parameters.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "tests/support/virtual_pc.h"

namespace {

using namespace win;

// One WM_WININICHANGE as a window received it. The section is copied out of lParam into a string,
// so it can still be read once the message has been handled.
struct Notice {
    HWND window;
    std::string section;
};
std::vector<Notice> notices;

// Records the notice first and then hands every message, this one included, to DefWindowProc, so
// the windows otherwise behave as plain ones.
LRESULT NoticeRecorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_WININICHANGE)
        notices.push_back({window, reinterpret_cast<const char*>(lParam)});
    return DefWindowProc(window, message, wParam, lParam);
}

// The live settings do not belong to a single test, so they are reset on both sides of each one.
// The test of refused actions depends on it: it expects both values to be unset at its start.
class SystemParametersTest : public test_support::VirtualPcTest {
  protected:
    void SetUp() override { hosted::ResetScreenSaverSettings(); }
    void TearDown() override { hosted::ResetScreenSaverSettings(); }

    // Reads a key of the [windows] section. A missing key comes back as "(none)", which no test
    // writes as a value, so "never recorded" can be told from any recorded setting.
    static std::string WinIni(const char* key) {
        char value[64] = {};
        GetProfileString("windows", key, "(none)", value, sizeof value);
        return value;
    }
};

TEST_F(SystemParametersTest, ScreenSaverSettingsTakeEffectAndGoToWinIni) {
    // ScreenSaveActive is already there and must be replaced, ScreenSaveTimeOut is absent and must
    // be added, and Beep is a neighbour that neither change may touch.
    pc.WriteFile("C:\\WINDOWS\\WIN.INI", "[windows]\r\nScreenSaveActive=0\r\nBeep=yes\r\n");
    constexpr UINT flags = SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE;
    // The cases run in order on the same machine, and the checks after the loop see the last case
    // of each action: active from the value 7, the timeout from 65535. The 7 must be recorded as
    // "1", so the flag is reduced to 0 or 1 first, and 65535 must not turn into a negative number.
    struct Case {
        UINT action;
        UINT value;
        const char* key;
        const char* written;
    } cases[] = {
        {SPI_SETSCREENSAVEACTIVE, 1, "ScreenSaveActive", "1"},
        {SPI_SETSCREENSAVETIMEOUT, 300, "ScreenSaveTimeOut", "300"},
        {SPI_SETSCREENSAVEACTIVE, 0, "ScreenSaveActive", "0"},
        {SPI_SETSCREENSAVEACTIVE, 7, "ScreenSaveActive", "1"},
        {SPI_SETSCREENSAVETIMEOUT, 65535, "ScreenSaveTimeOut", "65535"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SystemParametersInfo(c.action, c.value, nullptr, flags), TRUE) << c.key;
        EXPECT_EQ(WinIni(c.key), c.written) << c.key << " " << c.value;
    }
    const hosted::ScreenSaverSettings& live = hosted::LiveScreenSaverSettings();
    EXPECT_EQ(live.active, std::optional<bool>(true));
    EXPECT_EQ(live.timeOutSeconds, std::optional<UINT>(65535));
    EXPECT_EQ(live.winIniChangeNotices, 5);
    // The rest of the section stays.
    EXPECT_EQ(WinIni("Beep"), "yes");
}

TEST_F(SystemParametersTest, WithoutUpdateIniFileOnlyTheLiveValueChanges) {
    EXPECT_EQ(SystemParametersInfo(SPI_SETSCREENSAVETIMEOUT, 60, nullptr, 0), TRUE);
    // Asking for the notice alone must not write the file either; only SPIF_UPDATEINIFILE does
    // that.
    EXPECT_EQ(SystemParametersInfo(SPI_SETSCREENSAVEACTIVE, 1, nullptr, SPIF_SENDWININICHANGE),
              TRUE);
    EXPECT_EQ(hosted::LiveScreenSaverSettings().timeOutSeconds, std::optional<UINT>(60));
    EXPECT_EQ(hosted::LiveScreenSaverSettings().active, std::optional<bool>(true));
    EXPECT_EQ(WinIni("ScreenSaveTimeOut"), "(none)");
    EXPECT_EQ(WinIni("ScreenSaveActive"), "(none)");
}

TEST_F(SystemParametersTest, OtherActionsAreRefusedAndChangeNothing) {
    // Every call asks for the INI update, so an action accepted by mistake would create WIN.INI
    // and be caught by the last check.
    const UINT others[] = {0, 14, 16, 20, 0xFFFF};
    for (UINT action : others)
        EXPECT_EQ(SystemParametersInfo(action, 1, nullptr, SPIF_UPDATEINIFILE), FALSE) << action;
    const hosted::ScreenSaverSettings& live = hosted::LiveScreenSaverSettings();
    EXPECT_FALSE(live.active.has_value());
    EXPECT_FALSE(live.timeOutSeconds.has_value());
    EXPECT_FALSE(pc.Exists("C:\\WINDOWS\\WIN.INI"));
}

TEST_F(SystemParametersTest, UnwritableWinIniIsReported) {
    // A folder in WIN.INI's place: the setting takes effect but cannot be recorded.
    pc.MakeFolder("C:\\WINDOWS\\WIN.INI");
    // FALSE does not mean here that nothing changed, as it does for a refused action: the live
    // value is already 120 when the recording fails.
    EXPECT_EQ(SystemParametersInfo(SPI_SETSCREENSAVETIMEOUT, 120, nullptr, SPIF_UPDATEINIFILE),
              FALSE);
    EXPECT_EQ(hosted::LiveScreenSaverSettings().timeOutSeconds, std::optional<UINT>(120));
}

TEST_F(SystemParametersTest, ChangeNoticeGoesToEveryTopLevelWindow) {
    // The list is a global that the fixture does not reset.
    notices.clear();
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = NoticeRecorder;
    windowClass.lpszClassName = "NoticeRecorder";
    ASSERT_NE(RegisterClass(&windowClass), 0);
    HWND first = CreateWindow("NoticeRecorder", "First", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                              nullptr, nullptr, 0, nullptr);
    HWND second = CreateWindow("NoticeRecorder", "Second", WS_POPUP, 10, 10, 100, 50, nullptr,
                               nullptr, 0, nullptr);
    // The child shares the recording procedure, so a notice sent to it would appear as a third
    // entry.
    HWND child =
        CreateWindow("NoticeRecorder", "", WS_CHILD, 0, 0, 10, 10, first, nullptr, 0, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(child, nullptr);

    // Updating the file without SPIF_SENDWININICHANGE tells no window. This comes before the call
    // that does notify, while the list is still empty.
    EXPECT_EQ(SystemParametersInfo(SPI_SETSCREENSAVEACTIVE, 1, nullptr, SPIF_UPDATEINIFILE), TRUE);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(SystemParametersInfo(SPI_SETSCREENSAVETIMEOUT, 60, nullptr,
                                   SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE),
              TRUE);
    ASSERT_EQ(notices.size(), 2u);
    // Two different windows, each being first or second, mean one notice apiece, whatever order
    // they were told in.
    EXPECT_NE(notices[0].window, notices[1].window);
    for (const Notice& notice : notices) {
        EXPECT_TRUE(notice.window == first || notice.window == second);
        EXPECT_EQ(notice.section, "windows");
    }
    DestroyWindow(second);
    DestroyWindow(first);
}

} // namespace
