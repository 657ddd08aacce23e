// The console front end in a real terminal: a hosted program with a dialog runs inside tmux,
// the test reads the screen as text and types as a user would.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/terminal.h"
#include "tests/support/virtual_pc.h"

namespace {

std::string ReadWhenThere(const std::string& path, std::chrono::seconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        if (!text.str().empty()) return text.str();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

class ConsoleFrontEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test_support::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    }

    // The probe in the console; when it ends, its exit code goes to the file "exit" and the
    // terminal shows PROGRAM-ENDED.
    std::string ProbeCommand() {
        return "TERM=xterm-256color PROBE_RESULT=" + pc.Root() + "/result " +
               std::string(CONSOLE_PROBE_PATH) + " --drive A=" + pc.DriveFolder('A') +
               " --drive C=" + pc.DriveFolder('C') + " --front-end console; echo $? > " +
               pc.Root() + "/exit; echo PROGRAM-ENDED; sleep 60";
    }

    test_support::VirtualPc pc;
};

TEST_F(ConsoleFrontEndTest, TypeTabAndEnterDriveTheDialogAndTheMessageBox) {
    test_support::Terminal terminal;
    ASSERT_TRUE(terminal.Start(ProbeCommand(), 80, 24));
    ASSERT_TRUE(terminal.WaitFor("Probe Setup")) << terminal.Screen();
    std::string screen = terminal.Screen();
    EXPECT_NE(screen.find("Where from?"), std::string::npos) << screen;
    EXPECT_NE(screen.find("C:\\PROBE"), std::string::npos) << screen;
    EXPECT_NE(screen.find("< Start >"), std::string::npos) << screen;

    terminal.Keys("Tab");       // to the destination, its text selected
    terminal.Type("e:\\tools"); // replaces it, in capitals
    ASSERT_TRUE(terminal.WaitFor("E:\\TOOLS")) << terminal.Screen();
    terminal.Keys("Enter"); // the default button
    ASSERT_TRUE(terminal.WaitFor("Install into E:\\TOOLS?")) << terminal.Screen();
    EXPECT_NE(terminal.Screen().find("[ Yes ]  [ No ]"), std::string::npos);
    terminal.Keys("Enter"); // Yes, the first button

    std::string result = ReadWhenThere(pc.Root() + "/result", std::chrono::seconds(15));
    EXPECT_EQ(result, "A:\\|E:\\TOOLS|6|100\n");
    EXPECT_EQ(ReadWhenThere(pc.Root() + "/exit", std::chrono::seconds(15)), "0\n");
    // The terminal is given back: the screen no longer shows the program.
    EXPECT_EQ(terminal.Screen().find("Probe Setup"), std::string::npos) << terminal.Screen();
}

TEST_F(ConsoleFrontEndTest, EscapeCancelsAndArrowKeysChooseInTheBox) {
    test_support::Terminal terminal;
    ASSERT_TRUE(terminal.Start(ProbeCommand(), 100, 30)); // larger than 80x24 works too
    ASSERT_TRUE(terminal.WaitFor("Probe Setup")) << terminal.Screen();
    terminal.Keys("Enter");
    ASSERT_TRUE(terminal.WaitFor("Install into C:\\PROBE?")) << terminal.Screen();
    terminal.Keys("Right");
    terminal.Keys("Enter"); // No
    std::string result = ReadWhenThere(pc.Root() + "/result", std::chrono::seconds(15));
    EXPECT_EQ(result, "A:\\|C:\\PROBE|7|100\n");

    test_support::Terminal second;
    std::remove((pc.Root() + "/result").c_str());
    ASSERT_TRUE(second.Start(ProbeCommand(), 80, 24));
    ASSERT_TRUE(second.WaitFor("Probe Setup")) << second.Screen();
    second.Keys("Escape");
    EXPECT_EQ(ReadWhenThere(pc.Root() + "/result", std::chrono::seconds(15)),
              "A:\\|C:\\PROBE|0|101\n");
}

TEST_F(ConsoleFrontEndTest, CtrlCEndsTheProgramAndGivesTheTerminalBack) {
    test_support::Terminal terminal;
    ASSERT_TRUE(terminal.Start(ProbeCommand(), 80, 24));
    ASSERT_TRUE(terminal.WaitFor("Probe Setup")) << terminal.Screen();
    terminal.Keys("C-c");
    EXPECT_EQ(ReadWhenThere(pc.Root() + "/exit", std::chrono::seconds(15)), "130\n");
    ASSERT_TRUE(terminal.WaitFor("PROGRAM-ENDED")) << terminal.Screen();
    EXPECT_EQ(terminal.Screen().find("Probe Setup"), std::string::npos)
        << "the program's screen is gone: " << terminal.Screen();
}

