// What the copier shows: its prompts, the percentage, and which targets it replaces unasked.
#include <string>

#include "setup/install/file_copier.h"

namespace setup {
namespace {

constexpr std::string_view kProtectedNames[] = {"SETUP.INI", "MOPAK", "ZORBAXRT", "SETUP.EXE",
                                                "KIVO.CFG"};

} // namespace

std::string ReplacePromptText(std::string_view targetPath, std::string_view targetStamp,
                              win::DWORD targetSize, std::string_view sourceStamp) {
    std::string text = "The file ";
    text += targetPath;
    text += " already exists with a date and time of ";
    text += targetStamp;
    text += " and a size of ";
    text += std::to_string(targetSize);
    text += " bytes. ";
    text += "Do you want to replace this file with the one from the ";
    text += "setup disk, dated ";
    text += sourceStamp;
    text += "?";
    return text;
}

bool AsksForDiskette(win::LONG code) {
    return code == 1 || code == 3 || code == 8;
}

std::string RetryPromptText(win::LONG code, win::SHORT disk) {
    switch (code) {
    case 1: // the source cannot be opened or read
    case 3: // the packed source cannot be opened
    case 8: // the packed source is empty
        return "Please insert disk " + std::to_string(disk) +
               " and click on OK, or select Cancel to quit.";
    case 2: // the target cannot be created or written in full
    case 4: // the expanded target cannot be created
        return "Unable to write the file to the destination drive.  Erase some files on the "
               "destination drive and click on OK, or click on Cancel to quit.";
    default:
        return "An error occurred while attempting to copy files  to the destination drive.";
    }
}

std::optional<win::UINT> PercentComplete(win::LONG installed, win::LONG total) {
    if (total <= 0) return std::nullopt;
    // Multiplying first keeps the exact value for every 32-bit count (a double holds 53 bits):
    // dividing first would show 29 of 100 bytes as 28 per cent.
    double percent = static_cast<double>(installed) * 100.0 / static_cast<double>(total);
    if (percent > 100.0) return 100u;
    if (percent < 0.0) return 0u;
    return static_cast<win::UINT>(percent);
}

bool IsProtectedTarget(std::string_view targetPath) {
    for (std::string_view name : kProtectedNames)
        if (targetPath.find(name) != std::string_view::npos) return true;
    return false;
}

} // namespace setup
