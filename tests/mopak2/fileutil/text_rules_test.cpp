// The exports that work on texts alone, and the rules behind the others: name parts, attribute
// words, the order of the path search, drive letters, day counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_strings.h"
#include "mopak2.h"
#include "mopak2/fileutil/fileutil.h"

namespace {

using fileutil_test::RecordedStrings;

// A name starts after the last backslash or, without one, after the drive colon, and an extension
// starts at the last dot of the name. A dot in a directory therefore does not count:
// C:\DIR.OLD\FILE has no extension, while FILE. has one that is just the dot.
TEST(NameParts, ExamplesGiveDirectoryNameAndExtension) {
    RecordedStrings strings;
    struct Case {
        const char* path;
        const char* directory;
        const char* name;
        const char* extension;
    } cases[] = {
        {"C:\\DIR\\FILE.TXT", "C:\\DIR\\", "FILE.TXT", ".TXT"},
        {"C:FILE", "C:", "FILE", ""},
        {"C:\\DIR.OLD\\FILE", "C:\\DIR.OLD\\", "FILE", ""},
        {"FILE.", "", "FILE.", "."},
        {"README", "", "README", ""},
        {"a/b/c.txt", "", "a/b/c.txt", ".txt"}, // "/" is an ordinary character
        {"C:\\DIR\\", "C:\\DIR\\", "", ""},
        {"ARCHIVE.TAR.GZ", "", "ARCHIVE.TAR.GZ", ".GZ"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Text gives "<no string>" for handle 0, so an expected "" passes only when the export
        // returned a real handle to an empty string.
        EXPECT_EQ(RecordedStrings::Text(RETRIEVEFILEPATH(c.path)), c.directory);
        EXPECT_EQ(RecordedStrings::Text(RETRIEVEFILENAME(c.path)), c.name);
        EXPECT_EQ(RecordedStrings::Text(FILEEXTENSION(c.path)), c.extension);
    }
}

// The directory is 3 + 150 + 1 = 154 characters, so it survives the cut at 255 whole. The name
// keeps 255 - 154 = 101 of its N's, and the dot at index 294 is lost.
TEST(NameParts, LongResultsAreWholeAndArgumentsCutAt255) {
    RecordedStrings strings;
    std::string directory = "C:\\" + std::string(150, 'D') + "\\";
    std::string path = directory + std::string(140, 'N') + ".EXT"; // 298 characters
    std::string used = path.substr(0, 255);
    EXPECT_EQ(RecordedStrings::Text(RETRIEVEFILEPATH(path.c_str())), directory);
    EXPECT_EQ(RecordedStrings::Text(RETRIEVEFILENAME(path.c_str())), used.substr(directory.size()));
    EXPECT_EQ(RecordedStrings::Text(FILEEXTENSION(path.c_str())), ""); // ".EXT" was cut off
}

TEST(HostStrings, NoFactoryGivesNoString) {
    // No RecordedStrings here, since its constructor would install a factory. The previous one is
    // kept by hand and put back at the end, which the EXPECT checks allow because they do not
    // leave the test on failure.
    HostStringFactory before = MOPAK2_SetHostStringFactory(nullptr);
    EXPECT_EQ(RETRIEVEFILENAME("C:\\A.TXT"), 0u);
    EXPECT_EQ(FSEARCH("A.TXT", ""), 0u);
    MOPAK2_SetHostStringFactory(before);
}

TEST(HostStrings, NullArgumentsCountAsEmpty) {
    // A factory has to be installed, or the null name would give handle 0 and could not be told
    // from an empty string.
    RecordedStrings strings;
    EXPECT_EQ(RecordedStrings::Text(RETRIEVEFILENAME(nullptr)), "");
    EXPECT_EQ(FILEEXIST(nullptr), 0);
    EXPECT_EQ(DISKSPACE(nullptr), -1);
}

// Each of the six low bits adds its word, lowest bit first, and no bit at all gives Normal.
// "Unusual" joins only when all six are set: 0x3F has it, 0x1F does not. 0xE1 loses 0x80 and 0x40
// and reads as 0x21.
TEST(AttributeWords, ValuesGiveWordsInFixedOrder) {
    struct Case {
        int value;
        const char* words;
    } cases[] = {
        {0x00, "Normal"},
        {0x20, "Archive"},
        {0x21, "Read-only/Archive"},
        {0x10, "Directory"},
        {0x06, "Hidden/System"},
        {0x08, "Volume"},
        {0x3F, "Read-only/Hidden/System/Volume/Directory/Archive/Unusual"},
        {0x1F, "Read-only/Hidden/System/Volume/Directory"},
        {0x40, "Normal"}, // bits above 0x20 are ignored
        {0xE1, "Read-only/Archive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(fileutil::AttributeWords(static_cast<win::WORD>(c.value)), c.words);
    }
}

// The bare name is tried first, then each list entry, with a backslash put between unless the
// entry ends in a colon or backslash. An empty entry before a semicolon still gives \A.DLL, even
// twice, but a semicolon at the end adds nothing.
TEST(PathSearch, CandidatesComeInListOrder) {
    struct Case {
        const char* name;
        const char* list;
        std::vector<std::string> tried;
    } cases[] = {
        {"A.DLL",
         "C:\\WINDOWS;C:\\WINDOWS\\SYSTEM",
         {"A.DLL", "C:\\WINDOWS\\A.DLL", "C:\\WINDOWS\\SYSTEM\\A.DLL"}},
        {"A.DLL", "D:", {"A.DLL", "D:A.DLL"}},
        {"A.DLL", "C:\\X\\", {"A.DLL", "C:\\X\\A.DLL"}},
        {"A.DLL", ";C:\\X;;D:\\", {"A.DLL", "\\A.DLL", "C:\\X\\A.DLL", "\\A.DLL", "D:\\A.DLL"}},
        {"A.DLL", "C:\\X;", {"A.DLL", "C:\\X\\A.DLL"}},
        {"A.DLL", "", {"A.DLL"}},
        {"*.INI", "C:\\WINDOWS", {"*.INI", "C:\\WINDOWS\\*.INI"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + c.list);
        std::vector<std::string> tried;
        std::string result =
            fileutil::SearchPathList(c.name, c.list, [&](const std::string& candidate) {
                tried.push_back(candidate);
                // Refusing every candidate makes the search walk the whole list, so tried holds
                // the complete order, repeats included.
                return false;
            });
        EXPECT_EQ(tried, c.tried);
        EXPECT_EQ(result, "");
    }
}

TEST(PathSearch, TheFirstCandidateFoundIsTheResult) {
    // The bare name and C:\ONE\A.DLL are refused first. The result is the full candidate as it was
    // tested, not the list entry.
    std::string result = fileutil::SearchPathList(
        "A.DLL", "C:\\ONE;C:\\TWO;C:\\THREE",
        [](const std::string& candidate) { return candidate.rfind("C:\\TWO", 0) == 0; });
    EXPECT_EQ(result, "C:\\TWO\\A.DLL");
}

// Letters of either case give 1 to 26, and whatever follows them is ignored. An empty text or a
// first character outside A to Z gives 91, also for \xE9, which is negative where char is signed.
TEST(DriveLetters, FirstCharacterNamesTheDrive) {
    struct Case {
        const char* text;
        int drive;
    } cases[] = {
        {"", 91},        {"1", 91}, {"a", 1},   {"A", 1},   {"c", 3},     {"C:", 3},
        {"c:\\TEMP", 3}, {"Z", 26}, {"z:", 26}, {"\\", 91}, {"\xE9", 91},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fileutil::DriveNumberOf(c.text), c.drive);
    }
}

// The cap is the largest signed 32-bit value. One more would turn negative if merely narrowed, and
// 1 << 50 would become 0 because its low 32 bits are all zero.
TEST(DriveLetters, ByteCountsAreCappedNotWrapped) {
    EXPECT_EQ(fileutil::CappedBytes(0), 0);
    EXPECT_EQ(fileutil::CappedBytes(2147483647u), 2147483647);
    EXPECT_EQ(fileutil::CappedBytes(2147483648u), 2147483647);
    EXPECT_EQ(fileutil::CappedBytes(4294967296u + 5), 2147483647); // would wrap to 5
    EXPECT_EQ(fileutil::CappedBytes(1ull << 50), 2147483647);
}

// 30 December 1899 is day 0, so 1 January 1900 is day 2. The last case lies in the final year a
// DOS date can hold, 1980 + 127.
TEST(DaySerials, DaysCountFrom30December1899) {
    struct Case {
        int year, month, day;
        std::int32_t serial;
    } cases[] = {
        {1899, 12, 30, 0},    {1899, 12, 31, 1},    {1900, 1, 1, 2},       {1980, 1, 1, 29221},
        {1995, 6, 15, 34865}, {2000, 2, 29, 36585}, {2107, 12, 31, 75971},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                     std::to_string(c.day));
        EXPECT_EQ(fileutil::DateSerial(c.year, c.month, c.day), c.serial);
    }
}

TEST(DaySerials, DosDateWordsThatAreNoDateGiveNoDate) {
    // Packs the year since 1980 above bit 8, the month in bits 5 to 8 and the day in bits 0 to 4.
    // 15 June 1995 is 15 * 512 + 6 * 32 + 15 = 7887.
    auto word = [](int year, int month, int day) {
        return static_cast<win::WORD>(((year - 1980) << 9) | (month << 5) | day);
    };
    // The fields can hold months 0 to 15 and days 0 to 31, so a word may name no real day; -999999
    // marks that. The word 0 is such a case, with month 0 and day 0.
    struct Case {
        win::WORD date;
        std::int32_t serial;
    } cases[] = {
        {word(1980, 1, 1), 29221},
        {word(1995, 6, 15), 34865},
        {word(1996, 2, 29), 35124}, // a leap day
        {word(1981, 2, 29), -999999},
        {word(1995, 4, 31), -999999},
        {word(1995, 0, 10), -999999},
        {word(1995, 13, 10), -999999},
        {word(1995, 15, 31), -999999},
        {word(1995, 6, 0), -999999},
        {0, -999999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(fileutil::DateSerialOfDosDate(c.date), c.serial);
    }
}

} // namespace
