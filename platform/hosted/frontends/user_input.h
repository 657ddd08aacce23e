// Playing the user: a user action turned into the input messages Windows would produce.
// Internal to the hosted platform; both front ends use it.
#pragma once

#include <string>

#include "platform/hosted/frontends/scripted.h"
#include "platform/types.h"

namespace hosted {

// The dialog the user works in: the topmost shown dialog that takes input; null for none.
win::HWND ActiveDialog();
// Posts the messages of one action. False with the cause when the action has nothing to act
// on (no dialog, no such control, nothing has the focus, no such diskette). A click on a
// disabled button is no fault: it is recorded and has no effect, as for a user.
bool PlayUserAction(const UserAction& action, std::string* error);
// A short description of an action for the transcript ("click 100", "type \"C:\\X\"").
std::string DescribeAction(const UserAction& action);

} // namespace hosted
