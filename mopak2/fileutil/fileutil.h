// Inside the file utility exports: the helpers they share, and the rules that work on texts
// alone (kept apart so that tests can reach them).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "mopak2/argument_text.h"
#include "mopak2_files.h"
#include "platform/dos_name.h"
#include "platform/types.h"

namespace fileutil {

// What FILEDATE returns when no normal file matches (or the stamp is no date).
constexpr std::int32_t kNoDate = -999999;
// The drive number of a drive text whose first character is no letter: no system has it.
constexpr int kNoDrive = 91;

// The exports' text arguments (argument_text.h) and the form in which a name reaches the file
// system (platform/dos_name.h).
using mopak2::ArgumentText;
using win::DosName;

// A DOS directory search for the name with search attribute 0 (normal files only); on a match
// the date and time words of the first match are stored when asked for.
bool FindNormalFile(std::string_view ansiName, win::WORD* date = nullptr,
                    win::WORD* time = nullptr);
// The size of the file as _llseek to its end reports it, or -1 when it cannot be opened for
// reading or the seek fails.
std::int32_t MeasureFile(const std::string& dosName);

// A text handed to the host's string factory; 0 when none is registered.
HostString ToHostString(std::string_view text);

// The parts of a path, on the text alone (separators ":" and "\").
std::string DirectoryPart(std::string_view path);
std::string FileNamePart(std::string_view path);
std::string ExtensionPart(std::string_view path);

// The day count of a date in which 30 December 1899 is 0.
std::int32_t DateSerial(int year, int month, int day);
// The day count of a DOS date word, or kNoDate when the word holds no calendar date.
std::int32_t DateSerialOfDosDate(win::WORD date);

// The attributes in words: "Normal", "Read-only", ..., joined by "/".
std::string AttributeWords(win::WORD attributes);

// The search along a directory list: the candidates in order, until found gives true for one
// (that one is returned), or "" when none is found.
std::string SearchPathList(std::string_view name, std::string_view directoryList,
                           const std::function<bool(const std::string&)>& found);

// The drive number of a drive text: its first letter's place in the alphabet, or kNoDrive.
int DriveNumberOf(std::string_view driveText);
// A byte count as a 32-bit result, capped at 2147483647.
std::int32_t CappedBytes(std::uint64_t bytes);

} // namespace fileutil
