// The console front end: the virtual screen in the terminal through ncurses. The desktop and
// plain windows are shown as the framebuffer's colours sampled cell by cell (so the setup
// backdrop shows as its blue bands); dialogs and message boxes are drawn as boxes of text with
// their fields and buttons. The keyboard becomes the user's input.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "platform/hosted/frontends/frontend.h"
#include "platform/hosted/frontends/user_input.h"
#include "platform/hosted/gdi/framebuffer.h"
#include "platform/hosted/machine/diskettes.h"
#include "platform/hosted/user/message_box.h"
#include "platform/hosted/user/window_system.h"
#include "platform/user.h"

// Last, and without its function-like macros: curses defines TRUE, FALSE and names such as
// clear() that would clash with the code above.
#define NCURSES_NOMACROS
#include <curses.h>

namespace hosted {
namespace {

constexpr int kCtrlC = 3;
// The screen is brought up to date at most this often while the program works.
constexpr auto kFrameInterval = std::chrono::milliseconds(100);

// A key of the bottom line, in a long and a short form.
struct KeyHint {
    std::string text;
    std::string shortText;
};

const std::vector<KeyHint> kDialogKeys = {{"Tab: next field", "Tab: next"},
                                          {"Enter: default button", "Enter: default"},
                                          {"Esc: cancel", "Esc: cancel"}};
const std::vector<KeyHint> kMessageBoxKeys = {{"Left/Right: choose", "<-/->: choose"},
                                              {"Enter: press", "Enter: press"},
                                              {"Esc: cancel", "Esc: cancel"}};

// The bottom lines: the hints joined in one line when they fit in width columns, else in their
// short forms, else wrapped, a hint never cut in two while it fits a line by itself.
std::vector<std::string> HintLines(const std::vector<KeyHint>& hints, int width) {
    for (bool shortForms : {false, true}) {
        std::string line;
        for (const KeyHint& hint : hints)
            line += (line.empty() ? "" : "  ") + (shortForms ? hint.shortText : hint.text);
        if (static_cast<int>(line.size()) <= width) return {line};
    }
    std::vector<std::string> lines(1);
    for (const KeyHint& hint : hints) {
        std::string text = hint.shortText;
        if (!lines.back().empty() &&
            static_cast<int>(lines.back().size() + 2 + text.size()) > width)
            lines.emplace_back();
        lines.back() += (lines.back().empty() ? "" : "  ") + text;
    }
    return lines;
}

// a / b rounded to the nearest whole number, for a and b of 0 and above.
int RoundedDivision(int a, int b) {
    return b <= 0 ? 0 : (2 * a + b) / (2 * b);
}

// Terminal colours: the 256-colour cube when the terminal has it, else the eight basic ones.
class Palette {
  public:
    void Start() {
        start_color();
        rich_ = COLORS >= 256;
    }

    short Colour(win::COLORREF c) const {
        int r = win::GetRValue(c), g = win::GetGValue(c), b = win::GetBValue(c);
        if (rich_) {
            auto level = [](int v) { return v < 48 ? 0 : v < 115 ? 1 : (v - 35) / 40; };
            return static_cast<short>(16 + 36 * level(r) + 6 * level(g) + level(b));
        }
        int bright = std::max({r, g, b});
        if (bright < 40) return COLOR_BLACK;
        int bits = (r * 2 > bright ? 1 : 0) | (g * 2 > bright ? 2 : 0) | (b * 2 > bright ? 4 : 0);
        static const short basic[] = {COLOR_BLACK, COLOR_RED,     COLOR_GREEN, COLOR_YELLOW,
                                      COLOR_BLUE,  COLOR_MAGENTA, COLOR_CYAN,  COLOR_WHITE};
        return basic[bits];
    }

    // The colour pair of a foreground and background, made on first use.
    int Pair(short foreground, short background) {
        int key = foreground * 1024 + background;
        auto found = pairs_.find(key);
        if (found != pairs_.end()) return found->second;
        int next = static_cast<int>(pairs_.size()) + 1;
        if (next >= COLOR_PAIRS) return 0;
        init_pair(static_cast<short>(next), foreground, background);
        pairs_[key] = next;
        return next;
    }

