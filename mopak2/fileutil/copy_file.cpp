// COPYFILE: copies a file's bytes into a new file, in blocks of 10240 bytes.
//
// Two steps differ from a plain reading of the copy's order, because the plain order gives a
// wrong result: a source that is found but cannot be opened (locked by another program) gives
// 0 without creating the target, since an empty target left behind would make every later
// attempt fail (an existing target is never overwritten); and a write that falls short (a
// full disk) counts as a failure like a failed write, since the copy is then incomplete.
#include "mopak2/fileutil/fileutil.h"
#include "platform/dos.h"
#include "platform/file.h"
#include "platform/heap.h"

namespace {

constexpr win::LONG kBlockSize = 10240;

// The transfer buffer, taken from the global heap for one copy.
struct TransferBuffer {
    win::HGLOBAL block = 0;
    char* bytes = nullptr;

    TransferBuffer() {
        block = win::GlobalAlloc(win::GHND, static_cast<win::DWORD>(kBlockSize));
        if (block != 0) bytes = static_cast<char*>(win::GlobalLock(block));
    }
    ~TransferBuffer() {
        if (block == 0) return;
        if (bytes != nullptr) win::GlobalUnlock(block);
        win::GlobalFree(block);
    }
    TransferBuffer(const TransferBuffer&) = delete;
    TransferBuffer& operator=(const TransferBuffer&) = delete;
};

// Reads count bytes into the buffer and writes count bytes to the target; false when either
// fails.
bool MoveBlock(win::HFILE source, win::HFILE target, char* buffer, win::LONG count) {
    win::LONG read = win::_hread(source, buffer, kBlockSize < count ? kBlockSize : count);
    win::LONG written = win::_hwrite(target, buffer, count);
    return read >= 0 && written == count;
}

} // namespace

extern "C" MOPAK2_API std::int32_t COPYFILE(const char* source, const char* target) {
    std::string sourceText = fileutil::ArgumentText(source);
    std::string targetText = fileutil::ArgumentText(target);
    if (fileutil::FindNormalFile(targetText)) return 0; // an existing target stays as it is
    if (!fileutil::FindNormalFile(sourceText)) return 0;
    TransferBuffer buffer;
    if (buffer.bytes == nullptr) return 0;

    std::string sourceName = fileutil::DosName(sourceText);
    std::string targetName = fileutil::DosName(targetText);
    std::int32_t size = fileutil::MeasureFile(sourceName);
    if (size < 0) return 0;
    std::int32_t blocks = size / kBlockSize;
    std::int32_t rest = size - blocks * kBlockSize;

    win::HFILE in = win::HFILE_ERROR;
    if (win::DosOpen(sourceName.c_str(), win::DOS_OPEN_READ, &in) != win::DOS_OK) return 0;
    win::HFILE out = win::HFILE_ERROR;
    if (win::DosCreate(targetName.c_str(), win::DOS_ATTR_NORMAL, &out) != win::DOS_OK) {
        win::_lclose(in);
        return 0;
    }
    std::int32_t result = -1;
    for (std::int32_t block = 0; block < blocks; ++block)
        if (!MoveBlock(in, out, buffer.bytes, kBlockSize)) result = 0;
    if (rest > 0 && !MoveBlock(in, out, buffer.bytes, rest)) result = 0;
    win::_lclose(out);
    win::_lclose(in);
    return result;
}
