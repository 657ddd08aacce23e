// The LZH export: packs or expands one whole file into another in one call.
//
// The export opens and measures the source, creates the target, prepares the codec state and
// runs the encoder or the decoder; the status and both sizes are stored in every case. Runs are
// serialised, since the codec state exists once in the library.
#include <mutex>
#include <string>

#include "mopak2.h"
#include "mopak2/argument_text.h"
#include "mopak2/lzh/byte_io.h"
#include "mopak2/lzh/codec_state.h"
#include "mopak2/lzh/decoder.h"
#include "mopak2/lzh/encoder.h"
#include "platform/dos.h"
#include "platform/dos_name.h"
#include "platform/file.h"
#include "platform/file_handle.h"
#include "platform/heap_block.h"

namespace {

using namespace lzh;

// One of the two file buffers, taken from the global heap for one run. Zero-filled, so that
// the leftover bytes a damaged stream makes the reader take are defined.
win::HeapBlock FileBuffer() {
    return win::HeapBlock(win::GHND, static_cast<win::DWORD>(IO_BUFFER_SIZE));
}

void Store(std::int32_t* result, std::int32_t value) {
    if (result != nullptr) *result = value;
}

// Runs the work the mode's first character selects.
void RunMode(const char* mode, std::int32_t sourceSize) {
    char letter = mode == nullptr ? '\0' : mode[0];
    if (letter == 'E' || letter == 'e') {
        CompressStream(sourceSize);
    } else if (letter == 'D' || letter == 'd') {
        ExpandStream();
    } else {
        codec.CodecStatus = LZH_BAD_MODE;
    }
}

} // namespace

void LZH(const char* source, const char* target, const char* mode, int32_t* status,
         int32_t* sourceSize, int32_t* targetSize) {
    std::lock_guard guard(CodecRunLock());
    const std::string sourceName = win::DosName(mopak2::ArgumentText(source));
    const std::string targetName = win::DosName(mopak2::ArgumentText(target));

    ResetReaders();
    codec.outBits = 0;
    codec.outBitCount = 0;

    // Without both buffers no file is touched: the run reports that the target could not be
    // written, as when neither file can be had.
    win::HeapBlock input = FileBuffer();
    win::HeapBlock output;
    if (input.Held()) output = FileBuffer();
    if (!output.Held()) {
        Store(status, LZH_NO_TARGET);
        Store(sourceSize, -1);
        Store(targetSize, -1);
        return;
    }
    codec.sink = nullptr;
    codec.feed = nullptr;
    codec.inputBuffer = input.As<std::uint8_t>().data();
    codec.outputBuffer = output.As<std::uint8_t>().data();
    codec.CodecStatus = LZH_OK;

    std::int32_t measuredSize = -1;
    win::FileHandle sourceFile;
    bool sourceOpen =
        win::DosOpen(sourceName.c_str(), win::DOS_OPEN_READ, sourceFile.Receive()) == win::DOS_OK;
    codec.source = sourceFile.Handle();
    if (!sourceOpen) {
        codec.CodecStatus = LZH_NO_SOURCE;
    } else {
        RefillInput();
        measuredSize = win::_llseek(codec.source, 0, win::FILE_END);
        if (measuredSize <= 0) codec.CodecStatus = LZH_EMPTY_SOURCE;
        // The first block was read before the size was asked for: the next refill goes on
        // behind it.
        win::_llseek(codec.source, IO_BUFFER_SIZE, win::FILE_BEGIN);
    }

    // A target that is the source itself would be destroyed by its creation before being read.
    win::FileHandle targetFile;
    bool targetOpen = false;
    if (win::DosSameFile(sourceName.c_str(), targetName.c_str())) {
        codec.CodecStatus = LZH_NO_TARGET;
    } else {
        win::DosDelete(targetName.c_str());
        targetOpen = win::DosCreate(targetName.c_str(), win::DOS_ATTR_NORMAL,
                                    targetFile.Receive()) == win::DOS_OK;
        if (!targetOpen) codec.CodecStatus = LZH_NO_TARGET;
    }
    codec.target = targetFile.Handle();
    codec.outputPos = 0;

    if (codec.CodecStatus == LZH_OK) RunMode(mode, measuredSize);

    sourceFile.Close();
    if (codec.outputPos > 0 && codec.CodecStatus == LZH_OK) FlushOutput();

    Store(status, codec.CodecStatus);
    Store(sourceSize, measuredSize);
    Store(targetSize, targetOpen ? win::_llseek(codec.target, 0, win::FILE_END) : -1);

    targetFile.Close();
    codec.source = win::HFILE_ERROR;
    codec.target = win::HFILE_ERROR;
    codec.inputBuffer = nullptr;
    codec.outputBuffer = nullptr;
}
