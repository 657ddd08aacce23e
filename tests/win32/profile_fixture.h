// The profile file tests' fixture in a Windows build, run under Wine: the tests' drives A: and
// C: are the drives U: and T: that the test run maps in the Wine prefix (drive_fixture.h), and
// their C:\WINDOWS is the system's own Windows directory, where a bare profile file name leads.
// The current directory is U:\ (the tests' A:\) while a test runs. Files a test puts into the
// Windows directory are removed after it, and the system's own (WIN.INI) put back as they were.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/win32/drive_fixture.h"

namespace profile_test {

// The helpers of the hosted build's virtual PC that the tests use, by DOS path.
class TestDrives {
  public:
    // The Windows path of a DOS path of the tests ("A:\SETUP.INI" is U:\SETUP.INI).
    std::string HostPath(std::string_view dosPath) const;
    // Writes a file with no attributes set, making missing folders.
    void WriteFile(std::string_view dosPath, std::string_view contents);
    // The file's bytes ("" with a failure when it cannot be read).
    std::string ReadFile(std::string_view dosPath) const;
    bool Exists(std::string_view dosPath) const;
    // Removes the files written into the Windows directory, or puts back the system's own.
    void RemoveSystemFiles();

  private:
    struct SystemFile {
        std::string path;
        std::optional<std::string> contents; // the system's own file as it was
    };
    std::vector<SystemFile> systemFiles_;
};

class ProfileFiles : public dosfs_test::DriveTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    // The name a test passes to the profile functions, on the drive that stands for its own.
    static const char* Dos(const char* name);
    // Makes a file read-only: the DOS attribute, as Windows keeps it.
    void MakeReadOnly(const char* dosPath);

    TestDrives pc;

  private:
    std::string savedDirectory_;
};

} // namespace profile_test
