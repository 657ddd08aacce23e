/*
 * Binds the script readers and the macro expansion into the functions of a ScriptValues, so that
 * its users need neither path nor session.
 */
#include "setup/shell/script_values.h"

#include "setup/shell/path_macros.h"
#include "setup/shell/script.h"
#include "setup/shell/session.h"

namespace setup {

ScriptValues ScriptFileValues(const std::string& scriptPath, std::string_view destDir,
                              std::string_view windowsDir, std::string_view systemDir) {
    ScriptValues script;
    // The path is captured by value, as the function outlives this call.
    script.text = [scriptPath](const std::string& section, const std::string& key, int capacity) {
        std::string value;
        ReadScriptFileText(scriptPath, section, key, capacity, value);
        return value;
    };
    script.number = [scriptPath](const std::string& section, const std::string& key) {
        return static_cast<int>(ReadScriptFileInt(scriptPath, section, key));
    };
    script.hasSection = [scriptPath](const std::string& section) {
        return ScriptFileHasSection(scriptPath, section);
    };
    // The directories arrive as views, so each is copied into a string that the function owns.
    script.expand = [dest = std::string(destDir), windows = std::string(windowsDir),
                     system = std::string(systemDir)](const std::string& value) {
        return ExpandPathMacros(value, dest, windows, system);
    };
    return script;
}

// The path and the directories are copied now: a later change of ScriptPath or DestDir does not
// reach the values returned.
ScriptValues InstalledScriptValues() {
    const SetupSession& session = Session();
    return ScriptFileValues(session.ScriptPath.str(), session.DestDir.view(), WindowsDirectory(),
                            SystemDirectory());
}

} // namespace setup
