/* The file and disk services of the MOPAK2 library, for a host application (a Visual Basic
 * program or any C caller).
 *
 * Conventions:
 * - Booleans are 16-bit: -1 for true, 0 for false.
 * - Text arguments are zero-terminated Windows (ANSI) texts; at most their first 255
 *   characters are used, and a null pointer counts as the empty text. Before a name reaches the
 *   file system it is converted to the DOS (OEM) character set; it is not shortened further.
 * - On Linux a name is a host path (absolute, or relative to the current directory) unless the
 *   program runs inside a virtual PC with its own drives, where it is a DOS path. Names are
 *   matched without regard to case.
 * - Text results are host strings: the library hands the characters and their length to the
 *   host's string factory (registered with MOPAK2_SetHostStringFactory) and returns the handle
 *   the factory gives back; it keeps nothing of it. Results are returned whole, however long.
 *   While no factory is registered, every text export returns 0 (no string). On Windows the
 *   factory registered at the start makes automation strings (BSTRs, SysAllocStringByteLen),
 *   which a Visual Basic host takes over as a function's String result.
 * - A "normal file" is one that a DOS directory search with search attribute 0 finds: not
 *   hidden, not system, no directory, no volume label. Names may hold the wildcards * and ?.
 * - The exports keep no state between calls. */
#ifndef MOPAK2_FILES_H
#define MOPAK2_FILES_H

#include <stdint.h>

#include "mopak2.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A handle of a string owned by the host. On Windows it is an automation string (a BSTR, made
 * with SysAllocStringByteLen from the text's bytes), the result a Visual Basic function declared
 * "As String" takes over and frees; elsewhere a 32-bit number that the host's factory gives. */
#if defined(_WIN32)
typedef wchar_t* HostString;
#else
typedef uint32_t HostString;
#endif

/* The host's string factory: makes a host string of length bytes from chars (not
 * zero-terminated; length 0 for the empty string) and returns its handle. */
typedef HostString (*HostStringFactory)(const char* chars, uint16_t length);

/* Registers the host's string factory (null: none) and returns the one registered before. */
MOPAK2_API HostStringFactory MOPAK2_CALL MOPAK2_SetHostStringFactory(HostStringFactory factory);

/* Deletes a file: -1 when it was deleted, else 0 (missing, read-only, a directory). */
MOPAK2_API int16_t MOPAK2_CALL DELFILE(const char* name);
/* Renames (or moves, on one drive) a file: -1 on success, else 0; an existing file of the new
 * name is never replaced. */
MOPAK2_API int16_t MOPAK2_CALL RENFILE(const char* oldName, const char* newName);
/* The size of a file in bytes (any file, hidden and system ones too), or -1 when it cannot be
 * opened or is larger than 2147483647 bytes. */
MOPAK2_API int32_t MOPAK2_CALL GETFILESIZE(const char* name);
/* -1 when a normal file matches the name, else 0. */
MOPAK2_API int16_t MOPAK2_CALL FILEEXIST(const char* name);
/* Copies the bytes of source into a new file target: -1 when copied without error, else 0.
 * An existing target is never overwritten; a source that is found but cannot be opened
 * (locked by another program) gives 0 and creates no target. The target gets the time of
 * its creation and no attributes. */
MOPAK2_API int32_t MOPAK2_CALL COPYFILE(const char* source, const char* target);
/* The name part of a path: the text after the last ":" or "\" (the whole text when there is
 * none). The three name-part exports work on the text alone; "/" is an ordinary character. */
MOPAK2_API HostString MOPAK2_CALL RETRIEVEFILENAME(const char* path);
/* The directory part of a path: the text up to and including the last ":" or "\" (empty when
 * there is none). */
MOPAK2_API HostString MOPAK2_CALL RETRIEVEFILEPATH(const char* path);
/* The extension with its dot: from the last "." to the end, when no ":" or "\" follows that dot;
 * else empty. */
MOPAK2_API HostString MOPAK2_CALL FILEEXTENSION(const char* path);
/* The date of the first normal file matching the name, as a day count in which 30 December
 * 1899 is 0 (the time of day is dropped), or -999999 when none matches. A stored stamp that is
 * no calendar date (month 0 or above 12, day 0 or beyond the month's end) also gives -999999;
 * the time of day is never examined. */
MOPAK2_API int32_t MOPAK2_CALL FILEDATE(const char* name);
/* Searches for a normal file: first the name as given, then each directory of the list
 * (separated by ";"; an empty element stands for the root "\"), the name appended after a "\"
 * unless the element ends in ":" or "\". Returns the first candidate text that matches (not
 * the matched file's name: wildcards stay), or the empty string. */
MOPAK2_API HostString MOPAK2_CALL FSEARCH(const char* name, const char* directoryList);
/* The attributes in words joined by "/", in the order Normal, Read-only, Hidden, System,
 * Volume, Directory, Archive, Unusual (all six bits set); "error" when they cannot be read. */
MOPAK2_API HostString MOPAK2_CALL FATTRIBDESCR(const char* name);
/* The attribute value (0x01 read-only, 0x02 hidden, 0x04 system, 0x08 volume, 0x10 directory,
 * 0x20 archive), or the DOS error code negated (-2 file not found, -3 path not found). */
MOPAK2_API int16_t MOPAK2_CALL FATTRIBVAL(const char* name);
/* Sets the attributes of a file: 0, or the DOS error code negated. */
MOPAK2_API int16_t MOPAK2_CALL FILESETATTRIB(const char* name, int16_t attributes);
/* Free and total bytes of the drive named by the text's first character (a or A is drive A,
 * any other character or an empty text a drive no system has), or -1 for a drive that does
 * not exist. Values above 2147483647 are reported as 2147483647. Without a virtual PC the host
 * file system is drive Z:. */
MOPAK2_API int32_t MOPAK2_CALL DISKFREESPACE(const char* drive);
MOPAK2_API int32_t MOPAK2_CALL DISKSPACE(const char* drive);

#ifdef __cplusplus
}
#endif

#endif
