// Resolution of DOS paths onto the host folders of the drive table.
#include <unistd.h>

#include <filesystem>

#include "drive_fixture.h"
#include "platform/dos.h"
#include "platform/hosted/dosfs/host_path.h"

namespace {

using dosfs_test::DriveTest;
using hosted::Charset;
using hosted::ResolveDosPath;

// Turns DOS names into host paths on a small folder tree and compares the error code and the path
// with fixed expectations. The tests set the drive table, the current drive and the current
// directories first, and that state, not only the name passed in, decides what ResolveDosPath
// gives, so the order of calls within a test matters. One test also opens, creates and searches,
// to see that refused names touch nothing on the host.
class PathResolution : public DriveTest {
  protected:
    void SetUp() override {
        DriveTest::SetUp();
        WriteHostFile("C/WINDOWS/win.ini", "x");
        WriteHostFile("C/setup.ini", "y");
        MakeHostFolder("C/WINDOWS/SYSTEM");
        MakeHostFolder("A/DISK1");
        // A is mapped after the base fixture has run, so C, mapped first, is the current drive
        // until a test changes it.
        ASSERT_TRUE(hosted::MapDrive('A', Host("A")));
    }
};

struct Case {
    const char* name;
    const char* currentDirectory; // on C:, set before resolving
    // 0 when the name exists, 2 when only its last part is missing, 3 when the drive or a folder
    // on the way is not there or the name climbs above the root.
    win::WORD error;
    const char* host; // below the temporary folder; "" when not checked
};

TEST_F(PathResolution, NamesResolveAgainstDriveAndCurrentDirectory) {
    const Case cases[] = {
        {"C:\\WINDOWS\\WIN.INI", "\\", 0, "C/WINDOWS/win.ini"},
        {"c:\\windows\\Win.Ini", "\\", 0, "C/WINDOWS/win.ini"},
        {"C:/WINDOWS/WIN.INI", "\\", 0, "C/WINDOWS/win.ini"},
        {"\\SETUP.INI", "\\WINDOWS", 0, "C/setup.ini"},
        {"WIN.INI", "\\WINDOWS", 0, "C/WINDOWS/win.ini"},
        {"C:WIN.INI", "\\WINDOWS", 0, "C/WINDOWS/win.ini"},
        {"..\\SETUP.INI", "\\WINDOWS", 0, "C/setup.ini"},
        {".\\SYSTEM\\..\\.\\WIN.INI", "\\WINDOWS", 0, "C/WINDOWS/win.ini"},
        {"C:\\WINDOWS\\SYSTEM\\", "\\", 0, "C/WINDOWS/SYSTEM"},
        {"C:\\", "\\WINDOWS", 0, "C"},
        {"C:", "\\WINDOWS", 0, "C/WINDOWS"},
        {"A:DISK1", "\\", 0, "A/DISK1"},
        {"C:\\WINDOWS\\NEW.TXT", "\\", 2, "C/WINDOWS/NEW.TXT"},
        {"C:\\WINDOWS\\new.txt", "\\", 2, "C/WINDOWS/new.txt"},
        {"C:\\NODIR\\WIN.INI", "\\", 3, ""},
        {"C:\\SETUP.INI\\X", "\\", 3, ""},
        {"C:\\..\\C\\SETUP.INI", "\\", 3, ""},
        {"..\\..\\SETUP.INI", "\\WINDOWS", 3, ""},
        {"B:\\X", "\\", 3, ""},
        {"1:\\X", "\\", 3, ""},
        {"", "\\", 3, ""},
        {"C:\\W*\\WIN.INI", "\\", 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(win::DosSetCurrentDirectory(("C:" + std::string(c.currentDirectory)).c_str()), 0);
        ASSERT_TRUE(hosted::SetCurrentDrive('C'));
        hosted::ResolvedPath resolved = ResolveDosPath(c.name, Charset::Oem);
        EXPECT_EQ(resolved.error, c.error);
        if (*c.host != '\0') {
            EXPECT_EQ(resolved.hostPath, Host(c.host));
        }
    }
}

TEST_F(PathResolution, CurrentDirectoryIsKeptPerDrive) {
    ASSERT_EQ(win::DosSetCurrentDirectory("A:\\DISK1"), 0);
    ASSERT_EQ(win::DosSetCurrentDirectory("C:\\windows\\system"), 0);
    char text[64];
    // This call counts drives from 1, so C is 3, while DosGetCurrentDrive below counts from 0 and
    // gives 2 for C. The text has no drive letter or leading backslash.
    ASSERT_EQ(win::DosGetCurrentDirectory(1, text, sizeof text), 0);
    EXPECT_STREQ(text, "DISK1");
    ASSERT_EQ(win::DosGetCurrentDirectory(3, text, sizeof text), 0);
    EXPECT_STREQ(text, "WINDOWS\\SYSTEM"); // the host's spelling
    EXPECT_EQ(win::DosGetCurrentDirectory(2, text, sizeof text), win::DOS_INVALID_DRIVE);
    // WINDOWS\SYSTEM needs 14 characters and the closing null, so 5 bytes are too few.
    EXPECT_EQ(win::DosGetCurrentDirectory(3, text, 5), win::DOS_BUFFER_OVERFLOW);
    EXPECT_EQ(win::DosGetCurrentDrive(), 2); // C:, the first drive mapped
    ASSERT_TRUE(hosted::SetCurrentDrive('a'));
    EXPECT_EQ(win::DosGetCurrentDrive(), 0);
    // With A current, a bare name starts in A's own directory, DISK1; C:X starts in C's, though C
    // is not current.
    EXPECT_EQ(ResolveDosPath("X", Charset::Oem).hostPath, Host("A/DISK1/X"));
    EXPECT_EQ(ResolveDosPath("C:X", Charset::Oem).hostPath, Host("C/WINDOWS/SYSTEM/X"));
    EXPECT_EQ(win::DosSetCurrentDirectory("C:\\SETUP.INI"), win::DOS_PATH_NOT_FOUND);
    EXPECT_EQ(win::DosSetCurrentDirectory("C:\\NONE"), win::DOS_PATH_NOT_FOUND);
}

TEST_F(PathResolution, NothingLeavesTheDriveFolder) {
    WriteHostFile("outside/secret.txt", "secret");
    MakeHostFolder("C/sub");
    std::filesystem::create_symlink(Host("outside"), Host("C/sub/out"));
    std::filesystem::create_symlink(Host("outside/secret.txt"), Host("C/secret.lnk"));
    std::filesystem::create_symlink(Host("C/WINDOWS"), Host("C/win.lnk"));
    // The target is inside the drive but missing: a create that followed the link would make
    // C/nowhere, which is checked below.
    std::filesystem::create_symlink(Host("C/nowhere"), Host("C/dangling"));
    struct Escape {
        const char* name;
        // A link out of the drive gives 3 when it stands for a folder on the way and 5 when it is
        // the last part; a dangling link as the last part gives 5 too.
        win::WORD error;
    } escapes[] = {
        {"C:\\..\\outside\\secret.txt", 3},
        {"C:\\sub\\..\\..\\outside\\secret.txt", 3},
        {"C:\\WINDOWS\\..\\..\\..\\..\\..\\..\\..\\..\\etc\\passwd", 3},
        {"C:\\sub\\out\\secret.txt", 3},
        {"C:\\sub\\out\\new.txt", 3},
        {"C:\\secret.lnk", 5},
        {"C:\\dangling", 5},
    };
    for (const Escape& e : escapes) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(ResolveDosPath(e.name, Charset::Oem).error, e.error);
        win::HFILE file = win::HFILE_ERROR;
        EXPECT_NE(win::DosOpen(e.name, win::DOS_OPEN_READ, &file), 0);
        EXPECT_NE(win::DosCreate(e.name, 0, &file), 0);
    }
    win::DosFindData found{};
    // The search leaves out such links, so secret.lnk and dangling are not listed though their
    // names match.
    EXPECT_EQ(win::DosFindFirst("C:\\SECRET.*", 0, &found), win::DOS_NO_MORE_FILES);
    EXPECT_EQ(win::DosFindFirst("C:\\DANG*", 0, &found), win::DOS_NO_MORE_FILES);
    EXPECT_EQ(win::DosFindFirst("C:\\SUB\\OUT\\*.*", 0, &found), win::DOS_PATH_NOT_FOUND);
    EXPECT_EQ(ReadHostFile("outside/secret.txt"), "secret");
    EXPECT_FALSE(HostExists("outside/new.txt"));
    EXPECT_FALSE(HostExists("C/nowhere"));
    // A link that stays inside the drive is followed.
    hosted::ResolvedPath inside = ResolveDosPath("C:\\WIN.LNK\\WIN.INI", Charset::Oem);
    EXPECT_EQ(inside.error, 0);
    EXPECT_EQ(inside.hostPath, Host("C/WINDOWS/win.ini"));
}

TEST_F(PathResolution, NamesDifferingOnlyInCaseResolveByFixedRule) {
    // Needs a host file system that tells case apart; otherwise the three writes would end in one
    // file.
    WriteHostFile("C/Readme.txt", "mixed");
    WriteHostFile("C/README.TXT", "upper");
    WriteHostFile("C/readme.txt", "lower");
    // The exact spelling first; otherwise the first host name in byte order.
    EXPECT_EQ(ResolveDosPath("C:\\readme.txt", Charset::Oem).hostPath, Host("C/readme.txt"));
    EXPECT_EQ(ResolveDosPath("C:\\Readme.txt", Charset::Oem).hostPath, Host("C/Readme.txt"));
    // No file is spelled this way. E is 0x45 and e is 0x65, R is 0x52 and r is 0x72, so README.TXT
    // sorts before Readme.txt and readme.txt.
    EXPECT_EQ(ResolveDosPath("C:\\README.txt", Charset::Oem).hostPath, Host("C/README.TXT"));
    EXPECT_EQ(ResolveDosPath("C:\\rEADME.TXT", Charset::Oem).hostPath, Host("C/README.TXT"));
}

TEST_F(PathResolution, NamesAreConvertedFromTheirCharacterSet) {
    WriteHostFile("C/caf\xC3\xA9.txt", "utf8"); // café.txt on the host
    // é is 0x82 in the DOS character set and 0xE9 in the Windows one; É (0x90 / 0xC9) matches
    // without regard to case.
    EXPECT_EQ(ResolveDosPath("C:\\CAF\x82.TXT", Charset::Oem).error, 0);
    EXPECT_EQ(ResolveDosPath("C:\\CAF\x90.TXT", Charset::Oem).error, 0);
    EXPECT_EQ(ResolveDosPath("C:\\caf\xE9.txt", Charset::Ansi).error, 0);
    // The literal is split because a hex escape takes every hex digit after it: \xE1e would be
    // read as one number.
    hosted::ResolvedPath created = ResolveDosPath("C:\\Stra\xE1"
                                                  "e",
                                                  Charset::Oem);
    EXPECT_EQ(created.error, 2);
    EXPECT_EQ(created.hostPath, Host("C/Stra\xC3\x9F"
                                     "e")); // ß
}

TEST_F(PathResolution, WithoutDrivesTheHostIsDriveZ) {
    hosted::UnmapAllDrives();
    EXPECT_EQ(win::DosGetCurrentDrive(), 25);
    EXPECT_EQ(ResolveDosPath(Host("C/setup.ini"), Charset::Ansi).hostPath, Host("C/setup.ini"));
    EXPECT_EQ(ResolveDosPath(Host("C/SETUP.INI"), Charset::Ansi).hostPath, Host("C/setup.ini"));
    EXPECT_EQ(ResolveDosPath("Z:" + Host("C/WINDOWS/WIN.INI"), Charset::Ansi).error, 0);
    EXPECT_EQ(ResolveDosPath("C:\\SETUP.INI", Charset::Ansi).error, 3);
    // Relative names follow the process's current directory.
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(Host("C/WINDOWS"));
    hosted::ResolvedPath relative = ResolveDosPath("win.ini", Charset::Ansi);
    // Put back before the checks, since the directory belongs to the whole process and later tests
    // would start in it.
    std::filesystem::current_path(before);
    EXPECT_EQ(relative.error, 0);
    EXPECT_EQ(relative.hostPath, Host("C/WINDOWS/win.ini"));
}

} // namespace
