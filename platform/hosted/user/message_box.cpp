// MessageBox: modal to its owner, drawn on the screen, answered through the front end.
#include "platform/hosted/user/message_box.h"

#include <algorithm>

#include "platform/hosted/frontends/frontend.h"
#include "platform/hosted/frontends/transcript.h"
#include "platform/hosted/gdi/painting.h"
#include "platform/hosted/user/window_system.h"
#include "platform/shared/ascii_text.h"

namespace hosted {
namespace {

// Holds every box raised since the last ClearMessageBoxesShown. MessageBox appends to it before
// anything else happens, so a box that gets no answer is listed too.
std::vector<MessageBoxEvent>& Shown() {
    static std::vector<MessageBoxEvent> shown;
    return shown;
}

bool& BoxUp() {
    static bool up = false;
    return up;
}

// Paints what waits to be painted, so that the screen under the box is up to date.
void PaintPending() {
    win::MSG message{};
    // Each round takes one window's paint message, and DispatchMessage marks that window painted,
    // so the next round finds another. The bound stops a program whose painting keeps asking for
    // more painting.
    for (int guard = 0; guard < 1000; ++guard) {
        // Neither waits nor admits input: the front end must not be asked for user actions while
        // the box is still being prepared.
        if (!TakeMessage(&message, nullptr, win::WM_PAINT, win::WM_PAINT, false, false, false))
            break;
        if (message.message != win::WM_PAINT) break;
        win::DispatchMessage(&message);
    }
}

constexpr int kButtonWidth = 72;
constexpr int kButtonHeight = 24;

constexpr int kIconSize = 32;

// The box's icon: a disc in the icon's colour with its sign in the middle.
void DrawIcon(const Clip& clip, int left, int top, win::UINT type) {
    win::COLORREF disc = win::RGB(0, 0, 255);
    std::string sign = "i";
    // Only the four bits 0xF0 choose the icon. DrawBox calls this only when IconName gives a name,
    // so the default case here is the information icon, which keeps the blue disc and the "i".
    switch (type & 0xF0) {
    case win::MB_ICONHAND:
        disc = win::RGB(255, 0, 0);
        sign = "X";
        break;
    case win::MB_ICONQUESTION:
        sign = "?";
        break;
    case win::MB_ICONEXCLAMATION:
        disc = win::RGB(255, 255, 0);
        sign = "!";
        break;
    default:
        break;
    }
    int r = kIconSize / 2;
    // Tests pixel centres in doubled coordinates, which keeps the disc symmetric without
    // fractions. With r = 16 the limit is 1024: dx = -16, dy = -1 gives 961 + 1 = 962 and is
    // filled, while the corner dx = dy = -16 gives 1922 and is left out.
    for (int dy = -r; dy < r; ++dy)
        for (int dx = -r; dx < r; ++dx)
            if ((2 * dx + 1) * (2 * dx + 1) + (2 * dy + 1) * (2 * dy + 1) <= 4 * r * r)
                FillClipped(
                    clip, {left + r + dx, top + r + dy, left + r + dx + 1, top + r + dy + 1}, disc);
    // The yellow disc needs a dark sign; the red and blue ones take a white sign.
    win::COLORREF ink = (type & 0xF0) == win::MB_ICONEXCLAMATION ? kTextColour : kWindowColour;
    DrawTextClipped(clip, left + r - TextWidth(sign) / 2, top + r - TextLineHeight() / 2, sign,
                    ink);
}

// Draws the box in the middle of the screen; gives its rectangle.
win::RECT DrawBox(const MessageBoxEvent& box) {
    int screenW = ScreenWidth();
    int screenH = ScreenHeight();
    // Text wraps at three fifths of the screen, 384 pixels on a screen 640 wide, but never at less
    // than 120.
    std::vector<std::string> lines = WrapText(box.text, std::max(120, screenW * 3 / 5));
    int textW = 0;
    for (const std::string& line : lines)
        textW = std::max(textW, TextWidth(line));
    std::vector<int> buttons = MessageBoxButtons(box.type);
    // The last button has no gap after it, hence the - 8: two buttons take 2 * 80 - 8 = 152.
    // MessageBoxButtons gives at least one button, so this stays positive.
    int buttonsW = static_cast<int>(buttons.size()) * (kButtonWidth + 8) - 8;
    bool icon = !IconName(box.type).empty();
    int textLeft = icon ? 16 + kIconSize + 12 : 16;
    // The widest need wins. With an icon textLeft is 60, so text 200 wide asks for 276; three
    // buttons ask for 232 + 32 = 264; the box becomes 276 wide unless the caption needs more.
    int width = std::max({textLeft + textW + 16, buttonsW + 32, TextWidth(box.caption) + 40, 160});
    width = std::min(width, screenW);
    int textH = std::max(static_cast<int>(lines.size()) * TextLineHeight(), icon ? kIconSize : 0);
    // The fixed parts add up to 96, so text 32 high gives a box 128 high.
    int height = kCaptionHeight + 2 * kDialogFrame + 16 + textH + 16 + kButtonHeight + 12;
    height = std::min(height, screenH);
    int x = (screenW - width) / 2;
    int y = (screenH - height) / 2;
    Clip clip = ScreenClip();
    // From here on coordinates are relative to the box's corner. Only the returned rectangle is in
    // screen coordinates, as InvalidateScreenArea expects it.
    clip.origin = {x, y};
    FillClipped(clip, {0, 0, width, height}, kFaceColour);
    FrameClipped(clip, {0, 0, width, height}, kFrameColour, 1);
    FrameClipped(
        clip,
        {kDialogFrame - 1, kDialogFrame - 1, width - kDialogFrame + 1, height - kDialogFrame + 1},
        kFrameColour, 1);
    int barTop = kDialogFrame;
    FillClipped(clip, {kDialogFrame, barTop, width - kDialogFrame, barTop + kCaptionHeight - 1},
                kCaptionColour);
    // A caption too long to be centred starts at 6 instead of at a negative position.
    DrawTextClipped(clip, std::max(6, (width - TextWidth(box.caption)) / 2),
                    barTop + (kCaptionHeight - 1 - TextLineHeight()) / 2, box.caption,
                    kCaptionTextColour);
    int top = barTop + kCaptionHeight + 16;
    if (icon) DrawIcon(clip, 16, top, box.type);
    int lineTop = top;
    for (const std::string& line : lines) {
        DrawTextClipped(clip, textLeft, lineTop, line, kTextColour);
        lineTop += TextLineHeight();
    }
    top += textH + 16;
    int bx = (width - buttonsW) / 2;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        win::RECT b{bx, top, bx + kButtonWidth, top + kButtonHeight};
        FillClipped(clip, b, kFaceColour);
        // The first button gets the thicker frame that marks the default.
        FrameClipped(clip, b, kFrameColour, i == 0 ? 2 : 1);
        std::string name = AnswerName(buttons[i]);
        DrawTextClipped(clip, bx + (kButtonWidth - TextWidth(name)) / 2,
                        top + (kButtonHeight - TextLineHeight()) / 2, name, kTextColour);
        bx += kButtonWidth + 8;
    }
    return {x, y, x + width, y + height};
}

} // namespace

