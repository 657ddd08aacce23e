// Whether two DOS names denote the same file: the same volume and file index, whatever links or
// spellings lead to it.
#include "platform/dos.h"
#include "platform/win32/dosfs/dos_support.h"

namespace win {

BOOL DosSameFile(const char* path1, const char* path2) {
    BY_HANDLE_FILE_INFORMATION info[2]{};
    const char* paths[2] = {path1, path2};
    for (int i = 0; i < 2; ++i) {
        const std::string name = win32::AnsiName(paths[i]);
        HANDLE file =
            ::CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) return FALSE;
        const bool read = ::GetFileInformationByHandle(file, &info[i]) != 0;
        ::CloseHandle(file);
        if (!read) return FALSE;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
                   info[0].nFileIndexHigh == info[1].nFileIndexHigh &&
                   info[0].nFileIndexLow == info[1].nFileIndexLow
               ? TRUE
               : FALSE;
}

} // namespace win
