/*
 * Scales the virtual screen to a terminal of COLS by LINES cells and writes the result into
 * curses' window without refreshing it. Text goes through Put, which drops the cells outside the
 * terminal, and colours go through the one Palette of the canvas, which must be started before
 * anything is drawn. Later writes cover earlier ones, so the pixels come first, then titles and
 * dialogs, then a message box. The functions that draw fields and buttons also report their cells
 * as HitAreas, which HitAt searches for a click.
 */
#include "platform/hosted/frontends/console_drawing.h"

#include <algorithm>

#include "platform/hosted/frontends/console_text.h"
#include "platform/hosted/frontends/frontend.h"
#include "platform/hosted/gdi/framebuffer.h"
#include "platform/user.h"

// Last, and without its function-like macros: curses defines TRUE, FALSE and names such as
// clear() that would clash with the code above.
#define NCURSES_NOMACROS
#include <curses.h>

namespace hosted {
namespace {

// a / b rounded to the nearest whole number, for a and b of 0 and above.
int RoundedDivision(int a, int b) {
    // Adding half of b before dividing rounds halves up, in whole numbers: 7 / 2 gives (14 + 2) /
    // 4 = 4. A divisor of zero or below gives 0.
    return b <= 0 ? 0 : (2 * a + b) / (2 * b);
}

// Screen pixels to terminal cells.
int Column(int x) {
    // Rounds down: on 80 columns and a screen 640 wide, pixel 320 falls in column 40.
    return x * COLS / std::max(1, ScreenWidth());
}
int Row(int y) {
    return y * LINES / std::max(1, ScreenHeight());
}

// Writes one cell per byte, so a UTF-8 character of two bytes takes two columns, as two question
// marks. Control characters are replaced too, since curses would move the cursor for them.
void Put(int row, int col, const std::string& text, int pair, attr_t attributes = A_NORMAL) {
    if (row < 0 || row >= LINES) return;
    attron(COLOR_PAIR(pair) | attributes);
    for (std::size_t i = 0; i < text.size(); ++i) {
        int c = col + static_cast<int>(i);
        // Goes on instead of stopping: a text that starts left of the terminal can still have its
        // later characters on it.
        if (c < 0 || c >= COLS) continue;
        unsigned char ch = static_cast<unsigned char>(text[i]);
        mvaddch(row, c, ch < 32 || ch > 126 ? '?' : ch);
    }
    attroff(COLOR_PAIR(pair) | attributes);
}

} // namespace

// The first matching area wins. An area whose own id is 0 can't be told from a miss.
int HitAt(const std::vector<HitArea>& areas, int row, int col) {
    for (const HitArea& area : areas)
        if (area.row == row && col >= area.left && col < area.right) return area.id;
    return 0;
}

void Palette::Start() {
    // COLORS and COLOR_PAIRS are set by start_color, so this has to run after curses is
    // initialised and before Colour or Pair is used.
    start_color();
    rich_ = COLORS >= 256;
}

short Palette::Colour(win::COLORREF c) const {
    int r = win::GetRValue(c), g = win::GetGValue(c), b = win::GetBValue(c);
    if (rich_) {
        // The cube's six levels are 0, 95, 135, 175, 215 and 255, and the limits lie about halfway
        // between them. Dark cyan (0, 128, 128) has levels 0, 2, 2 and becomes 16 + 12 + 2 = 30.
        auto level = [](int v) { return v < 48 ? 0 : v < 115 ? 1 : (v - 35) / 40; };
        return static_cast<short>(16 + 36 * level(r) + 6 * level(g) + level(b));
    }
    int bright = std::max({r, g, b});
    if (bright < 40) return COLOR_BLACK;
    // A channel counts when it exceeds half of the brightest one, so the hue survives in dark
    // colours: (0, 128, 128) sets bits 2 and 4, index 6, cyan. The order of the table below
    // follows these bits.
    int bits = (r * 2 > bright ? 1 : 0) | (g * 2 > bright ? 2 : 0) | (b * 2 > bright ? 4 : 0);
    static const short basic[] = {COLOR_BLACK, COLOR_RED,     COLOR_GREEN, COLOR_YELLOW,
                                  COLOR_BLUE,  COLOR_MAGENTA, COLOR_CYAN,  COLOR_WHITE};
    return basic[bits];
}

int Palette::Pair(short foreground, short background) {
    int key = foreground * 1024 + background;
    auto found = pairs_.find(key);
    if (found != pairs_.end()) return found->second;
    // Pair 0 is curses' default pair and can't be redefined, so numbers start at 1. Entries are
    // never removed, which keeps size + 1 unused. When the terminal has no more pairs, the default
    // pair is given and nothing is remembered.
    int next = static_cast<int>(pairs_.size()) + 1;
    if (next >= COLOR_PAIRS) return 0;
    init_pair(static_cast<short>(next), foreground, background);
    pairs_[key] = next;
    return next;
}

// Fills the box first, then puts the edges and last the title over it. box.cols must not be
// negative, as it becomes a string length.
void ConsoleCanvas::DrawFrame(const Box& box, const std::string& title, int pair) {
    for (int r = box.top; r < box.top + box.rows; ++r)
        Put(r, box.left, std::string(static_cast<std::size_t>(box.cols), ' '), pair);
    // Plain characters, so that any terminal (and a capture of it as text) shows the frame.
    // (Built by appending: GCC 12 at -O3 warns falsely about overlap in "+" + std::string.)
    std::string edge = "+";
    edge.append(static_cast<std::size_t>(std::max(0, box.cols - 2)), '-');
    edge += '+';
    Put(box.top, box.left, edge, pair);
    Put(box.top + box.rows - 1, box.left, edge, pair);
    for (int r = box.top + 1; r < box.top + box.rows - 1; ++r) {
        Put(r, box.left, "|", pair);
        Put(r, box.left + box.cols - 1, "|", pair);
    }
    std::string shown = " ";
    // Six columns less than the box leave room for the two blanks around the title and at least
    // two columns of edge on either side: in 20 columns, 14 characters make 16, starting at column
    // 2.
    shown += title.substr(0, static_cast<std::size_t>(std::max(0, box.cols - 6)));
    shown += ' ';
    Put(box.top, box.left + (box.cols - static_cast<int>(shown.size())) / 2, shown,
        palette_.Pair(COLOR_WHITE, COLOR_BLUE), A_BOLD);
}

void ConsoleCanvas::DrawScreenPixels() {
    int width = ScreenWidth(), height = ScreenHeight();
    for (int row = 0; row < LINES; ++row) {
        // The doubled terms give the middle of the cell without fractions: with 25 lines and a
        // height of 480, row 0 samples y = 9 and row 24 samples y = 470, so the sample stays on
        // the screen.
        int y = (2 * row + 1) * height / (2 * LINES);
        for (int col = 0; col < COLS; ++col) {
            int x = (2 * col + 1) * width / (2 * COLS);
            short colour = palette_.Colour(FramebufferPixel(x, y));
            // Only the background of a blank shows. The fixed foreground keeps this to one pair
            // per colour.
            attron(COLOR_PAIR(palette_.Pair(COLOR_WHITE, colour)));
            mvaddch(row, col, ' ');
            attroff(COLOR_PAIR(palette_.Pair(COLOR_WHITE, colour)));
        }
    }
}

void ConsoleCanvas::DrawWindowTitle(const Window& w) {
    // WS_CAPTION consists of two bits, one of which is WS_BORDER, so both must be set: a window
    // with a mere border has no title.
    if ((w.style & win::WS_CAPTION) != win::WS_CAPTION) return;
    win::RECT outer = ScreenRect(w);
    // Clamping to the screen keeps the title of a window that hangs over the top or left edge in
    // view.
    int row = Row(std::max(0, outer.top + NonClientThickness(w.style).left));
    int left = Column(std::max(0, outer.left)),
        right = Column(std::min(ScreenWidth(), outer.right));
    std::string title = w.text.substr(0, static_cast<std::size_t>(std::max(0, right - left - 2)));
    short bar = palette_.Colour(kCaptionColour);
    Put(row, left + (right - left - static_cast<int>(title.size())) / 2, title,
        palette_.Pair(COLOR_WHITE, bar), A_BOLD);
}

void ConsoleCanvas::DrawDialog(const Window& dialog, std::vector<HitArea>* controls, Cell* caret) {
    win::RECT client = ScreenClientRect(dialog);
    int clientW = std::max(1, client.right - client.left);
    int clientH = std::max(1, client.bottom - client.top);
    // About 4 pixels make a column and 13 a row: a client area of 300 by 200 gets 75 columns and
    // 15 rows. The terminal's size is applied last and so wins over the minimum of 20 by 5. The
    // three lines held back are the two of the frame and the bottom one.
    int cols = std::min(COLS - 2, std::max(20, (clientW + 2) / 4));
    int rows = std::min(LINES - 3, std::max(5, (clientH + 6) / 13));
    Box box{0, 0, rows + 2, cols + 2};
    // Centred on the dialog's middle on the screen, then pushed inside the terminal. The inner max
    // keeps the upper bound from falling below the lower one, which std::clamp does not allow.
    box.left = std::clamp(Column((client.left + client.right) / 2) - box.cols / 2, 0,
                          std::max(0, COLS - box.cols));
    box.top = std::clamp(Row((client.top + client.bottom) / 2) - box.rows / 2, 0,
                         std::max(0, LINES - 1 - box.rows));
    int face = palette_.Pair(COLOR_BLACK, COLOR_WHITE);
    DrawFrame(box, dialog.text, face);
    // Each control's row is that of its middle, rounded; a text that lies beside a field
    // or a button (their heights overlap) shares its row, as it shares its line on the
    // screen, even where their middles round to different rows.
    auto rowOf = [&](const Window& c) {
        // With 15 rows for a height of 200, a control from 90 to 110 has its middle at 100, and
        // 7.5 rounds to row 8 inside the frame. The limit of rows - 1 keeps a control at the very
        // bottom off the frame.
        return box.top + 1 +
               std::min(rows - 1,
                        RoundedDivision((c.rect.top + c.rect.bottom) / 2 * rows, clientH));
    };
    auto rowBeside = [&](const Window& text) {
        for (win::HWND other : dialog.children) {
            Window* o = WindowOf(other);
            if (o == nullptr || o->kind == WindowKind::Static || (o->style & win::WS_VISIBLE) == 0)
                continue;
            const int overlap =
                std::min(text.rect.bottom, o->rect.bottom) - std::max(text.rect.top, o->rect.top);
            const int lower =
                std::min(text.rect.bottom - text.rect.top, o->rect.bottom - o->rect.top);
            // Half of the lower one's height is enough: a text from 10 to 18 beside a field from 8
            // to 22 overlaps by 8 of 8 and takes the field's row. The first such control in child
            // order decides.
            if (overlap > 0 && 2 * overlap >= lower) return rowOf(*o);
        }
        return rowOf(text);
    };
    for (win::HWND child : dialog.children) {
        Window* c = WindowOf(child);
        if (c == nullptr || (c->style & win::WS_VISIBLE) == 0) continue;
        int col = box.left + 1 + RoundedDivision(c->rect.left * cols, clientW);
        int row = c->kind == WindowKind::Static ? rowBeside(*c) : rowOf(*c);
        int width = std::max(1, RoundedDivision((c->rect.right - c->rect.left) * cols, clientW));
        // Columns left before the right edge of the frame.
        int room = box.left + box.cols - 1 - col;
        bool enabled = (c->style & win::WS_DISABLED) == 0;
        bool focused = win::GetFocus() == child;
        if (c->kind == WindowKind::Static) {
            Put(row, col, c->text.substr(0, static_cast<std::size_t>(std::max(0, room))), face);
        } else if (c->kind == WindowKind::Button) {
            bool isDefault = (c->style & 0x0F) == win::BS_DEFPUSHBUTTON;
            std::string label = isDefault ? "< " : "[ ";
            label += c->text;
            label += isDefault ? " >" : " ]";
            // The label is centred in the button's width; a longer one starts at the left and runs
            // past it. The click area follows the label, not the width.
            int at = col + std::max(0, (width - static_cast<int>(label.size())) / 2);
            controls->push_back({row, at, at + static_cast<int>(label.size()), c->id});
            attr_t look = focused ? A_REVERSE : A_NORMAL;
            if (!enabled) look |= A_DIM;
            Put(row, at, label, enabled ? face : palette_.Pair(COLOR_BLACK, COLOR_WHITE), look);
        } else if (c->kind == WindowKind::Edit) {
            width = std::min(width, room);
            if (width < 1) continue;
            controls->push_back({row, col, col + width, c->id});
            int caretAt = std::clamp(c->selEnd, 0, static_cast<int>(c->text.size()));
            // Scrolls the text just far enough for the caret to stand in the last cell: with a
            // width of 10 and the caret at 25, the text is shown from 16 on. A caret at 4 leaves
            // it unscrolled.
            int first = std::max(0, caretAt - (width - 1));
            std::string shown = c->text.substr(static_cast<std::size_t>(first));
            shown.resize(static_cast<std::size_t>(width), ' ');
            bool readOnly = (c->style & win::ES_READONLY) != 0;
            int field = readOnly ? palette_.Pair(COLOR_BLACK, COLOR_CYAN)
                                 : palette_.Pair(COLOR_BLACK, COLOR_YELLOW);
            if (!palette_.Rich() && !readOnly) field = palette_.Pair(COLOR_WHITE, COLOR_BLACK);
            Put(row, col, shown, field, focused ? A_BOLD : A_NORMAL);
            // The selection may have been made backwards, so its ends are sorted. Its visible part
            // is written again in reverse over the field.
            int from = std::min(c->selStart, c->selEnd), to = std::max(c->selStart, c->selEnd);
            if (focused && from != to)
                for (int i = std::max(from, first); i < to && i - first < width; ++i)
                    Put(row, col + i - first, std::string(1, c->text[static_cast<std::size_t>(i)]),
                        field, A_REVERSE);
            // Left untouched without focus, so the caller's initial value means no caret.
            if (focused) *caret = Cell{row, col + caretAt - first};
        }
    }
}

std::vector<HitArea> ConsoleCanvas::DrawMessageBox(const MessageBoxEvent& box,
                                                   const std::vector<int>& buttons,
                                                   std::size_t chosen) {
    const std::vector<std::string> lines = WrapToColumns(box.text, std::min(60, COLS - 6));
    int widest = 0;
    for (const std::string& l : lines)
        widest = std::max(widest, static_cast<int>(l.size()));
    std::string row;
    // Must have the same labels and gaps as the loop that draws the buttons below, since its
    // length decides where the first one starts.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        row += (i ? "  " : "") + std::string("[ ") + AnswerName(buttons[i]) + " ]";
    // The outer 4 are the frame and a blank on both sides. The 4 added to the caption make up for
    // what DrawFrame holds back, so it is cut only when the terminal is too narrow.
    int cols =
        std::max({widest, static_cast<int>(row.size()), static_cast<int>(box.caption.size()) + 4}) +
        4;
    cols = std::min(cols, COLS);
    // The five extra rows are the two edges, the icon's row, a blank one after the text and the
    // buttons' row.
    int rows = static_cast<int>(lines.size()) + 5;
    Box frame{std::max(0, (LINES - 1 - rows) / 2), std::max(0, (COLS - cols) / 2), rows, cols};
    int face = palette_.Pair(COLOR_BLACK, COLOR_WHITE);
    curs_set(0);
    DrawFrame(frame, box.caption, face);
    std::string icon = IconName(box.type);
    for (std::size_t i = 0; i < lines.size(); ++i)
        Put(frame.top + 2 + static_cast<int>(i), frame.left + 2, lines[i], face);
    if (!icon.empty()) Put(frame.top + 1, frame.left + 2, "(" + icon + ")", face, A_DIM);
    int col = frame.left + (cols - static_cast<int>(row.size())) / 2;
    std::vector<HitArea> areas;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        std::string label = "[ " + AnswerName(buttons[i]) + " ]";
        areas.push_back(
            {frame.top + rows - 2, col, col + static_cast<int>(label.size()), buttons[i]});
        Put(frame.top + rows - 2, col, label, face, i == chosen ? A_REVERSE : A_NORMAL);
        col += static_cast<int>(label.size()) + 2;
    }
    return areas;
}

void ConsoleCanvas::DrawStatus(const std::vector<std::string>& lines) {
    // With more lines than the terminal has, this is negative and Put drops the first ones.
    const int first = LINES - static_cast<int>(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int row = first + static_cast<int>(i);
        Put(row, 0, std::string(static_cast<std::size_t>(COLS), ' '),
            palette_.Pair(COLOR_BLACK, COLOR_WHITE));
        Put(row, 1, lines[i].substr(0, static_cast<std::size_t>(std::max(0, COLS - 2))),
            palette_.Pair(COLOR_BLACK, COLOR_WHITE));
    }
}

} // namespace hosted