    bool Rich() const { return rich_; }

  private:
    bool rich_ = false;
    std::map<int, int> pairs_;
};

struct Box {
    int top, left, rows, cols;
};

// Where a control or a message box button lies on the terminal, for mouse clicks.
struct HitArea {
    int row, left, right; // columns left to right - 1
    int id;               // the control's id, or the message box answer
};

bool Clicked(int* row, int* col) {
    MEVENT event{};
    if (getmouse(&event) != OK || (event.bstate & BUTTON1_PRESSED) == 0) return false;
    *row = event.y;
    *col = event.x;
    return true;
}

int HitAt(const std::vector<HitArea>& areas, int row, int col) {
    for (const HitArea& area : areas)
        if (area.row == row && col >= area.left && col < area.right) return area.id;
    return 0;
}

class ConsoleFrontEnd : public FrontEnd {
  public:
    bool Open() {
        if (!::isatty(0) || !::isatty(1)) return false;
        // newterm, unlike initscr, reports a terminal it does not know instead of exiting.
        screen_ = newterm(nullptr, stdout, stdin);
        if (screen_ == nullptr) return false;
        set_term(screen_);
        open_ = true;
        raw();
        noecho();
        nonl();
        keypad(stdscr, TRUE);
        set_escdelay(40);
        curs_set(0);
        palette_.Start();
        mousemask(BUTTON1_PRESSED, nullptr);
        mouseinterval(0);
        Instance() = this;
        for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE})
            std::signal(signal, OnSignal);
        painter_ = std::thread([this] { ShowPendingFrames(); });
        return true;
    }

    ~ConsoleFrontEnd() override { Close(); }

    void Close() override {
        if (!open_) return;
        {
            std::lock_guard lock(paint_);
            stopPainter_ = true;
        }
        frameDue_.notify_all();
        if (painter_.joinable()) painter_.join();
        std::lock_guard screen(screen_lock_);
        open_ = false;
        curs_set(1);
        endwin();
        delscreen(screen_);
        screen_ = nullptr;
        if (Instance() == this) Instance() = nullptr;
        for (const std::string& note : helpNotes_)
            std::printf("%s\n", note.c_str());
        std::fflush(stdout);
    }

    void ScreenChanged() override { dirty_ = true; }

    bool CollectInput(bool wait) override {
        std::lock_guard screen(screen_lock_);
        auto now = std::chrono::steady_clock::now();
        if (wait || (dirty_ && now - lastDrawn_ >= kFrameInterval)) {
            Render();
        } else if (dirty_) {
            // Too soon for the terminal, but what the program wrote must not stay hidden while
            // it goes on into a long call without looking for messages: the frame is made now
            // and shown by the painter once the interval is over.
            Compose();
            ShowLater(lastDrawn_ + kFrameInterval);
        }
        for (;;) {
            timeout(wait ? -1 : 0);
            int key = getch();
            if (key == ERR) return false;
            if (key == KEY_RESIZE) {
                Render();
                continue;
            }
            if (Handle(key, wait)) return true;
            if (!wait) return false;
        }
    }

    int AskMessageBox(const MessageBoxEvent& box) override {
        std::lock_guard screen(screen_lock_);
        std::vector<int> buttons = MessageBoxButtons(box.type);
        std::size_t chosen = 0;
        for (;;) {
            Render();
            DrawMessageBox(box, buttons, chosen);
            DrawStatus(KeyLines(kMessageBoxKeys));
            refresh();
            timeout(-1);
            int key = getch();
            // A blocking read gives nothing only when the keyboard is gone (closed or hung up).
            if (key == ERR) {
                FrontEndFailed("no answer for the " + DescribeMessageBox(box) +
                               ": the terminal gives no more input");
                return 0;
            }
            if (key == KEY_LEFT || key == KEY_UP || key == KEY_BTAB)
                chosen = (chosen + buttons.size() - 1) % buttons.size();
            else if (key == KEY_RIGHT || key == KEY_DOWN || key == '\t')
                chosen = (chosen + 1) % buttons.size();
            else if (key == '\r' || key == '\n' || key == KEY_ENTER || key == ' ')
                return buttons[chosen];
            else if (key == 27 && EscapeAnswer(box.type) != 0)
                return EscapeAnswer(box.type);
            else if (key == KEY_F(5))
                NextDiskette();
            else if (int row = 0, col = 0; key == KEY_MOUSE && Clicked(&row, &col)) {
                if (int answer = HitAt(boxButtons_, row, col); answer != 0) return answer;
            } else if (key == kCtrlC)
                Interrupt();
            else
                for (int id : buttons)
                    if (key < 128 && std::toupper(key) == AnswerName(id)[0]) return id;
        }
    }

