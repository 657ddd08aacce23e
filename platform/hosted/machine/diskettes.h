// Drive A as a diskette drive: it holds one of a list of diskette folders, and the user (or a
// script) can change the diskette, as disk-image emulators let one do.
#pragma once

#include <string>
#include <vector>

namespace hosted {

// The diskettes, a host folder each, numbered from 1; the first goes into drive A. An empty
// list leaves drive A as it is. False with the cause in *error when a folder cannot be mapped
// (error may be null when the cause is not wanted).
bool SetDiskettes(const std::vector<std::string>& folders, std::string* error);
// Puts diskette number (1 to DisketteCount) into drive A. False with the cause in *error (which
// may be null) when there is no such diskette or its folder cannot be mapped.
bool InsertDiskette(int number, std::string* error);
// The diskette in drive A (0 when none of the list is in).
int CurrentDiskette();
int DisketteCount();
// The folder of a diskette ("" for a number outside the list).
std::string DisketteFolder(int number);

} // namespace hosted
