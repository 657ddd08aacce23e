// How the integration steps read the setup script: one text or one number by section and key.
// The installer reads the installed copy of the script; tests hand in a table of values.
#pragma once

#include <functional>
#include <string>

namespace setup {

struct ScriptValues {
    // The value as text, at most capacity characters; empty when the key is missing.
    std::function<std::string(const std::string& section, const std::string& key, int capacity)>
        text;
    // The value as a signed 16-bit number; 0 when the key is missing.
    std::function<int(const std::string& section, const std::string& key)> number;
    // The path macros replaced anywhere in the value.
    std::function<std::string(const std::string& value)> expand;
};

} // namespace setup

namespace setup {

// The values of the script that SetupSession's ScriptPath names, with the path macros of the
// running installation.
ScriptValues InstalledScriptValues();

} // namespace setup
