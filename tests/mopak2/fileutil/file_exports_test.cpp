// The exports that touch files, on a drive of the virtual PC.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host_strings.h"
#include "mopak2.h"
#include "platform/dos.h"
#include "platform/file.h"
#include "platform/hosted/dosfs/faults.h"
#include "tests/platform/dosfs/drive_fixture.h"

namespace {

using fileutil_test::RecordedStrings;

// Gives each test a drive C: with two files and a folder. Mind the return values: FILEEXIST,
// COPYFILE, RENFILE and DELFILE answer -1 for yes or success and 0 for no or failure, while
// GETFILESIZE and DISKSPACE use -1 for failure and FILESETATTRIB returns 0 on success.
class FileExports : public dosfs_test::DriveTest {
  protected:
    void SetUp() override {
        DriveTest::SetUp();
        // Lower case on the host on purpose or not, the tests reach it as C:\SETUP.INI, so they
        // rely on names matching without regard to case.
        WriteHostFile("C/setup.ini", "[Setup]\r\n");
        WriteHostFile("C/AUTOEXEC.BAT", "@ECHO OFF\r\n");
        MakeHostFolder("C/WINDOWS/SYSTEM");
    }
    void TearDown() override {
        // Injected faults are not held by the fixture, so one left over from a test that stopped
        // early would hit the next test.
        hosted::ClearInjectedFaults();
        DriveTest::TearDown();
    }
    // ASSERT needs a function returning void. It leaves this helper alone, and the calling test
    // goes on.
    static void SetAttributes(const char* name, int attributes) {
        ASSERT_EQ(win::DosSetAttributes(name, static_cast<win::WORD>(attributes)), 0) << name;
    }
    // Stamps a file with a DOS date and time.
    static void Stamp(const char* name, int year, int month, int day, int hour, int minute) {
        win::HFILE file = win::HFILE_ERROR;
        ASSERT_EQ(win::DosOpen(name, win::DOS_OPEN_READ, &file), 0) << name;
        // A DOS date holds the years since 1980 from bit 9, the month from bit 5 and the day
        // below. 15 June 1995 gives 15 * 512 + 6 * 32 + 15 = 7887.
        win::WORD date = static_cast<win::WORD>(((year - 1980) << 9) | (month << 5) | day);
        // The hour starts at bit 11 and the minute at bit 5. The low five bits, which count
        // seconds in twos, stay 0.
        win::WORD time = static_cast<win::WORD>((hour << 11) | (minute << 5));
        // EXPECT and not ASSERT, so the file is closed even if the stamp fails.
        EXPECT_EQ(win::DosSetFileTime(file, date, time), 0);
        win::_lclose(file);
    }
    RecordedStrings strings;
};

// Hidden files, system files and directories count as absent, while the read-only and archive
// attributes make no difference. Wildcards follow the same rule.
TEST_F(FileExports, FileExistFindsNormalFilesOnly) {
    WriteHostFile("C/HIDDEN.BAT", "h");
    WriteHostFile("C/SYSTEM.SYS", "s");
    WriteHostFile("C/READONLY.TXT", "r");
    WriteHostFile("C/ARCHIVE.TXT", "a");
    SetAttributes("C:\\HIDDEN.BAT", win::DOS_ATTR_HIDDEN);
    SetAttributes("C:\\SYSTEM.SYS", win::DOS_ATTR_SYSTEM);
    SetAttributes("C:\\READONLY.TXT", win::DOS_ATTR_READONLY);
    SetAttributes("C:\\ARCHIVE.TXT", win::DOS_ATTR_ARCHIVE);
    // C:\*.BAT succeeds through AUTOEXEC.BAT although HIDDEN.BAT matches too, whereas C:\*.SYS
    // meets just the system file. C:\WINDOWS\*.* finds nothing because the folder holds only a
    // subfolder.
    struct Case {
        const char* name;
        int16_t exists;
    } cases[] = {
        {"C:\\SETUP.INI", -1},   {"c:\\setup.ini", -1},  {"C:\\WINDOWS", 0},
        {"C:\\HIDDEN.BAT", 0},   {"C:\\SYSTEM.SYS", 0},  {"C:\\READONLY.TXT", -1},
        {"C:\\ARCHIVE.TXT", -1}, {"C:\\*.BAT", -1},      {"C:\\*.SYS", 0},
        {"C:\\S?TUP.*", -1},     {"C:\\MISSING.TXT", 0}, {"C:\\NODIR\\SETUP.INI", 0},
        {"C:\\WINDOWS\\*.*", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FILEEXIST(c.name), c.exists);
    }
    // Only a hidden file matches: the wildcard finds nothing.
    ASSERT_EQ(DELFILE("C:\\AUTOEXEC.BAT"), -1);
    EXPECT_EQ(FILEEXIST("C:\\*.BAT"), 0);
}

TEST_F(FileExports, CopyFileCopiesWholeBlocksAndTheRest) {
    // Sizes around a block of 10240 bytes: one byte less, exactly one, one byte more, exactly two,
    // and three blocks with 5 bytes left over. An empty source must still produce a target.
    for (std::size_t size : {0u, 1u, 10239u, 10240u, 10241u, 20480u, 30725u}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        // The product alone repeats every 256 bytes, and 10240 is a multiple of 256, so all blocks
        // would look alike. Adding i / 251 shifts the values from block to block, so a repeated or
        // swapped block shows.
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 7919 + i / 251) & 0xFF);
        WriteHostFile("C/SOURCE.BIN", bytes);
        ASSERT_EQ(COPYFILE("C:\\SOURCE.BIN", "C:\\WINDOWS\\TARGET.BIN"), -1);
        EXPECT_EQ(ReadHostFile("C/WINDOWS/TARGET.BIN"), bytes);
        EXPECT_EQ(FATTRIBVAL("C:\\WINDOWS\\TARGET.BIN"), 0);
        // COPYFILE refuses an existing target, so the next size would fail if this one stayed.
        ASSERT_EQ(DELFILE("C:\\WINDOWS\\TARGET.BIN"), -1);
    }
}

