// The DOS file services of the hosted platform: error codes, find first, open and create
// rules, rename, directories, file stamps and disk space.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "drive_fixture.h"
#include "platform/dos.h"
#include "platform/file.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

using dosfs_test::DriveTest;

// The attributes as compared: Wine shows the archive bit on every file, whatever was set (Windows
// clears it with the others), so a Windows build, whose tests run under Wine, leaves it out.
win::WORD Compared(win::WORD attributes) {
#ifdef _WIN32
    return static_cast<win::WORD>(attributes & ~win::DOS_ATTR_ARCHIVE);
#else
    return attributes;
#endif
}

// The expected first match of a find that may be either of two names (see its use).
[[maybe_unused]] const char* const kEither = "B.BAT or a.bat";

// Each test starts from the same three files on drive C:, one of them read-only. Open and Create
// reduce a service to its error code and close what they opened, so that tables of cases can call
// them row after row without a handle left over to disturb the sharing rules.
class DosServices : public DriveTest {
  protected:
    void SetUp() override {
        DriveTest::SetUp();
        WriteHostFile("C/setup.ini", "script");
        WriteHostFile("C/WINDOWS/WIN.INI", "win");
        WriteHostFile("C/READ.ME", "read only");
        // Set after the text is written, because the bit takes away the host's write permission.
        // It goes through the DOS service, so the fixture itself already depends on
        // DosSetAttributes working.
        ASSERT_EQ(win::DosSetAttributes(Dos("C:\\READ.ME"), win::DOS_ATTR_READONLY), 0);
    }
    // The low bits of mode choose reading (0), writing (1) or both (2), and the higher ones the
    // sharing. The handle is closed only on success; after an error there is none to close.
    static win::WORD Open(const char* name, int mode) {
        win::HFILE file = win::HFILE_ERROR;
        win::WORD error = win::DosOpen(name, static_cast<win::BYTE>(mode), &file);
        if (error == 0) win::_lclose(file);
        return error;
    }
    // Has the signature of the call member in the table of error codes, so rows can name it
    // directly. An existing file is truncated, so a case that creates SETUP.INI loses its text.
    static win::WORD Create(const char* name) {
        win::HFILE file = win::HFILE_ERROR;
        win::WORD error = win::DosCreate(name, 0, &file);
        if (error == 0) win::_lclose(file);
        return error;
    }
};

