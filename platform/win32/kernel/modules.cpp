// Loading modules, and the file name of a module or of the program.
#include "platform/kernel.h"
#include "platform/win32/windows_api.h"

namespace {

// Windows 3.1 reports a module that cannot be loaded with a value of 32 or below, where Win32
// gives a null handle and an error code. The codes below 32 mean the same in both (2 file not
// found, 3 path not found, 5 access denied); a module that is not found is 2, a file that is no
// module of this system 11 (invalid .EXE), and anything else, a library whose start-up code
// refused to load among them, 20.
win::HINSTANCE LoadFailure(DWORD error) {
    std::uintptr_t code = 20;
    if (error == ERROR_MOD_NOT_FOUND) {
        code = 2;
    } else if (error == ERROR_BAD_EXE_FORMAT || error == ERROR_EXE_MACHINE_TYPE_MISMATCH) {
        code = 11;
    } else if (error != 0 && error < 32) {
        code = error;
    }
    return reinterpret_cast<win::HINSTANCE>(code);
}

} // namespace

namespace win {

int GetModuleFileName(HINSTANCE module, char* buffer, int size) {
    if (size <= 0) return 0;
    DWORD length = ::GetModuleFileNameA(module, buffer, static_cast<DWORD>(size));
    // Win32 cuts a name that does not fit without a terminating zero (on XP) or with one; the
    // text given back is always terminated.
    if (length >= static_cast<DWORD>(size)) length = static_cast<DWORD>(size - 1);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

HINSTANCE LoadLibrary(const char* path) {
    // No message box from the system for a missing or damaged file: the caller reports it.
    const UINT previousMode = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = ::LoadLibraryA(path);
    const DWORD error = module == nullptr ? ::GetLastError() : 0;
    ::SetErrorMode(previousMode);
    return module != nullptr ? module : LoadFailure(error);
}

FARPROC GetProcAddress(HINSTANCE module, const char* name) {
    if (!IsModuleHandle(module)) return nullptr;
    return ::GetProcAddress(module, name);
}

void FreeLibrary(HINSTANCE module) {
    if (IsModuleHandle(module)) ::FreeLibrary(module);
}

} // namespace win
