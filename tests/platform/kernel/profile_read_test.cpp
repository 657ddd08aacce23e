// Reading profile files: names without regard to case, blanks, quotes, comments, defaults,
// buffers that are too small, and the integer rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel.h"
#include "tests/platform/kernel/profile_fixture.h"

#ifndef _WIN32
#include "platform/hosted/dosfs/faults.h"
#endif

namespace {

using profile_test::ProfileFiles;

// Written as a user would: comments, odd spacing, quotes, a commented-out key, a second
// section of the same name (only the first counts), a line that is no entry.
constexpr const char* kScript = "; Setup script for the test diskette\r\n"
                                "[Requirements]\r\n"
                                "NumGroups = 2\r\n"
                                "  DefaultPath=  C:\\KIVO  \r\n"
                                ";Caption=Old caption\r\n"
                                "Caption=\"  Kivoshow Setup  \"\r\n"
                                "Single='one'\r\n"
                                "Mismatched=\"open\r\n"
                                "Inner=a \"b\" c\r\n"
                                "Empty=\r\n"
                                "Command=run.exe /a=1 ; not a comment\r\n"
                                "just some words\r\n"
                                "\r\n"
                                "[ Files ]\r\n"
                                "File1=README.TX_\r\n"
                                "[requirements]\r\n"
                                "NumGroups=7\r\n"
                                "Late=only in the second\r\n";

struct ReadCase {
    const char* what;
    const char* section;
    const char* key;
    const char* defaultValue;
    int size;
    std::string expected;
};

const ReadCase kReadCases[] = {
    {"names ignore case", "REQUIREMENTS", "numgroups", "x", 64, "2"},
    {"blanks around key and value", "Requirements", "DefaultPath", "x", 64, "C:\\KIVO"},
    {"double quotes keep inner blanks", "Requirements", "Caption", "x", 64, "  Kivoshow Setup  "},
    {"single quotes", "Requirements", "Single", "x", 64, "one"},
    {"an unmatched quote stays", "Requirements", "Mismatched", "x", 64, "\"open"},
    {"quotes inside stay", "Requirements", "Inner", "x", 64, "a \"b\" c"},
    {"an empty value is not missing", "Requirements", "Empty", "x", 64, ""},
    {"= and ; inside a value stay", "Requirements", "Command", "x", 64,
     "run.exe /a=1 ; not a comment"},
    {"blanks around a section name", "files", "FILE1", "x", 64, "README.TX_"},
    {"missing key gives the default", "Requirements", "NumFiles", "none", 64, "none"},
    {"missing section gives the default", "Groups", "NumGroups", "none", 64, "none"},
    {"default loses trailing blanks", "Requirements", "NumFiles", "dflt  ", 64, "dflt"},
    {"only the first of two sections counts", "Requirements", "Late", "none", 64, "none"},
    {"a comment is no key", "Requirements", "; Setup script for the test diskette", "none", 64,
     "none"},
    {"a line without = is no key", "Requirements", "just some words", "none", 64, "none"},
    {"cut to size less 1", "Requirements", "DefaultPath", "x", 5, "C:\\K"},
    {"a default is cut too", "Requirements", "NumFiles", "abcdef", 4, "abc"},
    {"size 1 holds only the end", "Requirements", "DefaultPath", "x", 1, ""},
};

TEST_F(ProfileFiles, ReadsValuesAsTheProfileRulesSay) {
    pc.WriteFile("A:\\SETUP.INI", kScript);
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.what);
        std::vector<char> buffer(static_cast<std::size_t>(c.size) + 8, '#');
        int count = win::GetPrivateProfileString(c.section, c.key, c.defaultValue, buffer.data(),
                                                 c.size, Dos("A:\\SETUP.INI"));
        EXPECT_EQ(std::string(buffer.data()), c.expected);
        EXPECT_EQ(count, static_cast<int>(c.expected.size()));
        EXPECT_EQ(buffer[static_cast<std::size_t>(c.size)], '#') << "wrote past the buffer";
    }
}

TEST_F(ProfileFiles, MissingFileGivesTheDefault) {
    char buffer[16];
    EXPECT_EQ(win::GetPrivateProfileString("Requirements", "Caption", "SETUP", buffer,
                                           sizeof buffer, Dos("A:\\NOWHERE.INI")),
              5);
    EXPECT_STREQ(buffer, "SETUP");
    EXPECT_EQ(win::GetPrivateProfileInt("Requirements", "NumGroups", 3, Dos("A:\\NOWHERE.INI")),
              3u);
    EXPECT_FALSE(pc.Exists("A:\\NOWHERE.INI")) << "reading must not create the file";
}

