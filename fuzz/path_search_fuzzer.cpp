// Fuzz target of FSEARCH, the search along a directory list: for any name and list, the result
// is the first candidate (the name itself, then each element of the list with the name
// appended) under which a normal file is found, or empty when there is none. Drive C: holds a
// few files and folders, a hidden file and a folder named like a file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "mopak2.h"
#include "platform/dos.h"

using fuzz_support::Check;

namespace {

std::string LastString;

HostString MakeString(const char* chars, std::uint16_t length) {
    LastString.assign(chars, length);
    return 1;
}

void MakeDrive() {
    static const bool made = [] {
        namespace fs = std::filesystem;
        const std::string drive = fuzz_support::StartSmallMachine();
        fs::create_directories(drive + "/BIN/A.DLL");
        fuzz_support::WriteHostFile(drive + "/A.DLL", "a");
        fuzz_support::WriteHostFile(drive + "/WINDOWS/B.DLL", "b");
        fuzz_support::WriteHostFile(drive + "/WINDOWS/SYSTEM/A.DLL", "a");
        fuzz_support::WriteHostFile(drive + "/WINDOWS/HIDDEN.SYS", "h");
        win::DosSetAttributes("C:\\WINDOWS\\HIDDEN.SYS", win::DOS_ATTR_HIDDEN);
        return true;
    }();
    (void)made;
}

// The candidates in the order the search must try them.
std::vector<std::string> Candidates(const std::string& name, const std::string& list) {
    std::vector<std::string> candidates{name};
    std::string element;
    for (std::size_t i = 0; i <= list.size(); ++i) {
        if (i < list.size() && list[i] != ';') {
            element += list[i];
            continue;
        }
        if (i == list.size() && element.empty()) break; // a ";" at the end adds no element
        const bool separated =
            !element.empty() && (element.back() == ':' || element.back() == '\\');
        candidates.push_back(element + (separated ? "" : "\\") + name);
        element.clear();
    }
    return candidates;
}

bool NormalFileFound(const std::string& candidate) {
    win::DosFindData found{};
    return win::DosFindFirst(candidate.c_str(), 0, &found) == win::DOS_OK;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MakeDrive();
    MOPAK2_SetHostStringFactory(MakeString);
    const std::vector<std::string> parts = fuzz_support::SplitInput(data, size, 2);
    const std::string name = parts[0].substr(0, 255);
    const std::string list = fuzz_support::UpToZero(parts[1]).substr(0, 255);
    // Characters outside 7-bit ASCII are converted on their way to DOS; the model here asks
    // the file system directly and so keeps to the texts where no conversion takes place.
    for (char c : name + list)
        if (static_cast<unsigned char>(c) >= 0x80) return 0;

    FSEARCH(name.c_str(), list.c_str());
    std::string expected;
    for (const std::string& candidate : Candidates(name, list)) {
        if (NormalFileFound(candidate)) {
            expected = candidate;
            break;
        }
    }
    Check(LastString == expected, "FSEARCH gives the first candidate that names a normal file");
    return 0;
}