// The rows run in order on one drive and build on each other: NEW.TXT is created before it is
// deleted, KIVO is made once with 0 and then refused with 5 in either spelling, and KIVO\DATA
// needs KIVO. Moving a row can change the code that another one expects.
TEST_F(DosServices, ErrorCodesAreThoseOfDos) {
    // The codes are the DOS numbers: 2 file not found, 3 path not found, 5 access denied. A
    // missing last name gives 2 and a missing folder before it gives 3, and so does a file used as
    // a folder, as in SETUP.INI\X. A wildcard gives 2 when opening but 3 when creating.
    struct Case {
        const char* service;
        // A plain function pointer: the lambdas capture nothing and so convert to it, each fixing
        // the open mode that the pointer has no room for.
        win::WORD (*call)(const char*);
        const char* name;
        win::WORD error;
    } cases[] = {
        {"open", [](const char* n) { return Open(n, 0); }, Dos("C:\\SETUP.INI"), 0},
        {"open", [](const char* n) { return Open(n, 0); }, Dos("C:\\MISSING.TXT"), 2},
        {"open", [](const char* n) { return Open(n, 0); }, Dos("C:\\NODIR\\SETUP.INI"), 3},
        {"open", [](const char* n) { return Open(n, 0); }, Dos("C:\\SETUP.INI\\X"), 3},
        {"open", [](const char* n) { return Open(n, 0); }, Dos("C:\\WINDOWS"), 5},
        {"open", [](const char* n) { return Open(n, 0); }, Dos("C:\\*.INI"), 2},
        {"open", [](const char* n) { return Open(n, 0); }, "Q:\\SETUP.INI", 3},
        {"open", [](const char* n) { return Open(n, 0); }, Dos("C:\\READ.ME"), 0},
        {"open for writing", [](const char* n) { return Open(n, 1); }, Dos("C:\\READ.ME"), 5},
        {"open for both", [](const char* n) { return Open(n, 2); }, Dos("C:\\READ.ME"), 5},
        {"open for writing", [](const char* n) { return Open(n, 1); }, Dos("C:\\SETUP.INI"), 0},
        {"create", Create, Dos("C:\\NEW.TXT"), 0},
        {"create", Create, Dos("C:\\SETUP.INI"), 0},
        {"create", Create, Dos("C:\\READ.ME"), 5},
        {"create", Create, Dos("C:\\WINDOWS"), 5},
        {"create", Create, Dos("C:\\NODIR\\NEW.TXT"), 3},
        {"create", Create, Dos("C:\\N*W.TXT"), 3},
        {"delete", win::DosDelete, Dos("C:\\MISSING.TXT"), 2},
        {"delete", win::DosDelete, Dos("C:\\NODIR\\X"), 3},
        {"delete", win::DosDelete, Dos("C:\\READ.ME"), 5},
        {"delete", win::DosDelete, Dos("C:\\WINDOWS"), 5},
        {"delete", win::DosDelete, Dos("C:\\NEW.TXT"), 0},
        {"make directory", win::DosMakeDirectory, Dos("C:\\KIVO"), 0},
        {"make directory", win::DosMakeDirectory, Dos("C:\\KIVO"), 5},
        {"make directory", win::DosMakeDirectory, Dos("C:\\kivo"), 5},
        {"make directory", win::DosMakeDirectory, Dos("C:\\SETUP.INI"), 5},
        {"make directory", win::DosMakeDirectory, Dos("C:\\"), 5},
        {"make directory", win::DosMakeDirectory, Dos("C:"), 5},
        {"make directory", win::DosMakeDirectory, Dos("C:\\NODIR\\DATA"), 3},
        {"make directory", win::DosMakeDirectory, Dos("C:\\KIVO\\DATA"), 0},
        {"make directory", win::DosMakeDirectory, "Q:\\KIVO", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.service) + " " + c.name);
        EXPECT_EQ(c.call(c.name), c.error);
    }
    // The codes alone would not show what happened on the host. The nested folder must really be
    // there, and the refused open, create and delete calls must have left the read-only file's
    // text alone.
    EXPECT_TRUE(HostExists("C/KIVO/DATA"));
    EXPECT_EQ(ReadHostFile("C/READ.ME"), "read only");
}

TEST_F(DosServices, CreateTruncatesAndWritesTheAttributesAskedFor) {
    win::HFILE file = win::HFILE_ERROR;
    // The host file is setup.ini, so this spelling has to find it by ignoring case and truncate
    // it.
    ASSERT_EQ(win::DosCreate(Dos("C:\\setup.INI"), win::DOS_ATTR_READONLY, &file), 0);
    EXPECT_EQ(win::_hwrite(file, "new", 3), 3); // the new handle writes, read-only or not
    win::_lclose(file);
    EXPECT_EQ(ReadHostFile("C/setup.ini"), "new");
    // A file under the asked spelling would mean that create made a second one beside setup.ini.
    EXPECT_FALSE(HostExists("C/setup.INI"));
    win::WORD attributes = 0;
    ASSERT_EQ(win::DosGetAttributes(Dos("C:\\SETUP.INI"), &attributes), 0);
    EXPECT_EQ(Compared(attributes), win::DOS_ATTR_READONLY);
}