// The existing target is named in lower case here and must still be recognised. A missing target
// folder makes the copy fail as well.
TEST_F(FileExports, CopyFileNeverOverwritesAndNeedsItsSource) {
    WriteHostFile("C/TARGET.TXT", "old target");
    EXPECT_EQ(COPYFILE("C:\\SETUP.INI", "C:\\target.txt"), 0);
    EXPECT_EQ(ReadHostFile("C/TARGET.TXT"), "old target");
    EXPECT_EQ(ReadHostFile("C/setup.ini"), "[Setup]\r\n");

    EXPECT_EQ(COPYFILE("C:\\MISSING.TXT", "C:\\NEW.TXT"), 0);
    EXPECT_FALSE(HostExists("C/NEW.TXT"));
    EXPECT_EQ(COPYFILE("C:\\SETUP.INI", "C:\\NODIR\\NEW.TXT"), 0);
}

TEST_F(FileExports, CopyFileFromALockedSourceCreatesNoTarget) {
    win::HFILE lock = win::HFILE_ERROR;
    ASSERT_EQ(win::DosOpen("C:\\SETUP.INI", win::DOS_OPEN_READ | win::OF_SHARE_EXCLUSIVE, &lock),
              0);
    // The source has to be opened before the target is created, or a failed copy would leave an
    // empty file behind.
    EXPECT_EQ(COPYFILE("C:\\SETUP.INI", "C:\\COPY.INI"), 0);
    EXPECT_FALSE(HostExists("C/COPY.INI"));
    EXPECT_EQ(GETFILESIZE("C:\\SETUP.INI"), -1);
    win::_lclose(lock);
    // Once the lock is gone the copy goes through: no empty target stands in its way.
    EXPECT_EQ(COPYFILE("C:\\SETUP.INI", "C:\\COPY.INI"), -1);
    EXPECT_EQ(ReadHostFile("C/COPY.INI"), "[Setup]\r\n");
}

