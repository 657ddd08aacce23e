// The sample product installed in the console front end, in a real terminal (tmux): the dialog
// over the blue backdrop, Enter to start, F5 to put diskette 2 in when asked, Enter to go on,
// Enter on the success message and on the help request.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "tests/e2e/e2e_support.h"
#include "tests/support/terminal.h"

namespace {

TEST(ConsoleInstallation, InstallsTheSampleFromTheKeyboard) {
    if (!test_support::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    e2e::SampleMachine pc;
    std::vector<std::string> argv = {SETUP_PROGRAM};
    for (const std::string& option : pc.Options("console"))
        argv.push_back(option);
    const std::string exitFile = pc.Root() + "/exit";
    test_support::Terminal terminal;
    ASSERT_TRUE(terminal.Start("cd " + e2e::ShellCommand({pc.Disk(1)}) +
                                   " && TERM=xterm-256color " + e2e::ShellCommand(argv) +
                                   "; echo $? > " + e2e::ShellCommand({exitFile}) + "; sleep 60",
                               100, 30));

    ASSERT_TRUE(terminal.WaitFor("Application Setup")) << terminal.Screen();
    const std::string dialog = terminal.Screen();
    EXPECT_NE(dialog.find("Into which drive did you put your setup diskette?"), std::string::npos)
        << dialog;
    EXPECT_NE(dialog.find("C:\\KIVO"), std::string::npos) << dialog;

    terminal.Keys("Enter");
    ASSERT_TRUE(terminal.WaitFor("Please insert disk 2")) << terminal.Screen();
    // At 100 x 30 the percentage sits on its label's row.
    EXPECT_TRUE(std::regex_search(terminal.Screen(), std::regex("Percent Complete: +[0-9]+")))
        << terminal.Screen();
    terminal.Keys("F5");
    terminal.Keys("Enter");
    ASSERT_TRUE(terminal.WaitFor("installed successfully")) << terminal.Screen();
    terminal.Keys("Enter");
    // The console may show the request for the product's help as a box of its own, to be
    // confirmed with Enter; the program then ends.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!e2e::Exists(exitFile) && std::chrono::steady_clock::now() < end) {
        const std::string screen = terminal.Screen();
        if (screen.find("KIVOHELP.HLP") != std::string::npos &&
            screen.find("[ OK ]") != std::string::npos)
            terminal.Keys("Enter");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(e2e::ReadFile(exitFile), "0\n") << terminal.Screen();
    EXPECT_EQ(e2e::ReadFile(pc.OnC("KIVO/KIVOSHOW.EXE")),
              e2e::ReadFile(std::string(SAMPLE_SOURCES) + "/KIVOSHOW.EXE"));
    EXPECT_EQ(
        e2e::IniValue(e2e::ReadIni(pc.OnC("WINDOWS/WIN.INI")), "windows", "ScreenSaveTimeOut"),
        "300");
}

// A long call: the second file of the script is a named pipe, so the plain copy waits in its
// read until the test writes and closes it, as the program would sit in the expansion of a large
// file. Meanwhile the screen shows what the program wrote before it went in (the file's name
// and the percentage so far), and an Escape typed then cancels at the next message pump: the
// third file is not installed and setup ends as cancelled by the user. At 80 columns the key
// line keeps the diskette key whole.
TEST(ConsoleInstallation, TheScreenShowsTheFileInTheWorksAndEscapeThenCancels) {
    if (!test_support::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    e2e::SampleMachine pc;
    const std::string disk = pc.Root() + "/LONG";
    std::filesystem::create_directories(disk);
    const std::string first(1000, 'x');
    std::ofstream(disk + "/FIRST.TXT") << first;
    std::ofstream(disk + "/AFTER.TXT") << "after";
    std::ofstream(disk + "/SETUP.INI")
        << "[Requirements]\r\nNumGroups=1\r\nNumFiles=3\r\nTotalSize=2000\r\n"
           "DefaultPath=C:\\KIVO\r\n[Files]\r\n"
           "File1=FIRST.TXT\r\nPath1=%PROG%FIRST.TXT\r\nDisk1=1\r\n"
           "File2=BIG.DAT\r\nPath2=%PROG%BIG.DAT\r\nDisk2=1\r\n"
           "File3=AFTER.TXT\r\nPath3=%PROG%AFTER.TXT\r\nDisk3=1\r\n";
    const std::string pipe = disk + "/BIG.DAT";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);

    const std::string exitFile = pc.Root() + "/exit";
    std::vector<std::string> argv = {
        SETUP_PROGRAM, "--diskette", disk, "--diskette", pc.Disk(2), "--drive", "C=" + pc.Drive()};
    test_support::Terminal terminal;
    ASSERT_TRUE(terminal.Start("cd " + e2e::ShellCommand({disk}) + " && TERM=xterm-256color " +
                                   e2e::ShellCommand(argv) + "; echo $? > " +
                                   e2e::ShellCommand({exitFile}) + "; sleep 60",
                               80, 24));
    ASSERT_TRUE(terminal.WaitFor("Application Setup")) << terminal.Screen();
    const std::string dialog = terminal.Screen();
    EXPECT_NE(dialog.find("F5: diskette 1 of 2"), std::string::npos) << dialog;

    terminal.Keys("Enter");
    // The copy opens the pipe for reading; opening it for writing meets it there.
    const int writer = ::open(pipe.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "data", 4), 4);
    ASSERT_TRUE(terminal.WaitFor("C:\\KIVO\\BIG.DAT", std::chrono::seconds(5)))
        << terminal.Screen();
    const std::string busy = terminal.Screen();
    EXPECT_NE(busy.find("Percent Complete:"), std::string::npos) << busy;
    // The script and FIRST.TXT are in of a total of 2000 bytes.
    const std::string percent =
        std::to_string((e2e::ReadFile(disk + "/SETUP.INI").size() + first.size()) * 100 / 2000);
    EXPECT_NE(busy.find("Percent Complete:          " + percent), std::string::npos) << busy;
    terminal.Keys("Escape");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::close(writer);

    // The copier opens the source once more to stamp the target: each open meets an empty
    // write end until the program has ended.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!e2e::Exists(exitFile) && std::chrono::steady_clock::now() < end) {
        const int again = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (again >= 0) ::close(again);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(e2e::ReadFile(exitFile), "4\n") << terminal.Screen();
    EXPECT_EQ(e2e::ReadFile(pc.OnC("KIVO/FIRST.TXT")), first);
    EXPECT_EQ(e2e::ReadFile(pc.OnC("KIVO/BIG.DAT")), "data");
    EXPECT_FALSE(e2e::Exists(pc.OnC("KIVO/AFTER.TXT"))) << "the Escape was lost";
}

} // namespace
