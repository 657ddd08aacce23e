#include "mopak2/lzh/expand_to_nowhere.h"

#include <mutex>
#include <vector>

#include "mopak2/lzh/byte_io.h"
#include "mopak2/lzh/codec_state.h"
#include "mopak2/lzh/decoder.h"

namespace lzh {
namespace {

// Counts the blocks the decoder writes.
class CountingSink final : public BlockSink {
  public:
    std::int32_t Put(const std::uint8_t*, std::int32_t count) override {
        counted += count;
        return count;
    }
    std::int64_t counted = 0;
};

} // namespace

ExpandCount ExpandToNowhere(PackSource& source) {
    // Zero-filled, as the export's buffers: a damaged stream makes the reader take leftover bytes.
    std::vector<std::uint8_t> input(IO_BUFFER_SIZE);
    std::vector<std::uint8_t> output(IO_BUFFER_SIZE);
    CountingSink sink;

    std::lock_guard guard(CodecRunLock());
    ResetReaders();
    codec.feed = &source;
    codec.sink = &sink;
    codec.inputBuffer = input.data();
    codec.outputBuffer = output.data();
    codec.outputPos = 0;
    codec.CodecStatus = LZH_OK;
    struct Release {
        ~Release() {
            codec.feed = nullptr;
            codec.sink = nullptr;
            codec.inputBuffer = nullptr;
            codec.outputBuffer = nullptr;
        }
    } release;

    // The export reads the first block before it runs the decoder, and writes the last partial
    // block after it.
    RefillInput();
    if (codec.CodecStatus == LZH_OK) ExpandStream();
    if (codec.outputPos > 0 && codec.CodecStatus == LZH_OK) FlushOutput();
    return {codec.CodecStatus, sink.counted};
}

} // namespace lzh
