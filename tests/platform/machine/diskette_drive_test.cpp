// Drive A as the diskette drive of the launcher's virtual PC: write-protected unless asked
// otherwise, and diskette images read through mtools with their names, attributes and stamps.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos.h"
#include "platform/file.h"
#include "platform/hosted/machine/launcher.h"
#include "platform/hosted/machine/machine.h"
#include "platform/kernel.h"
#include "tests/support/terminal.h"
#include "tests/support/virtual_pc.h"

namespace {

namespace fs = std::filesystem;
using test_support::VirtualPc;

// Every service that would change drive A fails with the write-protect error; reading works.
TEST(DisketteDrive, AWriteProtectedDriveRefusesEveryWrite) {
    // The flag is cleared in the machine description before the checks on drive A start;
    // everything below relies on Started() having held.
    VirtualPc pc([](hosted::MachineDescription& machine) { machine.driveAWritable = false; });
    ASSERT_TRUE(pc.Started());
    // Both entries are made through the host path, because the DOS services under test would
    // refuse them. The temporary stream closes at the end of the statement, so the text is on disk
    // before the first read.
    std::ofstream(pc.HostPath("A:\\SETUP.INI")) << "[Requirements]\r\nNumGroups=1\r\n";
    fs::create_directories(pc.HostPath("A:\\SUB"));

    win::HFILE file = win::HFILE_ERROR;
    EXPECT_EQ(win::DosCreate("A:\\NEW.TXT", win::DOS_ATTR_NORMAL, &file), win::DOS_WRITE_PROTECTED);
    // Access 2 asks for reading and writing, 1 for writing alone. Either is refused at the open,
    // before a byte is written.
    EXPECT_EQ(win::DosOpen("A:\\SETUP.INI", 2, &file), win::DOS_WRITE_PROTECTED);
    EXPECT_EQ(win::DosOpen("A:\\SETUP.INI", 1, &file), win::DOS_WRITE_PROTECTED);
    EXPECT_EQ(win::DosDelete("A:\\SETUP.INI"), win::DOS_WRITE_PROTECTED);
    EXPECT_EQ(win::DosRename("A:\\SETUP.INI", "A:\\OTHER.INI"), win::DOS_WRITE_PROTECTED);
    EXPECT_EQ(win::DosMakeDirectory("A:\\KIVO"), win::DOS_WRITE_PROTECTED);
    EXPECT_EQ(win::DosSetAttributes("A:\\SETUP.INI", win::DOS_ATTR_HIDDEN),
              win::DOS_WRITE_PROTECTED);
    EXPECT_FALSE(win::WritePrivateProfileString("Requirements", "NumGroups", "2", "A:\\SETUP.INI"));
    EXPECT_EQ(win::_lcreat("A:\\NEW.TXT", 0), win::HFILE_ERROR);
    // Access 0, reading, still opens the file. The handle is needed for the next check: setting a
    // stamp is a change that a read handle could otherwise carry to the disk.
    ASSERT_EQ(win::DosOpen("A:\\SETUP.INI", 0, &file), win::DOS_OK);
    EXPECT_EQ(win::DosSetFileTime(file, 0x2065, 0), win::DOS_WRITE_PROTECTED);
    win::_lclose(file);

    // Still 1, not the 2 of the refused profile write.
    EXPECT_EQ(win::GetPrivateProfileInt("Requirements", "NumGroups", 0, "A:\\SETUP.INI"), 1u);
    EXPECT_FALSE(fs::exists(pc.HostPath("A:\\NEW.TXT")));
    EXPECT_FALSE(fs::exists(pc.HostPath("A:\\KIVO")));
    // Drive C is not affected.
    EXPECT_EQ(win::DosMakeDirectory("C:\\KIVO"), win::DOS_OK);
}

TEST(DisketteDrive, TheLauncherWriteProtectsDriveAUnlessAskedNotTo) {
    // The same description is checked before and after parsing, so the change from false to true
    // comes from the option alone.
    hosted::MachineDescription machine = hosted::DefaultMachine("/tmp", "/bin/setup");
    EXPECT_FALSE(machine.driveAWritable);
    char program[] = "setup";
    char writable[] = "--writable-a";
    char* argv[] = {program, writable};
    bool help = false;
    std::string error;
    ASSERT_TRUE(hosted::ParseLauncherOptions(2, argv, machine, help, &error)) << error;
    EXPECT_TRUE(machine.driveAWritable);
}

bool HaveMtools() {
    // The shell's status is 0 when both commands are found; the output is thrown away.
    return std::system("command -v mformat >/dev/null 2>&1 && command -v mcopy >/dev/null 2>&1") ==
           0;
}

// A 1.44 MB image made with mtools from a folder of files, as users have their diskettes.
class DisketteImage : public ::testing::Test {
  protected:
    void SetUp() override {
        // The skip returns from here with root still empty. TearDown runs all the same and then
        // removes nothing.
        if (!HaveMtools()) GTEST_SKIP() << "mtools is not installed";
        std::string pattern = (fs::temp_directory_path() / "image-XXXXXX").string();
        // mkdtemp overwrites the X's in place, hence the writable buffer. root is set after it
        // succeeded, so TearDown can't delete a folder that was not made here.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(root + "/files/DATA");
        std::ofstream(root + "/files/SETUP.INI") << "[Requirements]\r\nNumGroups=1\r\n";
        std::ofstream(root + "/files/HIDDEN.TXT") << "hidden";
        std::ofstream(root + "/files/DATA/PART.TXT") << "part";
        // 5 March 1996, 14:06:58 local time.
        std::tm stamp{};
        // Years count from 1900 and months from 0, so 96 and 2 mean March 1996.
        stamp.tm_year = 96;
        stamp.tm_mon = 2;
        stamp.tm_mday = 5;
        stamp.tm_hour = 14;
        stamp.tm_min = 6;
        // An even second, because DOS stamps count in steps of two: 58 is stored as 29 and loses
        // nothing.
        stamp.tm_sec = 58;
        // A negative value lets mktime work out whether summer time applies.
        stamp.tm_isdst = -1;
        const std::time_t when = std::mktime(&stamp);
        utimbuf times{when, when};
        ::utime((root + "/files/SETUP.INI").c_str(), &times);
        image = root + "/disk1.img";
        // The stamp must be set before this, as mcopy -m carries it into the image. The cd makes
        // the names relative, so they land in the image's root directory, and && stops at the
        // first command that fails.
        const std::string make = "mformat -C -f 1440 -i " + test_support::ShellQuote(image) +
                                 " :: && cd " + test_support::ShellQuote(root + "/files") +
                                 " && mcopy -s -m -i " + test_support::ShellQuote(image) +
                                 " SETUP.INI HIDDEN.TXT DATA :: && mattrib -i " +
                                 test_support::ShellQuote(image) + " +h +r ::/HIDDEN.TXT";
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
    }
    void TearDown() override {
        // The machine goes first, since its drive C lies in the folder removed next.
        hosted::StopMachine();
        std::error_code ignored;
        if (!root.empty()) fs::remove_all(root, ignored);
    }

