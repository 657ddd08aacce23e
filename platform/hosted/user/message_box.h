// What the front ends need to know of a message box. Internal to the hosted platform.
#pragma once

#include <string>
#include <vector>

#include "platform/hosted/frontends/scripted.h"
#include "platform/types.h"

namespace hosted {

// The buttons of a box type, in the order shown (IDOK, IDCANCEL, IDYES, IDNO, IDRETRY).
std::vector<int> MessageBoxButtons(win::UINT type);
// "OK", "Cancel", "Yes", "No", "Retry"; empty for another value.
std::string AnswerName(int answer);
// The answer of a button name, compared without regard to case; 0 for none.
int AnswerOf(const std::string& name);
// "stop", "question", "exclamation", "information", or empty.
std::string IconName(win::UINT type);
// The box as the transcript names it: caption, icon, buttons and text.
std::string DescribeMessageBox(const MessageBoxEvent& box);
// The button that Escape gives (Cancel, or OK in a box with OK alone); 0 when none.
int EscapeAnswer(win::UINT type);

} // namespace hosted
