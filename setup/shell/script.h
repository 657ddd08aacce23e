// Reading the setup script: one value by section and key, from the file that the session's
// ScriptPath names at the moment of the call, or from a file named in the call.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

namespace setup {

// The value as text, at most capacity characters (a longer value is cut), into value; returns
// the number of characters obtained. A missing key and an empty value both give 0.
int ReadScriptText(const std::string& section, const std::string& key, int capacity,
                   std::string& value);
// The value as a signed 16-bit number; 0 when the key is missing.
win::SHORT ReadScriptInt(const std::string& section, const std::string& key);
// The same two from the script file at scriptPath (an ANSI DOS path) rather than the session's.
int ReadScriptFileText(const std::string& scriptPath, const std::string& section,
                       const std::string& key, int capacity, std::string& value);
win::SHORT ReadScriptFileInt(const std::string& scriptPath, const std::string& section,
                             const std::string& key);
// True when the script file at scriptPath has the section with at least one key in it (an
// empty section, like a missing one, gives no value to any reader).
bool ScriptFileHasSection(const std::string& scriptPath, const std::string& section);

// The number of a script text such as TotalSize: leading blanks skipped, then an optional + or
// -, then decimal digits, or $ and hexadecimal digits (either case) whose value fits in 32 bits
// and is taken as the 32-bit pattern ($FFFFFFFF is -1). The whole text must be used up: any
// other character (a trailing blank too), an empty text, a decimal value outside the signed
// 32-bit range or a hexadecimal one wider than 32 bits give 0.
win::LONG ScriptTextToLong(std::string_view text);

// The script beside the program: the program's file name with the first ".EXE" (capitals
// only) replaced by ".INI", the rest of the name dropped. A name without ".EXE" gets ".INI" in
// place of the extension of its last part, or appended when that part has none.
std::string ScriptPathForProgram(std::string_view programFileName);

} // namespace setup
