// Painting into the framebuffer: what FillRect asked for is what the pixels hold, the class
// background shows where a window paints nothing, windows above are not painted over, and the
// screen is saved as a PNG picture that reads back the same.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/gdi.h"
#include "platform/hosted/frontends/scripted.h"
#include "platform/hosted/gdi/framebuffer.h"
#include "platform/hosted/user/window_system.h"
#include "platform/user.h"
#include "tests/support/virtual_pc.h"

namespace {

using namespace win;

// One FillRect call. The right and bottom edges are exclusive, as in the model loops of the first
// test: {0, 0, 640, 7} covers rows 0 to 6.
struct Band {
    RECT rect; // client coordinates
    COLORREF colour;
};

// Shared by the tests and the window procedure. Every "Painter" window paints whatever the list
// holds when its WM_PAINT is handled, so a test sets the list before it causes a paint.
std::vector<Band> requested;

// Paints its bands from WM_PAINT, as a program paints a backdrop: a brush per band, selected,
// used, deselected and deleted.
LRESULT PaintingWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProc(window, message, wParam, lParam);
    PAINTSTRUCT paint{};
    BeginPaint(window, &paint);
    // BeginPaint and EndPaint validate the update region, without which WM_PAINT would keep
    // coming. The bands are then drawn through GetDC, whose clipping is not limited to the region
    // that was invalid.
    EndPaint(window, &paint);
    HDC dc = GetDC(window);
    for (const Band& band : requested) {
        HBRUSH brush = CreateSolidBrush(band.colour);
        HGDIOBJ previous = SelectObject(dc, brush);
        FillRect(dc, &band.rect, brush);
        // The old brush goes back first because DeleteObject refuses a brush that is still
        // selected, as a test below checks.
        SelectObject(dc, previous);
        EXPECT_TRUE(DeleteObject(brush));
    }
    ReleaseDC(window, dc);
    return 0;
}

class FramebufferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The class is registered again for every test, so windows and classes left by an earlier
        // test in the same process have to go first.
        hosted::ResetWindowSystem();
        hosted::UseScriptedFrontEnd();
        requested.clear();
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = PaintingWindow;
        // The pixel test expects this stock brush as RGB(128, 128, 128) wherever no band paints.
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        windowClass.lpszClassName = "Painter";
        ASSERT_NE(RegisterClass(&windowClass), 0);
    }
    void TearDown() override { hosted::ResetWindowSystem(); }

    // UpdateWindow delivers WM_PAINT before it returns, so the pixels can be read straight after
    // this call. The bands must be in the list beforehand.
    HWND ShowPainter() {
        HWND window =
            CreateWindow("Painter", "Painter", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, 0, nullptr);
        ShowWindow(window, SW_SHOWMAXIMIZED);
        UpdateWindow(window);
        return window;
    }

    // Screen position of the client area's top left pixel. It adds the sizes of a thick frame and
    // a caption, so it does not fit the WS_POPUP windows below, which have neither.
    static POINT ClientOrigin(HWND window) {
        RECT outer{}, client{};
        GetWindowRect(window, &outer);
        GetClientRect(window, &client);
        // A maximised overlapped window: the frame lies off the screen, the caption on top.
        return {outer.left + hosted::kThickFrame,
                outer.top + hosted::kThickFrame + hosted::kCaptionHeight};
    }

    // Only its root folder is used here, as the place for the PNG file.
    test_support::VirtualPc pc;
};

TEST_F(FramebufferTest, PixelsHoldWhatFillRectAskedForAndTheBackgroundElsewhere) {
    // Band k covers rows (k - 1) * 7 to k * 7 - 1, each in its own blue: k = 1 gives rows 0 to 6
    // with blue 255, k = 64 gives rows 441 to 447 with blue 3. A band that is shifted or missing
    // therefore shows.
    for (int k = 1; k <= 64; ++k)
        requested.push_back(
            {{0, (k - 1) * 7, 640, k * 7}, RGB(0, 0, static_cast<BYTE>(259 - 4 * k))});
    // Three pixels in row 50, which belongs to band 8 (rows 49 to 55, blue 227). They are red only
    // if the fills are applied in order.
    requested.push_back({{100, 50, 103, 51}, RGB(255, 0, 0)}); // a small one on top
    HWND window = ShowPainter();
    RECT client{};
    GetClientRect(window, &client);
    ASSERT_EQ(client.right, 640);
    ASSERT_EQ(client.bottom, 460) << "480 rows less the 20 of the caption";
    POINT origin = ClientOrigin(window);

    // The model: the gray background, then every FillRect in order.
    std::vector<COLORREF> expected(static_cast<std::size_t>(client.right * client.bottom),
                                   RGB(128, 128, 128));
    for (const Band& band : requested)
        for (int y = band.rect.top; y < band.rect.bottom; ++y)
            for (int x = band.rect.left; x < band.rect.right; ++x)
                expected[static_cast<std::size_t>(y * client.right + x)] = band.colour;
    // Counted, so that a bad paint gives one failure and not one for each of 294400 pixels.
    int wrong = 0;
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x)
            if (hosted::FramebufferPixel(origin.x + x, origin.y + y) !=
                expected[static_cast<std::size_t>(y * client.right + x)])
                ++wrong;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(hosted::FramebufferPixel(origin.x, origin.y + 448), RGB(128, 128, 128))
        << "rows below 64 bands of 7 keep the background";
}

