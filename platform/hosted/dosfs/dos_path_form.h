// The written form of a DOS path: the drive letter that may start it, the characters DOS takes
// in a name, and whether a text a user gives (a destination on a command line) is a path of
// DOS names on a drive at all, before anything is done with it.
#pragma once

#include <string>
#include <string_view>

namespace hosted {

// The drive letter of a name that starts with a letter A to Z (either case) and a colon, in
// capitals; 0 when the name starts otherwise (no colon second, or no letter before it).
char DriveOfName(std::string_view name);

// True when DOS takes the byte in a file or directory name. It refuses the control characters
// (below 0x20), the blank, the wildcards * and ?, the separators \ / and :, and
// " + , ; < = > [ ] | ; the dot only separates a name's extension (see DosPathFormProblem).
// Bytes from 0x80 up are letters of the DOS character set.
bool IsDosNameCharacter(char c);

// Why text is no DOS path on a drive: a drive letter and a colon, then an absolute (\KIVO) or
// relative (KIVO, ..\KIVO) path of DOS names, one backslash between two, a trailing backslash
// allowed, "." and ".." as levels. Empty when it is one; otherwise the cause, naming the
// character or the part ("no drive letter and colon at its start", "it holds \"/\", which DOS
// refuses in a name", ...). Names are not held to 8.3: the hosted file system keeps long ones.
std::string DosPathFormProblem(std::string_view text);

} // namespace hosted
