// The INI entries of the setup script, written at the end of an installation; the screen
// saver's activation and time-out are applied through SystemParametersInfo.
#pragma once

#include "platform/types.h"

namespace setup {

// Writes the entries INI1 to INI<NumINI> in order. Shows nothing; `owner` is not used. True
// when Windows wrote every entry that was not skipped. False when a WritePrivateProfileString,
// a WriteProfileString or its flush, or a SystemParametersInfo gave FALSE; each such entry is
// one problem line in the installation log, and the entries after it are written all the same.
bool WriteIniEntries(win::HWND owner);

} // namespace setup