TEST_F(ProfileFiles, ListsTheKeysOfASection) {
    pc.WriteFile("A:\\LIST.INI", "[S]\r\nOne=1\r\n;Two=2\r\nThree=3\r\n");
    char buffer[32];
    int count =
        win::GetPrivateProfileString("s", nullptr, "", buffer, sizeof buffer, Dos("A:\\LIST.INI"));
    ASSERT_EQ(count, 10);
    EXPECT_EQ(std::string(buffer, 11), std::string("One\0Three\0\0", 11));
    // Too small: the list is cut to size - 2 and still ends in two zeros.
    count = win::GetPrivateProfileString("S", nullptr, "", buffer, 7, Dos("A:\\LIST.INI"));
    EXPECT_EQ(count, 5);
    EXPECT_EQ(std::string(buffer, 7), std::string("One\0T\0\0", 7));
    // Room for no name at all: an empty list.
    for (int size : {1, 2}) {
        SCOPED_TRACE(size);
        char small[4] = {'#', '#', '#', '#'};
        EXPECT_EQ(win::GetPrivateProfileString("S", nullptr, "", small, size, Dos("A:\\LIST.INI")),
                  0);
        EXPECT_EQ(small[0], '\0');
        EXPECT_EQ(small[size], '#') << "wrote past the buffer";
    }
}

TEST_F(ProfileFiles, ListsTheSectionsOfAFile) {
    pc.WriteFile("A:\\LIST.INI", "; a comment\r\n[One]\r\na=1\r\n[Three]\r\nb=2\r\n");
    char buffer[32];
    int count =
        win::GetPrivateProfileString(nullptr, "a", "", buffer, sizeof buffer, Dos("A:\\LIST.INI"));
    ASSERT_EQ(count, 10);
    EXPECT_EQ(std::string(buffer, 11), std::string("One\0Three\0\0", 11));
    // Too small: cut to size - 2 like a list of keys.
    count = win::GetPrivateProfileString(nullptr, "a", "", buffer, 7, Dos("A:\\LIST.INI"));
    EXPECT_EQ(count, 5);
    EXPECT_EQ(std::string(buffer, 7), std::string("One\0T\0\0", 7));
}

struct IntCase {
    const char* value; // nullptr: the key is missing
    int defaultValue;
    std::int16_t expected; // as the installer tests it: a signed 16-bit number
};

const IntCase kIntCases[] = {
    {"2", 9, 2},       {"  42  ", 9, 42}, {"102abc", 9, 102}, {"-5", 9, -5},   {"+3", 9, 3},
    {"abc", 9, 0},     {"", 9, 0},        {"0x10", 9, 0},     {"1,000", 9, 1}, {"- 4", 9, 0},
    {"\"12\"", 9, 12}, {nullptr, 9, 9},   {nullptr, -1, -1},
};

TEST_F(ProfileFiles, ReadsIntegersFromTheirLeadingDigits) {
    for (const IntCase& c : kIntCases) {
        SCOPED_TRACE(c.value == nullptr ? "(missing)" : c.value);
        pc.WriteFile("A:\\INT.INI", std::string("[Requirements]\r\n") +
                                        (c.value ? std::string("NumGroups=") + c.value : "") +
                                        "\r\n");
        win::UINT got = win::GetPrivateProfileInt("requirements", "NUMGROUPS", c.defaultValue,
                                                  Dos("A:\\INT.INI"));
        EXPECT_EQ(static_cast<std::int16_t>(got), c.expected);
    }
}

TEST_F(ProfileFiles, BareFileNameLiesInTheWindowsDirectory) {
    pc.WriteFile("C:\\WINDOWS\\TOOL.INI", "[Tool]\r\nMode=fast\r\n");
    pc.WriteFile("A:\\TOOL.INI", "[Tool]\r\nMode=wrong file\r\n");
    char buffer[16];
    win::GetPrivateProfileString("Tool", "Mode", "", buffer, sizeof buffer, "TOOL.INI");
    EXPECT_STREQ(buffer, "fast");
    // A relative name with a directory is the DOS file system's: here the current drive A:.
    pc.WriteFile("A:\\SUB\\TOOL.INI", "[Tool]\r\nMode=below A\r\n");
    win::GetPrivateProfileString("Tool", "Mode", "", buffer, sizeof buffer, "SUB\\TOOL.INI");
    EXPECT_STREQ(buffer, "below A");
}

