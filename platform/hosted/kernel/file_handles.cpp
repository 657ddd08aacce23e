// _lopen, _lcreat, _lread, _lwrite, _hread, _hwrite, _llseek, _lclose over the DOS services and
// the file table of the DOS file system (dosfs/file_table.h). A position beyond what a LONG
// holds is a failure of _llseek.
#include <fcntl.h>
#include <unistd.h>

#include <limits>
#include <string>

#include "platform/charset.h"
#include "platform/dos.h"
#include "platform/file.h"
#include "platform/hosted/dosfs/file_table.h"

namespace {

// The Windows file calls take ANSI names and hand DOS the OEM form, as KERNEL does.
std::string OemNameOf(const char* ansiPath) {
    std::string oem(ansiPath == nullptr ? "" : ansiPath);
    win::AnsiToOem(oem.c_str(), oem.data());
    return oem;
}

} // namespace

namespace win {

HFILE _lopen(const char* path, int mode) {
    HFILE handle = HFILE_ERROR;
    if (DosOpen(OemNameOf(path).c_str(), static_cast<BYTE>(mode & 0xFF), &handle) != DOS_OK)
        return HFILE_ERROR;
    return handle;
}

HFILE _lcreat(const char* path, int attributes) {
    HFILE handle = HFILE_ERROR;
    if (DosCreate(OemNameOf(path).c_str(), static_cast<WORD>(attributes), &handle) != DOS_OK)
        return HFILE_ERROR;
    return handle;
}

UINT _lread(HFILE file, void* buffer, UINT count) {
    long got = hosted::ReadOpenFile(file, buffer, static_cast<long>(count));
    return got < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(got);
}

UINT _lwrite(HFILE file, const void* buffer, UINT count) {
    long put = hosted::WriteOpenFile(file, buffer, static_cast<long>(count));
    return put < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(put);
}

LONG _hread(HFILE file, void* buffer, LONG count) {
    return static_cast<LONG>(hosted::ReadOpenFile(file, buffer, count));
}

LONG _hwrite(HFILE file, const void* buffer, LONG count) {
    return static_cast<LONG>(hosted::WriteOpenFile(file, buffer, count));
}

LONG _llseek(HFILE file, LONG offset, int origin) {
    hosted::OpenFile* open = hosted::FindOpenFile(file);
    if (open == nullptr) return -1;
    int whence = origin == FILE_BEGIN ? SEEK_SET : origin == FILE_CURRENT ? SEEK_CUR : SEEK_END;
    if (origin < FILE_BEGIN || origin > FILE_END) return -1;
    off_t position = ::lseek(open->fd, static_cast<off_t>(offset), whence);
    // A position beyond what a 32-bit LONG holds is a failure, never its wrapped low bits.
    if (position < 0 || position > std::numeric_limits<LONG>::max()) return -1;
    return static_cast<LONG>(position);
}

HFILE _lclose(HFILE file) {
    return hosted::CloseOpenFile(file) ? 0 : HFILE_ERROR;
}

} // namespace win