TEST_F(FileExports, CopyFileReportsAFailedReadOrAShortWrite) {
    // At 10240 bytes a block this is two full blocks and a rest of 4520, so a fault can strike
    // after part of the copy has gone well.
    WriteHostFile("C/BIG.BIN", std::string(25000, 'x'));
    hosted::InjectReadFailure(2, "BIG.BIN");
    EXPECT_EQ(COPYFILE("C:\\BIG.BIN", "C:\\COPY1.BIN"), 0);
    hosted::InjectShortWrite(3, 100, "COPY2.BIN");
    EXPECT_EQ(COPYFILE("C:\\BIG.BIN", "C:\\COPY2.BIN"), 0);
    hosted::ClearInjectedFaults();
    // With the faults cleared the same source copies, so the two failures came from the injection.
    // Each attempt has its own target name because an existing target would be refused.
    EXPECT_EQ(COPYFILE("C:\\BIG.BIN", "C:\\COPY3.BIN"), -1);
}

TEST_F(FileExports, SizeDeleteAndRename) {
    WriteHostFile("C/HIDDEN.DAT", std::string(1234, 'h'));
    SetAttributes("C:\\HIDDEN.DAT", win::DOS_ATTR_HIDDEN);
    EXPECT_EQ(GETFILESIZE("C:\\HIDDEN.DAT"), 1234); // it opens the file, hidden or not
    EXPECT_EQ(FILEEXIST("C:\\HIDDEN.DAT"), 0);
    EXPECT_EQ(GETFILESIZE("C:\\MISSING.DAT"), -1);
    EXPECT_EQ(GETFILESIZE("C:\\WINDOWS"), -1);

    // Renaming also moves a file to another folder of the drive, and the host name keeps the
    // letter case given here.
    EXPECT_EQ(RENFILE("C:\\SETUP.INI", "C:\\WINDOWS\\Setup.Old"), -1);
    EXPECT_TRUE(HostExists("C/WINDOWS/Setup.Old"));
    EXPECT_EQ(RENFILE("C:\\AUTOEXEC.BAT", "C:\\WINDOWS\\SETUP.OLD"), 0); // the new name exists
    EXPECT_EQ(ReadHostFile("C/AUTOEXEC.BAT"), "@ECHO OFF\r\n");
    EXPECT_EQ(RENFILE("C:\\MISSING", "C:\\OTHER"), 0);

    EXPECT_EQ(DELFILE("C:\\WINDOWS\\SETUP.OLD"), -1);
    // The second deletion fails since the file is gone. Folders and read-only files are refused
    // too.
    EXPECT_EQ(DELFILE("C:\\WINDOWS\\SETUP.OLD"), 0);
    EXPECT_EQ(DELFILE("C:\\WINDOWS"), 0);
    SetAttributes("C:\\AUTOEXEC.BAT", win::DOS_ATTR_READONLY);
    EXPECT_EQ(DELFILE("C:\\AUTOEXEC.BAT"), 0);
    EXPECT_TRUE(HostExists("C/AUTOEXEC.BAT"));
}

TEST_F(FileExports, FilesBeyond32BitsHaveNoSize) {
    // 5000000000 bytes (sparse): its low 32 bits would read as 705032704 bytes.
    WriteHostFile("C/HUGE.BIN", "");
    std::error_code error;
    // The overload with an error code turns a file system's size limit into a skipped test instead
    // of an exception.
    std::filesystem::resize_file(Host("C/HUGE.BIN"), 5000000000u, error);
    if (error) GTEST_SKIP() << "the temporary folder cannot hold a sparse file of 5 GB";
    EXPECT_EQ(GETFILESIZE("C:\\HUGE.BIN"), -1);
    // The copy is refused before a target is created, so no partial file remains.
    EXPECT_EQ(COPYFILE("C:\\HUGE.BIN", "C:\\COPY.BIN"), 0);
    EXPECT_FALSE(HostExists("C/COPY.BIN"));
}

