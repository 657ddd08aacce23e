/*
 * Checks how one INI entry is classified and read, without a virtual PC or any file. TableScript
 * supplies the three callbacks of setup::ScriptValues from a map, so ReadIniEntry can be run on
 * values held in memory.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "setup/integration/ini_values.h"

namespace {

// The setting names are found anywhere in the key and in either letter case. They count only when
// the first argument is true: with false, even ScreenSaveActive is a plain private entry.
TEST(IniValues, Classification) {
    using K = setup::IniEntryKind;
    EXPECT_EQ(setup::ClassifyIniEntry(true, "ScreenSaveActive"), K::ScreenSaveActive);
    EXPECT_EQ(setup::ClassifyIniEntry(true, "screensavetimeout"), K::ScreenSaveTimeOut);
    EXPECT_EQ(setup::ClassifyIniEntry(true, "MyScreenSaveTimeOutX"), K::ScreenSaveTimeOut);
    // A key holding both names is taken as ScreenSaveActive, although the time-out name comes
    // first in it.
    EXPECT_EQ(setup::ClassifyIniEntry(true, "ScreenSaveTimeOutScreenSaveActive"),
              K::ScreenSaveActive);
    EXPECT_EQ(setup::ClassifyIniEntry(true, "Wallpaper"), K::WinIni);
    EXPECT_EQ(setup::ClassifyIniEntry(false, "ScreenSaveActive"), K::PrivateFile);
}

// A script given as a table; texts are cut to their capacity as the profile reader does.
setup::ScriptValues
TableScript(const std::map<std::pair<std::string, std::string>, std::string>& values) {
    setup::ScriptValues script;
    // The map is captured by value because the callbacks are returned and outlive the parameter.
    script.text = [values](const std::string& section, const std::string& key, int capacity) {
        auto found = values.find({section, key});
        return found == values.end() ? std::string() : found->second.substr(0, capacity);
    };
    script.number = [values](const std::string& section, const std::string& key) {
        auto found = values.find({section, key});
        return found == values.end() ? 0 : std::stoi(found->second);
    };
    // %PROG% becomes a folder that is itself called WIN.INI, so %PROG%A.INI contains that name
    // only after expansion. Neither replacement contains a macro, so both loops end.
    script.expand = [](const std::string& value) {
        std::string result = value;
        for (std::size_t at; (at = result.find("%WIN%")) != std::string::npos;)
            result.replace(at, 5, "C:\\WINDOWS");
        for (std::size_t at; (at = result.find("%PROG%")) != std::string::npos;)
            result.replace(at, 6, "C:\\WIN.INI\\");
        return result;
    };
    return script;
}

// If the name as read already contains WIN.INI, the file is kept unexpanded, as in %WIN%\WIN.INI.
// Otherwise the expanded name is used and searched again. The search respects letter case, so
// win.ini is a private file.
TEST(IniValues, WinIniIsTheFileNameAsReadOrAfterExpansion) {
    struct Case {
        std::string file;
        setup::IniEntryKind kind;
        std::string usedFile;
    };
    const Case cases[] = {
        {"WIN.INI", setup::IniEntryKind::ScreenSaveActive, "WIN.INI"},
        {"%WIN%\\WIN.INI", setup::IniEntryKind::ScreenSaveActive, "%WIN%\\WIN.INI"},
        {"win.ini", setup::IniEntryKind::PrivateFile, "win.ini"},
        {"%PROG%A.INI", setup::IniEntryKind::ScreenSaveActive, "C:\\WIN.INI\\A.INI"},
        {"%WIN%\\SYSTEM.INI", setup::IniEntryKind::PrivateFile, "C:\\WINDOWS\\SYSTEM.INI"},
    };
    for (const Case& c : cases) {
        setup::IniEntry entry;
        ASSERT_TRUE(setup::ReadIniEntry(1,
                                        TableScript({{{"INI1", "INIFile"}, c.file},
                                                     {{"INI1", "AppName"}, "windows"},
                                                     {{"INI1", "KeyName"}, "ScreenSaveActive"},
                                                     {{"INI1", "Entry"}, "$FFFF0001"}}),
                                        entry));
        EXPECT_EQ(entry.kind, c.kind) << c.file;
        EXPECT_EQ(entry.file, c.usedFile) << c.file;
        // The low 16 bits of $FFFF0001 are 1. The setting is filled in for private files too.
        EXPECT_EQ(entry.setting, 1) << c.file;
    }
}

} // namespace
