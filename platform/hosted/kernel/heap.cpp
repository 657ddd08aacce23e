// Global heap blocks over the host's allocator.
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/heap.h"
#include "platform/hosted/kernel/heap_limit.h"

namespace win {

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
    // A machine short of memory (a test's cap on the largest free block) has no larger block.
    if (std::optional<DWORD> limit = hosted::LargestFreeBlockLimit(); limit && bytes > *limit)
        return 0;
    // Every block is fixed: its handle is its address.
    void* block = (flags & GMEM_ZEROINIT) ? std::calloc(1, bytes == 0 ? 1 : bytes)
                                          : std::malloc(bytes == 0 ? 1 : bytes);
    return reinterpret_cast<HGLOBAL>(block);
}

void* GlobalLock(HGLOBAL block) {
    return reinterpret_cast<void*>(block);
}

BOOL GlobalUnlock(HGLOBAL) {
    return FALSE;
}

HGLOBAL GlobalFree(HGLOBAL block) {
    std::free(reinterpret_cast<void*>(block));
    return 0;
}

} // namespace win
