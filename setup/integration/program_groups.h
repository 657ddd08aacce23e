// The product's Program Manager groups and icons, created through a DDE conversation with
// Program Manager (service and topic "ProgMan").
#pragma once

#include "platform/ddeml.h"
#include "platform/types.h"

namespace setup {

inline constexpr const char* kProgmanName = "ProgMan";
inline constexpr const char* kDdeConnectFailedText =
    "DDEConnect Failed!  Unable to install Program Manager group and icons.";

// Creates the groups and icons of the script's Group<i> and Icon<j> sections and records the
// script's NumGroups in GroupCount once Program Manager has answered. When it does not answer,
// a message box owned by `owner` says so and the installation goes on.
bool CreateProgramGroups(win::HWND owner);

// Sends one command text as a synchronous execute transaction. Its outcome changes nothing in
// the installation; it is only written to the installation log.
void ExecuteProgmanCommand(win::HCONV conversation, const char* command, win::DWORD timeout);

// The DDE callback of the client: gives back the data handle it is given.
win::HDDEDATA WIN_CALLBACK DdeClientCallback(win::UINT type, win::UINT format,
                                             win::HCONV conversation, win::HSZ hsz1, win::HSZ hsz2,
                                             win::HDDEDATA data, win::ULONG_PTR data1,
                                             win::ULONG_PTR data2);

} // namespace setup
