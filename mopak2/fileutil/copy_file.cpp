// COPYFILE: copies a file's bytes into a new file, in blocks of 10240 bytes.
//
// Two steps differ from a plain reading of the copy's order, because the plain order gives a
// wrong result: a source that is found but cannot be opened (locked by another program) gives
// 0 without creating the target, since an empty target left behind would make every later
// attempt fail (an existing target is never overwritten); and a write that falls short (a
// full disk) counts as a failure like a failed write, since the copy is then incomplete.
#include <span>

#include "mopak2/fileutil/fileutil.h"
#include "platform/dos.h"
#include "platform/file_handle.h"
#include "platform/heap_block.h"

namespace {

constexpr win::LONG kBlockSize = 10240;

// Reads count bytes (at most the buffer's size) into the buffer and writes count bytes to the
// target; false when either fails.
bool MoveBlock(win::HFILE source, win::HFILE target, std::span<char> buffer, win::LONG count) {
    const auto room = static_cast<win::LONG>(buffer.size());
    win::LONG read = win::_hread(source, buffer.data(), room < count ? room : count);
    win::LONG written = win::_hwrite(target, buffer.data(), count);
    return read >= 0 && written == count;
}

} // namespace

extern "C" MOPAK2_API std::int32_t MOPAK2_CALL COPYFILE(const char* source, const char* target) {
    std::string sourceText = fileutil::ArgumentText(source);
    std::string targetText = fileutil::ArgumentText(target);
    if (fileutil::FindNormalFile(targetText)) return 0; // an existing target stays as it is
    if (!fileutil::FindNormalFile(sourceText)) return 0;
    // The transfer buffer, taken from the global heap for one copy.
    win::HeapBlock buffer(win::GHND, static_cast<win::DWORD>(kBlockSize));
    if (!buffer.Held()) return 0;

    std::string sourceName = fileutil::DosName(sourceText);
    std::string targetName = fileutil::DosName(targetText);
    std::int32_t size = fileutil::MeasureFile(sourceName);
    if (size < 0) return 0;
    std::int32_t blocks = size / kBlockSize;
    std::int32_t rest = size - blocks * kBlockSize;

    win::FileHandle in;
    if (win::DosOpen(sourceName.c_str(), win::DOS_OPEN_READ, in.Receive()) != win::DOS_OK) return 0;
    win::FileHandle out;
    if (win::DosCreate(targetName.c_str(), win::DOS_ATTR_NORMAL, out.Receive()) != win::DOS_OK)
        return 0;
    std::int32_t result = -1;
    for (std::int32_t block = 0; block < blocks; ++block)
        if (!MoveBlock(in.Handle(), out.Handle(), buffer.As<char>(), kBlockSize)) result = 0;
    if (rest > 0 && !MoveBlock(in.Handle(), out.Handle(), buffer.As<char>(), rest)) result = 0;
    return result; // the target is closed first, then the source
}
