/*
 * Each case is written as an installation script, run through setup::WriteIniEntries on the
 * virtual PC and read back from the INI files with the profile calls. Entries that reach the
 * screen saver are also checked in the hosted platform's live settings and in its count of change
 * notices. ScriptOf builds the script text and the fixture's Script installs it, which has to
 * happen before WriteIniEntries reads it. Two further tests look at the written files directly,
 * for the order of the keys and for a script that gives no count.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/hosted/user/system_parameters.h"
#include "platform/kernel.h"
#include "setup/integration/ini_entries.h"
#include "tests/setup/integration/integration_fixture.h"

namespace {

// One [INIn] section of the script. ScriptOf leaves out the line of every empty field, not just of
// an empty value, so a case can describe an entry without file, section or key.
struct Entry {
    std::string file, app, key, value; // an empty value is left out of the script
};

struct Expect {
    std::string file; // DOS path of the INI file
    std::string section, key;
    std::optional<std::string> value; // nullopt: the key must be missing
};

// The two optionals do double duty: nullopt means that the live setting must be untouched, and
// each one that holds a value also adds one expected WIN.INI change notice.
struct IniCase {
    const char* what;
    std::vector<Entry> entries;
    std::vector<Expect> expected;
    std::optional<bool> active;      // live screen saver activation afterwards
    std::optional<unsigned> timeOut; // live time-out afterwards
};

const char* kWinIni = "C:\\WINDOWS\\WIN.INI";

// Numbers in the cases: $12C is 1*256 + 2*16 + 12 = 300, and 65836 - 65536 = 300 is what the low
// 16 bits keep. Text that is no number, such as 300s, gives 0 and is still applied. A time-out
// given for section Desktop ends up under windows, and Desktop stays without the key.
std::vector<IniCase> Cases() {
    return {
        {"activation through SystemParametersInfo",
         {{"WIN.INI", "windows", "ScreenSaveActive", "1"}},
         {{kWinIni, "windows", "ScreenSaveActive", "1"}},
         true,
         std::nullopt},
        {"time-out applied whatever the section",
         {{"WIN.INI", "Desktop", "ScreenSaveTimeOut", "300"}},
         {{kWinIni, "windows", "ScreenSaveTimeOut", "300"},
          {kWinIni, "Desktop", "ScreenSaveTimeOut", std::nullopt}},
         std::nullopt,
         300},
        {"hexadecimal time-out",
         {{"%WIN%\\WIN.INI", "windows", "screensavetimeout", "$12C"}},
         {{kWinIni, "windows", "ScreenSaveTimeOut", "300"}},
         std::nullopt,
         300},
        {"time-out that is no number",
         {{"C:\\WINDOWS\\WIN.INI", "windows", "ScreenSaveTimeOut", "300s"}},
         {{kWinIni, "windows", "ScreenSaveTimeOut", "0"}},
         std::nullopt,
         0},
        {"time-out keeps its low 16 bits",
         {{"WIN.INI", "windows", "ScreenSaveTimeOut", "65836"}},
         {{kWinIni, "windows", "ScreenSaveTimeOut", "300"}},
         std::nullopt,
         300},
        {"other WIN.INI keys are written as text",
         {{"WIN.INI", "Desktop", "Wallpaper", "%PROG%KIVO.BMP"}},
         {{kWinIni, "Desktop", "Wallpaper", "C:\\KIVO\\KIVO.BMP"}},
         std::nullopt,
         std::nullopt},
        {"win.ini in small letters is a private file",
         {{"win.ini", "windows", "ScreenSaveActive", "$1"}},
         {{kWinIni, "windows", "ScreenSaveActive", "$1"}},
         std::nullopt,
         std::nullopt},
        {"SYSTEM.INI is a private file",
         {{"%WIN%\\SYSTEM.INI", "boot", "ScreenSaveTimeOut", "60"}},
         {{"C:\\WINDOWS\\SYSTEM.INI", "boot", "ScreenSaveTimeOut", "60"}},
         std::nullopt,
         std::nullopt},
        {"macros in file and value",
         {{"%PROG%TOOL.INI", "Paths", "Data", "%PROG%DATA"},
          {"%PROG%\\TOOL.INI", "Paths", "Windows", "%WIN%"}},
         {{"C:\\KIVO\\TOOL.INI", "Paths", "Data", "C:\\KIVO\\DATA"},
          {"C:\\KIVO\\TOOL.INI", "Paths", "Windows", "C:\\WINDOWS"}},
         std::nullopt,
         std::nullopt},
        {"an empty key between two good entries",
         {{"%PROG%A.INI", "S", "First", "1"},
          {"%PROG%A.INI", "S", "", "2"},
          {"%PROG%A.INI", "S", "Third", "3"}},
         {{"C:\\KIVO\\A.INI", "S", "First", "1"}, {"C:\\KIVO\\A.INI", "S", "Third", "3"}},
         std::nullopt,
         std::nullopt},
        {"no file, no section, no value",
         {{"", "S", "K", "1"}, {"%PROG%B.INI", "", "K", "1"}, {"%PROG%B.INI", "S", "K", ""}},
         {{"C:\\KIVO\\B.INI", "S", "K", std::nullopt}},
         std::nullopt,
         std::nullopt},
    };
}

// NumINI counts all entries, incomplete ones too, and the sections are numbered from 1. Three
// entries whose second has no key give NumINI=3 and an [INI2] without a KeyName line, so the third
// is reached only if the writer skips the second and goes on.
std::string ScriptOf(const std::vector<Entry>& entries) {
    std::string script = "[Requirements]\nNumINI=" + std::to_string(entries.size()) + "\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        script += "[INI" + std::to_string(i + 1) + "]\n";
        const std::pair<const char*, const std::string*> keys[] = {{"INIFile", &entries[i].file},
                                                                   {"AppName", &entries[i].app},
                                                                   {"KeyName", &entries[i].key},
                                                                   {"Entry", &entries[i].value}};
        for (const auto& [key, value] : keys)
            if (!value->empty()) script += std::string(key) + "=" + *value + "\n";
    }
    return script;
}

class IniEntries : public integration_fixture::InstalledScript {
  protected:
    void SetUp() override {
        // The base class has to run first: it creates the session and the folder C:\KIVO that the
        // script is written to.
        InstalledScript::SetUp();
        hosted::ResetScreenSaverSettings();
    }
};

TEST_F(IniEntries, Cases) {
    for (const IniCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        // All cases share one fixture, so what one leaves behind would meet the next. Several
        // expect the same 300 under the same key, and an old WIN.INI or live value could satisfy
        // them without anything being written.
        hosted::ResetScreenSaverSettings();
        std::error_code ignored;
        std::filesystem::remove(pc.HostPath(kWinIni), ignored);
        Script(ScriptOf(c.entries));
        setup::WriteIniEntries(nullptr);
        for (const Expect& e : c.expected) {
            // The default text tells a missing key from one that is present but empty.
            char buffer[256] = {};
            win::GetPrivateProfileString(e.section.c_str(), e.key.c_str(), "<missing>", buffer,
                                         sizeof buffer, e.file.c_str());
            EXPECT_EQ(buffer, e.value.value_or("<missing>")) << e.file << " " << e.key;
        }
        const hosted::ScreenSaverSettings& live = hosted::LiveScreenSaverSettings();
        EXPECT_EQ(live.active, c.active);
        EXPECT_EQ(live.timeOutSeconds, c.timeOut);
        // The test is whether the optional holds a value, not what the value is: a time-out of 0
        // still counts as one notice.
        EXPECT_EQ(live.winIniChangeNotices, (c.active ? 1 : 0) + (c.timeOut ? 1 : 0));
        EXPECT_TRUE(hosted::MessageBoxesShown().empty());
    }
}

// Entries go out in the order of their numbers: two keys of one section appear in that order.
TEST_F(IniEntries, WrittenInOrderAndWinIniFlushedToDisk) {
    // Zeta stands before Alpha so that writing the keys in alphabetical order would fail.
    Script(ScriptOf({{"%PROG%ORDER.INI", "S", "Zeta", "1"},
                     {"%PROG%ORDER.INI", "S", "Alpha", "2"},
                     {"WIN.INI", "Desktop", "Wallpaper", "KIVO.BMP"}}));
    setup::WriteIniEntries(nullptr);
    const std::string order = pc.ReadFile("C:\\KIVO\\ORDER.INI");
    ASSERT_NE(order.find("Zeta=1"), std::string::npos);
    EXPECT_LT(order.find("Zeta=1"), order.find("Alpha=2"));
    EXPECT_NE(pc.ReadFile(kWinIni).find("Wallpaper=KIVO.BMP"), std::string::npos);
}

// The [INI1] section is complete, so the absent NumINI alone is what keeps it from being written.
TEST_F(IniEntries, NoCountWritesNothing) {
    Script("[Requirements]\n[INI1]\nINIFile=%PROG%C.INI\nAppName=S\nKeyName=K\nEntry=1\n");
    setup::WriteIniEntries(nullptr);
    EXPECT_FALSE(pc.Exists("C:\\KIVO\\C.INI"));
    EXPECT_FALSE(pc.Exists(kWinIni));
}

} // namespace
