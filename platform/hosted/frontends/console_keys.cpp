#include "platform/hosted/frontends/console_keys.h"

// Last, and without its function-like macros: curses defines TRUE, FALSE and names such as
// clear() that would clash with the code above.
#define NCURSES_NOMACROS
#include <curses.h>

namespace hosted {
namespace {

struct TerminalKey {
    int code;
    Key key;
};

constexpr int kEscape = 27;
constexpr int kDelete = 127; // what many terminals send for Backspace
constexpr int kCtrlH = 8;

constexpr TerminalKey kTerminalKeys[] = {
    {'\t', Key::Tab},
    {KEY_BTAB, Key::ShiftTab},
    {'\r', Key::Enter},
    {'\n', Key::Enter},
    {KEY_ENTER, Key::Enter},
    {kEscape, Key::Escape},
    {KEY_BACKSPACE, Key::Backspace},
    {kDelete, Key::Backspace},
    {kCtrlH, Key::Backspace},
    {KEY_DC, Key::Delete},
    {KEY_LEFT, Key::Left},
    {KEY_RIGHT, Key::Right},
    {KEY_UP, Key::Up},
    {KEY_DOWN, Key::Down},
    {KEY_HOME, Key::Home},
    {KEY_END, Key::End},
};

} // namespace

std::optional<Key> KeyOfTerminalCode(int code) {
    for (const TerminalKey& key : kTerminalKeys)
        if (key.code == code) return key.key;
    return std::nullopt;
}

} // namespace hosted
