/*
 * Runs a worker thread that polls a caller-supplied function for a byte count and redraws one
 * terminal line from it until the owning object is destroyed. Destruction requests a stop and
 * joins, so the line is wiped before the destructor returns. The descriptor scan is a separate
 * helper whose -1 result fits the polling loop, which skips negative counts.
 */
#include "progress.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace mopak2_tool {
namespace {

int TerminalWidth() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col >= 20) return size.ws_col;
    return 80;
}

void Draw(const std::string& label, std::int64_t done, std::int64_t total) {
    // Clamping keeps filled within barWidth; a larger value would make the dot count negative and
    // huge once cast. Division by total relies on the constructor's threshold check.
    if (done < 0) done = 0;
    if (done > total) done = total;
    int percent = static_cast<int>(done * 100 / total);
    int width = TerminalWidth();
    // "label [bar] 100%": the label is cut from the left so that the bar keeps some room.
    int barWidth = width - 8 - static_cast<int>(label.size());
    std::string shown = label;
    if (barWidth < 10) {
        barWidth = 10;
        std::size_t room = static_cast<std::size_t>(width - 8 - barWidth);
        if (shown.size() > room) shown = "..." + shown.substr(shown.size() - room + 3);
    }
    int filled = static_cast<int>(done * barWidth / total);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(barWidth - filled), '.');
    std::fprintf(stderr, "\r%s [%s] %3d%%", shown.c_str(), bar.c_str(), percent);
    std::fflush(stderr);
}

} // namespace

ProgressBar::ProgressBar(bool shown, std::string label, std::int64_t total,
                         std::function<std::int64_t()> done) {
    // With no thread started, thread_ stays unjoinable and the destructor does nothing.
    if (!shown || total <= kProgressThreshold || !::isatty(STDERR_FILENO)) return;
    // done() runs on this thread, so whatever it refers to must outlive the bar.
    thread_ = std::jthread(
        [label = std::move(label), total, done = std::move(done)](std::stop_token stop) {
            bool drawn = false;
            while (!stop.stop_requested()) {
                std::int64_t now = done();
                if (now >= 0) {
                    Draw(label, now, total);
                    drawn = true;
                }
                // Ten short sleeps instead of one of 100 ms let a stop request end the wait early.
                for (int i = 0; i < 10 && !stop.stop_requested(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (drawn) {
                // One column less than the width keeps the cursor from wrapping.
                std::fprintf(stderr, "\r%*s\r", TerminalWidth() - 1, "");
                std::fflush(stderr);
            }
        });
}

ProgressBar::~ProgressBar() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

std::int64_t ReadPositionOf(dev_t device, ino_t inode) {
    // A process rarely has more than a few descriptors open; the library's is among the first.
    for (int fd = 3; fd < 256; ++fd) {
        struct stat info {};
        if (::fstat(fd, &info) != 0) continue;
        if (info.st_dev != device || info.st_ino != inode) continue;
        // Seeking by 0 reads the offset without moving it.
        off_t position = ::lseek(fd, 0, SEEK_CUR);
        if (position >= 0) return position;
    }
    return -1;
}

} // namespace mopak2_tool
