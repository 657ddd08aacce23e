// GlobalCompact: the size of the largest block the global heap could give now, from the
// system's memory status.
#include <algorithm>
#include <cstdint>

#include "platform/heap.h"
#include "platform/win32/windows_api.h"

namespace win {

// The 32-bit system has nothing left to compact, and Windows NT and Wine answer GlobalCompact
// with 0, which a caller checking for free memory would read as none at all. The answer comes
// from the memory status instead: the least of the address space the process has left and the
// memory it may still commit, at most 0x7FFFFFFF so that a signed 32-bit caller reads a
// positive size. The minimum asked for is not used.
DWORD GlobalCompact(DWORD /*minimumFree*/) {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!::GlobalMemoryStatusEx(&status)) return 0;
    const std::uint64_t largest = std::min<std::uint64_t>(
        {status.ullAvailVirtual, status.ullAvailPageFile, std::uint64_t{0x7FFFFFFF}});
    return static_cast<DWORD>(largest);
}

} // namespace win
