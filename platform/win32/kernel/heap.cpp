// Blocks of the global heap, over the system's own.
#include "platform/heap.h"
#include "platform/win32/windows_api.h"

namespace win {

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
    return ::GlobalAlloc(flags, bytes);
}

void* GlobalLock(HGLOBAL block) {
    return ::GlobalLock(block);
}

BOOL GlobalUnlock(HGLOBAL block) {
    return ::GlobalUnlock(block);
}

HGLOBAL GlobalFree(HGLOBAL block) {
    return ::GlobalFree(block);
}

} // namespace win
