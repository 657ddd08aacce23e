// A hosted program started through the launcher inside a virtual PC made from temporary
// folders: it reads its setup script through the profile functions and expands packed files
// through LoadLibrary and GetProcAddress("LZH").
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel.h"
#include "tests/support/virtual_pc.h"

namespace {

namespace fs = std::filesystem;
using test_support::VirtualPc;

using LzhEntry = void (*)(const char*, const char*, const char*, std::int32_t*, std::int32_t*,
                          std::int32_t*);

// Runs the probe with the given launcher options in folder; returns its exit code.
int RunProbe(const std::vector<std::string>& options, const std::string& folder,
             const std::string& dataHome) {
    pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(120);
        ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        std::vector<char*> argv;
        std::string program = KERNEL_PROBE_PATH;
        argv.push_back(program.data());
        std::vector<std::string> copies = options;
        for (std::string& option : copies)
            argv.push_back(option.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(121);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Packs a text into a file on the diskette with the library's own encoder, inside pc.
void PackOntoDiskette(VirtualPc& pc, const std::string& text, const char* packedDosPath) {
    pc.WriteFile("C:\\WINDOWS\\SYSTEM\\MOPAK2.DLL", "placeholder");
    pc.WriteFile("C:\\PLAIN.TXT", text);
    win::HINSTANCE module = win::LoadLibrary("C:\\WINDOWS\\SYSTEM\\MOPAK2.DLL");
    ASSERT_GT(module, 32u);
    auto lzh = reinterpret_cast<LzhEntry>(win::GetProcAddress(module, "LZH"));
    ASSERT_NE(lzh, nullptr);
    std::int32_t status = 0, sourceSize = 0, targetSize = 0;
    lzh("C:\\PLAIN.TXT", packedDosPath, "E", &status, &sourceSize, &targetSize);
    win::FreeLibrary(module);
    ASSERT_EQ(status, -1);
}

std::string Sample(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += "Line " + std::to_string(i) + " of the read-me, repeated for the coder.\r\n";
    return text;
}

TEST(HostedProgram, ReadsItsScriptAndExpandsPackedFilesInsideAVirtualPc) {
    VirtualPc pc;
    ASSERT_TRUE(pc.Started());
    const std::string readme = Sample(300), notes = Sample(7);
    PackOntoDiskette(pc, readme, "A:\\README.TX_");
    PackOntoDiskette(pc, notes, "A:\\NOTES.TX_");
    pc.WriteFile("A:\\SETUP.INI", "[Files]\r\n"
                                  "NumFiles = 2\r\n"
                                  "File1=README.TX_\r\n"
                                  "Path1=C:\\README.TXT\r\n"
                                  "file2 = notes.tx_\r\n"
                                  "PATH2=\"C:\\NOTES.TXT\"\r\n");
    std::string dataHome = pc.Root() + "/data";
    // The default machine: the folder holding SETUP.INI is drive A: and the program is
    // A:\SETUP.EXE; drive C: is given as the fixture's hard disk.
    EXPECT_EQ(RunProbe({"--drive", "C=" + pc.DriveFolder('C')}, pc.DriveFolder('A'), dataHome), 0);
    EXPECT_TRUE(pc.ReadFile("C:\\README.TXT") == readme) << "README.TXT differs";
    EXPECT_TRUE(pc.ReadFile("C:\\NOTES.TXT") == notes) << "NOTES.TXT differs";
    EXPECT_FALSE(fs::exists(dataHome)) << "drive C: was given: no per-user folder";
}

TEST(HostedProgram, DefaultDriveCIsThePerUserFolderCreatedOnFirstUse) {
    VirtualPc pc;
    ASSERT_TRUE(pc.Started());
    pc.WriteFile("A:\\SETUP.INI", "[Files]\r\nNumFiles=1\r\nFile1=GONE.TX_\r\nPath1=C:\\G\r\n");
    std::string dataHome = pc.Root() + "/data";
    // The listed file is missing, so the program stops at its expansion; by then its machine
    // has its per-user drive C: with the Windows directories.
    EXPECT_EQ(RunProbe({}, pc.DriveFolder('A'), dataHome), 5)
        << "no MOPAK2.DLL in the new system directory";
    EXPECT_TRUE(fs::is_directory(dataHome + "/kivo-vpc/C/WINDOWS/SYSTEM"));
}

TEST(HostedProgram, LauncherRefusesUnknownOptionsAndAnswersHelp) {
    VirtualPc pc;
    std::string dataHome = pc.Root() + "/data";
    EXPECT_EQ(RunProbe({"--no-such-option"}, pc.DriveFolder('A'), dataHome), 2);
    EXPECT_EQ(RunProbe({"--help"}, pc.DriveFolder('A'), dataHome), 0);
    EXPECT_EQ(RunProbe({"--drive", "A=" + pc.Root() + "/missing"}, pc.DriveFolder('A'), dataHome),
              2);
    EXPECT_FALSE(fs::exists(dataHome + "/kivo-vpc/C/WINDOWS")) << "nothing started";
}

} // namespace