    bool Start(const std::string& diskette, std::string* error) {
        hosted::MachineDescription machine;
        fs::create_directories(root + "/C");
        machine.drives = {{'C', root + "/C"}};
        // Drive A comes from this entry, not from the drives list.
        machine.diskettes = {diskette};
        machine.currentDrive = 'A';
        machine.programFileName = "A:\\SETUP.EXE";
        return hosted::StartMachine(machine, error);
    }

    std::string root;
    std::string image;
};

TEST_F(DisketteImage, IsADisketteWithItsNamesAttributesAndStamps) {
    std::string error;
    ASSERT_TRUE(Start(image, &error)) << error;
    EXPECT_EQ(win::GetPrivateProfileInt("Requirements", "NumGroups", 0, "A:\\SETUP.INI"), 1u);
    win::WORD attributes = 0;
    ASSERT_EQ(win::DosGetAttributes("A:\\HIDDEN.TXT", &attributes), win::DOS_OK);
    EXPECT_EQ(attributes & (win::DOS_ATTR_HIDDEN | win::DOS_ATTR_READONLY),
              win::DOS_ATTR_HIDDEN | win::DOS_ATTR_READONLY);
    ASSERT_EQ(win::DosGetAttributes("A:\\SETUP.INI", &attributes), win::DOS_OK);
    EXPECT_EQ(attributes & (win::DOS_ATTR_HIDDEN | win::DOS_ATTR_READONLY), 0);
    win::DosFindData found{};
    ASSERT_EQ(win::DosFindFirst("A:\\DATA\\PART.TXT", win::DOS_ATTR_NORMAL, &found), win::DOS_OK);
    EXPECT_EQ(found.size, 4u);
    ASSERT_EQ(win::DosFindFirst("A:\\SETUP.INI", win::DOS_ATTR_NORMAL, &found), win::DOS_OK);
    // Year since 1980 from bit 9, month from bit 5, day below: 8192 + 96 + 5 = 8293. The time
    // packs likewise: 28672 + 192 + 29 = 28893.
    EXPECT_EQ(found.date, ((1996 - 1980) << 9) | (3 << 5) | 5);
    EXPECT_EQ(found.time, (14 << 11) | (6 << 5) | (58 / 2));
    // Read-only, also for a machine that lets drive A take writes otherwise.
    win::HFILE file = win::HFILE_ERROR;
    EXPECT_EQ(win::DosCreate("A:\\NEW.TXT", win::DOS_ATTR_NORMAL, &file), win::DOS_WRITE_PROTECTED);
    // The copy lives only for the run.
    const std::string copy = hosted::CurrentMachine().diskettes.front();
    EXPECT_NE(copy, image);
    EXPECT_TRUE(fs::exists(copy + "/SETUP.INI"));
    hosted::StopMachine();
    hosted::MachineDescription next;
    next.drives = {{'C', root + "/C"}};
    next.diskettes = {root + "/files"};
    // The copy is looked for once another machine runs, so the check holds whether the stop or the
    // next start removes it.
    ASSERT_TRUE(hosted::StartMachine(next, &error)) << error;
    EXPECT_FALSE(fs::exists(copy));
}

TEST_F(DisketteImage, ACorruptOrWrongImageIsRefusedNamingIt) {
    const std::string corrupt = root + "/corrupt.img";
    // 1474560 is 1440 * 1024, the full size of such a diskette, so it is the contents that rule
    // this image out; the next one is far too short.
    std::ofstream(corrupt) << std::string(1474560, '\x5a');
    const std::string small = root + "/small.ima";
    std::ofstream(small) << "not a diskette";
    for (const std::string& bad : {corrupt, small, root + "/missing.img"}) {
        // A fresh string each time, so that an earlier image's message can't satisfy the check.
        std::string error;
        EXPECT_FALSE(Start(bad, &error)) << bad;
        EXPECT_NE(error.find("the diskette image " + bad + " cannot be used"), std::string::npos)
            << error;
    }
}

} // namespace