TEST_F(FramebufferTest, AWindowAboveIsNotPaintedOver) {
    requested.push_back({{0, 0, 640, 460}, RGB(0, 0, 255)});
    HWND window = ShowPainter();
    // A popup's position is in screen coordinates: it covers x 100 to 149 and y 100 to 139. The
    // window passed as parent becomes its owner, and an owned window stays above its owner.
    HWND above =
        CreateWindow("Painter", "Above", WS_POPUP, 100, 100, 50, 40, window, nullptr, 0, nullptr);
    ShowWindow(above, SW_SHOW);
    // The upper window has to paint while the list is still blue; its blue then tells it apart
    // from the yellow repaint.
    UpdateWindow(above);
    // Repaint the lower window only: the one above keeps its pixels.
    requested = {{{0, 0, 640, 460}, RGB(255, 255, 0)}};
    // The null rectangle means the whole client area. FALSE leaves the background unerased, which
    // does not matter as the band covers all of it.
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    POINT origin = ClientOrigin(window);
    EXPECT_EQ(hosted::FramebufferPixel(origin.x + 5, origin.y + 5), RGB(255, 255, 0));
    EXPECT_EQ(hosted::FramebufferPixel(120, 120), RGB(0, 0, 255)) << "inside the window above";
    EXPECT_EQ(hosted::FramebufferPixel(99, 120), RGB(255, 255, 0)) << "just left of it";
}

TEST_F(FramebufferTest, WhatAWindowCoveredIsRepaintedWhenItGoes) {
    requested.push_back({{0, 0, 640, 460}, RGB(0, 0, 255)});
    HWND window = ShowPainter();
    HWND above =
        CreateWindow("Painter", "Above", WS_POPUP, 100, 100, 50, 40, window, nullptr, 0, nullptr);
    requested = {{{0, 0, 50, 40}, RGB(255, 255, 0)}};
    ShowWindow(above, SW_SHOW);
    UpdateWindow(above);
    ASSERT_EQ(hosted::FramebufferPixel(120, 120), RGB(255, 255, 0));
    // Set before the window goes, because the repaint of the uncovered area takes its colour from
    // the list.
    requested = {{{0, 0, 640, 460}, RGB(0, 0, 255)}};
    DestroyWindow(above);
    UpdateWindow(window);
    EXPECT_EQ(hosted::FramebufferPixel(120, 120), RGB(0, 0, 255)) << "the window beneath again";

    // Over the bare desktop, the desktop comes back.
    HWND alone =
        CreateWindow("Painter", "Alone", WS_POPUP, 10, 10, 20, 20, nullptr, nullptr, 0, nullptr);
    // The popup has no owner, so it outlives this window and then has only the desktop beneath it.
    DestroyWindow(window);
    requested = {{{0, 0, 20, 20}, RGB(255, 0, 0)}};
    ShowWindow(alone, SW_SHOW);
    UpdateWindow(alone);
    ASSERT_EQ(hosted::FramebufferPixel(15, 15), RGB(255, 0, 0));
    // No UpdateWindow follows: the desktop colour must be back when ShowWindow returns.
    ShowWindow(alone, SW_HIDE);
    EXPECT_EQ(hosted::FramebufferPixel(15, 15), hosted::kDesktopColour);
}

TEST_F(FramebufferTest, DeletingABrushThatIsStillSelectedFails) {
    HDC dc = GetDC(nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HGDIOBJ previous = SelectObject(dc, brush);
    EXPECT_FALSE(DeleteObject(brush));
    SelectObject(dc, previous);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(brush)) << "gone";
    EXPECT_TRUE(DeleteObject(GetStockObject(GRAY_BRUSH))) << "stock objects stay";
    RECT one{0, 0, 1, 1};
    // No object is created after the deletion, so the old handle value cannot have passed to a new
    // brush.
    EXPECT_EQ(FillRect(dc, &one, brush), 0) << "a deleted brush paints nothing";
    ReleaseDC(nullptr, dc);
}

TEST_F(FramebufferTest, ScreenSavedAsPngReadsBackPixelForPixel) {
    requested.push_back({{10, 10, 200, 100}, RGB(12, 34, 56)});
    ShowPainter();
    std::string path = pc.Root() + "/screen.png";
    std::string error;
    ASSERT_TRUE(hosted::SaveFramebufferPng(path, &error)) << error;

    png_image image{};
    // libpng's simplified reader wants a zeroed structure with the version set. The begin call
    // fills in width and height, and the format chosen after it decides how finish delivers the
    // pixels.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    image.format = PNG_FORMAT_RGB;
    // The size macro uses width, height and format, so it comes after all three are set.
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows without padding, which the index (y * width + x) * 3 below
    // relies on.
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    ASSERT_EQ(static_cast<int>(image.width), hosted::FramebufferWidth());
    ASSERT_EQ(static_cast<int>(image.height), hosted::FramebufferHeight());
    int wrong = 0;
    for (int y = 0; y < hosted::FramebufferHeight(); ++y)
        for (int x = 0; x < hosted::FramebufferWidth(); ++x) {
            const png_byte* p =
                &pixels[static_cast<std::size_t>((y * hosted::FramebufferWidth() + x) * 3)];
            if (RGB(p[0], p[1], p[2]) != hosted::FramebufferPixel(x, y)) ++wrong;
        }
    EXPECT_EQ(wrong, 0);

    EXPECT_FALSE(hosted::SaveFramebufferPng(pc.Root() + "/no/such/folder/x.png", &error));
    EXPECT_NE(error.find("no/such/folder"), std::string::npos) << error;
    // A disk that fills up while the picture is written.
    if (std::ifstream("/dev/full")) {
        error.clear();
        // On Linux this device opens normally but every write fails with "no space left", so the
        // failure comes after the opening, unlike the missing folder above.
        EXPECT_FALSE(hosted::SaveFramebufferPng("/dev/full", &error));
        EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
    }
}

} // namespace