    // The help viewer runs beside the program, so the request does not wait for the user: it
    // shows on the bottom line, and is repeated on the terminal when the program has ended.
    void ShowHelp(const HelpEvent& help) override {
        std::string text = "Help: " + help.file + " was asked for";
        if (help.command == win::HELP_CONTEXT) text += " at context " + std::to_string(help.data);
        text += help.fileExists ? " (the file exists)" : " (there is no such file)";
        if (help.command == win::HELP_QUIT) text = "Help: the viewer was closed";
        helpNotes_.push_back(text);
        std::lock_guard screen(screen_lock_);
        Render();
    }

  private:
    static ConsoleFrontEnd*& Instance() {
        static ConsoleFrontEnd* instance = nullptr;
        return instance;
    }

    // A signal that ends the program gives the terminal back first, then takes its course.
    static void OnSignal(int signal) {
        if (Instance() != nullptr) {
            Instance()->open_ = false;
            endwin();
        }
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }

    [[noreturn]] void Interrupt() {
        Close();
        std::exit(130);
    }

    // A key read while the program works (wait false) is played as typed while it is busy.
    bool Handle(int key, bool wait) {
        UserAction action;
        action.kind = UserAction::Kind::Press;
        action.whileBusy = !wait;
        switch (key) {
        case '\t':
            action.key = Key::Tab;
            break;
        case KEY_BTAB:
            action.key = Key::ShiftTab;
            break;
        case '\r':
        case '\n':
        case KEY_ENTER:
            action.key = Key::Enter;
            break;
        case 27:
            action.key = Key::Escape;
            break;
        case KEY_BACKSPACE:
        case 127:
        case 8:
            action.key = Key::Backspace;
            break;
        case KEY_DC:
            action.key = Key::Delete;
            break;
        case KEY_LEFT:
            action.key = Key::Left;
            break;
        case KEY_RIGHT:
            action.key = Key::Right;
            break;
        case KEY_UP:
            action.key = Key::Up;
            break;
        case KEY_DOWN:
            action.key = Key::Down;
            break;
        case KEY_HOME:
            action.key = Key::Home;
            break;
        case KEY_END:
            action.key = Key::End;
            break;
        case KEY_F(5):
            NextDiskette();
            return true;
        case KEY_MOUSE: {
            int row = 0, col = 0;
            if (!Clicked(&row, &col)) return false;
            int id = HitAt(controls_, row, col);
            if (id == 0) return false;
            action.kind = UserAction::Kind::Click;
            action.control = id;
            break;
        }
        case kCtrlC:
            Interrupt();
        default:
            if (key < 32 || key > 126) return false;
            // A blank pressed on a button presses it, as the button's own keyboard does.
            if (key == ' ') {
                Window* focus = WindowOf(win::GetFocus());
                if (focus != nullptr && focus->kind == WindowKind::Button) {
                    action.key = Key::Space;
                    break;
                }
            }
            action.kind = UserAction::Kind::Type;
            action.text = std::string(1, static_cast<char>(key));
        }
        std::string error;
        PlayUserAction(action, &error);
        return true;
    }

    void NextDiskette() {
        if (DisketteCount() < 2) return;
        std::string error;
        InsertDiskette(CurrentDiskette() % DisketteCount() + 1, &error);
    }

    // The bottom lines for these keys, with F5 when there are diskettes to change.
    std::vector<std::string> KeyLines(std::vector<KeyHint> hints) const {
        if (DisketteCount() >= 2) {
            const std::string which =
                std::to_string(CurrentDiskette()) + " of " + std::to_string(DisketteCount());
            hints.push_back(
                {"F5: next diskette (A: holds " + which + ")", "F5: diskette " + which});
        }
        return HintLines(hints, std::max(1, COLS - 2));
    }