std::string DescribeMessageBox(const MessageBoxEvent& box) {
    std::string buttons;
    for (int id : MessageBoxButtons(box.type))
        buttons += (buttons.empty() ? "" : ", ") + AnswerName(id);
    // The icon comes before the buttons: a yes/no box with the question icon reads [question; Yes,
    // No], and without an icon [Yes, No].
    std::string icon = IconName(box.type);
    return "message box " + Quoted(box.caption) + " [" + (icon.empty() ? "" : icon + "; ") +
           buttons + "]: " + Quoted(box.text);
}

// Looks at the low four bits only, so icon bits do not matter. An unlisted type counts as OK
// alone, so the list is never empty. MessageBox accepts only answers found in this list, and
// DrawBox draws the buttons in its order.
std::vector<int> MessageBoxButtons(win::UINT type) {
    switch (type & 0x0F) {
    case win::MB_OKCANCEL:
        return {win::IDOK, win::IDCANCEL};
    case win::MB_YESNOCANCEL:
        return {win::IDYES, win::IDNO, win::IDCANCEL};
    case win::MB_YESNO:
        return {win::IDYES, win::IDNO};
    case win::MB_RETRYCANCEL:
        return {win::IDRETRY, win::IDCANCEL};
    default:
        return {win::IDOK};
    }
}

