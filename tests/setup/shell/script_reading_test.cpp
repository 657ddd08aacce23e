/*
 * Checks how setup script values are read from INI files on a virtual PC, by two routes.
 * ReadScriptText and ReadScriptInt go to whatever file the session's ScriptPath names at the time
 * of the call, while ScriptFileValues is given a file by name and is then passed to the functions
 * that build whole records, such as ReadFileEntry and ReadGroup. The tests put their scripts on
 * the virtual PC first and then compare what comes back. The session is shared state, so it has to
 * be created before ScriptPath is set and is released after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "setup/shell/script.h"
#include "setup/shell/script_values.h"
#include "setup/shell/session.h"
#include "setup/shell/setup_script.h"
#include "tests/support/virtual_pc.h"

namespace {

// Points the session at A:\SETUP.INI without creating that file, so a test that needs a script
// there writes its own.
class ScriptReadingTest : public test_support::VirtualPcTest {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test reads from a
        // machine that did not start.
        ASSERT_TRUE(pc.Started());
        setup::CreateSession();
        setup::Session().ScriptPath.assign("A:\\SETUP.INI");
    }
    void TearDown() override { setup::ReleaseSession(); }

    // Reads one value through the session's script and checks that the returned count equals the
    // length of the text. The value starts as "left over", so a read that failed to replace it
    // would show up where an empty result is expected.
    static std::string Text(const std::string& section, const std::string& key, int capacity,
                            int* count = nullptr) {
        std::string value = "left over";
        int obtained = setup::ReadScriptText(section, key, capacity, value);
        EXPECT_EQ(static_cast<std::size_t>(obtained), value.size());
        if (count != nullptr) *count = obtained;
        return value;
    }
};

TEST_F(ScriptReadingTest, AScriptWithoutRequirementsGivesZeroAndEmptyValues) {
    pc.WriteFile("A:\\SETUP.INI", "[Files]\r\nFile1=README.TXT\r\n");
    EXPECT_EQ(setup::ReadScriptInt("Requirements", "NumGroups"), 0);
    EXPECT_EQ(setup::ReadScriptInt("Requirements", "NumFiles"), 0);
    EXPECT_EQ(setup::ReadScriptInt("Requirements", "NumINI"), 0);
    // Starts at -1 so that the 0 expected below can only come from the read.
    int count = -1;
    EXPECT_EQ(Text("Requirements", "DefaultPath", 254, &count), "");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Text("Requirements", "Caption", 127), "");
    EXPECT_EQ(setup::ScriptTextToLong(Text("Requirements", "TotalSize", 11)), 0);
    // The other sections are still read.
    EXPECT_EQ(Text("Files", "File1", 14), "README.TXT");
}

TEST_F(ScriptReadingTest, AMissingScriptReadsAsEmpty) {
    setup::Session().ScriptPath.assign("A:\\NOSUCH.INI");
    EXPECT_EQ(setup::ReadScriptInt("Requirements", "NumGroups"), 0);
    EXPECT_EQ(Text("Requirements", "Caption", 127), "");
}

// The limit counts characters kept: 300 letters read with capacity 254 give 254.
TEST_F(ScriptReadingTest, ValuesAreCutToTheirCapacityAndNumbersAreSigned16Bit) {
    pc.WriteFile("A:\\SETUP.INI", "[Requirements]\r\nDefaultPath=\r\nTotalSize=123456789012\r\n"
                                  "NumGroups=-1\r\nNumFiles=70000\r\n"
                                  "[Group1]\r\nGroupCaption=" +
                                      std::string(300, 'G') + "\r\n");
    int count = -1;
    // A key present with nothing after the equals sign reads the same as a missing key: empty text
    // and a count of 0.
    EXPECT_EQ(Text("Requirements", "DefaultPath", 254, &count), "");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Text("Group1", "GroupCaption", 254), std::string(254, 'G'));
    // Read as 11 characters, the number no longer fits in 32 bits.
    EXPECT_EQ(Text("Requirements", "TotalSize", 11), "12345678901");
    // 12345678901 is above 2147483647, and the conversion then gives 0, not a wrapped or clamped
    // number.
    EXPECT_EQ(setup::ScriptTextToLong(Text("Requirements", "TotalSize", 11)), 0);
    EXPECT_EQ(setup::ReadScriptInt("Requirements", "NumGroups"), -1);
    // 70000 wraps to 4464, which is below 32768 and so stays positive.
    EXPECT_EQ(setup::ReadScriptInt("Requirements", "NumFiles"), 70000 - 65536);
}

TEST_F(ScriptReadingTest, SectionAndKeyNamesIgnoreCaseAndTheCurrentScriptIsRead) {
    pc.WriteFile("A:\\SETUP.INI", "[requirements]\r\nnumfiles=3\r\n");
    pc.WriteFile("C:\\KIVO\\SETUP.INI", "[Requirements]\r\nNumFiles=5\r\n");
    EXPECT_EQ(setup::ReadScriptInt("Requirements", "NumFiles"), 3);
    // Only the path changes between the two identical reads, so the step from 3 to 5 shows that no
    // value is kept from the earlier script.
    setup::Session().ScriptPath.assign("C:\\KIVO\\SETUP.INI");
    EXPECT_EQ(setup::ReadScriptInt("Requirements", "NumFiles"), 5);
}

// The script's records, read from the file named (not the session's script), with their
// defaults, capacities and skip rules.
TEST_F(ScriptReadingTest, RecordsOfANamedScript) {
    // File2 to File5 each break one rule: no name, no path, disk 0, and no disk line. File6 is
    // complete, but its name has 15 characters.
    pc.WriteFile("C:\\SET\\SETUP.INI",
                 "[Requirements]\r\nCaption=\r\nTotalSize=$FF\r\nNumFiles=6\r\nNumGroups=1\r\n"
                 "NumINI=2\r\n[Files]\r\n"
                 "File1=KIVO.EX_\r\nPath1=%PROG%KIVO.EXE\r\nDisk1=2\r\n"
                 "Path2=%PROG%NONAME.TXT\r\nDisk2=1\r\n"
                 "File3=NOPATH.TXT\r\nDisk3=1\r\n"
                 "File4=ZERO.TXT\r\nPath4=%PROG%ZERO.TXT\r\nDisk4=0\r\n"
                 "File5=NODISK.TXT\r\nPath5=%PROG%NODISK.TXT\r\n"
                 "File6=FIFTEENCHARS.TX\r\nPath6=C:\\A.TXT\r\nDisk6=1\r\n"
                 "[Group1]\r\nGroupCaption=Tools\r\nGroupFile=TOOLS.GRP\r\nNumIcons=1\r\n"
                 "[Icon1]\r\nCaption=Edit\r\nCommandLine=%PROG%EDIT.EXE\r\nIconNum=12345\r\n"
                 "[INI1]\r\nINIFile=WIN.INI\r\nAppName=windows\r\nKeyName=ScreenSaveActive\r\n"
                 "Entry=1\r\n[INI2]\r\nINIFile=WIN.INI\r\nAppName=windows\r\nEntry=1\r\n");
    const setup::ScriptValues script = setup::ScriptFileValues(
        "C:\\SET\\SETUP.INI", "C:\\KIVO\\", "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM");

    const setup::ScriptRequirements requirements = setup::ReadRequirements(script);
    EXPECT_EQ(requirements.caption, "SETUP") << "an empty caption reads as missing";
    EXPECT_EQ(requirements.defaultPath, "C:\\KIVO");
    // The dollar sign marks a hexadecimal number: $FF is 15 * 16 + 15 = 255.
    EXPECT_EQ(requirements.totalSize, 255);
    EXPECT_EQ(requirements.numFiles, 6);
    EXPECT_EQ(requirements.numGroups, 1);
    EXPECT_EQ(requirements.numIni, 2);

    struct Entry {
        setup::FileEntrySkip skip;
        const char* name;
    };
    // In script order, so File n is checked against entries[n - 1]. A skipped entry still reports
    // the name that was read, and a disk of 0 gives the same reason as a missing disk line.
    const Entry entries[] = {
        {setup::FileEntrySkip::None, "KIVO.EX_"},
        {setup::FileEntrySkip::NoName, ""},
        {setup::FileEntrySkip::NoTarget, "NOPATH.TXT"},
        {setup::FileEntrySkip::NoDiskette, "ZERO.TXT"},
        {setup::FileEntrySkip::NoDiskette, "NODISK.TXT"},
        // Read in 14 characters, and so installed under a name the diskette does not hold.
        {setup::FileEntrySkip::None, "FIFTEENCHARS.T"},
    };
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE("File" + std::to_string(n));
        setup::ScriptFileEntry entry;
        EXPECT_EQ(setup::ReadFileEntry(script, n, entry), entries[n - 1].skip);
        EXPECT_EQ(entry.name, entries[n - 1].name);
    }
    setup::ScriptFileEntry first;
    setup::ReadFileEntry(script, 1, first);
    EXPECT_EQ(first.target, "%PROG%KIVO.EXE") << "targets are given as written";
    EXPECT_EQ(first.disk, 2);

    const setup::ScriptGroup group = setup::ReadGroup(script, 1);
    EXPECT_EQ(group.caption, "Tools");
    EXPECT_EQ(group.file, "TOOLS.GRP");
    EXPECT_EQ(group.numIcons, 1);
    const setup::ScriptIcon icon = setup::ReadIcon(script, 1);
    EXPECT_EQ(icon.commandLine, "%PROG%EDIT.EXE");
    // Expansion is a separate step: the record keeps %PROG% as written, and expand puts the
    // program directory, with its backslash, in its place.
    EXPECT_EQ(script.expand(icon.commandLine), "C:\\KIVO\\EDIT.EXE");
    // IconNum is kept as text and cut to 4 characters, so 12345 becomes 1234.
    EXPECT_EQ(icon.iconNum, "1234");

    setup::ScriptIniValues values;
    EXPECT_TRUE(setup::ReadIniValues(script, 1, values));
    EXPECT_EQ(values.key, "ScreenSaveActive");
    EXPECT_FALSE(setup::ReadIniValues(script, 2, values)) << "no KeyName: skipped";
    // The session's script (A:\SETUP.INI, missing here) played no part.
    EXPECT_EQ(setup::ReadScriptInt("Requirements", "NumFiles"), 0);
}

// A script file read through the records: whether it has requirements at all, told apart from a
// script whose requirements list no file.
TEST_F(ScriptReadingTest, RequirementsAreFoundOnlyInASectionWithAKey) {
    struct Case {
        const char* name;
        const char* script;
        bool has;
        int numFiles;
    };
    // The file count alone cannot tell the cases apart, since the first four all give 0; only the
    // flag separates absent requirements from ones that list no files.
    const Case cases[] = {
        {"no such section", "[Files]\r\nFile1=A.TXT\r\n", false, 0},
        {"an empty section", "[Requirements]\r\n[Files]\r\nFile1=A.TXT\r\n", false, 0},
        {"NumFiles of 0", "[Requirements]\r\nNumFiles=0\r\n", true, 0},
        {"any key, in any case", "[REQUIREMENTS]\r\ncaption=X\r\n", true, 0},
        {"files", "[Requirements]\r\nNumFiles=2\r\n", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc.WriteFile("A:\\SETUP.INI", c.script);
        // Made anew after each write, so every case is read from its own script.
        const setup::ScriptValues script = setup::ScriptFileValues("A:\\SETUP.INI", "", "", "");
        EXPECT_EQ(setup::HasRequirements(script), c.has);
        EXPECT_EQ(setup::ReadRequirements(script).numFiles, c.numFiles);
    }
    // A file that does not exist counts as having no requirements, just like a script without the
    // section.
    const setup::ScriptValues missing = setup::ScriptFileValues("A:\\NOSUCH.INI", "", "", "");
    EXPECT_FALSE(setup::HasRequirements(missing));
}

} // namespace