    // Screen pixels to terminal cells.
    int Column(int x) const { return x * COLS / std::max(1, ScreenWidth()); }
    int Row(int y) const { return y * LINES / std::max(1, ScreenHeight()); }

    void Put(int row, int col, const std::string& text, int pair, attr_t attributes = A_NORMAL) {
        if (row < 0 || row >= LINES) return;
        attron(COLOR_PAIR(pair) | attributes);
        for (std::size_t i = 0; i < text.size(); ++i) {
            int c = col + static_cast<int>(i);
            if (c < 0 || c >= COLS) continue;
            unsigned char ch = static_cast<unsigned char>(text[i]);
            mvaddch(row, c, ch < 32 || ch > 126 ? '?' : ch);
        }
        attroff(COLOR_PAIR(pair) | attributes);
    }

    void DrawFrame(const Box& box, const std::string& title, int pair) {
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
        shown += title.substr(0, static_cast<std::size_t>(std::max(0, box.cols - 6)));
        shown += ' ';
        Put(box.top, box.left + (box.cols - static_cast<int>(shown.size())) / 2, shown,
            palette_.Pair(COLOR_WHITE, COLOR_BLUE), A_BOLD);
    }

    // The desktop and plain windows: each cell takes the colour of the pixel at its centre.
    void DrawScreenPixels() {
        int width = ScreenWidth(), height = ScreenHeight();
        for (int row = 0; row < LINES; ++row) {
            int y = (2 * row + 1) * height / (2 * LINES);
            for (int col = 0; col < COLS; ++col) {
                int x = (2 * col + 1) * width / (2 * COLS);
                short colour = palette_.Colour(FramebufferPixel(x, y));
                attron(COLOR_PAIR(palette_.Pair(COLOR_WHITE, colour)));
                mvaddch(row, col, ' ');
                attroff(COLOR_PAIR(palette_.Pair(COLOR_WHITE, colour)));
            }
        }
    }

    void DrawWindowTitle(const Window& w) {
        if ((w.style & win::WS_CAPTION) != win::WS_CAPTION) return;
        win::RECT outer = ScreenRect(w);
        int row = Row(std::max(0, outer.top + NonClientThickness(w.style).left));
        int left = Column(std::max(0, outer.left)),
            right = Column(std::min(ScreenWidth(), outer.right));
        std::string title =
            w.text.substr(0, static_cast<std::size_t>(std::max(0, right - left - 2)));
        short bar = palette_.Colour(kCaptionColour);
        Put(row, left + (right - left - static_cast<int>(title.size())) / 2, title,
            palette_.Pair(COLOR_WHITE, bar), A_BOLD);
    }

