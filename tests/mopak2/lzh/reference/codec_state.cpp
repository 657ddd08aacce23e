// The codec's state record and the window's start-of-run content.
#include "codec_state.h"

#include <cstring>

namespace lzh_reference {

CodecState codec{};

void ResetWindow() {
    std::memset(codec.window, FILL_BYTE, START_POSITION);
    std::memset(codec.window + START_POSITION, 0, WINDOW_STORAGE - START_POSITION);
}

} // namespace lzh_reference
