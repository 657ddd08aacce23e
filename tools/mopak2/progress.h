// A progress bar on standard error while a long file is packed or expanded. The library's LZH
// export reports no progress of its own, so a thread looks at the work from outside: how far
// the library has read its source, or how far its output file has grown.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace mopak2_tool {

// Files of at most this many bytes get no bar: they are done before one would be seen.
constexpr std::int64_t kProgressThreshold = 4 * 1024 * 1024;

class ProgressBar {
  public:
    // Draws "label [####....]  42%" about ten times a second from what done() reports, out of
    // total, while the object lives; only when shown is set, standard error is a terminal and
    // total is above the threshold. The line is cleared at the end.
    ProgressBar(bool shown, std::string label, std::int64_t total,
                std::function<std::int64_t()> done);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

  private:
    std::jthread thread_;
};

// How far this process has read the file identified by device and inode: the position of a
// descriptor open on it (the library's own), or -1 while there is none.
std::int64_t ReadPositionOf(dev_t device, ino_t inode);

} // namespace mopak2_tool
