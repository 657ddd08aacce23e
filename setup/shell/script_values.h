// A setup script as its readers see it: one text or one number by section and key, and the
// path macros of the installation it belongs to. The installer reads the installed copy of the
// script; the tool reads a script on a diskette; tests hand in a table of values.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace setup {

struct ScriptValues {
    // The value as text, at most capacity characters; empty when the key is missing.
    std::function<std::string(const std::string& section, const std::string& key, int capacity)>
        text;
    // The value as a signed 16-bit number; 0 when the key is missing.
    std::function<int(const std::string& section, const std::string& key)> number;
    // The path macros replaced anywhere in the value.
    std::function<std::string(const std::string& value)> expand;
    // Whether the script has the section, with a key in it.
    std::function<bool(const std::string& section)> hasSection;
};

// The values of the script file at scriptPath (an ANSI DOS path), with %PROG%, %WIN% and %SYS%
// standing for the three directories given (each may lack its closing backslash).
ScriptValues ScriptFileValues(const std::string& scriptPath, std::string_view destDir,
                              std::string_view windowsDir, std::string_view systemDir);

// The values of the script that SetupSession's ScriptPath names, with the path macros of the
// running installation (the Windows and system directories asked for once, here).
ScriptValues InstalledScriptValues();

} // namespace setup
