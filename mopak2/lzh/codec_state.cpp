// The codec's state record and the window's start-of-run content.
#include "mopak2/lzh/codec_state.h"

#include <cstring>

namespace lzh {

CodecState codec{};

void ResetWindow(std::uint8_t* window) {
    std::memset(window, FILL_BYTE, START_POSITION);
    std::memset(window + START_POSITION, 0, WINDOW_STORAGE - START_POSITION);
}

std::mutex& CodecRunLock() {
    static std::mutex lock;
    return lock;
}

} // namespace lzh
