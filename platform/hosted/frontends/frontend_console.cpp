// The console front end: the virtual screen in the terminal through ncurses, and the keyboard
// and mouse as the user's input. This file holds the terminal's life (opened, closed on every
// way out, signals included) and its input; the drawing is console_drawing.*, the texts'
// layout console_text.*, the key codes console_keys.*, and the painter thread frame_painter.*.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/hosted/frontends/console_drawing.h"
#include "platform/hosted/frontends/console_keys.h"
#include "platform/hosted/frontends/console_text.h"
#include "platform/hosted/frontends/frame_painter.h"
#include "platform/hosted/frontends/frontend.h"
#include "platform/hosted/frontends/user_input.h"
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
constexpr int kEscape = 27;
// The screen is brought up to date at most this often while the program works.
constexpr auto kFrameInterval = std::chrono::milliseconds(100);

const std::vector<KeyHint> kDialogKeys = {{"Tab: next field", "Tab: next"},
                                          {"Enter: default button", "Enter: default"},
                                          {"Esc: cancel", "Esc: cancel"}};
const std::vector<KeyHint> kMessageBoxKeys = {{"Left/Right: choose", "<-/->: choose"},
                                              {"Enter: press", "Enter: press"},
                                              {"Esc: cancel", "Esc: cancel"}};

bool Clicked(int* row, int* col) {
    MEVENT event{};
    if (getmouse(&event) != OK || (event.bstate & BUTTON1_PRESSED) == 0) return false;
    *row = event.y;
    *col = event.x;
    return true;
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
        canvas_.Start();
        mousemask(BUTTON1_PRESSED, nullptr);
        mouseinterval(0);
        Instance() = this;
        for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE})
            std::signal(signal, OnSignal);
        // Curses is used by one thread at a time (screenLock_): the program's thread may hold
        // the screen (it is drawing, or closing the terminal and waiting for the painter).
        painter_.Start([this] {
            std::unique_lock screen(screenLock_, std::try_to_lock);
            if (!screen.owns_lock()) return false;
            if (open_) {
                doupdate();
                lastDrawn_ = std::chrono::steady_clock::now();
            }
            return true;
        });
        return true;
    }

    ~ConsoleFrontEnd() override { Close(); }

    void Close() override {
        if (!open_) return;
        painter_.Stop();
        std::lock_guard screen(screenLock_);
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
        std::lock_guard screen(screenLock_);
        auto now = std::chrono::steady_clock::now();
        if (wait || (dirty_ && now - lastDrawn_ >= kFrameInterval)) {
            Render();
        } else if (dirty_) {
            // Too soon for the terminal, but what the program wrote must not stay hidden while
            // it goes on into a long call without looking for messages: the frame is made now
            // and shown by the painter once the interval is over.
            Compose();
            painter_.ShowAt(lastDrawn_ + kFrameInterval);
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
        std::lock_guard screen(screenLock_);
        std::vector<int> buttons = MessageBoxButtons(box.type);
        std::size_t chosen = 0;
        for (;;) {
            Render();
            boxButtons_ = canvas_.DrawMessageBox(box, buttons, chosen);
            canvas_.DrawStatus(KeyLines(kMessageBoxKeys));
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
            else if (key == kEscape && EscapeAnswer(box.type) != 0)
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
        std::lock_guard screen(screenLock_);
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
    bool Handle(int code, bool wait) {
        UserAction action;
        action.kind = UserAction::Kind::Press;
        action.whileBusy = !wait;
        if (std::optional<Key> key = KeyOfTerminalCode(code)) {
            action.key = *key;
        } else if (code == KEY_F(5)) {
            NextDiskette();
            return true;
        } else if (code == KEY_MOUSE) {
            int row = 0, col = 0;
            if (!Clicked(&row, &col)) return false;
            int id = HitAt(controls_, row, col);
            if (id == 0) return false;
            action.kind = UserAction::Kind::Click;
            action.control = id;
        } else if (code == kCtrlC) {
            Interrupt();
        } else {
            if (code < 32 || code > 126) return false;
            Window* focus = code == ' ' ? WindowOf(win::GetFocus()) : nullptr;
            if (focus != nullptr && focus->kind == WindowKind::Button) {
                // A blank pressed on a button presses it, as the button's own keyboard does.
                action.key = Key::Space;
            } else {
                action.kind = UserAction::Kind::Type;
                action.text = std::string(1, static_cast<char>(code));
            }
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

    // Draws the whole screen into curses' picture of it, without sending it to the terminal.
    void Compose() {
        Cell caret;
        controls_.clear();
        canvas_.DrawScreenPixels();
        for (win::HWND top : TopLevelWindows()) {
            Window* w = WindowOf(top);
            if (w == nullptr || !IsShown(*w)) continue;
            if (w->kind == WindowKind::Dialog)
                canvas_.DrawDialog(*w, &controls_, &caret);
            else
                canvas_.DrawWindowTitle(*w);
        }
        canvas_.DrawStatus(helpNotes_.empty() ? KeyLines(kDialogKeys)
                                              : std::vector<std::string>{helpNotes_.back()});
        if (caret.row >= 0) {
            curs_set(1);
            move(caret.row, caret.col);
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
        painter_.Shown();
    }

    SCREEN* screen_ = nullptr;
    bool open_ = false;
    bool dirty_ = true;
    std::vector<std::string> helpNotes_;
    std::vector<HitArea> controls_;   // of the dialogs as last drawn
    std::vector<HitArea> boxButtons_; // of the message box as last drawn
    std::chrono::steady_clock::time_point lastDrawn_{};
    ConsoleCanvas canvas_;
    std::recursive_mutex screenLock_; // curses is used under it, by one thread at a time
    FramePainter painter_;
};

} // namespace

std::unique_ptr<FrontEnd> MakeConsoleFrontEnd() {
    auto console = std::make_unique<ConsoleFrontEnd>();
    if (!console->Open()) return nullptr;
    return console;
}

} // namespace hosted
