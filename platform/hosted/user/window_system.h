// The window system of the virtual PC: the table of windows and the helpers that the window,
// message, dialog, control and painting services share. Internal to the hosted platform.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/user.h"

namespace hosted {

enum class WindowKind { Plain, Dialog, Static, Button, Edit };

struct Window {
    win::HWND handle = nullptr;
    std::string className;
    win::WNDPROC proc = nullptr;
    WindowKind kind = WindowKind::Plain;
    std::string text;
    win::DWORD style = 0;
    // Outer rectangle: in screen coordinates for top-level windows, in the parent's client
    // coordinates for child windows.
    win::RECT rect{};
    win::RECT restoreRect{};    // the rectangle before the window was maximised
    win::HWND parent = nullptr; // child windows
    win::HWND owner = nullptr;  // top-level windows owned by another (dialogs)
    int id = 0;
    win::HBRUSH background = nullptr;
    bool destroyed = false;
    bool needsPaint = false;
    bool needsErase = false;
    std::vector<win::HWND> children; // in creation order, which is also the tab order

    // Dialogs.
    win::DLGPROC dialogProc = nullptr;
    bool dialogEnded = false;
    int dialogResult = 0;
    win::HWND savedFocus = nullptr;

    // Edit fields.
    bool modified = false;
    int selStart = 0;
    int selEnd = 0;
    int textLimit = 30000;
    int firstShown = 0; // the first character in view (the field scrolls horizontally)
};

// The window behind a handle; null for a handle that names no live window.
Window* WindowOf(win::HWND handle);
// The top-level window that holds a window (the window itself when it is one); null for a
// handle that names no live window.
win::HWND TopLevelOf(win::HWND handle);
// Top-level windows from the bottom of the z-order to the top.
std::vector<win::HWND> TopLevelWindows();
// Puts a top-level window at the top of the z-order.
void BringToTop(win::HWND handle);

// The outer and the client rectangle of a window in screen coordinates.
win::RECT ScreenRect(const Window& window);
win::RECT ScreenClientRect(const Window& window);
// The client rectangle relative to the outer rectangle's top-left corner.
win::RECT ClientAreaWithin(win::DWORD style, int width, int height);
// The thickness of the frame and caption on each side: left, top (caption included), right,
// bottom.
win::RECT NonClientThickness(win::DWORD style);

// True when the window and all its ancestors are visible.
bool IsShown(const Window& window);
// Marks every shown window that overlaps the screen rectangle (and its children) as needing
// paint with its background erased, as when a window above it moves away.
void InvalidateScreenArea(const win::RECT& area);
// Marks the window and its children as needing paint.
void InvalidateWindowTree(win::HWND handle, bool erase);

// Frame and caption of a window, drawn into the framebuffer.
void PaintNonClient(const Window& window);

// Sends a notification code from a control to its parent as WM_COMMAND.
void NotifyParent(const Window& control, win::WORD code);

// The size of the virtual screen in pixels, from the machine description.
int ScreenWidth();
int ScreenHeight();

// The built-in procedures of the controls and the dialog.
win::LRESULT StaticProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::LRESULT ButtonProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::LRESULT EditProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
win::LRESULT DialogProcWrapper(win::HWND, win::UINT, win::WPARAM, win::LPARAM);

// Registers the built-in classes (STATIC, BUTTON, EDIT and the dialog class) once.
void RegisterSystemClasses();
// The class name under which dialogs are created.
inline constexpr const char* kDialogClass = "#32770";

// Deletes every window, class registration and queued message: a fresh window system, as
// when a new program starts in the virtual PC.
void ResetWindowSystem();
void ResetMessageQueue();
void ResetClasses();

// Moves the focus as the dialog keyboard does (an edit field gets its whole text selected).
void FocusDialogControl(win::HWND control);

// The display colours of the window system.
inline constexpr win::COLORREF kFaceColour = win::RGB(192, 192, 192);
inline constexpr win::COLORREF kShadowColour = win::RGB(128, 128, 128);
inline constexpr win::COLORREF kWindowColour = win::RGB(255, 255, 255);
inline constexpr win::COLORREF kTextColour = win::RGB(0, 0, 0);
inline constexpr win::COLORREF kGrayTextColour = win::RGB(128, 128, 128);
inline constexpr win::COLORREF kCaptionColour = win::RGB(0, 0, 128);
inline constexpr win::COLORREF kCaptionTextColour = win::RGB(255, 255, 255);
inline constexpr win::COLORREF kFrameColour = win::RGB(0, 0, 0);
inline constexpr win::COLORREF kSelectionColour = win::RGB(0, 0, 128);

// Metrics in pixels.
inline constexpr int kCaptionHeight = 20;
inline constexpr int kThickFrame = 4;
inline constexpr int kDialogFrame = 4;

} // namespace hosted
