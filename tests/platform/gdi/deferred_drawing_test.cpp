// The deferred drawing of the controls: at every moment the screen is looked at, it holds the
// pixels that painting at once would have given. One run of edit fields written, focused,
// covered, uncovered, moved and destroyed, with and without the program pumping its messages
// in between, is made twice, with the drawing deferred and drawn at once, and the screen is
// compared at each look.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/hosted/frontends/scripted.h"
#include "platform/hosted/gdi/deferred_drawing.h"
#include "platform/hosted/gdi/framebuffer.h"
#include "platform/hosted/user/window_system.h"
#include "platform/user.h"
#include "tests/support/virtual_pc.h"

namespace {

using namespace win;

using Screen = std::vector<COLORREF>;

Screen Look() {
    Screen pixels;
    for (int y = 0; y < hosted::FramebufferHeight(); ++y)
        for (int x = 0; x < hosted::FramebufferWidth(); ++x)
            pixels.push_back(hosted::FramebufferPixel(x, y));
    return pixels;
}

void Pump() {
    MSG message{};
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
}

class DeferredDrawingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        hosted::UseScriptedFrontEnd();
        Fresh();
    }
    void TearDown() override {
        hosted::DeferDrawing(true);
        hosted::ResetWindowSystem();
    }

    // A fresh window system and a screen of the desktop's colour.
    static void Fresh() {
        hosted::ResetWindowSystem();
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = DefWindowProc;
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
        windowClass.lpszClassName = "Plain";
        ASSERT_NE(RegisterClass(&windowClass), 0);
        HDC screen = GetDC(nullptr);
        HBRUSH desktop = CreateSolidBrush(hosted::kDesktopColour);
        RECT all{0, 0, hosted::FramebufferWidth(), hosted::FramebufferHeight()};
        FillRect(screen, &all, desktop);
        DeleteObject(desktop);
        ReleaseDC(nullptr, screen);
    }

    static HWND Edit(HWND parent, int id, int y) {
        return CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 10, y, 160,
                            22, parent, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), 0,
                            nullptr);
    }

    // The run: every look at the screen is kept, in order.
    static std::vector<Screen> Run() {
        std::vector<Screen> looks;
        HWND dialog = CreateWindow("Plain", "Installing", WS_POPUP | WS_VISIBLE | WS_CAPTION, 40,
                                   30, 260, 140, nullptr, nullptr, 0, nullptr);
        HWND first = Edit(dialog, 1, 10);
        HWND second = Edit(dialog, 2, 50);
        Pump();
        looks.push_back(Look());

        // Written between pumps, as an installation writes its two fields for every file.
        for (int file = 0; file < 40; ++file) {
            SetWindowText(first, ("C:\\PRODUCT\\FILE" + std::to_string(file) + ".DAT").c_str());
            Pump();
            SetWindowText(second, std::to_string(file * 2).c_str());
            Pump();
            if (file % 13 == 0) looks.push_back(Look());
        }
        looks.push_back(Look());

        // Written after the last pump: the screen still shows the field as last painted.
        SetWindowText(first, "not painted yet");
        looks.push_back(Look());
        Pump();
        looks.push_back(Look());

        // Focus, caret and selection.
        SetFocus(second);
        SendMessage(second, EM_SETSEL, 0, MAKELPARAM(1, 3));
        Pump();
        looks.push_back(Look());
        SetFocus(first);
        Pump();

        // A window over part of the first field, painted first, then the field beneath it.
        HWND cover = CreateWindow("Plain", "", WS_POPUP | WS_VISIBLE | WS_BORDER, 120, 45, 120, 60,
                                  nullptr, nullptr, 0, nullptr);
        Pump();
        SetWindowText(first, "under the cover and on");
        Pump();
        looks.push_back(Look());
        // The field painted, then covered before anyone looks.
        SetWindowText(second, "painted, then covered");
        Pump();
        SetWindowPos(cover, HWND_TOP, 60, 70, 0, 0, SWP_NOSIZE);
        looks.push_back(Look());
        Pump();
        looks.push_back(Look());
        DestroyWindow(cover);
        looks.push_back(Look());
        Pump();
        looks.push_back(Look());

        // The dialog moved and a field destroyed after their paints, before and after a pump.
        SetWindowText(first, "moving");
        Pump();
        SetWindowPos(dialog, nullptr, 200, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        looks.push_back(Look());
        Pump();
        looks.push_back(Look());
        SetWindowText(second, "going");
        Pump();
        DestroyWindow(second);
        looks.push_back(Look());
        Pump();
        looks.push_back(Look());
        DestroyWindow(dialog);
        Pump();
        looks.push_back(Look());
        return looks;
    }

    test_support::VirtualPc pc;
};

TEST_F(DeferredDrawingTest, EveryLookShowsWhatPaintingAtOnceShows) {
    hosted::DeferDrawing(false);
    std::vector<Screen> immediate = Run();
    Fresh();
    hosted::DeferDrawing(true);
    std::vector<Screen> deferred = Run();

    ASSERT_EQ(immediate.size(), deferred.size());
    for (std::size_t look = 0; look < immediate.size(); ++look) {
        int wrong = 0;
        for (std::size_t i = 0; i < immediate[look].size(); ++i)
            wrong += immediate[look][i] != deferred[look][i] ? 1 : 0;
        EXPECT_EQ(wrong, 0) << "look " << look << ": pixels that differ";
    }
    // The run does draw: the fields change what the screen shows.
    EXPECT_NE(immediate[0], immediate[1]);
    EXPECT_EQ(immediate[5], immediate[6]) << "a field written after the last pump, not painted";
    EXPECT_NE(immediate[6], immediate[7]) << "the same field, painted at the next pump";
}

} // namespace
