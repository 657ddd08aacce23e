// FATTRIBDESCR: a file's attributes in words.
#include "mopak2/fileutil/fileutil.h"
#include "platform/dos.h"

namespace fileutil {

std::string AttributeWords(win::WORD attributes) {
    static constexpr struct {
        win::WORD bit;
        const char* word;
    } kWords[] = {
        {win::DOS_ATTR_READONLY, "Read-only"},  {win::DOS_ATTR_HIDDEN, "Hidden"},
        {win::DOS_ATTR_SYSTEM, "System"},       {win::DOS_ATTR_VOLUME, "Volume"},
        {win::DOS_ATTR_DIRECTORY, "Directory"}, {win::DOS_ATTR_ARCHIVE, "Archive"},
    };
    win::WORD value = attributes & 0x3F; // bits above 0x20 are ignored
    std::string words = value == 0 ? "Normal" : "";
    // The table's order is the order of the words: 0x21 matches the first and last entries and
    // gives "Read-only/Archive". A value of 0 matches none, so "Normal" stands alone.
    for (const auto& entry : kWords) {
        if ((value & entry.bit) == 0) continue;
        if (!words.empty()) words += '/';
        words += entry.word;
    }
    // With all six bits set the text already holds six words, so the slash here needs no test for
    // an empty text.
    if (value == 0x3F) words += "/Unusual";
    return words;
}

} // namespace fileutil

extern "C" MOPAK2_API HostString MOPAK2_CALL FATTRIBDESCR(const char* name) {
    std::string dosName = fileutil::DosName(fileutil::ArgumentText(name));
    win::WORD attributes = 0;
    // A failed lookup gives the text "error", so that it can't be taken for "Normal", which the
    // initial 0 would yield.
    if (win::DosGetAttributes(dosName.c_str(), &attributes) != win::DOS_OK)
        return fileutil::ToHostString("error");
    return fileutil::ToHostString(fileutil::AttributeWords(attributes));
}
