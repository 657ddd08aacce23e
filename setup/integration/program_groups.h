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
// a message box owned by `owner` says so and the installation goes on. True when Program
// Manager answered and carried out every command that must succeed (all but a ReplaceItem, and
// the closing ShowGroup of a group that got no command). False when DDE could not be started,
// Program Manager did not answer, or a CreateGroup, AddItem or ShowGroup was refused or timed
// out; the remaining commands are sent all the same. Each such failure is one problem line in
// the installation log.
bool CreateProgramGroups(win::HWND owner);

// Sends one command text as a synchronous execute transaction. True when Program Manager
// carried it out (a non-null result); false when it refused it or did not answer within
// `timeout` milliseconds (DdeGetLastError tells which). Writes nothing to the log.
bool ExecuteProgmanCommand(win::HCONV conversation, const char* command, win::DWORD timeout);

// The DDE callback of the client: gives back the data handle it is given.
win::HDDEDATA WIN_CALLBACK DdeClientCallback(win::UINT type, win::UINT format,
                                             win::HCONV conversation, win::HSZ hsz1, win::HSZ hsz2,
                                             win::HDDEDATA data, win::ULONG_PTR data1,
                                             win::ULONG_PTR data2);

} // namespace setup