TEST_F(ConsoleFrontEndTest, AMouseClickPressesTheButtonUnderIt) {
    test_support::Terminal terminal;
    ASSERT_TRUE(terminal.Start(ProbeCommand(), 80, 24));
    ASSERT_TRUE(terminal.WaitFor("[ Cancel ]")) << terminal.Screen();
    std::string screen = terminal.Screen();
    std::size_t at = screen.find("[ Cancel ]");
    int row =
        static_cast<int>(std::count(screen.begin(), screen.begin() + static_cast<long>(at), '\n'));
    int col = static_cast<int>(at - screen.rfind('\n', at) - 1) + 3;
    // A press of the first button as the terminal reports it (X10 mouse protocol).
    char report[7];
    std::snprintf(report, sizeof report, "%02x %02x", 33 + col, 33 + row);
    terminal.Keys(std::string("-H 1b 5b 4d 20 ") + report);
    EXPECT_EQ(ReadWhenThere(pc.Root() + "/result", std::chrono::seconds(15)),
              "A:\\|C:\\PROBE|0|101\n");
}

TEST_F(ConsoleFrontEndTest, AMessageBoxEndsWithNoAnswerWhenTheKeyboardIsGone) {
    // The probe shows on one terminal and reads its keys from a second one, which then goes
    // away: the box must end with no answer instead of waiting for ever.
    std::optional<test_support::Terminal> keyboard;
    keyboard.emplace();
    ASSERT_TRUE(keyboard->Start("tty > " + pc.Root() + "/keyboard; sleep 60", 80, 24));
    std::string tty = ReadWhenThere(pc.Root() + "/keyboard", std::chrono::seconds(15));
    ASSERT_FALSE(tty.empty());
    tty.erase(tty.find_last_not_of('\n') + 1);

    test_support::Terminal screen;
    std::string command = ProbeCommand();
    command.insert(command.find(';'), " < " + tty);
    ASSERT_TRUE(screen.Start(command, 80, 24));
    ASSERT_TRUE(screen.WaitFor("Probe Setup")) << screen.Screen();
    keyboard->Keys("Enter");
    ASSERT_TRUE(screen.WaitFor("Install into C:\\PROBE?")) << screen.Screen();
    keyboard.reset();

    EXPECT_EQ(ReadWhenThere(pc.Root() + "/result", std::chrono::seconds(15)),
              "A:\\|C:\\PROBE|0|100\n");
    ASSERT_TRUE(screen.WaitFor("PROGRAM-ENDED")) << screen.Screen();
    EXPECT_EQ(screen.Screen().find("Probe Setup"), std::string::npos) << screen.Screen();
}

TEST_F(ConsoleFrontEndTest, TerminalsSmallerThanTheScreenStillWork) {
    // However few cells there are, the dialog and the box are drawn into them and the keys work.
    const int sizes[][2] = {{40, 12}, {20, 6}, {6, 4}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
        std::remove((pc.Root() + "/result").c_str());
        std::remove((pc.Root() + "/exit").c_str());
        test_support::Terminal terminal;
        ASSERT_TRUE(terminal.Start(ProbeCommand(), size[0], size[1]));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        terminal.Keys("Enter"); // Start
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        terminal.Keys("Enter"); // Yes
        EXPECT_EQ(ReadWhenThere(pc.Root() + "/result", std::chrono::seconds(15)),
                  "A:\\|C:\\PROBE|6|100\n");
        EXPECT_EQ(ReadWhenThere(pc.Root() + "/exit", std::chrono::seconds(15)), "0\n");
    }
}

TEST_F(ConsoleFrontEndTest, AFatalSignalGivesTheTerminalBackFirst) {
    // The shell's own process id becomes the probe's, so the test can signal it.
    std::string command = ProbeCommand();
    std::size_t end = command.find(';');
    command = "sh -c 'echo $$ > " + pc.Root() + "/pid; exec env " + command.substr(0, end) + "'" +
              command.substr(end);
    test_support::Terminal terminal;
    ASSERT_TRUE(terminal.Start(command, 80, 24));
    ASSERT_TRUE(terminal.WaitFor("Probe Setup")) << terminal.Screen();
    int pid = std::atoi(ReadWhenThere(pc.Root() + "/pid", std::chrono::seconds(15)).c_str());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(ReadWhenThere(pc.Root() + "/exit", std::chrono::seconds(15)), "143\n");
    ASSERT_TRUE(terminal.WaitFor("PROGRAM-ENDED")) << terminal.Screen();
    EXPECT_EQ(terminal.Screen().find("Probe Setup"), std::string::npos) << terminal.Screen();
}

} // namespace
