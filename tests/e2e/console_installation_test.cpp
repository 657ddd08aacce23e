// The sample product installed in the console front end, in a real terminal (tmux): the dialog
// over the blue backdrop, Enter to start, F5 to put diskette 2 in when asked, Enter to go on,
// Enter on the success message and on the help request.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

} // namespace
