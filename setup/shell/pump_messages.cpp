/*
 * Empties the message queue without blocking. PM_REMOVE takes WM_QUIT out too, hence the second
 * posting, which keeps its exit code.
 */
#include "setup/shell/pump_messages.h"

#include "platform/user.h"

namespace setup {

void PumpMessages() {
    win::MSG message{};
    while (win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE)) {
        if (message.message == win::WM_QUIT) {
            win::PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        win::TranslateMessage(&message);
        win::DispatchMessage(&message);
    }
}

} // namespace setup
