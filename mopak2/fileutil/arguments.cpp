// The normal-file search and the file measure that several exports share.
#include <string>

#include "mopak2/fileutil/fileutil.h"
#include "platform/dos.h"
#include "platform/file.h"

namespace fileutil {

// On no match the date and time words stay untouched, so a caller must test the result before
// using them.
bool FindNormalFile(std::string_view ansiName, win::WORD* date, win::WORD* time) {
    win::DosFindData found{};
    if (win::DosFindFirst(DosName(ansiName).c_str(), 0, &found) != win::DOS_OK) return false;
    if (date != nullptr) *date = found.date;
    if (time != nullptr) *time = found.time;
    return true;
}

std::int32_t MeasureFile(const std::string& dosName) {
    win::HFILE file = win::HFILE_ERROR;
    if (win::DosOpen(dosName.c_str(), win::DOS_OPEN_READ, &file) != win::DOS_OK) return -1;
    win::LONG size = win::_llseek(file, 0, win::FILE_END);
    // The handle is closed before the size is judged, so a failed seek leaves no file open.
    win::_lclose(file);
    // Each negative seek result becomes -1, and 0 means an empty file.
    return size < 0 ? -1 : size;
}

} // namespace fileutil