std::string AnswerName(int answer) {
    switch (answer) {
    case win::IDOK:
        return "OK";
    case win::IDCANCEL:
        return "Cancel";
    case win::IDYES:
        return "Yes";
    case win::IDNO:
        return "No";
    case win::IDRETRY:
        return "Retry";
    default:
        return "";
    }
}

// Folds the input and the names from AnswerName alike, so the spelling of a button lives in one
// place: "CANCEL" gives IDCANCEL. The empty name matches nothing and gives 0.
int AnswerOf(const std::string& name) {
    std::string folded;
    for (char c : name)
        folded += shared::AsciiLower(c);
    for (int id : {win::IDOK, win::IDCANCEL, win::IDYES, win::IDNO, win::IDRETRY}) {
        std::string candidate;
        for (char c : AnswerName(id))
            candidate += shared::AsciiLower(c);
        if (candidate == folded) return id;
    }
    return 0;
}

std::string IconName(win::UINT type) {
    switch (type & 0xF0) {
    case win::MB_ICONHAND:
        return "stop";
    case win::MB_ICONQUESTION:
        return "question";
    case win::MB_ICONEXCLAMATION:
        return "exclamation";
    case win::MB_ICONINFORMATION:
        return "information";
    default:
        return "";
    }
}

// A yes/no box has two buttons and no Cancel, so Escape answers nothing there and the result is 0.
int EscapeAnswer(win::UINT type) {
    std::vector<int> buttons = MessageBoxButtons(type);
    if (std::find(buttons.begin(), buttons.end(), win::IDCANCEL) != buttons.end())
        return win::IDCANCEL;
    return buttons.size() == 1 ? buttons.front() : 0;
}

const std::vector<MessageBoxEvent>& MessageBoxesShown() {
    return Shown();
}
void ClearMessageBoxesShown() {
    Shown().clear();
}

} // namespace hosted

namespace win {

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    hosted::MessageBoxEvent box{owner, text == nullptr ? "" : text,
                                caption == nullptr ? "Error" : caption, type};
    hosted::Shown().push_back(box);
    hosted::FlushFieldEdits();
    HWND top = hosted::TopLevelOf(owner);
    bool disabled = false;
    // Only a window that was enabled is disabled, and only then is it enabled again at the end. A
    // window that was already disabled before this box thus stays disabled after it.
    if (top != nullptr && IsWindowEnabled(top)) {
        EnableWindow(top, FALSE);
        disabled = true;
    }
    // The box takes the focus while it is up, and gives it back afterwards.
    HWND focus = GetFocus();
    // Comes before PaintPending, so that whatever the losing control repaints on WM_KILLFOCUS is
    // on the screen before the box covers it.
    SetFocus(nullptr);
    hosted::PaintPending();
    bool wasUp = hosted::BoxUp();
    hosted::BoxUp() = true;
    // The box is only pixels on the screen, not a Window, so nothing repaints it, and its area
    // must be invalidated once it is answered.
    RECT area = hosted::DrawBox(box);
    hosted::SaveScreenshotWhenAsked();
    int answer = hosted::CurrentFrontEnd().AskMessageBox(box);
    std::vector<int> buttons = hosted::MessageBoxButtons(type);
    // Zero means no answer and passes unchecked. Any other value must be one of the box's buttons;
    // otherwise the failure is reported and the answer becomes 0.
    if (answer != 0 && std::find(buttons.begin(), buttons.end(), answer) == buttons.end()) {
        hosted::FrontEndFailed("the answer " + hosted::AnswerName(answer) + " is not a button of " +
                               hosted::DescribeMessageBox(box));
        answer = 0;
    }
    hosted::RecordEvent(hosted::DescribeMessageBox(box) + " -> " +
                        (answer == 0 ? std::string("no answer") : hosted::AnswerName(answer)));
    hosted::BoxUp() = wasUp;
    hosted::InvalidateScreenArea(area);
    // Enabling comes before the focus, since SetFocus refuses a disabled window and the focus may
    // have been on top itself. Either window may have been destroyed meanwhile, hence the IsWindow
    // checks.
    if (disabled && IsWindow(top)) EnableWindow(top, TRUE);
    if (IsWindow(focus)) SetFocus(focus);
    return answer;
}

} // namespace win
