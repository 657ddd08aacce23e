// The scripted front end of the virtual PC: lets a test (or an answers file) play the user.
//
// Every message box is recorded; its answer comes from a handler the test installs, or else
// from a queue of answers. A box with neither is a scripting error, reported clearly; it never
// waits for an answer that cannot come.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace hosted {

struct MessageBoxEvent {
    win::HWND owner;
    std::string text;
    std::string caption;
    win::UINT type; // MB_* buttons and icon
};

// Makes the scripted front end the current one and clears its record and answers.
void UseScriptedFrontEnd();
// Answers the next message boxes in order (IDOK, IDCANCEL, IDYES, IDNO).
void QueueMessageBoxAnswer(int answer);
// Decides the answer of every message box while installed (takes precedence over the queue);
// it may act on the machine first, for example put the next diskette in.
void SetMessageBoxHandler(std::function<int(const MessageBoxEvent&)> handler);
// Every message box shown since UseScriptedFrontEnd, in order.
const std::vector<MessageBoxEvent>& MessageBoxesShown();

} // namespace hosted
