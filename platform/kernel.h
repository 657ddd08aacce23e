// KERNEL services besides the file handles: directories, the module's own name, modules, and
// profile (INI) files.
#pragma once

#include "platform/types.h"

namespace win {

// The Windows directory and the system directory, without a trailing backslash unless root.
// Return the length of the text, or the size needed when the buffer is too small.
UINT GetWindowsDirectory(char* buffer, UINT size);
UINT GetSystemDirectory(char* buffer, UINT size);
// The full DOS file name of the module (0: the running program). Returns the length copied.
int GetModuleFileName(HINSTANCE module, char* buffer, int size);

// Loads a module by its DOS path. Returns a handle above 32, or an error code (2: not found).
HINSTANCE LoadLibrary(const char* path);
// The address of an export by name, or null.
FARPROC GetProcAddress(HINSTANCE module, const char* name);
void FreeLibrary(HINSTANCE module);

// Profile files. A missing key gives the default; texts are cut to size - 1 characters and the
// number of characters copied is returned.
int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* buffer, int size, const char* fileName);
UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                          const char* fileName);
// TRUE when the file holds the change; FALSE when it could not be written (a read-only file, a
// write-protected or full disk, a directory that does not exist).
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName);
// The same on WIN.INI in the Windows directory. WriteProfileString(nullptr, nullptr, nullptr)
// flushes the cached file: TRUE once what was cached is on disk.
int GetProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                     int size);
UINT GetProfileInt(const char* section, const char* key, int defaultValue);
BOOL WriteProfileString(const char* section, const char* key, const char* value);

} // namespace win
