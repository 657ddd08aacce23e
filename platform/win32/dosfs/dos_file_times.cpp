// DOS get and set a file's last-write date and time through an open handle, over GetFileTime
// and SetFileTime: the system keeps the time in UTC, DOS in local time.
#include "platform/dos.h"
#include "platform/win32/dosfs/dos_support.h"

namespace win {

WORD DosGetFileTime(HFILE file, WORD* date, WORD* time) {
    *date = 0;
    *time = 0;
    FILETIME written{};
    FILETIME local{};
    if (!::GetFileTime(win32::FileHandle(file), nullptr, nullptr, &written))
        return DOS_INVALID_HANDLE;
    ::FileTimeToLocalFileTime(&written, &local);
    return ::FileTimeToDosDateTime(&local, date, time) ? DOS_OK : DOS_INVALID_HANDLE;
}

WORD DosSetFileTime(HFILE file, WORD date, WORD time) {
    FILETIME local{};
    FILETIME written{};
    if (!::DosDateTimeToFileTime(date, time, &local)) return DOS_ACCESS_DENIED;
    ::LocalFileTimeToFileTime(&local, &written);
    if (::SetFileTime(win32::FileHandle(file), nullptr, nullptr, &written)) return DOS_OK;
    return ::GetLastError() == ERROR_INVALID_HANDLE ? DOS_INVALID_HANDLE : win32::LastDosError();
}

} // namespace win
