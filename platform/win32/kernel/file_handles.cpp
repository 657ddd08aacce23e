// The file handles of KERNEL, which Win32 still provides under the same names: the handle is the
// system's file handle as a number, so that a handle from the DOS services (dosfs/) serves here
// too.
#include "platform/file.h"
#include "platform/win32/windows_api.h"

namespace win {

HFILE _lopen(const char* path, int mode) {
    return ::_lopen(path, mode);
}

HFILE _lcreat(const char* path, int attributes) {
    return ::_lcreat(path, attributes);
}

UINT _lread(HFILE file, void* buffer, UINT count) {
    return ::_lread(file, buffer, count);
}

UINT _lwrite(HFILE file, const void* buffer, UINT count) {
    return ::_lwrite(file, static_cast<LPCCH>(buffer), count);
}

LONG _hread(HFILE file, void* buffer, LONG count) {
    return static_cast<LONG>(::_hread(file, buffer, count));
}

LONG _hwrite(HFILE file, const void* buffer, LONG count) {
    return static_cast<LONG>(::_hwrite(file, static_cast<LPCCH>(buffer), count));
}

LONG _llseek(HFILE file, LONG offset, int origin) {
    return static_cast<LONG>(::_llseek(file, offset, origin));
}

HFILE _lclose(HFILE file) {
    return ::_lclose(file);
}

} // namespace win