// The refused renames share the source SETUP.INI and must leave it in place, since the later
// successful rename moves that same file.
TEST_F(DosServices, RenameNeverReplaces) {
    EXPECT_EQ(win::DosRename(Dos("C:\\SETUP.INI"), Dos("C:\\WINDOWS\\WIN.INI")),
              win::DOS_ACCESS_DENIED);
    // The target exists only under another case, so a check for the exact host name would miss it
    // and let the rename go through.
    EXPECT_EQ(win::DosRename(Dos("C:\\SETUP.INI"), Dos("C:\\windows\\win.ini")),
              win::DOS_ACCESS_DENIED);
    EXPECT_EQ(ReadHostFile("C/WINDOWS/WIN.INI"), "win");
    EXPECT_EQ(win::DosRename(Dos("C:\\MISSING"), Dos("C:\\OTHER")), win::DOS_FILE_NOT_FOUND);
    EXPECT_EQ(win::DosRename(Dos("C:\\SETUP.INI"), Dos("C:\\NODIR\\X")), win::DOS_PATH_NOT_FOUND);
    // Drive A: has to be mapped first; the refusal expected next is about two valid drives, not
    // about a missing one.
    ASSERT_TRUE(MapSecondDrive());
    EXPECT_EQ(win::DosRename(Dos("C:\\SETUP.INI"), Dos("A:\\SETUP.INI")), win::DOS_NOT_SAME_DEVICE);
    // The new name keeps the case it was given, Setup.Bak, although the source was found through a
    // different spelling.
    ASSERT_EQ(win::DosRename(Dos("C:\\SETUP.INI"), Dos("C:\\WINDOWS\\Setup.Bak")), 0);
    EXPECT_EQ(ReadHostFile("C/WINDOWS/Setup.Bak"), "script");
    EXPECT_FALSE(HostExists("C/setup.ini"));
    ASSERT_EQ(win::DosRename(Dos("C:\\WINDOWS"), Dos("C:\\WIN31")), 0); // directories too
    EXPECT_TRUE(HostExists("C/WIN31/WIN.INI"));
}

#ifndef _WIN32
// Links made on the host (a Windows build has no host beneath it).
TEST_F(DosServices, LinksAreDeletedAndRenamedThemselves) {
    std::filesystem::create_symlink(Host("C/setup.ini"), Host("C/LINK.INI"));
    std::filesystem::create_symlink(Host("C/WINDOWS/WIN.INI"), Host("C/OTHER.LNK"));
    // The rename has to act on the link's own entry. If it followed the link, setup.ini would be
    // moved away and MOVED.INI would be a regular file, which the next two checks would show.
    EXPECT_EQ(win::DosRename(Dos("C:\\LINK.INI"), Dos("C:\\MOVED.INI")), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(Host("C/MOVED.INI")));
    EXPECT_EQ(ReadHostFile("C/setup.ini"), "script");
    EXPECT_EQ(win::DosDelete(Dos("C:\\OTHER.LNK")), 0);
    // HostExists looks at the entry without following it, so a link that was left behind would
    // count even if its target were gone.
    EXPECT_FALSE(HostExists("C/OTHER.LNK"));
    EXPECT_EQ(ReadHostFile("C/WINDOWS/WIN.INI"), "win");
}
#endif