// Failures come back as negated DOS error codes: -2 file not found, -3 path not found, -5 access
// denied. Being negative, they cannot be mistaken for attributes. The worded form says "error" for
// both missing cases.
TEST_F(FileExports, AttributesAsValuesAndWords) {
    struct Case {
        const char* name;
        int16_t value;
        const char* words;
    } cases[] = {
        {"C:\\SETUP.INI", 0, "Normal"},          {"C:\\MISSING.TXT", -2, "error"},
        {"C:\\NODIR\\MISSING.TXT", -3, "error"}, {"C:\\WINDOWS", 0x10, "Directory"},
        {"C:\\WINDOWS\\", 0x10, "Directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FATTRIBVAL(c.name), c.value);
        EXPECT_EQ(RecordedStrings::Text(FATTRIBDESCR(c.name)), c.words);
    }
    // 0x23 is read-only (0x01), hidden (0x02) and archive (0x20) together, and the words below
    // follow that order.
    EXPECT_EQ(FILESETATTRIB("C:\\SETUP.INI", 0x23), 0);
    EXPECT_EQ(FATTRIBVAL("C:\\SETUP.INI"), 0x23);
    EXPECT_EQ(RecordedStrings::Text(FATTRIBDESCR("C:\\SETUP.INI")), "Read-only/Hidden/Archive");
    EXPECT_EQ(FILESETATTRIB("C:\\SETUP.INI", 0), 0);
    EXPECT_EQ(FATTRIBVAL("C:\\SETUP.INI"), 0);
    EXPECT_EQ(FILESETATTRIB("C:\\MISSING.TXT", 0x20), -2);
    EXPECT_EQ(FILESETATTRIB("C:\\NODIR\\MISSING.TXT", 0x20), -3);
    // 0x08 is the volume label attribute, which cannot be given to a file.
    EXPECT_EQ(FILESETATTRIB("C:\\SETUP.INI", 0x08), -5);
}

TEST_F(FileExports, FileDateGivesTheDayOfTheStamp) {
    WriteHostFile("C/OLD.TXT", "1980");
    WriteHostFile("C/LATE.TXT", "late");
    WriteHostFile("C/EARLY.TXT", "early");
    Stamp("C:\\OLD.TXT", 1980, 1, 1, 0, 0);
    Stamp("C:\\LATE.TXT", 1995, 6, 15, 23, 58);
    Stamp("C:\\EARLY.TXT", 1995, 6, 15, 0, 0);
    // Days are counted so that 1 January 1980 is 29221. From there to 1 January 1995 are 5479 days
    // and to 15 June another 165, which gives 34865. The time of day is dropped, so 0:00 and 23:58
    // give the same number.
    EXPECT_EQ(FILEDATE("C:\\OLD.TXT"), 29221);
    EXPECT_EQ(FILEDATE("C:\\LATE.TXT"), 34865);
    EXPECT_EQ(FILEDATE("C:\\EARLY.TXT"), 34865);
    EXPECT_EQ(FILEDATE("C:\\MISSING.TXT"), -999999);
    EXPECT_EQ(FILEDATE("C:\\OLD.*"), 29221);
}

// The result is the path element joined to the name as the caller typed it, not the name on disk:
// a.dll is reported as A.DLL, and a wildcard comes back unexpanded.
TEST_F(FileExports, SearchReturnsTheCandidateText) {
    WriteHostFile("C/WINDOWS/SYSTEM/a.dll", "dll");
    EXPECT_EQ(RecordedStrings::Text(FSEARCH("A.DLL", "C:\\WINDOWS;C:\\WINDOWS\\SYSTEM")),
              "C:\\WINDOWS\\SYSTEM\\A.DLL");
    EXPECT_EQ(RecordedStrings::Text(FSEARCH("*.DLL", "C:\\WINDOWS\\SYSTEM")),
              "C:\\WINDOWS\\SYSTEM\\*.DLL");
    // The file is not in C:\WINDOWS but in the current directory, the root, so the bare name is
    // returned.
    EXPECT_EQ(RecordedStrings::Text(FSEARCH("SETUP.INI", "C:\\WINDOWS")), "SETUP.INI");
    EXPECT_EQ(RecordedStrings::Text(FSEARCH("NONE.DLL", "C:\\WINDOWS;;C:")), "");
    // Leaving the root takes SETUP.INI out of the current directory. The element "C:" then means
    // the current directory of that drive and not its root, so nothing is found.
    ASSERT_EQ(win::DosSetCurrentDirectory("C:\\WINDOWS"), 0);
    EXPECT_EQ(RecordedStrings::Text(FSEARCH("SETUP.INI", "C:;C:\\WINDOWS\\SYSTEM")), "");
    // An empty element stands for the root of the current drive.
    EXPECT_EQ(RecordedStrings::Text(FSEARCH("AUTOEXEC.BAT", "C:\\WINDOWS\\SYSTEM;;")),
              "\\AUTOEXEC.BAT");
}

TEST_F(FileExports, DiskSpaceNamesDrivesByTheirFirstLetter) {
    EXPECT_EQ(DISKSPACE(""), -1);
    EXPECT_EQ(DISKSPACE("1"), -1);
    // Has to come before the mapping below, while drive A: does not exist.
    EXPECT_EQ(DISKFREESPACE("a"), -1); // A: is not mapped
    MakeHostFolder("A");
    ASSERT_TRUE(hosted::MapDrive('A', Host("A")));
    win::DosDiskSpace space{};
    ASSERT_EQ(win::DosGetDiskFreeSpace(1, &space), 0);
    // The exports return a signed 32-bit number, so a disk of 2 GB or more is reported as
    // 2147483647.
    auto capped = [](std::uint64_t bytes) {
        return static_cast<int32_t>(bytes > 2147483647u ? 2147483647u : bytes);
    };
    // Widened before multiplying, so a large host disk does not overflow.
    std::uint64_t cluster = std::uint64_t{space.sectorsPerCluster} * space.bytesPerSector;
    EXPECT_EQ(DISKSPACE("a"), capped(cluster * space.totalClusters));
    EXPECT_EQ(DISKSPACE("C:\\TEMP"), capped(cluster * space.totalClusters)); // one file system
    // Free space on the host can change between two calls, so bounds are checked here and not an
    // exact value.
    EXPECT_GE(DISKFREESPACE("A:"), 0);
    EXPECT_LE(DISKFREESPACE("A:"), DISKSPACE("A:"));
}

// "C:\" and 252 letters make 255 characters, and 45 more make 300. The surplus is dropped, and the
// call works on the shorter name.
TEST_F(FileExports, ANameOf300CharactersIsUsedAsItsFirst255) {
    std::string name = "C:\\" + std::string(252, 'L');
    std::string argument = name + std::string(45, 'X'); // 300 characters
    WriteHostFile("C/" + std::string(252, 'L'), "long name");
    WriteHostFile("C/" + std::string(76, 'L'), "cut name"); // what a 79-character cut would name
    EXPECT_EQ(FILEEXIST(argument.c_str()), -1);
    // "long name" has 9 characters and "cut name" 8, so the size tells which file was opened.
    EXPECT_EQ(GETFILESIZE(argument.c_str()), 9);
    EXPECT_EQ(FATTRIBVAL(argument.c_str()), 0);
    ASSERT_EQ(DELFILE(argument.c_str()), -1);
    EXPECT_FALSE(HostExists("C/" + std::string(252, 'L')));
    EXPECT_TRUE(HostExists("C/" + std::string(76, 'L')));
}

TEST_F(FileExports, WindowsCharactersReachTheHostAsUtf8) {
    // é is 0xE9 in the Windows character set; the host name is UTF-8.
    ASSERT_EQ(COPYFILE("C:\\SETUP.INI", "C:\\caf\xE9.ini"), -1);
    EXPECT_EQ(ReadHostFile("C/caf\xC3\xA9.ini"), "[Setup]\r\n");
    // 0xC9 is the capital É, so matching without regard to case covers accented letters too.
    EXPECT_EQ(FILEEXIST("C:\\CAF\xC9.INI"), -1);
}

} // namespace
