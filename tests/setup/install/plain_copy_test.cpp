/*
 * Checks the low-level routines that resolve a DOS path, copy an unpacked file and measure a file,
 * calling them directly with no installer session or script. Each test gets its own virtual PC
 * whose current directory is A:\SETUP, so relative names have a known place to resolve to. Files
 * are planted through the virtual PC, and results are read back through it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dos.h"
#include "platform/hosted/dosfs/faults.h"
#include "setup/install/file_copier.h"
#include "tests/support/virtual_pc.h"

namespace {

using test_support::VirtualPc;

// The current directory of drive A: is \SETUP.
void InSetupFolder(hosted::MachineDescription& machine) {
    // The folder is made on the host side, so that the current directory set below really exists
    // on A:.
    for (const auto& [letter, folder] : machine.drives)
        if (letter == 'A') std::filesystem::create_directories(folder + "/SETUP");
    machine.currentDirectory = "\\SETUP";
}

class PlainCopyTest : public ::testing::Test {
  protected:
    PlainCopyTest() : pc(InSetupFolder) {}
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs on a machine
        // that did not start.
        ASSERT_TRUE(pc.Started());
        pc.MakeFolder("C:\\KIVO");
    }
    VirtualPc pc;
};

TEST_F(PlainCopyTest, FullPathsAreAbsoluteResolvedAndInCapitals) {
    struct Case {
        std::string path;
        std::string full;
    };
    // Surplus ".." steps stop at the root. "C:kivo.exe" names a drive but no root, so it resolves
    // against the root of C: and not against \SETUP.
    const Case cases[] = {
        {"readme.txt", "A:\\SETUP\\README.TXT"},
        {"..\\readme.txt", "A:\\README.TXT"},
        {"..\\..\\..\\readme.txt", "A:\\README.TXT"},
        {".\\DISK1\\.\\A.DAT", "A:\\SETUP\\DISK1\\A.DAT"},
        {"\\KIVO\\..\\B.DAT", "A:\\B.DAT"},
        {"c:\\kivo\\kivo.exe", "C:\\KIVO\\KIVO.EXE"},
        {"C:kivo.exe", "C:\\KIVO.EXE"},
        {"C:\\KIVO\\\\SUB\\", "C:\\KIVO\\SUB"},
        // Names are kept whole: cut to 8.3 they could name another file.
        {"C:\\KIVO\\LongFileName.Text", "C:\\KIVO\\LONGFILENAME.TEXT"},
        {"C:\\KIVOSHOWDATA\\A.DAT", "C:\\KIVOSHOWDATA\\A.DAT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(setup::DosFullPath(c.path), c.full) << c.path;
}

TEST_F(PlainCopyTest, CopiesInBlocksOfEveryLength) {
    for (std::size_t size : {0u, 1u, 8191u, 8192u, 8193u, 16384u, 50000u}) {
        std::string contents;
        // The letters repeat every 26 bytes, which does not divide 8192: offset 0 holds 'a', 8192
        // 'o' and 16384 'c', so swapped or repeated 8192-byte pieces would show.
        for (std::size_t i = 0; i < size; ++i)
            contents += static_cast<char>('a' + i * 7 % 26);
        pc.WriteFile("A:\\SETUP\\DATA.BIN", contents);
        EXPECT_EQ(setup::CopyPlainFile("A:\\SETUP\\DATA.BIN", "C:\\KIVO\\DATA.BIN"), 0) << size;
        EXPECT_EQ(pc.ReadFile("C:\\KIVO\\DATA.BIN"), contents) << size;
        // An empty file must give 0, distinct from the -1 for a missing one.
        EXPECT_EQ(setup::FileSizeOf("C:\\KIVO\\DATA.BIN"), static_cast<win::LONG>(size));
    }
}

TEST_F(PlainCopyTest, ATargetGivenRelativelyLandsInTheCurrentDirectory) {
    pc.WriteFile("C:\\SOURCE.TXT", "relative");
    EXPECT_EQ(setup::CopyPlainFile("C:\\SOURCE.TXT", "copy.txt"), 0);
    EXPECT_EQ(pc.ReadFile("A:\\SETUP\\COPY.TXT"), "relative");
    EXPECT_EQ(setup::FileSizeOf("copy.txt"), 8);
}

// The code tells which side failed: 1 for the source, whether opening or reading, and 2 for the
// target, whether creating or writing.
TEST_F(PlainCopyTest, ResultCodesOfTheFailures) {
    pc.WriteFile("A:\\SETUP\\DATA.BIN", std::string(20000, 'd'));
    // The source cannot be opened.
    EXPECT_EQ(setup::CopyPlainFile("A:\\SETUP\\NOSUCH.BIN", "C:\\KIVO\\DATA.BIN"), 1);
    // This must come before the later copies, which may create the same target.
    EXPECT_FALSE(pc.Exists("C:\\KIVO\\DATA.BIN"));
    // The target cannot be created: its folder is missing, or it is read-only.
    EXPECT_EQ(setup::CopyPlainFile("A:\\SETUP\\DATA.BIN", "C:\\NOWHERE\\DATA.BIN"), 2);
    pc.WriteFile("C:\\KIVO\\LOCKED.BIN", "locked");
    ASSERT_EQ(win::DosSetAttributes("C:\\KIVO\\LOCKED.BIN", win::DOS_ATTR_READONLY), win::DOS_OK);
    EXPECT_EQ(setup::CopyPlainFile("A:\\SETUP\\DATA.BIN", "C:\\KIVO\\LOCKED.BIN"), 2);
    EXPECT_EQ(pc.ReadFile("C:\\KIVO\\LOCKED.BIN"), "locked");
    // A read fails halfway.
    hosted::InjectReadFailure(2, "DATA.BIN");
    EXPECT_EQ(setup::CopyPlainFile("A:\\SETUP\\DATA.BIN", "C:\\KIVO\\DATA.BIN"), 1);
    // A write falls short, as on a full disk.
    hosted::InjectShortWrite(3, 10, "DATA.BIN");
    EXPECT_EQ(setup::CopyPlainFile("A:\\SETUP\\DATA.BIN", "C:\\KIVO\\DATA.BIN"), 2);
    // Faults are cleared so that the last copy can succeed over whatever the failed ones left.
    hosted::ClearInjectedFaults();
    EXPECT_EQ(setup::CopyPlainFile("A:\\SETUP\\DATA.BIN", "C:\\KIVO\\DATA.BIN"), 0);
    EXPECT_EQ(pc.ReadFile("C:\\KIVO\\DATA.BIN"), std::string(20000, 'd'));
}

TEST_F(PlainCopyTest, FileSizeOfFindsFilesOfAnyAttribute) {
    pc.WriteFile("C:\\KIVO\\HIDDEN.DAT", "12345");
    ASSERT_EQ(
        win::DosSetAttributes("C:\\KIVO\\HIDDEN.DAT", win::DOS_ATTR_HIDDEN | win::DOS_ATTR_SYSTEM),
        win::DOS_OK);
    EXPECT_EQ(setup::FileSizeOf("C:\\KIVO\\HIDDEN.DAT"), 5);
    EXPECT_EQ(setup::FileSizeOf("c:\\kivo\\hidden.dat"), 5);
    EXPECT_EQ(setup::FileSizeOf("C:\\KIVO\\NOSUCH.DAT"), -1);
    // The folder exists, made in SetUp, so -1 here means that folders do not count as files.
    EXPECT_EQ(setup::FileSizeOf("C:\\KIVO"), -1);
}

} // namespace
