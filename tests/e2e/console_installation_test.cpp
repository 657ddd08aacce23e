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

namespace {

std::string Run(const std::string& command) {
    std::string output;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        ::pclose(pipe);
    }
    return output;
}

class Terminal {
  public:
    Terminal() : socket_("setup-e2e-" + std::to_string(::getpid())) {}
    ~Terminal() { Run("tmux -L " + socket_ + " kill-server 2>/dev/null"); }

    bool Start(const std::string& command) {
        const std::string tmux = "tmux -L " + socket_ + " -f /dev/null new-session -d -x 100 " +
                                 "-y 30 " + e2e::ShellCommand({command});
        return std::system(tmux.c_str()) == 0;
    }
    std::string Screen() { return Run("tmux -L " + socket_ + " capture-pane -p"); }
    bool WaitFor(const std::string& text) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            if (Screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    void Keys(const std::string& keys) {
        Run("tmux -L " + socket_ + " send-keys " + keys);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }

  private:
    std::string socket_;
};

TEST(ConsoleInstallation, InstallsTheSampleFromTheKeyboard) {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    e2e::SampleMachine pc;
    std::vector<std::string> argv = {SETUP_PROGRAM};
    for (const std::string& option : pc.Options("console"))
        argv.push_back(option);
    const std::string exitFile = pc.Root() + "/exit";
    Terminal terminal;
    ASSERT_TRUE(terminal.Start("cd " + e2e::ShellCommand({pc.Disk(1)}) +
                               " && TERM=xterm-256color " + e2e::ShellCommand(argv) +
                               "; echo $? > " + e2e::ShellCommand({exitFile}) + "; sleep 60"));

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
