// The INI entries of the setup script: which kind each entry is, and the number a screen-saver
// entry sets.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"
#include "setup/shell/script_values.h"

namespace setup {

enum class IniEntryKind {
    PrivateFile,       // WritePrivateProfileString on the named file
    ScreenSaveActive,  // WIN.INI, applied through SystemParametersInfo
    ScreenSaveTimeOut, // WIN.INI, applied through SystemParametersInfo
    WinIni,            // WIN.INI through WriteProfileString, then flushed
};

struct IniEntry {
    IniEntryKind kind;
    std::string file;    // as read when it names WIN.INI, else expanded
    std::string section; // as read
    std::string key;     // as read
    std::string value;   // expanded
    win::WORD setting;   // the screen-saver setting: the low 16 bits of the value's number,
                         // read like the script's TotalSize (decimal or "$" hexadecimal)
};

// WIN.INI is recognised by the capital letters "WIN.INI" anywhere in the file name; the
// screen-saver keys by "SCREENSAVEACTIVE" (tested first) or "SCREENSAVETIMEOUT" anywhere in the
// key with its letters a to z capitalised.
IniEntryKind ClassifyIniEntry(bool namesWinIni, std::string_view key);

// Reads section INI<number>. False when one of its four values is empty: the entry is skipped.
bool ReadIniEntry(int number, const ScriptValues& script, IniEntry& entry);

} // namespace setup
