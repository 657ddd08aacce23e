// A real terminal for tests of the console front end: a tmux server of the test's own runs one
// shell command in a window of a given size; the test reads the screen as text and types keys.
//
//   if (!test_support::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
//   test_support::Terminal terminal;
//   ASSERT_TRUE(terminal.Start(command, 80, 24));
//   ASSERT_TRUE(terminal.WaitFor("Application Setup")) << terminal.Screen();
//   terminal.Keys("Enter");
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace test_support {

// The text as one word of the POSIX shell, in single quotes.
std::string ShellQuote(const std::string& text);
// The words, each quoted, joined by blanks.
std::string ShellCommand(const std::vector<std::string>& words);
// Runs a shell command and gives what it wrote to standard output.
std::string RunCommand(const std::string& command);
bool TmuxAvailable();

class Terminal {
  public:
    Terminal();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Starts the shell command in a detached window of columns x lines.
    bool Start(const std::string& command, int columns, int lines);
    // The screen as text, a line per row.
    std::string Screen();
    // Waits until the screen shows the text; false after the time-out.
    bool WaitFor(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(20));
    // Sends tmux send-keys arguments ("Enter", "Tab", "C-c", "-H 1b ..."), then lets the program
    // take them.
    void Keys(const std::string& keys);
    // Types the text literally.
    void Type(const std::string& text);

  private:
    std::string tmux_; // the tmux command with this terminal's own server socket
};

} // namespace test_support
