// Case-insensitive name lookup with the kept names of each directory: what was read once stays
// right when the directory changes, by this file system's own services or by another program.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "drive_fixture.h"
#include "platform/dos.h"
#include "platform/file.h"
#include "platform/hosted/dosfs/host_path.h"
#include "platform/hosted/dosfs/name_cache.h"

namespace {

using dosfs_test::DriveTest;
using hosted::Charset;

class NameLookup : public DriveTest {
  protected:
    void SetUp() override {
        DriveTest::SetUp();
        hosted::ForgetKeptNames();
        for (int i = 0; i < 50; ++i)
            WriteHostFile("C/DIR/file" + std::to_string(i) + ".dat", "x");
    }
    void TearDown() override {
        hosted::ForgetKeptNames();
        DriveTest::TearDown();
    }
    // Where a DOS name resolves, below the temporary folder; "" when it does not exist.
    std::string Found(const char* dosName) const {
        hosted::ResolvedPath r = hosted::ResolveDosPath(dosName, Charset::Oem);
        if (r.error != win::DOS_OK) return "";
        return r.hostPath.substr(Root().size() + 1);
    }
    void Create(const char* dosName) const {
        win::HFILE file = win::HFILE_ERROR;
        ASSERT_EQ(win::DosCreate(dosName, win::DOS_ATTR_NORMAL, &file), win::DOS_OK) << dosName;
        win::_lclose(file);
    }
};

TEST_F(NameLookup, ChangesByAnotherProgramAreSeen) {
    EXPECT_EQ(Found("C:\\DIR\\FILE7.DAT"), "C/DIR/file7.dat");
    EXPECT_EQ(Found("C:\\DIR\\OTHER.DAT"), "");
    // Another program adds, removes and renames entries behind the file system's back.
    WriteHostFile("C/DIR/Other.dat", "y");
    EXPECT_EQ(Found("C:\\DIR\\OTHER.DAT"), "C/DIR/Other.dat");
    std::filesystem::remove(Host("C/DIR/file7.dat"));
    EXPECT_EQ(Found("C:\\DIR\\FILE7.DAT"), "");
    std::filesystem::rename(Host("C/DIR/file8.dat"), Host("C/DIR/File8.Dat"));
    EXPECT_EQ(Found("C:\\DIR\\FILE8.DAT"), "C/DIR/File8.Dat");
    // A spelling that sorts first takes over, and its removal gives the next one back.
    WriteHostFile("C/DIR/FILE9.dat", "z");
    EXPECT_EQ(Found("C:\\DIR\\File9.DAT"), "C/DIR/FILE9.dat");
    std::filesystem::remove(Host("C/DIR/FILE9.dat"));
    EXPECT_EQ(Found("C:\\DIR\\File9.DAT"), "C/DIR/file9.dat");
}

TEST_F(NameLookup, ChangesByTheFileSystemItselfAreSeen) {
    EXPECT_EQ(Found("C:\\DIR\\NEW.TXT"), "");
    Create("C:\\DIR\\New.Txt");
    EXPECT_EQ(Found("C:\\DIR\\NEW.TXT"), "C/DIR/New.Txt");
    ASSERT_EQ(win::DosRename("C:\\DIR\\NEW.TXT", "C:\\DIR\\Renamed.txt"), win::DOS_OK);
    EXPECT_EQ(Found("C:\\DIR\\NEW.TXT"), "");
    EXPECT_EQ(Found("C:\\DIR\\RENAMED.TXT"), "C/DIR/Renamed.txt");
    ASSERT_EQ(win::DosMakeDirectory("C:\\DIR\\SubDir"), win::DOS_OK);
    EXPECT_EQ(Found("C:\\DIR\\SUBDIR\\"), "C/DIR/SubDir");
    ASSERT_EQ(win::DosRename("C:\\DIR\\RENAMED.TXT", "C:\\DIR\\SUBDIR\\Moved.txt"), win::DOS_OK);
    EXPECT_EQ(Found("C:\\DIR\\RENAMED.TXT"), "");
    EXPECT_EQ(Found("C:\\DIR\\SUBDIR\\MOVED.TXT"), "C/DIR/SubDir/Moved.txt");
    ASSERT_EQ(win::DosDelete("C:\\DIR\\SUBDIR\\MOVED.TXT"), win::DOS_OK);
    EXPECT_EQ(Found("C:\\DIR\\SUBDIR\\MOVED.TXT"), "");
    // A file created in another spelling of an existing name is that file, not a second one.
    Create("C:\\DIR\\FILE3.DAT");
    EXPECT_FALSE(HostExists("C/DIR/FILE3.DAT"));
    EXPECT_EQ(Found("C:\\DIR\\FILE3.DAT"), "C/DIR/file3.dat");
}

TEST_F(NameLookup, OwnAndOutsideChangesMixed) {
    // Another program's change between two of ours is not lost by the updates of ours.
    Create("C:\\DIR\\A.TXT");
    WriteHostFile("C/DIR/outside.txt", "o");
    Create("C:\\DIR\\B.TXT");
    EXPECT_EQ(Found("C:\\DIR\\OUTSIDE.TXT"), "C/DIR/outside.txt");
    EXPECT_EQ(Found("C:\\DIR\\a.txt"), "C/DIR/A.TXT");
    EXPECT_EQ(Found("C:\\DIR\\b.txt"), "C/DIR/B.TXT");
    // The same through a link to the directory: the names the link's lookups keep are the
    // directory's, and stay right as the directory changes.
    std::filesystem::create_directory_symlink(Host("C/DIR"), Host("C/LINKED"));
    Create("C:\\LINKED\\C.TXT");
    WriteHostFile("C/DIR/outside2.txt", "o");
    Create("C:\\LINKED\\D.TXT");
    EXPECT_EQ(Found("C:\\LINKED\\OUTSIDE2.TXT"), "C/DIR/outside2.txt");
    EXPECT_EQ(Found("C:\\DIR\\c.txt"), "C/DIR/C.TXT");
    EXPECT_EQ(Found("C:\\LINKED\\d.txt"), "C/DIR/D.TXT");
    std::filesystem::remove(Host("C/LINKED"));
    // A directory replaced by another of the same name is read anew.
    std::filesystem::remove_all(Host("C/DIR"));
    WriteHostFile("C/DIR/fresh.txt", "f");
    EXPECT_EQ(Found("C:\\DIR\\FILE1.DAT"), "");
    EXPECT_EQ(Found("C:\\DIR\\FRESH.TXT"), "C/DIR/fresh.txt");
}

} // namespace
