// The system parameters of the virtual PC that SystemParametersInfo sets, as the running
// Windows holds them (tests read them back here).
#pragma once

#include <optional>

#include "platform/types.h"

namespace hosted {

struct ScreenSaverSettings {
    std::optional<bool> active;              // SPI_SETSCREENSAVEACTIVE
    std::optional<win::UINT> timeOutSeconds; // SPI_SETSCREENSAVETIMEOUT
    int winIniChangeNotices = 0;             // calls with SPIF_SENDWININICHANGE
};

// The live screen-saver settings: each value as SystemParametersInfo set it last, or none when
// it was not set since the start of the process (or the last reset).
const ScreenSaverSettings& LiveScreenSaverSettings();
void ResetScreenSaverSettings();

} // namespace hosted