TEST_F(DosServices, FindFirstFiltersByAttributesAndTakesTheFirstMatch) {
    // The two files differ in size, 300 and 100 bytes, so the size found later also tells which of
    // them was described.
    WriteHostFile("C/B.BAT", std::string(300, 'b'));
    WriteHostFile("C/a.bat", std::string(100, 'a'));
    WriteHostFile("C/HIDDEN.BAT", "h");
    WriteHostFile("C/SYS.BAT", "s");
    MakeHostFolder("C/DIR.BAT");
    ASSERT_EQ(win::DosSetAttributes(Dos("C:\\HIDDEN.BAT"), win::DOS_ATTR_HIDDEN), 0);
    ASSERT_EQ(win::DosSetAttributes(Dos("C:\\SYS.BAT"), win::DOS_ATTR_SYSTEM), 0);
    // The first of several matches: the hosted layer takes the host names in byte order ("B"
    // before "a"); Windows takes them in the directory's order, which no caller relies on, so a
    // Windows build accepts either name there (kEither).
#ifdef _WIN32
    const char* const byteOrderFirst = kEither;
#else
    const char* const byteOrderFirst = "B.BAT";
#endif
    // The search bits add to the plain files: H*.BAT gives 18, no more files, with 0, and
    // HIDDEN.BAT once the hidden bit is asked for. Asking for the volume label finds nothing here,
    // although *.* would match plain files. A folder with nothing after its backslash also gives
    // 18, but a missing folder gives 3.
    struct Case {
        const char* pattern;
        win::WORD search;
        win::WORD error;
        const char* first;
    } cases[] = {
        {Dos("C:\\*.BAT"), 0, 0, byteOrderFirst},
        {Dos("C:\\A.BAT"), 0, 0, "a.bat"},
        {Dos("C:\\?.BAT"), 0, 0, byteOrderFirst},
        {Dos("C:\\H*.BAT"), 0, 18, ""},
        {Dos("C:\\H*.BAT"), win::DOS_ATTR_HIDDEN, 0, "HIDDEN.BAT"},
        {Dos("C:\\S*.BAT"), 0, 18, ""},
        {Dos("C:\\S*.BAT"), win::DOS_ATTR_SYSTEM, 0, "SYS.BAT"},
        {Dos("C:\\D*.*"), 0, 18, ""},
        {Dos("C:\\D*.*"), win::DOS_ATTR_DIRECTORY, 0, "DIR.BAT"},
        {Dos("C:\\DIR.BAT"), win::DOS_ATTR_DIRECTORY, 0, "DIR.BAT"},
        {Dos("C:\\READ.ME"), 0, 0, "READ.ME"},
        {Dos("C:\\*.*"), win::DOS_ATTR_VOLUME, 18, ""},
        {Dos("C:\\*.XYZ"), 0, 18, ""},
        {Dos("C:\\NODIR\\*.*"), 0, 3, ""},
        {Dos("C:\\WINDOWS\\"), 0, 18, ""},
        {Dos("C:\\WINDOWS\\*.*"), 0, 0, "WIN.INI"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        // Zeroed anew for each row, so after a failed find longName is still the empty text that
        // those rows expect, and no name from the row before can pass for a match.
        win::DosFindData found{};
        EXPECT_EQ(win::DosFindFirst(c.pattern, c.search, &found), c.error);
        // Compares the pointers, not the texts: kEither is a marker that a row carries only where
        // byteOrderFirst was set to it. Elsewhere the exact name is compared.
        if (c.first == kEither)
            EXPECT_TRUE(std::strcmp(found.longName, "B.BAT") == 0 ||
                        std::strcmp(found.longName, "a.bat") == 0)
                << found.longName;
        else
            EXPECT_STREQ(found.longName, c.first);
    }
    // Only a.bat fits A*.BAT, so this result does not depend on the order of the directory, and
    // its size and attributes can be checked exactly.
    win::DosFindData found{};
    ASSERT_EQ(win::DosFindFirst(Dos("C:\\A*.BAT"), 0, &found), 0);
    EXPECT_EQ(found.size, 100u);
    EXPECT_EQ(Compared(found.attributes), 0);
    EXPECT_STREQ(found.name, "a.bat");
}

TEST_F(DosServices, FindFirstShowsLongNamesWholeAndTheStamp) {
    WriteHostFile("C/A Long File Name.text", "x");
    win::HFILE file = win::HFILE_ERROR;
    ASSERT_EQ(win::DosOpen(Dos("C:\\A LONG FILE NAME.TEXT"), 0, &file), 0);
    // A date word holds years since 1980 in the bits from 9 up, the month from 5 and the day
    // below; a time word holds hours from 11, minutes from 5 and seconds halved. Here that is 15
    // June 1995, 0x1ECF, and 23:58:58, 0xBF5D, with 29 standing for 58 seconds.
    win::WORD date = (15 << 9) | (6 << 5) | 15, time = (23 << 11) | (58 << 5) | 29;
    ASSERT_EQ(win::DosSetFileTime(file, date, time), 0);
    win::_lclose(file);
    win::DosFindData found{};
    ASSERT_EQ(win::DosFindFirst(Dos("C:\\A*.TEXT"), 0, &found), 0);
    EXPECT_STREQ(found.longName, "A Long File Name.text");
#ifdef _WIN32
    // The 8.3 alias is the file system's own (Wine's is hashed, A_LO~RBX.TEX); callers take the
    // whole name, so only its form is checked.
    EXPECT_LE(std::strlen(found.name), 12u);
    EXPECT_NE(std::strchr(found.name, '~'), nullptr) << found.name;
#else
    // The short name is the long one cut after 12 characters, the length of 8 + dot + 3, and ends
    // in the space before "Name". No alias is made up, so callers that need the file again must
    // use longName.
    EXPECT_STREQ(found.name, "A Long File ");
#endif
    EXPECT_EQ(found.date, date);
    EXPECT_EQ(found.time, time);
}

TEST_F(DosServices, FileStampsHaveTwoSecondSteps) {
    win::HFILE source = win::HFILE_ERROR, target = win::HFILE_ERROR;
    ASSERT_EQ(win::DosOpen(Dos("C:\\SETUP.INI"), 0, &source), 0);
    ASSERT_EQ(win::DosOpen(Dos("C:\\WINDOWS\\WIN.INI"), 0x20, &target), 0);
    // The rows take the first day that the format can hold, a leap day and an odd second. 12:30:31
    // is stored as 31 / 2 = 15, so the stamp means 12:30:30 and the lost second cannot come back.
    struct Stamp {
        int year, month, day, hour, minute, second;
    } stamps[] = {
        {1980, 1, 1, 0, 0, 0},
        {1995, 6, 15, 23, 58, 58},
        {2000, 2, 29, 12, 30, 31},
        {2024, 12, 31, 7, 5, 2},
    };
    for (const auto& s : stamps) {
        SCOPED_TRACE(s.year);
        // For 29 February 2000 this gives (20 << 9) | (2 << 5) | 29 = 0x285D. A year before 1980
        // would make the first term negative.
        auto date = static_cast<win::WORD>(((s.year - 1980) << 9) | (s.month << 5) | s.day);
        auto time = static_cast<win::WORD>((s.hour << 11) | (s.minute << 5) | (s.second / 2));
        ASSERT_EQ(win::DosSetFileTime(source, date, time), 0);
        win::WORD gotDate = 0, gotTime = 0;
        ASSERT_EQ(win::DosGetFileTime(source, &gotDate, &gotTime), 0);
        EXPECT_EQ(gotDate, date);
        EXPECT_EQ(gotTime, time);
        // Through a handle that is open only for reading, as the copier stamps a target.
        ASSERT_EQ(win::DosSetFileTime(target, gotDate, gotTime), 0);
        // The words read from the source are replaced by those of the target, so the checks below
        // compare the target's own stamp with the one first asked for.
        ASSERT_EQ(win::DosGetFileTime(target, &gotDate, &gotTime), 0);
        EXPECT_EQ(gotDate, date);
        EXPECT_EQ(gotTime, time);
    }
    win::_lclose(target);
    win::_lclose(source);
    win::WORD date = 0, time = 0;
    // The variable still holds the number of the closed handle, which both services must refuse.
    // The date 0x21 is a valid one, 1 January 1980, so the error can only be about the handle.
    EXPECT_EQ(win::DosGetFileTime(source, &date, &time), win::DOS_INVALID_HANDLE);
    EXPECT_EQ(win::DosSetFileTime(source, 0x21, 0), win::DOS_INVALID_HANDLE);
}

TEST_F(DosServices, SharingModesKeepOtherHandlesOut) {
    // The first mode is held open while the second is tried; 32 is the sharing violation. The
    // check works both ways: denying writes keeps a later writer out, and it is itself refused
    // while an earlier handle can write, as in the row that starts with OF_READWRITE.
    struct Case {
        int first;
        int second;
        win::WORD error;
    } cases[] = {
        {win::OF_READ | win::OF_SHARE_EXCLUSIVE, win::OF_READ, 32},
        {win::OF_READ | win::OF_SHARE_DENY_WRITE, win::OF_READ, 0},
        {win::OF_READ | win::OF_SHARE_DENY_WRITE, win::OF_WRITE, 32},
        {win::OF_READ | win::OF_SHARE_DENY_READ, win::OF_READ, 32},
        {win::OF_READ | win::OF_SHARE_DENY_READ, win::OF_WRITE, 0},
        {win::OF_READWRITE, win::OF_READ | win::OF_SHARE_DENY_WRITE, 32},
        {win::OF_READ, win::OF_READ | win::OF_SHARE_DENY_WRITE, 0},
        {win::OF_READ | win::OF_SHARE_DENY_NONE, win::OF_READWRITE, 0},
        {win::OF_READ, win::OF_READWRITE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
        win::HFILE first = win::HFILE_ERROR;
        ASSERT_EQ(win::DosOpen(Dos("C:\\SETUP.INI"), static_cast<win::BYTE>(c.first), &first), 0);
        // The other spelling shows that the rules follow the file and not the name it was opened
        // by.
        EXPECT_EQ(Open(Dos("c:\\setup.ini"), c.second), c.error);
        win::_lclose(first);
        // The same open succeeds once the first handle is gone, so a refusal above came from that
        // handle and closing it releases its claim.
        EXPECT_EQ(Open(Dos("C:\\SETUP.INI"), c.second), 0);
    }
    win::HFILE locked = win::HFILE_ERROR;
    ASSERT_EQ(win::DosOpen(Dos("C:\\SETUP.INI"), win::OF_READ | win::OF_SHARE_DENY_WRITE, &locked),
              0);
    // Creating would truncate the file, so it counts as writing. The refusal has to come before
    // the truncation, which the unchanged text below confirms.
    EXPECT_EQ(Create(Dos("C:\\SETUP.INI")), 32);
    win::_lclose(locked);
    EXPECT_EQ(ReadHostFile("C/setup.ini"), "script");
}

TEST_F(DosServices, DiskSpaceComesFromTheHostFileSystem) {
    win::DosDiskSpace space{};
    // Drives are counted from 1 for A:, so 3 is C: and 26 is Z:, while 0 means the current drive.
    // Below, 1 fails because no test drive A: is mapped here, and 27 and 91 lie past the last
    // letter.
    ASSERT_EQ(win::DosGetDiskFreeSpace(3, &space), 0);
    EXPECT_EQ(space.bytesPerSector, 512u);
    EXPECT_GE(space.sectorsPerCluster, 1u);
    EXPECT_GT(space.totalClusters, 0u);
    EXPECT_LE(space.availableClusters, space.totalClusters);
    win::DosDiskSpace current{};
    ASSERT_EQ(win::DosGetDiskFreeSpace(0, &current), 0); // C: is the current drive
    // The totals are compared and not the free clusters, which other programs on the host may
    // change between the two calls.
    EXPECT_EQ(current.totalClusters, space.totalClusters);
    EXPECT_EQ(win::DosGetDiskFreeSpace(1, &space), win::DOS_INVALID_DRIVE);
    EXPECT_EQ(win::DosGetDiskFreeSpace(27, &space), win::DOS_INVALID_DRIVE);
    EXPECT_EQ(win::DosGetDiskFreeSpace(91, &space), win::DOS_INVALID_DRIVE);
#ifndef _WIN32
    // The virtual PC without drives of its own shows the host as drive Z: alone.
    hosted::UnmapAllDrives();
    EXPECT_EQ(win::DosGetDiskFreeSpace(26, &space), 0); // the host as drive Z:
    EXPECT_EQ(win::DosGetDiskFreeSpace(3, &space), win::DOS_INVALID_DRIVE);
#endif
}

#ifndef _WIN32
// Opening to read gets the file that the lookup of the name finds, whichever way it finds it:
// the exact spelling before another, a link inside the drive followed to its file; and a file
// that the host will not open, a directory or a link that leads nowhere fail as DOS does.
TEST_F(DosServices, OpenToReadGetsTheFileTheLookupFinds) {
    // Two names that differ only in case need a host file system that tells them apart.
    WriteHostFile("C/BOTH.TXT", "capitals");
    WriteHostFile("C/both.txt", "small");
    WriteHostFile("C/Mixed.Txt", "mixed");
    WriteHostFile("C/WINDOWS/target.txt", "target");
    std::filesystem::create_symlink(Host("C/WINDOWS/target.txt"), Host("C/LINK.TXT"));
    std::filesystem::create_symlink(Host("C/WINDOWS"), Host("C/DIRLINK"));
    std::filesystem::create_symlink(Host("C/nowhere"), Host("C/DANGLING"));
    WriteHostFile("C/LOCKED.TXT", "locked");
    ASSERT_EQ(::chmod(Host("C/LOCKED.TXT").c_str(), 0), 0);
    // A process with root rights can read a file without permission bits. The LOCKED.TXT row is
    // then skipped, since the open would succeed.
    const bool hostReadsAnything = ::access(Host("C/LOCKED.TXT").c_str(), R_OK) == 0;
    struct Case {
        const char* name;
        win::WORD error;
        const char* contents;
    } cases[] = {
        {"C:\\BOTH.TXT", 0, "capitals"},
        {"C:\\both.txt", 0, "small"},
        {"C:\\Both.Txt", 0, "capitals"}, // the first in byte order of the other spellings
        {"C:\\MIXED.TXT", 0, "mixed"},
        {"C:\\LINK.TXT", 0, "target"},
        {"C:\\DIRLINK\\TARGET.TXT", 0, "target"},
        {"C:\\DIRLINK", 5, ""},
        {"C:\\WINDOWS", 5, ""},
        {"C:\\DANGLING", 5, ""},
        {"C:\\LOCKED.TXT", 5, ""},
    };
    for (const Case& c : cases) {
        if (std::strcmp(c.name, "C:\\LOCKED.TXT") == 0 && hostReadsAnything) continue;
        // All three modes ask for reading; they differ in sharing: 0 states none, 0x20 denies
        // writes to others and 0x40 denies nothing.
        for (int mode : {0, 0x20, 0x40}) {
            SCOPED_TRACE(std::string(c.name) + " in mode " + std::to_string(mode));
            win::HFILE file = win::HFILE_ERROR;
            ASSERT_EQ(win::DosOpen(c.name, static_cast<win::BYTE>(mode), &file), c.error);
            if (c.error != 0) {
                // A failed open must leave no handle behind in the variable.
                EXPECT_EQ(file, win::HFILE_ERROR);
                continue;
            }
            // Zero-filled and read one byte short of its size, so the contents end in a zero for
            // the text comparison.
            char buffer[32] = {};
            EXPECT_EQ(win::_lread(file, buffer, sizeof buffer - 1),
                      static_cast<win::UINT>(std::strlen(c.contents)));
            EXPECT_STREQ(buffer, c.contents);
            // The handle counts for the sharing rules: a file opened with writes denied cannot
            // be opened for writing as well.
            win::HFILE writer = win::HFILE_ERROR;
            EXPECT_EQ(win::DosOpen(c.name, 1, &writer),
                      mode == 0x20 ? win::DOS_SHARING_VIOLATION : 0);
            // Has to be closed before the next mode: a writer left over from mode 0 would make the
            // open with 0x20 fail with a sharing violation.
            if (writer != win::HFILE_ERROR) win::_lclose(writer);
            win::_lclose(file);
        }
    }
    ::chmod(Host("C/LOCKED.TXT").c_str(), 0644);
}
#endif

} // namespace
