// The INI entries of the setup script, written at the end of an installation; the screen
// saver's activation and time-out are applied through SystemParametersInfo.
#pragma once

#include "platform/types.h"

namespace setup {

// Writes the entries INI1 to INI<NumINI> in order. Shows nothing; `owner` is not used.
bool WriteIniEntries(win::HWND owner);

} // namespace setup
