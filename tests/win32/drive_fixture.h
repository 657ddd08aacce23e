// The DOS file system tests' fixture in a Windows build, run under Wine: the test run maps two
// folders of the build tree as drives T: and U: of the Wine prefix (map_test_drives.sh, a CTest
// fixture), and the tests' drives C: and A: become T: and U:, since Wine's own C: holds the
// system. Each test starts and ends with both drives empty. The tests that use these drives
// share them, so they run one at a time (a CTest resource lock).
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace dosfs_test {

class DriveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* root : {"T:\\", "U:\\"}) {
            ASSERT_TRUE(std::filesystem::is_directory(root))
                << "drive " << root << " is not mapped in the Wine prefix (map_test_drives.sh)";
            Empty(root);
        }
    }
    void TearDown() override {
        Empty("T:\\");
        Empty("U:\\");
    }

    // The Windows path of a path below the test's drives ("C/DIR/FILE" is T:\DIR\FILE).
    static std::string Host(std::string_view relative) {
        std::string path = Letter(relative.substr(0, 1)) + ":\\";
        if (relative.size() > 2) path += relative.substr(2);
        for (char& c : path)
            if (c == '/') c = '\\';
        return path;
    }
    static void MakeHostFolder(std::string_view relative) {
        std::filesystem::create_directories(Host(relative));
    }
    static void WriteHostFile(std::string_view relative, std::string_view contents) {
        std::filesystem::create_directories(std::filesystem::path(Host(relative)).parent_path());
        {
            std::ofstream out(Host(relative), std::ios::binary);
            out << contents;
            ASSERT_TRUE(out.good()) << "cannot write " << Host(relative);
        }
        // A file put there by the test has no DOS attributes, as a host file on the hosted drive
        // (Windows marks a new file for archiving).
        std::filesystem::permissions(Host(relative), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        ASSERT_TRUE(ClearAttributes(Host(relative)));
    }
    static std::string ReadHostFile(std::string_view relative) {
        std::ifstream in(Host(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Whether the path exists in this very spelling: the file system finds a name in any case,
    // the tests ask which spelling a file was given.
    static bool HostExists(std::string_view relative) {
        const std::filesystem::path path(Host(relative));
        std::filesystem::path prefix = path.root_path();
        for (const auto& part : path.relative_path()) {
            std::error_code ignored;
            bool found = false;
            for (const auto& entry : std::filesystem::directory_iterator(prefix, ignored))
                if (entry.path().filename().string() == part.string()) found = true;
            if (!found) return false;
            prefix /= part;
        }
        return true;
    }
    // The DOS name a test passes to the services, on the drive that stands for its own.
    static const char* Dos(const char* name) {
        static std::deque<std::string> names;
        std::string& mapped = names.emplace_back(name);
        if (mapped.size() >= 2 && mapped[1] == ':') {
            std::string letter = Letter(mapped.substr(0, 1));
            mapped[0] = (mapped[0] >= 'a' && mapped[0] <= 'z')
                            ? static_cast<char>(letter[0] - 'A' + 'a')
                            : letter[0];
        }
        return mapped.c_str();
    }
    // The second drive (A: in the tests) is mapped for the whole run: U:.
    static bool MapSecondDrive() { return std::filesystem::is_directory("U:\\"); }

  private:
    static bool ClearAttributes(const std::string& path);
    static std::string Letter(std::string_view drive) {
        if (drive == "C" || drive == "c") return "T";
        if (drive == "A" || drive == "a") return "U";
        return std::string(drive);
    }
    // Removes everything on a drive, read-only files among it.
    static void Empty(const std::string& root) {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ignored))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add, ignored);
        for (const auto& entry : std::filesystem::directory_iterator(root, ignored))
            std::filesystem::remove_all(entry.path(), ignored);
    }
};

} // namespace dosfs_test
