// KERNEL services besides the file handles: directories, the module's own name, modules, and
// profile (INI) files.
#pragma once

#include "platform/types.h"

namespace win {

// The Windows directory and the system directory, without a trailing backslash unless it is a
// root (C:\). Return the length of the text, or, when the buffer is too small, the size needed
// (the terminating zero included) without copying anything.
UINT GetWindowsDirectory(char* buffer, UINT size);
UINT GetSystemDirectory(char* buffer, UINT size);
// The full DOS file name of the module (0: the running program; else the path it was loaded
// from), cut to size - 1 characters and zero-terminated. Returns the length copied, 0 for no
// buffer.
int GetModuleFileName(HINSTANCE module, char* buffer, int size);

// Loads a module by its DOS path. Returns a handle above 32, or an error code of 32 or below (2:
// not found; IsModuleHandle tells them apart). A module is loaded once per program however often
// it is loaded: each load gives the same handle and counts once more.
HINSTANCE LoadLibrary(const char* path);
// The address of an export by name, or null (also for a handle that names no loaded module).
FARPROC GetProcAddress(HINSTANCE module, const char* name);
// Balances one LoadLibrary. The last one unloads the module: its handle is gone, and a later load
// finds the module as it is when first loaded.
void FreeLibrary(HINSTANCE module);

// Profile files. Section and key names match without regard to case (ASCII letters); in a file,
// the first section of a name counts, and in it the first entry of a key. A file name without a
// drive or directory names a file in the Windows directory; any other is resolved against the
// current drive and directory.
//
// A missing file, section or key gives the default; a key with an empty value gives the empty
// text. Texts are cut to size - 1 characters and the number of characters copied is returned.
// A null key lists the section's keys (a null section lists the sections), each ending in a
// zero and the list in one more; a list that does not fit is cut to size - 2 and still ends in
// two zeros.
int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* buffer, int size, const char* fileName);
// The value read as Windows 3.1 reads it (shared::ProfileInteger): blanks, an optional sign,
// then the leading decimal digits ("102abc" gives 102, "0x10" gives 0). A value with no leading
// digit (a word, an empty value) gives 0, not the default: the key is there. "-5" gives the
// two's-complement pattern of -5, which a caller testing the result as a signed 16-bit number
// reads as -5.
UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                          const char* fileName);
// Replaces the value of the key in place, or adds the key to its section, or the section to the
// file; a null value deletes the key, a null key the whole section. Every other section and entry
// of the file is kept; a missing file is created.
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
