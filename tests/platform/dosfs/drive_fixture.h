// A fresh temporary folder mapped as drive C: (and more drives on request), for tests of the
// hosted DOS file system. The destructor unmaps every drive and removes the folder.
// A Windows build takes tests/win32/drive_fixture.h instead: the same members over drives that
// the test run maps in the Wine prefix.
#pragma once

#ifdef _WIN32
#include "tests/win32/drive_fixture.h"
#else

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/hosted/dosfs/drives.h"

namespace dosfs_test {

class DriveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "dosfs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << "cannot make a folder at " << pattern;
        root_ = std::filesystem::canonical(pattern).string();
        MakeHostFolder("C");
        ASSERT_TRUE(hosted::MapDrive('C', Host("C")));
    }
    void TearDown() override {
        hosted::UnmapAllDrives();
        std::error_code ignored;
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(root_, ignored);
    }

    // The host path of a path below the temporary folder ("C/DIR/FILE").
    std::string Host(std::string_view relative) const {
        return root_ + "/" + std::string(relative);
    }
    void MakeHostFolder(std::string_view relative) const {
        std::filesystem::create_directories(Host(relative));
    }
    void WriteHostFile(std::string_view relative, std::string_view contents) const {
        std::filesystem::create_directories(std::filesystem::path(Host(relative)).parent_path());
        std::ofstream out(Host(relative), std::ios::binary);
        out << contents;
        ASSERT_TRUE(out.good()) << "cannot write " << Host(relative);
    }
    std::string ReadHostFile(std::string_view relative) const {
        std::ifstream in(Host(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool HostExists(std::string_view relative) const {
        std::error_code ignored;
        return std::filesystem::exists(std::filesystem::symlink_status(Host(relative), ignored));
    }
    const std::string& Root() const { return root_; }
    // The DOS name a test passes to the services: here drive C: is the test's own folder.
    static const char* Dos(const char* name) { return name; }
    // Maps the folder A below the temporary folder as drive A:, a second drive.
    bool MapSecondDrive() const {
        MakeHostFolder("A");
        return hosted::MapDrive('A', Host("A"));
    }

  private:
    std::string root_;
};

} // namespace dosfs_test

#endif
