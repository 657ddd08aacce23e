// Fuzz target of the name-part exports RETRIEVEFILEPATH, RETRIEVEFILENAME and FILEEXTENSION on
// any text: the directory part and the name part put together give the text back (its first
// 255 characters), the split lies after the last ":" or "\", and the extension is the text's
// end from a dot that no separator or other dot follows.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "mopak2.h"

using fuzz_support::Check;

namespace {

// The host's strings: the last one made, and how many.
std::string LastString;
HostString StringsMade = 0;

HostString MakeString(const char* chars, std::uint16_t length) {
    LastString.assign(chars, length);
    return ++StringsMade;
}

std::string Result(HostString (*part)(const char*), const std::string& argument) {
    const HostString before = StringsMade;
    const HostString handle = part(argument.c_str());
    Check(handle == StringsMade && StringsMade == before + 1, "one host string per call");
    return LastString;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MOPAK2_SetHostStringFactory(MakeString);
    const std::string argument = fuzz_support::SplitInput(data, size, 1)[0];
    const std::string text = fuzz_support::UpToZero(argument).substr(0, 255);

    const std::string path = Result(RETRIEVEFILEPATH, argument);
    const std::string name = Result(RETRIEVEFILENAME, argument);
    const std::string extension = Result(FILEEXTENSION, argument);

    Check(path + name == text, "the directory and the name make up the text");
    Check(name.find_first_of(":\\") == std::string::npos, "the name holds no separator");
    Check(path.empty() || path.back() == ':' || path.back() == '\\',
          "the directory ends in a separator");
    Check(extension.size() <= name.size() &&
              name.compare(name.size() - extension.size(), extension.size(), extension) == 0,
          "the extension ends the name");
    if (extension.empty())
        Check(name.find('.') == std::string::npos, "no extension only when the name has no dot");
    else
        Check(extension.front() == '.' && extension.find('.', 1) == std::string::npos,
              "the extension starts at the name's last dot");
    return 0;
}
