/*
 * Builds the ScriptValues functions that connect the integration steps to the script reader and
 * the macro expansion.
 */
#include "setup/integration/script_values.h"

#include "setup/shell/path_macros.h"
#include "setup/shell/script.h"
#include "setup/shell/session.h"

namespace setup {

ScriptValues InstalledScriptValues() {
    // The two directories are asked for once, when the step starts.
    const std::string windowsDir = WindowsDirectory();
    const std::string systemDir = SystemDirectory();
    ScriptValues script;
    script.text = [](const std::string& section, const std::string& key, int capacity) {
        std::string value;
        ReadScriptText(section, key, capacity, value);
        return value;
    };
    script.number = [](const std::string& section, const std::string& key) {
        return static_cast<int>(ReadScriptInt(section, key));
    };
    // The directories are captured by copy because the function outlives this call. DestDir is
    // instead looked up in the session at each expansion, so a later change to it takes effect.
    script.expand = [windowsDir, systemDir](const std::string& value) {
        return ExpandPathMacros(value, Session().DestDir.view(), windowsDir, systemDir);
    };
    return script;
}

} // namespace setup