    void DrawDialog(const Window& dialog) {
        win::RECT client = ScreenClientRect(dialog);
        int clientW = std::max(1, client.right - client.left);
        int clientH = std::max(1, client.bottom - client.top);
        int cols = std::min(COLS - 2, std::max(20, (clientW + 2) / 4));
        int rows = std::min(LINES - 3, std::max(5, (clientH + 6) / 13));
        Box box{0, 0, rows + 2, cols + 2};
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
            return box.top + 1 +
                   std::min(rows - 1,
                            RoundedDivision((c.rect.top + c.rect.bottom) / 2 * rows, clientH));
        };
        auto rowBeside = [&](const Window& text) {
            for (win::HWND other : dialog.children) {
                Window* o = WindowOf(other);
                if (o == nullptr || o->kind == WindowKind::Static ||
                    (o->style & win::WS_VISIBLE) == 0)
                    continue;
                const int overlap = std::min(text.rect.bottom, o->rect.bottom) -
                                    std::max(text.rect.top, o->rect.top);
                const int lower =
                    std::min(text.rect.bottom - text.rect.top, o->rect.bottom - o->rect.top);
                if (overlap > 0 && 2 * overlap >= lower) return rowOf(*o);
            }
            return rowOf(text);
        };
        for (win::HWND child : dialog.children) {
            Window* c = WindowOf(child);
            if (c == nullptr || (c->style & win::WS_VISIBLE) == 0) continue;
            int col = box.left + 1 + RoundedDivision(c->rect.left * cols, clientW);
            int row = c->kind == WindowKind::Static ? rowBeside(*c) : rowOf(*c);
            int width =
                std::max(1, RoundedDivision((c->rect.right - c->rect.left) * cols, clientW));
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
                int at = col + std::max(0, (width - static_cast<int>(label.size())) / 2);
                controls_.push_back({row, at, at + static_cast<int>(label.size()), c->id});
                attr_t look = focused ? A_REVERSE : A_NORMAL;
                if (!enabled) look |= A_DIM;
                Put(row, at, label, enabled ? face : palette_.Pair(COLOR_BLACK, COLOR_WHITE), look);
            } else if (c->kind == WindowKind::Edit) {
                width = std::min(width, room);
                if (width < 1) continue;
                controls_.push_back({row, col, col + width, c->id});
                int caret = std::clamp(c->selEnd, 0, static_cast<int>(c->text.size()));
                int first = std::max(0, caret - (width - 1));
                std::string shown = c->text.substr(static_cast<std::size_t>(first));
                shown.resize(static_cast<std::size_t>(width), ' ');
                bool readOnly = (c->style & win::ES_READONLY) != 0;
                int field = readOnly ? palette_.Pair(COLOR_BLACK, COLOR_CYAN)
                                     : palette_.Pair(COLOR_BLACK, COLOR_YELLOW);
                if (!palette_.Rich() && !readOnly) field = palette_.Pair(COLOR_WHITE, COLOR_BLACK);
                Put(row, col, shown, field, focused ? A_BOLD : A_NORMAL);
                int from = std::min(c->selStart, c->selEnd), to = std::max(c->selStart, c->selEnd);
                if (focused && from != to)
                    for (int i = std::max(from, first); i < to && i - first < width; ++i)
                        Put(row, col + i - first,
                            std::string(1, c->text[static_cast<std::size_t>(i)]), field, A_REVERSE);
                if (focused) {
                    cursorRow_ = row;
                    cursorCol_ = col + caret - first;
                }
            }
        }
    }

    void DrawMessageBox(const MessageBoxEvent& box, const std::vector<int>& buttons,
                        std::size_t chosen) {
        // At least one column, however narrow the terminal: long words are cut into pieces of
        // this width, which must make progress.
        int textCols = std::max(1, std::min(60, COLS - 6));
        std::vector<std::string> lines;
        std::string line;
        std::string word;
        auto flush = [&](bool force) {
            if (force || !line.empty()) lines.push_back(line);
            line.clear();
        };
        for (std::size_t i = 0; i <= box.text.size(); ++i) {
            char c = i < box.text.size() ? box.text[i] : ' ';
            if (c == ' ' || c == '\n') {
                while (static_cast<int>(word.size()) > textCols) {
                    flush(false);
                    lines.push_back(word.substr(0, static_cast<std::size_t>(textCols)));
                    word.erase(0, static_cast<std::size_t>(textCols));
                }
                if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > textCols)
                    flush(false);
                if (!word.empty() || (c == ' ' && !line.empty() && i < box.text.size()))
                    line += (line.empty() ? "" : " ") + word;
                word.clear();
                if (c == '\n') flush(true);
            } else {
                word += c;
            }
        }
        flush(false);
        int widest = 0;
        for (const std::string& l : lines)
            widest = std::max(widest, static_cast<int>(l.size()));
        std::string row;
        for (std::size_t i = 0; i < buttons.size(); ++i)
            row += (i ? "  " : "") + std::string("[ ") + AnswerName(buttons[i]) + " ]";
        int cols = std::max({widest, static_cast<int>(row.size()),
                             static_cast<int>(box.caption.size()) + 4}) +
                   4;
        cols = std::min(cols, COLS);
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
        boxButtons_.clear();
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            std::string label = "[ " + AnswerName(buttons[i]) + " ]";
            boxButtons_.push_back(
                {frame.top + rows - 2, col, col + static_cast<int>(label.size()), buttons[i]});
            Put(frame.top + rows - 2, col, label, face, i == chosen ? A_REVERSE : A_NORMAL);
            col += static_cast<int>(label.size()) + 2;
        }
    }

    // The bottom lines of the terminal, the last of them on its last row.
    void DrawStatus(const std::vector<std::string>& lines) {
        const int first = LINES - static_cast<int>(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int row = first + static_cast<int>(i);
            Put(row, 0, std::string(static_cast<std::size_t>(COLS), ' '),
                palette_.Pair(COLOR_BLACK, COLOR_WHITE));
            Put(row, 1, lines[i].substr(0, static_cast<std::size_t>(std::max(0, COLS - 2))),
                palette_.Pair(COLOR_BLACK, COLOR_WHITE));
        }
    }

    // Draws the whole screen into curses' picture of it, without sending it to the terminal.
    void Compose() {
        cursorRow_ = -1;
        controls_.clear();
        DrawScreenPixels();
        for (win::HWND top : TopLevelWindows()) {
            Window* w = WindowOf(top);
            if (w == nullptr || !IsShown(*w)) continue;
            if (w->kind == WindowKind::Dialog)
                DrawDialog(*w);
            else
                DrawWindowTitle(*w);
        }
        DrawStatus(helpNotes_.empty() ? KeyLines(kDialogKeys)
                                      : std::vector<std::string>{helpNotes_.back()});
        if (cursorRow_ >= 0) {
            curs_set(1);
            move(cursorRow_, cursorCol_);
        } else {
            curs_set(0);
        }
        wnoutrefresh(stdscr);
        dirty_ = false;
    }

    // Draws the whole screen and shows it at once.
    void Render() {
        Compose();
        doupdate();
        lastDrawn_ = std::chrono::steady_clock::now();
        std::lock_guard lock(paint_);
        framePending_ = false;
    }

    void ShowLater(std::chrono::steady_clock::time_point when) {
        {
            std::lock_guard lock(paint_);
            framePending_ = true;
            frameDueAt_ = when;
        }
        frameDue_.notify_all();
    }

    // The painter thread: shows a frame that was made while the program works once its time
    // has come, also when the program is in a long call by then. Curses is used by one thread
    // at a time (screen_lock_).
    void ShowPendingFrames() {
        std::unique_lock lock(paint_);
        while (!stopPainter_) {
            if (!framePending_) {
                frameDue_.wait(lock);
                continue;
            }
            if (frameDue_.wait_until(lock, frameDueAt_) != std::cv_status::timeout) continue;
            if (stopPainter_ || !framePending_) continue;
            framePending_ = false;
            lock.unlock();
            // The program's thread may hold the screen (it is drawing, or closing the
            // terminal and waiting for this thread): try again shortly instead of waiting.
            std::unique_lock screen(screen_lock_, std::try_to_lock);
            if (screen.owns_lock() && open_) {
                doupdate();
                lastDrawn_ = std::chrono::steady_clock::now();
            }
            const bool retry = !screen.owns_lock();
            if (screen.owns_lock()) screen.unlock();
            lock.lock();
            if (retry && !framePending_) {
                framePending_ = true;
                frameDueAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
            }
        }
    }

    SCREEN* screen_ = nullptr;
    bool open_ = false;
    bool dirty_ = true;
    int cursorRow_ = -1, cursorCol_ = -1;
    std::vector<std::string> helpNotes_;
    std::vector<HitArea> controls_;   // of the dialogs as last drawn
    std::vector<HitArea> boxButtons_; // of the message box as last drawn
    std::chrono::steady_clock::time_point lastDrawn_{};
    Palette palette_;
    std::recursive_mutex screen_lock_; // curses is used under it, by one thread at a time
    std::mutex paint_;                 // guards the four members below
    std::condition_variable frameDue_;
    bool framePending_ = false;
    bool stopPainter_ = false;
    std::chrono::steady_clock::time_point frameDueAt_{};
    std::thread painter_;
};

} // namespace

std::unique_ptr<FrontEnd> MakeConsoleFrontEnd() {
    auto console = std::make_unique<ConsoleFrontEnd>();
    if (!console->Open()) return nullptr;
    return console;
}

} // namespace hosted
