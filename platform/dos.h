// DOS file services as a Windows program reaches them through KERNEL.
//
// Every service returns a DOS error code: 0 for success, else the code DOS gives (2 file not
// found, 3 path not found, 4 too many open files, 5 access denied, 6 invalid handle,
// 15 invalid drive, 17 not the same drive, 18 no more files, 32 sharing violation, 80 file
// exists). Names are OEM texts: a path with or without a drive letter, absolute or relative to
// the drive's current directory; a drive letter that names no drive gives 3. The DOS rules hold
// whatever the host would allow: a read-only file is not opened for writing, created anew or
// deleted (5), also by a caller whom the host would let write it.
#pragma once

#include "platform/types.h"

namespace win {

// DOS error codes the project tests for.
constexpr WORD DOS_OK = 0;
constexpr WORD DOS_FILE_NOT_FOUND = 2;
constexpr WORD DOS_PATH_NOT_FOUND = 3;
constexpr WORD DOS_TOO_MANY_OPEN_FILES = 4;
constexpr WORD DOS_ACCESS_DENIED = 5;
constexpr WORD DOS_INVALID_HANDLE = 6;
constexpr WORD DOS_INVALID_DRIVE = 15;
constexpr WORD DOS_NOT_SAME_DEVICE = 17;
constexpr WORD DOS_WRITE_PROTECTED = 19; // the disk is write-protected
constexpr WORD DOS_NO_MORE_FILES = 18;
constexpr WORD DOS_SHARING_VIOLATION = 32;
constexpr WORD DOS_FILE_EXISTS = 80;

// File attribute bits.
constexpr WORD DOS_ATTR_NORMAL = 0x00;
constexpr WORD DOS_ATTR_READONLY = 0x01;
constexpr WORD DOS_ATTR_HIDDEN = 0x02;
constexpr WORD DOS_ATTR_SYSTEM = 0x04;
constexpr WORD DOS_ATTR_VOLUME = 0x08;
constexpr WORD DOS_ATTR_DIRECTORY = 0x10;
constexpr WORD DOS_ATTR_ARCHIVE = 0x20;

// Access codes of DosOpen (low bits) and sharing modes (the OF_SHARE_* values of file.h).
constexpr BYTE DOS_OPEN_READ = 0;
constexpr BYTE DOS_OPEN_WRITE = 1;
constexpr BYTE DOS_OPEN_READWRITE = 2;
// The bits of a DosOpen mode that hold the access, and those that hold the sharing mode.
constexpr BYTE DOS_OPEN_ACCESS_BITS = 0x03;
constexpr BYTE DOS_OPEN_SHARE_BITS = 0x70;

// The result of a directory search: the first entry that matched.
struct DosFindData {
    BYTE attributes;
    WORD time;          // hours << 11 | minutes << 5 | seconds / 2
    WORD date;          // (year - 1980) << 9 | month << 5 | day
    DWORD size;         // bytes; a larger host file reports 0xFFFFFFFF
    char name[13];      // the name as DOS shows it, cut to 12 characters, zero-terminated
    char longName[256]; // the whole name (names on the hosted file system are not 8.3)
};

// Geometry and free space of a drive.
struct DosDiskSpace {
    DWORD sectorsPerCluster;
    DWORD bytesPerSector;
    DWORD availableClusters;
    DWORD totalClusters;
};

// Find first: the first entry matching pattern (wildcards * and ?, 8.3 rules) whose attributes
// are allowed by the search attributes (hidden, system and directory entries only when asked
// for; search attribute 0 finds normal, read-only and archive files; volume labels are never
// found), with its size and its DOS date and time. 18 when nothing matches, 3 when the
// directory part names no directory.
WORD DosFindFirst(const char* pattern, WORD searchAttributes, DosFindData* found);
// Opens an existing file; mode holds the access (low bits) and the sharing mode (OF_SHARE_*).
// 5 for a directory or a read-only file opened for writing, 32 when an open handle's sharing
// mode forbids the access (or the new sharing mode forbids an open handle's access).
WORD DosOpen(const char* path, BYTE mode, HFILE* handle);
// Creates a file, or truncates an existing one, with the given attributes and opens it for
// reading and writing (even when the attributes make it read-only);
// the name keeps the spelling it is given unless a file of that name (in any case) exists.
// 5 for a directory or an existing read-only file, 3 for a missing directory or wildcards.
WORD DosCreate(const char* path, WORD attributes, HFILE* handle);
// Deletes a file: 2 when it is missing, 5 for a directory or a read-only file.
WORD DosDelete(const char* path);
// Whether two names denote one existing file (on DOS: the same canonical name; on a host file
// system also through links). FALSE when either names no existing file.
BOOL DosSameFile(const char* path1, const char* path2);
// Renames or moves a file or directory on one drive; never replaces an existing file: fails
// with 5 when the new name exists (also when it differs only in case), 17 when it lies on
// another drive, 3 when its directory does not exist.
WORD DosRename(const char* oldPath, const char* newPath);
// The attributes of a file or directory (a directory reports 0x10); 2 file not found, 3 path
// not found.
WORD DosGetAttributes(const char* path, WORD* attributes);
// Sets read-only, hidden, system and archive; 5 for the volume bit, or the directory bit on a
// file. Bits above 0x20 are ignored.
WORD DosSetAttributes(const char* path, WORD attributes);
// Last-write date and time of an open file, in the DOS packed form (local time, 2-second
// steps), read and set through the handle (a handle open for reading will do); 6 for a handle
// that names no open file. Setting one file's date and time to those read from another gives
// both the same stamp.
WORD DosGetFileTime(HFILE file, WORD* date, WORD* time);
WORD DosSetFileTime(HFILE file, WORD date, WORD time);
// Creates one directory: 3 when the level above is missing, 5 when the name exists (as a
// directory or a file) or cannot be created.
WORD DosMakeDirectory(const char* path);
// drive: 0 the current drive, 1 A:, 2 B:, ...; 15 for a drive that is not mapped. The products
// of the fields give the free bytes (sectors per cluster, bytes per sector, available clusters)
// and the total bytes (the same with the total clusters).
WORD DosGetDiskFreeSpace(BYTE drive, DosDiskSpace* space);
// The current drive, 0 for A:.
BYTE DosGetCurrentDrive();
// The current directory of a drive (0 current, 1 A:, ...), without drive and leading backslash,
// as DOS gives it ("" for the root, "SETUP\\DISK1" below it), zero-terminated in a buffer of
// size bytes. 15 for a drive that is not mapped; 111 (buffer overflow) when the text does not
// fit, since on the hosted file system a directory path can be longer than DOS's 64 bytes.
constexpr WORD DOS_BUFFER_OVERFLOW = 111;
WORD DosGetCurrentDirectory(BYTE drive, char* buffer, UINT size);
// Sets the current directory of the drive the path names (the current drive when it names
// none; the current drive itself does not change); 3 when the path names no directory.
WORD DosSetCurrentDirectory(const char* path);

} // namespace win
