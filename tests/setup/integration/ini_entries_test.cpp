/*
 * Runs setup::WriteIniEntries on installed scripts built from tables and checks what it leaves
 * behind. ScriptOf turns a list of entries into the script text, the fixture puts it on the
 * virtual PC, and the step runs between StartInstallLog and FinishInstallLog. The results are then
 * read back from the INI files, the live screen saver settings, the log lines and the list of
 * message boxes. The table tests run all their cases on one virtual PC, so each pass first clears
 * what the previous one could have left.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/hosted/dosfs/faults.h"
#include "platform/hosted/user/system_parameters.h"
#include "platform/kernel.h"
#include "setup/integration/ini_entries.h"
#include "tests/setup/integration/integration_fixture.h"
#include "tests/support/install_log_lines.h"

namespace {

// One [INIn] section of the script, whose keys INIFile, AppName, KeyName and Entry take these
// fields in this order. ScriptOf leaves out the line of any field that is empty, not only that of
// the value.
struct Entry {
    std::string file, app, key, value; // an empty value is left out of the script
};

// One key to read back after the step has run. The file is a full DOS path with no macros, so a
// wrong expansion shows up as a missing key.
struct Expect {
    std::string file; // DOS path of the INI file
    std::string section, key;
    std::optional<std::string> value; // nullopt: the key must be missing
};

// A script, the keys it must produce and its effect on the running system. An empty active or
// timeOut means that the live setting must still be unset after the run, which is not the same as
// false or 0.
struct IniCase {
    const char* what;
    std::vector<Entry> entries;
    std::vector<Expect> expected;
    std::optional<bool> active;      // live screen saver activation afterwards
    std::optional<unsigned> timeOut; // live time-out afterwards
};

const char* kWinIni = "C:\\WINDOWS\\WIN.INI";

// The three time-outs of 300 come from different texts: plain 300, $12C in hexadecimal (256 + 44),
// and 65836, which keeps 65836 - 65536. The text 300s counts as 0, and that 0 is still applied. A
// time-out for [Desktop] ends up under [windows], and the [Desktop] key must stay missing. With
// win.ini in small letters nothing is converted or applied: $1 is stored as text and the live
// activation stays unset.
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

// Numbers the sections from 1 and counts incomplete entries in NumINI too. For three entries whose
// second has no key, the script says NumINI=3 and [INI2] simply has no KeyName line, so the step
// has to get past the gap to reach [INI3].
std::string ScriptOf(const std::vector<Entry>& entries) {
    std::string script = "[Requirements]\nNumINI=" + std::to_string(entries.size()) + "\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        script += "[INI" + std::to_string(i + 1) + "]\n";
        // Pointers avoid copying the strings; they stay valid because the entries outlive the
        // loop.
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
    // The base class has to run first, as it prepares the virtual PC and the session. The screen
    // saver settings are reset here as well, so that a test which does not do it itself starts
    // with none applied.
    void SetUp() override {
        InstalledScript::SetUp();
        hosted::ResetScreenSaverSettings();
    }
    std::string LogPath() const { return pc.Root() + "/install.log"; }
};

TEST_F(IniEntries, Cases) {
    for (const IniCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        // The settings and the count of change notices outlive a pass. Without this reset the
        // notices would add up, and a case that expects an unset value would see that of an
        // earlier case.
        hosted::ResetScreenSaverSettings();
        std::error_code ignored;
        // A WIN.INI left by the previous case could satisfy this one's expectations. The overload
        // with an error code does not throw if the removal fails. The other INI files stay, which
        // works because no two cases share one.
        std::filesystem::remove(pc.HostPath(kWinIni), ignored);
        Script(ScriptOf(c.entries));
        test_support::StartInstallLog(LogPath());
        EXPECT_TRUE(setup::WriteIniEntries(nullptr));
        const test_support::LoggedLines log = test_support::FinishInstallLog();
        // The message is evaluated only when the check fails, and then there is at least one
        // problem, so front() is never called on an empty list.
        EXPECT_TRUE(log.problems.empty()) << log.problems.front();
        for (const Expect& e : c.expected) {
            char buffer[256] = {};
            // The default text tells a missing key from one that is present but empty.
            win::GetPrivateProfileString(e.section.c_str(), e.key.c_str(), "<missing>", buffer,
                                         sizeof buffer, e.file.c_str());
            EXPECT_EQ(buffer, e.value.value_or("<missing>")) << e.file << " " << e.key;
        }
        const hosted::ScreenSaverSettings& live = hosted::LiveScreenSaverSettings();
        EXPECT_EQ(live.active, c.active);
        EXPECT_EQ(live.timeOutSeconds, c.timeOut);
        // One notice is due for each setting applied. The optionals are tested for being present,
        // not for their value: the 300s case expects a time-out of 0 and still one notice.
        EXPECT_EQ(live.winIniChangeNotices, (c.active ? 1 : 0) + (c.timeOut ? 1 : 0));
        EXPECT_TRUE(hosted::MessageBoxesShown().empty());
    }
}

// Entries go out in the order of their numbers: two keys of one section appear in that order.
TEST_F(IniEntries, WrittenInOrderAndWinIniFlushedToDisk) {
    // Zeta comes before Alpha on purpose: a writer that sorted the keys would turn them round and
    // fail the test.
    Script(ScriptOf({{"%PROG%ORDER.INI", "S", "Zeta", "1"},
                     {"%PROG%ORDER.INI", "S", "Alpha", "2"},
                     {"WIN.INI", "Desktop", "Wallpaper", "KIVO.BMP"}}));
    setup::WriteIniEntries(nullptr);
    const std::string order = pc.ReadFile("C:\\KIVO\\ORDER.INI");
    ASSERT_NE(order.find("Zeta=1"), std::string::npos);
    EXPECT_LT(order.find("Zeta=1"), order.find("Alpha=2"));
    // Reads the file itself and not through the profile calls, so a value that was only held in
    // memory would not be enough.
    EXPECT_NE(pc.ReadFile(kWinIni).find("Wallpaper=KIVO.BMP"), std::string::npos);
}

// An entry that Windows did not write makes the step fail with one problem line naming it; the
// entries after it are written all the same.
TEST_F(IniEntries, EntriesNotWrittenAreToldAndTheRestStillWritten) {
    // The problems are listed in the order of the entries they belong to. The function arrange
    // sets up the obstacle and runs once the script is in place.
    struct FailureCase {
        const char* what;
        std::vector<Entry> entries; // the last one is always written
        std::function<void(test_support::VirtualPc&)> arrange;
        std::vector<std::string> problems;
    };
    const Entry last = {"%PROG%LAST.INI", "S", "Last", "1"};
    // The returned function runs long after this call, so it keeps its own copy of the text; for
    // the file it keeps only the pointer, which must refer to a string that lasts, such as a
    // literal. The attribute is set last, once the content is there.
    const auto readOnly = [](const char* file, const std::string& text) {
        return [file, text](test_support::VirtualPc& pc) {
            pc.WriteFile(file, text);
            win::DosSetAttributes(file, win::DOS_ATTR_READONLY);
        };
    };
    // In the WIN.INI case three of four entries fail. The two screen saver settings have their own
    // wording in the log, while Wallpaper is reported like an entry of a private file.
    const std::vector<FailureCase> cases = {
        {"a read-only private file",
         {{"%PROG%KIVO.INI", "Show", "Folder", "%PROG%"}, last},
         readOnly("C:\\KIVO\\KIVO.INI", "[Show]\r\nFolder=A:\\\r\n"),
         {"INI entry [Show] Folder=C:\\KIVO\\ not written to C:\\KIVO\\KIVO.INI"}},
        {"a private file on a full disk",
         {{"%PROG%KIVO.INI", "Show", "Folder", "%PROG%"}, last},
         [](test_support::VirtualPc&) { hosted::InjectShortWrite(1, 3, "KIVO.INI"); },
         {"INI entry [Show] Folder=C:\\KIVO\\ not written to C:\\KIVO\\KIVO.INI"}},
        {"a private file in a directory that does not exist",
         {{"%PROG%NONE\\KIVO.INI", "Show", "Folder", "1"}, last},
         [](test_support::VirtualPc&) {},
         {"INI entry [Show] Folder=1 not written to C:\\KIVO\\NONE\\KIVO.INI"}},
        {"a read-only WIN.INI: its entry and both screen-saver settings",
         {{"WIN.INI", "windows", "ScreenSaveActive", "1"},
          {"WIN.INI", "windows", "ScreenSaveTimeOut", "300"},
          {"WIN.INI", "Desktop", "Wallpaper", "%PROG%KIVO.BMP"},
          last},
         readOnly(kWinIni, "[windows]\r\nScreenSaveActive=0\r\n"),
         {"screen saver active 1 not set", "screen saver time-out 300 not set",
          "INI entry [Desktop] Wallpaper=C:\\KIVO\\KIVO.BMP not written to WIN.INI"}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Attributes are cleared before deleting, because DOS does not delete a read-only file.
        // LAST.INI must go too, or its value from the previous case would hide a failure to write
        // it now. The results are ignored, as the files need not exist.
        for (const char* file : {kWinIni, "C:\\KIVO\\KIVO.INI", "C:\\KIVO\\LAST.INI"}) {
            win::DosSetAttributes(file, win::DOS_ATTR_NORMAL);
            win::DosDelete(file);
        }
        Script(ScriptOf(c.entries));
        // The obstacle comes after the script is written, so that it can only affect the step
        // under test.
        c.arrange(pc);
        test_support::StartInstallLog(LogPath());
        const bool written = setup::WriteIniEntries(nullptr);
        const test_support::LoggedLines log = test_support::FinishInstallLog();
        // Disarmed before the checks and the next pass, so that a fault which was not used up
        // cannot spoil a later write.
        hosted::ClearInjectedFaults();
        EXPECT_FALSE(written);
        EXPECT_EQ(log.problems, c.problems);
        EXPECT_EQ(log.all.size(), c.entries.size()) << "one line for each entry";
        EXPECT_EQ(log.all.back(), "INI C:\\KIVO\\LAST.INI [S] Last=1: written");
        char value[8] = {};
        win::GetPrivateProfileString("S", "Last", "", value, sizeof value, "C:\\KIVO\\LAST.INI");
        EXPECT_STREQ(value, "1");
        EXPECT_TRUE(hosted::MessageBoxesShown().empty());
    }
    // The last case leaves WIN.INI read-only, and no further pass follows to undo it.
    win::DosSetAttributes(kWinIni, win::DOS_ATTR_NORMAL);
    win::DosSetAttributes("C:\\KIVO\\KIVO.INI", win::DOS_ATTR_NORMAL);
}

// The section [INI1] is complete, but without NumINI it is not looked at: the count alone decides
// how many sections are processed, and its absence is no failure.
TEST_F(IniEntries, NoCountWritesNothing) {
    Script("[Requirements]\n[INI1]\nINIFile=%PROG%C.INI\nAppName=S\nKeyName=K\nEntry=1\n");
    EXPECT_TRUE(setup::WriteIniEntries(nullptr));
    EXPECT_FALSE(pc.Exists("C:\\KIVO\\C.INI"));
    EXPECT_FALSE(pc.Exists(kWinIni));
}

} // namespace
