// Global heap blocks over the host's allocator.
#include <cstdlib>
#include <cstring>

#include "platform/heap.h"

namespace win {

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
    // Every block is fixed: its handle is its address.
    void* block = (flags & GMEM_ZEROINIT) ? std::calloc(1, bytes == 0 ? 1 : bytes)
                                          : std::malloc(bytes == 0 ? 1 : bytes);
    return reinterpret_cast<HGLOBAL>(block);
}

void* GlobalLock(HGLOBAL block) { return reinterpret_cast<void*>(block); }

BOOL GlobalUnlock(HGLOBAL) { return FALSE; }

HGLOBAL GlobalFree(HGLOBAL block) {
    std::free(reinterpret_cast<void*>(block));
    return 0;
}

} // namespace win
