// Profile (INI) files, read and written by the system.
#include "platform/kernel.h"
#include "platform/win32/windows_api.h"

namespace win {

int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* buffer, int size, const char* fileName) {
    if (size <= 0) return 0;
    return static_cast<int>(::GetPrivateProfileStringA(section, key, defaultValue, buffer,
                                                       static_cast<DWORD>(size), fileName));
}

UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                          const char* fileName) {
    return ::GetPrivateProfileIntA(section, key, defaultValue, fileName);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName) {
    return ::WritePrivateProfileStringA(section, key, value, fileName);
}

int GetProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                     int size) {
    if (size <= 0) return 0;
    return static_cast<int>(
        ::GetProfileStringA(section, key, defaultValue, buffer, static_cast<DWORD>(size)));
}

UINT GetProfileInt(const char* section, const char* key, int defaultValue) {
    return ::GetProfileIntA(section, key, defaultValue);
}

BOOL WriteProfileString(const char* section, const char* key, const char* value) {
    return ::WriteProfileStringA(section, key, value);
}

} // namespace win