TEST_F(ProfileFiles, ProfileFunctionsUseWinIniInTheWindowsDirectory) {
#ifdef _WIN32
    GTEST_SKIP() << "Wine reads WIN.INI's [intl] from the registry (the locale's settings), "
                    "not from the file";
#endif
    pc.WriteFile("C:\\WINDOWS\\WIN.INI", "[intl]\r\nsDate=.\r\niTime=1\r\n");
    char buffer[8];
    EXPECT_EQ(win::GetProfileString("Intl", "sdate", "/", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, ".");
    EXPECT_EQ(win::GetProfileInt("intl", "iTime", 0), 1u);
    EXPECT_EQ(win::GetProfileInt("intl", "iTLZero", 7), 7u);
}

// Files read in turn, more of them than are kept at once, some with the same bytes: each gives
// its own values, also right after one of them changed to other bytes of the same size.
TEST_F(ProfileFiles, FilesReadInTurnGiveTheirOwnValues) {
    const char* names[] = {"C:\\ONE.INI",  "C:\\TWO.INI",  "C:\\THREE.INI",
                           "C:\\FOUR.INI", "C:\\FIVE.INI", "C:\\SIX.INI"};
    // Files 0 and 1 begin with the same bytes, as do 2 and 3.
    std::vector<std::string> values = {"10", "10", "22", "22", "34", "45"};
    auto write = [&](std::size_t n) {
        pc.WriteFile(names[n], "[Values]\r\nKey=" + values[n] + "\r\n");
    };
    for (std::size_t n = 0; n < values.size(); ++n)
        write(n);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (std::size_t n = 0; n < values.size(); ++n) {
            SCOPED_TRACE(names[n]);
            char buffer[8];
            win::GetPrivateProfileString("Values", "Key", "", buffer, sizeof buffer, Dos(names[n]));
            EXPECT_EQ(std::string(buffer), values[n]);
            EXPECT_EQ(win::GetPrivateProfileInt("Values", "Key", -1, Dos(names[n])),
                      static_cast<unsigned>(std::stoi(values[n])));
        }
        // Each round one file gets another value of the same size; the others stay.
        const std::size_t changed = static_cast<std::size_t>(round) % values.size();
        values[changed] = std::to_string(60 + round);
        write(changed);
    }
}

#ifndef _WIN32

// A file is read to the end it has when the reading ends, however it changes between two reads:
// the first read asks for the size the file had when it was opened, the later ones for more.
TEST_F(ProfileFiles, FileThatChangesWhileItIsReadIsReadToItsEnd) {
    struct Case {
        const char* what;
        std::string first; // the file when it is opened
        std::string then;  // what it holds from the second read on
    };
    const std::string comments(20000, ';');
    const Case cases[] = {
        {"a small file grows", "[A]\r\nKey=old\r\n", "[A]\r\nKey=old\r\n[B]\r\nKey=new\r\n"},
        {"a small file grows far beyond its size", "[A]\r\nKey=old\r\n",
         "[A]\r\nKey=old\r\n" + comments + "\r\n[B]\r\nKey=new\r\n"},
        {"a large file grows", comments + "\r\n[A]\r\nKey=old\r\n",
         comments + "\r\n[A]\r\nKey=old\r\n[B]\r\nKey=new\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pc.WriteFile("A:\\GROWS.INI", c.first);
        const std::string hostPath = pc.HostPath("A:\\GROWS.INI");
        const std::string then = c.then;
        hosted::InjectBeforeRead(
            2, [hostPath, then] { test_support::VirtualPc::WriteHostFile(hostPath, then); },
            "GROWS.INI");
        char buffer[16];
        win::GetPrivateProfileString("B", "Key", "none", buffer, sizeof buffer,
                                     Dos("A:\\GROWS.INI"));
        EXPECT_STREQ(buffer, "new");
        hosted::ClearInjectedFaults();
    }
}

// A read that fails makes the file read as empty, at its first read as at a later one.
TEST_F(ProfileFiles, FileWhoseReadFailsReadsAsEmpty) {
    const std::string large = std::string(10000, ';') + "\r\n[A]\r\nKey=value\r\n";
    for (int nth : {1, 2}) {
        SCOPED_TRACE("read " + std::to_string(nth));
        pc.WriteFile("A:\\FAILS.INI", large);
        hosted::InjectReadFailure(nth, "FAILS.INI");
        char buffer[16];
        win::GetPrivateProfileString("A", "Key", "none", buffer, sizeof buffer,
                                     Dos("A:\\FAILS.INI"));
        EXPECT_STREQ(buffer, "none");
        hosted::ClearInjectedFaults();
        // Read again, unchanged, once the failure is over: the failed read was not kept.
        win::GetPrivateProfileString("A", "Key", "none", buffer, sizeof buffer,
                                     Dos("A:\\FAILS.INI"));
        EXPECT_STREQ(buffer, "value");
    }
}

#endif

} // namespace
