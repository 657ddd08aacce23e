// The simple file exports: delete, rename, existence, size, and the attribute value.
#include "mopak2/fileutil/fileutil.h"
#include "platform/dos.h"

namespace {

// Visual Basic's True has all 16 bits set, so that its bitwise Not turns it into 0, which is
// False.
constexpr std::int16_t kTrue = -1;
constexpr std::int16_t kFalse = 0;

} // namespace

extern "C" {

MOPAK2_API std::int16_t MOPAK2_CALL DELFILE(const char* name) {
    std::string dosName = fileutil::DosName(fileutil::ArgumentText(name));
    // The DOS error code is dropped here: the caller learns that the delete failed, but not why.
    return win::DosDelete(dosName.c_str()) == win::DOS_OK ? kTrue : kFalse;
}

MOPAK2_API std::int16_t MOPAK2_CALL RENFILE(const char* oldName, const char* newName) {
    std::string from = fileutil::DosName(fileutil::ArgumentText(oldName));
    std::string to = fileutil::DosName(fileutil::ArgumentText(newName));
    return win::DosRename(from.c_str(), to.c_str()) == win::DOS_OK ? kTrue : kFalse;
}

MOPAK2_API std::int16_t MOPAK2_CALL FILEEXIST(const char* name) {
    // The search uses attribute 0, so a folder of that name gives false. FindNormalFile applies
    // DosName itself, hence the plain text is passed.
    return fileutil::FindNormalFile(fileutil::ArgumentText(name)) ? kTrue : kFalse;
}

MOPAK2_API std::int32_t MOPAK2_CALL GETFILESIZE(const char* name) {
    return fileutil::MeasureFile(fileutil::DosName(fileutil::ArgumentText(name)));
}

MOPAK2_API std::int16_t MOPAK2_CALL FATTRIBVAL(const char* name) {
    std::string dosName = fileutil::DosName(fileutil::ArgumentText(name));
    win::WORD attributes = 0;
    win::WORD error = win::DosGetAttributes(dosName.c_str(), &attributes);
    // The sign tells an error from attributes: error 2 comes back as -2, while an archive bit of
    // 0x20 comes back as 32. The word is widened to int before it is negated.
    if (error != win::DOS_OK) return static_cast<std::int16_t>(-static_cast<int>(error));
    return static_cast<std::int16_t>(attributes);
}

MOPAK2_API std::int16_t MOPAK2_CALL FILESETATTRIB(const char* name, std::int16_t attributes) {
    std::string dosName = fileutil::DosName(fileutil::ArgumentText(name));
    win::WORD error = win::DosSetAttributes(dosName.c_str(), static_cast<win::WORD>(attributes));
    // One expression serves both outcomes: code 0 stays 0, and error 5 becomes -5.
    return static_cast<std::int16_t>(-static_cast<int>(error));
}

} // extern "C"
