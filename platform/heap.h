// Memory blocks of the global heap.
#pragma once

#include "platform/types.h"

namespace win {

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// Returns a handle of a block of the given size, or 0 when it cannot be had.
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
// Returns 0 on success, the handle on failure.
HGLOBAL GlobalFree(HGLOBAL block);
// The size in bytes of the largest block that GlobalAlloc could give now. A block of that size
// can really be had, so that a check such as "at least 260,000 bytes free" fails on a machine
// that is short of memory. The minimum asked for is not used (nothing is compacted); the answer
// is at most 0x7FFFFFFF, so that a caller that holds it in a signed 32-bit number reads a
// positive size.
DWORD GlobalCompact(DWORD minimumFree);

} // namespace win
