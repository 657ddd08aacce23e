// The backdrop on the framebuffer: 64 bands of pure blue from 255 down to 3, each client height
// / 64 rows high, and the rows below them left as they were.
#include <gtest/gtest.h>

#include <string>

#include "platform/gdi.h"
#include "platform/hosted/gdi/framebuffer.h"
#include "platform/user.h"
#include "setup/shell/backdrop.h"
#include "tests/support/virtual_pc.h"

namespace {

constexpr int kWidth = 320;
constexpr win::COLORREF kGray = win::RGB(128, 128, 128);

win::LRESULT PlainWindowProc(win::HWND window, win::UINT message, win::WPARAM wParam,
                             win::LPARAM lParam) {
    return win::DefWindowProc(window, message, wParam, lParam);
}

std::string Colour(win::COLORREF c) {
    std::string text = "(";
    text += std::to_string(win::GetRValue(c)) + "," + std::to_string(win::GetGValue(c)) + "," +
            std::to_string(win::GetBValue(c)) + ")";
    return text;
}

class BackdropTest : public ::testing::TestWithParam<int> {};

// A frameless window at the top left of the screen whose client area is kWidth by the
// height under test, painted gray by its class background before the backdrop goes on it.
TEST_P(BackdropTest, PaintsTheBandsAndLeavesTheRowsBelow) {
    const int height = GetParam();
    test_support::VirtualPc pc([](hosted::MachineDescription& machine) {
        machine.screenWidth = 640;
        machine.screenHeight = 700;
    });
    ASSERT_TRUE(pc.Started());
    win::WNDCLASS windowClass{};
    windowClass.lpfnWndProc = PlainWindowProc;
    windowClass.hbrBackground = static_cast<win::HBRUSH>(win::GetStockObject(win::GRAY_BRUSH));
    windowClass.lpszClassName = "BackdropTest";
    win::WNDCLASS existing{};
    if (!win::GetClassInfo(0, "BackdropTest", &existing)) {
        ASSERT_NE(win::RegisterClass(&windowClass), 0);
    }
    win::HWND window = win::CreateWindow("BackdropTest", "", win::WS_POPUP, 0, 0, kWidth, height,
                                         nullptr, nullptr, 0, nullptr);
    ASSERT_NE(window, nullptr);
    win::ShowWindow(window, win::SW_SHOW);
    win::UpdateWindow(window);
    win::RECT client{};
    win::GetClientRect(window, &client);
    ASSERT_EQ(client.bottom, height);
    ASSERT_EQ(client.right, kWidth);

    setup::PaintBackdrop(window);

    const int band = height / 64;
    for (int y = 0; y < height; ++y) {
        win::COLORREF want = kGray;
        if (y < 64 * band) {
            const int k = y / band + 1;
            want = win::RGB(0, 0, static_cast<win::BYTE>(259 - 4 * k));
        }
        for (int x : {0, kWidth / 2, kWidth - 1}) {
            const win::COLORREF got = hosted::FramebufferPixel(x, y);
            ASSERT_EQ(got, want) << "pixel " << x << "," << y << " is " << Colour(got) << ", not "
                                 << Colour(want);
        }
        // Nothing is painted beside the window.
        ASSERT_NE(hosted::FramebufferPixel(kWidth, y), win::RGB(0, 0, 255));
    }
    if (band > 0) {
        EXPECT_EQ(hosted::FramebufferPixel(0, 0), win::RGB(0, 0, 255));
        EXPECT_EQ(hosted::FramebufferPixel(0, 64 * band - 1), win::RGB(0, 0, 3));
    }
}

// 100 rows: bands one row high over rows 0 to 63, rows 64 to 99 stay gray. 63 rows: no band.
// 640 rows: bands ten rows high that cover the area exactly.
INSTANTIATE_TEST_SUITE_P(ClientHeights, BackdropTest, ::testing::Values(100, 63, 640));

} // namespace
