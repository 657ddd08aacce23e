/*
 * Drives a program in a detached tmux session by running tmux commands through the shell. Start
 * must succeed before the screen can be read or keys sent. WaitFor polls Screen, and Type goes
 * through Keys. The destructor kills the server, and with it the session.
 */
#include "tests/support/terminal.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace test_support {

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes, so it closes the word, adds an escaped
    // quote and reopens: it's becomes 'it'\''s'.
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string ShellCommand(const std::vector<std::string>& words) {
    std::string command;
    for (const std::string& word : words) {
        if (!command.empty()) command += ' ';
        command += ShellQuote(word);
    }
    return command;
}

std::string RunCommand(const std::string& command) {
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

bool TmuxAvailable() {
    return std::system("tmux -V >/dev/null 2>&1") == 0;
}

Terminal::Terminal() {
    static int counter = 0;
    // Process id and counter keep the sockets of parallel test programs and of several terminals
    // apart.
    tmux_ = "tmux -L test-terminal-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

Terminal::~Terminal() {
    RunCommand(tmux_ + " kill-server 2>/dev/null");
}

bool Terminal::Start(const std::string& command, int columns, int lines) {
    // The empty configuration keeps the user's tmux settings out of the test.
    const std::string start = tmux_ + " -f /dev/null new-session -d -x " + std::to_string(columns) +
                              " -y " + std::to_string(lines) + " " + ShellQuote(command);
    return std::system(start.c_str()) == 0;
}

std::string Terminal::Screen() {
    return RunCommand(tmux_ + " capture-pane -p");
}

bool Terminal::WaitFor(const std::string& text, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (Screen().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

void Terminal::Keys(const std::string& keys) {
    RunCommand(tmux_ + " send-keys " + keys);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

void Terminal::Type(const std::string& text) {
    // With -l, the text Enter is typed as five letters instead of pressing the key.
    Keys("-l " + ShellQuote(text));
}

} // namespace test_support
