// The launcher as a user meets it: --help, a run started outside a diskette folder, the
// write-protected diskette drive, and the sample installed from diskette images.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/support/terminal.h"

namespace {

using e2e::Exists;
using e2e::ReadFile;

TEST(Launcher, HelpListsTheFrontEndsAndTheEnvironment) {
    e2e::SampleMachine pc;
    ASSERT_EQ(pc.Run({"--help"}), 0);
    for (const char* text :
         {"console", "scripted", "answers:FILE", "--unattended", "--dest DIR", "such as C:\\KIVO",
          "--replace=yes|no", "--log FILE", "--writable-a", "HOSTED_ANSWERS", "HOSTED_TRANSCRIPT",
          "HOSTED_SCREENSHOT", "HOSTED_UI_FONT",
          // The program's own exit codes follow the virtual PC's.
          "Exit codes of setup:", "  4    cancelled by the user",
          "  6    installed, but a step after the copy failed"})
        EXPECT_NE(pc.Output().find(text), std::string::npos) << text << "\n" << pc.Output();
}

TEST(Launcher, VersionTellsTheProjectsVersionAndDoesNothingElse) {
    e2e::SampleMachine pc;
    ASSERT_EQ(pc.Run({"--version"}), 0);
    EXPECT_EQ(pc.Output(), std::string("setup ") + PROJECT_VERSION + "\n");
    EXPECT_FALSE(Exists(pc.OnC("KIVO"))) << "nothing installed";
}

TEST(Launcher, WarnsWhenDriveAHoldsNoSetupScript) {
    e2e::SampleMachine pc;
    const std::string elsewhere = pc.Root() + "/elsewhere";
    std::filesystem::create_directories(elsewhere);
    EXPECT_EQ(pc.Run({"--drive", "C=" + pc.Drive()}, elsewhere), 1) << pc.Output();
    EXPECT_NE(pc.Output().find("drive A: (" + elsewhere + ") holds no SETUP.INI"),
              std::string::npos)
        << pc.Output();
    // With nothing to install, the per-user drive C: is not created.
    const std::string data = pc.Root() + "/data";
    EXPECT_EQ(pc.Run({}, elsewhere, "XDG_DATA_HOME=" + test_support::ShellQuote(data)), 1);
    EXPECT_FALSE(Exists(data + "/kivo-vpc/C")) << pc.Output();
    // A destination that is refused creates it neither.
    EXPECT_EQ(pc.Run({"--unattended", "--dest", pc.Root() + "/kivo"}, pc.Disk(1),
                     "XDG_DATA_HOME=" + test_support::ShellQuote(data)),
              2);
    EXPECT_FALSE(Exists(data + "/kivo-vpc")) << pc.Output();
    EXPECT_EQ(pc.Run({"--unattended", "--dest", "C:\\KIVO"}, pc.Disk(1),
                     "XDG_DATA_HOME=" + test_support::ShellQuote(data)),
              5);
    EXPECT_TRUE(Exists(data + "/kivo-vpc/C/KIVO")) << pc.Output();
    // From the diskette's folder there is nothing to warn about.
    EXPECT_EQ(
        pc.Run({"--drive", "C=" + pc.Drive(), "--unattended", "--dest", "C:\\KIVO"}, pc.Disk(1)),
        5);
    EXPECT_EQ(pc.Output().find("holds no SETUP.INI"), std::string::npos) << pc.Output();
}

// A relative destination names a directory in the current directory of drive A:, which is
// write-protected: the directory cannot be created, nothing lands on the diskette.
// --writable-a allows it.
TEST(Launcher, TheDisketteIsWriteProtectedUnlessAskedOtherwise) {
    e2e::SampleMachine pc;
    const std::vector<std::string> options = {"--diskette",   pc.Disk(1), "--diskette",
                                              pc.Disk(2),     "--drive",  "C=" + pc.Drive(),
                                              "--unattended", "--dest",   "A:KIVO"};
    EXPECT_EQ(pc.Run(options), 5) << pc.Output();
    EXPECT_NE(
        pc.Output().find(" Error #19 occured while attempting to create the directory A:KIVO"),
        std::string::npos)
        << pc.Output();
    EXPECT_FALSE(Exists(pc.Disk(1) + "/KIVO"));

    // Allowed to, setup writes into the diskette itself (until diskette 2 takes its place).
    std::vector<std::string> writable = options;
    writable.push_back("--writable-a");
    pc.Run(writable);
    EXPECT_EQ(ReadFile(pc.Disk(1) + "/KIVO/README.TXT"),
              ReadFile(std::string(SAMPLE_SOURCES) + "/README.TXT"))
        << pc.Output();
}

TEST(Launcher, InstallsFromDisketteImages) {
    if (std::system("command -v mformat >/dev/null 2>&1") != 0) GTEST_SKIP() << "no mtools";
    e2e::SampleMachine pc;
    std::vector<std::string> options;
    for (int n : {1, 2}) {
        const std::string image = pc.Root() + "/disk" + std::to_string(n) + ".img";
        // 2.88 MB: the library on the first diskette is larger than 1.44 MB in a sanitizer build.
        const std::string make = "mformat -C -f 2880 -i " + test_support::ShellQuote(image) +
                                 " :: && cd " + test_support::ShellQuote(pc.Disk(n)) +
                                 " && mcopy -s -m -i " + test_support::ShellQuote(image) + " * ::";
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
        options.insert(options.end(), {"--diskette", image});
    }
    options.insert(options.end(),
                   {"--drive", "C=" + pc.Drive(), "--unattended", "--dest", "C:\\KIVO"});
    ASSERT_EQ(pc.Run(options, pc.Root()), 0) << pc.Output();
    EXPECT_EQ(ReadFile(pc.OnC("KIVO/KIVOSHOW.EXE")),
              ReadFile(std::string(SAMPLE_SOURCES) + "/KIVOSHOW.EXE"));
    EXPECT_EQ(ReadFile(pc.OnC("KIVO/README.TXT")),
              ReadFile(std::string(SAMPLE_SOURCES) + "/README.TXT"));

    const std::string corrupt = pc.Root() + "/corrupt.img";
    ASSERT_EQ(
        std::system(("head -c 737280 /dev/zero > " + test_support::ShellQuote(corrupt)).c_str()),
        0);
    EXPECT_EQ(pc.Run({"--diskette", corrupt, "--drive", "C=" + pc.Drive()}, pc.Root()), 2);
    EXPECT_NE(pc.Output().find("the diskette image " + corrupt + " cannot be used"),
              std::string::npos)
        << pc.Output();
}

} // namespace
