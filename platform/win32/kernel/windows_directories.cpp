// GetWindowsDirectory and GetSystemDirectory, the system's own.
#include "platform/kernel.h"
#include "platform/win32/windows_api.h"

namespace win {

UINT GetWindowsDirectory(char* buffer, UINT size) {
    return ::GetWindowsDirectoryA(buffer, size);
}

UINT GetSystemDirectory(char* buffer, UINT size) {
    return ::GetSystemDirectoryA(buffer, size);
}

} // namespace win
