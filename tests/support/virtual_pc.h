// A virtual PC in a fresh temporary folder, for tests.
//
// Link the library test_support (target_link_libraries(my_tests PRIVATE test_support
// GTest::gtest_main)) and make one VirtualPc per test, or use the fixture VirtualPcTest:
//
//     using test_support::VirtualPcTest;
//
//     TEST_F(VirtualPcTest, ReadsTheScript) {
//         pc.WriteFile("A:\\SETUP.INI", "[Requirements]\r\nNumGroups=1\r\n");
//         EXPECT_EQ(win::GetPrivateProfileInt("Requirements", "NumGroups", 0,
//                                             "A:\\SETUP.INI"), 1u);
//     }
//
// The machine it starts:
// - drive A: holds the first setup diskette, host folder <root>/DISK1 (DisketteFolder(1));
//   further diskettes <root>/DISK2, ... are made on request and put in with InsertDiskette(n);
// - drive C: is the hard disk, host folder <root>/C, holding WINDOWS and WINDOWS\SYSTEM;
// - the Windows directory is C:\WINDOWS, the system directory C:\WINDOWS\SYSTEM;
// - the program is A:\SETUP.EXE; the current drive and directory are A:\;
// - screen 640x480, the default front end.
// Change any of it with a setup function given to the constructor, which edits the description
// before the machine starts. The destructor stops the machine, disarms injected file faults and
// removes the whole folder. Helpers that fail (a file that cannot be written, a machine that
// cannot start) report a GoogleTest failure naming the file and the cause.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/hosted/machine/machine.h"

namespace test_support {

class VirtualPc {
  public:
    using Setup = std::function<void(hosted::MachineDescription&)>;

    // Makes the folders and starts the machine; a setup function may change the description.
    explicit VirtualPc(const Setup& setup = nullptr);
    ~VirtualPc();
    VirtualPc(const VirtualPc&) = delete;
    VirtualPc& operator=(const VirtualPc&) = delete;

    // Whether the machine started (a failure is also reported to GoogleTest).
    bool Started() const { return started_; }
    // The temporary folder that holds every drive.
    const std::string& Root() const { return root_; }
    // The host folder of a mapped drive ("" when it is not mapped).
    std::string DriveFolder(char letter) const;
    // The host folder of diskette n (1 is the one in drive A: at the start); made when missing.
    std::string DisketteFolder(int number);
    // Puts diskette n into drive A:.
    void InsertDiskette(int number);
    // The host path of a DOS path "X:\DIR\NAME" on a mapped drive, names taken exactly as given
    // (no case folding): the path a test uses to look at what the program did.
    std::string HostPath(std::string_view dosPath) const;

    // Writes a file by DOS path or by host path, making missing folders.
    void WriteFile(std::string_view dosPath, std::string_view contents);
    static void WriteHostFile(const std::string& hostPath, std::string_view contents);
    // Reads a file by DOS path or by host path ("" with a failure when it cannot be read).
    std::string ReadFile(std::string_view dosPath) const;
    static std::string ReadHostFile(const std::string& hostPath);
    // Whether a file (or folder) exists under a DOS path.
    bool Exists(std::string_view dosPath) const;
    // Makes a folder (and its parents) by DOS path.
    void MakeFolder(std::string_view dosPath);

    // Starts the machine again from a changed description.
    bool Restart(const Setup& change);
    const hosted::MachineDescription& Description() const { return machine_; }

  private:
    std::string root_;
    hosted::MachineDescription machine_;
    bool started_ = false;
};

// A GoogleTest fixture holding a VirtualPc named pc, made before each test.
class VirtualPcTest : public ::testing::Test {
  protected:
    VirtualPc pc;
};

} // namespace test_support
