// The console front end's keyboard: the terminal's key codes (curses) that stand for the user's
// keys of the dialogs.
#pragma once

#include <optional>

#include "platform/hosted/frontends/scripted.h"

namespace hosted {

// The key a terminal key code stands for, or nothing: letters and signs are typed rather than
// pressed, and F5, the mouse and Ctrl+C are the front end's own.
std::optional<Key> KeyOfTerminalCode(int code);

} // namespace hosted
