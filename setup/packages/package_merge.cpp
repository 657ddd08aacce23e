#include "setup/packages/package_merge.h"

#include <algorithm>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos.h"
#include "platform/file.h"
#include "platform/heap.h"
#include "platform/user.h"
#include "setup/packages/package_format.h"
#include "setup/shell/dos_names.h"
#include "setup/shell/install_log.h"
#include "setup/shell/path_macros.h"
#include "setup/shell/pump_messages.h"
#include "setup/shell/session.h"

namespace setup {

namespace {

// The merge's tables and the heap blocks behind their name entries; they hold something only
// while MergePackageList runs.
PackageTables PackageLists;
win::HGLOBAL EntryBlocks[kMaxPackages][kMaxPairs][2];

void ShowMessage(win::HWND dialog, const char* text, win::UINT icon) {
    SetupSession& session = Session();
    session.MessageText.assign(text);
    win::MessageBox(dialog, session.MessageText.c_str(), session.Caption.c_str(),
                    win::MB_OK | icon);
}

NameEntry* AllocateEntry(win::HGLOBAL& block) {
    block = win::GlobalAlloc(win::GMEM_FIXED, sizeof(NameEntry));
    if (block == 0) return nullptr;
    void* memory = win::GlobalLock(block);
    if (memory == nullptr) return nullptr;
    NameEntry* entry = new (memory) NameEntry;
    ClearNameEntry(*entry);
    return entry;
}

void FreeEntries() {
    for (int slot = 0; slot < kMaxPackages; ++slot) {
        for (int pair = 0; pair < kMaxPairs; ++pair) {
            for (win::HGLOBAL& block : EntryBlocks[slot][pair]) {
                if (block != 0) {
                    win::GlobalUnlock(block);
                    win::GlobalFree(block);
                }
                block = 0;
            }
            PackageLists.pictures[slot][pair] = nullptr;
            PackageLists.sounds[slot][pair] = nullptr;
        }
        PumpMessages();
    }
}

// Gives every pair slot its picture and sound entry. False when the heap could not give them
// all; what was given is freed again.
bool AllocateEntries() {
    bool complete = true;
    for (int slot = 0; slot < kMaxPackages; ++slot) {
        PumpMessages();
        for (int pair = 0; pair < kMaxPairs && complete; ++pair) {
            PackageLists.pictures[slot][pair] = AllocateEntry(EntryBlocks[slot][pair][0]);
            PackageLists.sounds[slot][pair] = AllocateEntry(EntryBlocks[slot][pair][1]);
            complete = PackageLists.pictures[slot][pair] != nullptr &&
                       PackageLists.sounds[slot][pair] != nullptr;
        }
    }
    if (!complete) FreeEntries();
    return complete;
}

ReadBytes ReaderOf(win::HFILE file) {
    return [file](std::span<win::BYTE> buffer) {
        const auto count = static_cast<win::UINT>(buffer.size());
        return win::_lread(file, buffer.data(), count) == count;
    };
}

// Writes the merged list beside KIVO.CFG and renames it into place once it is complete. When
// the work file cannot be created or written, KIVO.CFG stays as it was. False, with one problem
// line in the log, when the merged list did not become KIVO.CFG.
bool WriteMergedList(const std::string& windowsDirectory) {
    const std::string listPath = windowsDirectory + kPackageListName;
    const std::string workPath = windowsDirectory + kMergedListWorkName;
    const auto notMerged = [&listPath](const std::string& why) {
        LogProblem("package list " + listPath + " not merged: " + why);
        return false;
    };
    PackageLists.header[kHeaderFlagOffset] = 1;
    const win::HFILE file = win::_lcreat(workPath.c_str(), 0);
    if (file == win::HFILE_ERROR) return notMerged(workPath + " could not be created");
    const bool written = WritePackageList(
        PackageLists,
        [file](std::span<const win::BYTE> bytes) {
            const auto count = static_cast<win::UINT>(bytes.size());
            return win::_lwrite(file, bytes.data(), count) == count;
        },
        PumpMessages);
    const bool closed = win::_lclose(file) == 0;
    if (!written || !closed) {
        win::DosDelete(DosName(workPath).c_str());
        return notMerged(workPath +
                         (written ? " could not be closed" : " could not be written in full"));
    }
    // A KIVO.CFG that cannot be deleted (read-only) stays as it is, and the merged list beside
    // it is removed; once KIVO.CFG is gone, the merged list is the copy to keep.
    const win::WORD deleted = win::DosDelete(DosName(listPath).c_str());
    if (deleted != win::DOS_OK && deleted != win::DOS_FILE_NOT_FOUND) {
        win::DosDelete(DosName(workPath).c_str());
        return notMerged(listPath + " could not be deleted (DOS error " + std::to_string(deleted) +
                         ")");
    }
    const win::WORD renamed = win::DosRename(DosName(workPath).c_str(), DosName(listPath).c_str());
    if (renamed != win::DOS_OK)
        return notMerged(workPath + " could not be renamed to KIVO.CFG (DOS error " +
                         std::to_string(renamed) + ")");
    return true;
}

} // namespace

void ReadPackageLists(win::HWND dialog) {
    const std::string windowsDirectory = WithBackslash(WindowsDirectory());
    const std::string destDir(Session().DestDir.view());
    const std::string_view rebaseDirectory = destDir;

    const win::HFILE fresh =
        win::_lopen((windowsDirectory + kPackageListName).c_str(), win::OF_READ);
    if (fresh != win::HFILE_ERROR) {
        win::BYTE header[kPackageHeaderSize];
        const ReadBytes read = ReaderOf(fresh);
        if (read(header)) {
            std::copy(header, header + kPackageHeaderSize, PackageLists.header);
            // The count becomes what could be read: at most 40, and no package after a fault.
            const PackageReadResult result = ReadPackages(
                PackageLists, 0, header[kHeaderCountOffset], read, &rebaseDirectory, PumpMessages);
            PackageLists.header[kHeaderCountOffset] = static_cast<win::BYTE>(result.packagesRead);
        }
        win::_lclose(fresh);
    }

    const win::HFILE previous =
        win::_lopen((windowsDirectory + kPackageBackupName).c_str(), win::OF_READ);
    if (previous == win::HFILE_ERROR) return;
    const ReadBytes read = ReaderOf(previous);
    win::BYTE header[kPackageHeaderSize];
    const int announced = read(header) ? header[kHeaderCountOffset] : 0;
    const int freshCount = PackageLists.header[kHeaderCountOffset];
    const PackageReadResult result =
        ReadPackages(PackageLists, freshCount, announced, read, nullptr, PumpMessages);
    win::_lclose(previous);
    PackageLists.header[kHeaderCountOffset] =
        static_cast<win::BYTE>(freshCount + result.packagesRead);
    ShowMessage(dialog,
                freshCount + announced > kMaxPackages ? kPackagesDroppedText : kPackagesAddedText,
                win::MB_ICONINFORMATION);
}

bool MergePackageList(win::HWND dialog) {
    ClearPackageTables(PackageLists);
    PumpMessages();
    if (win::GlobalCompact(kNameTablesMemory) < kNameTablesMemory || !AllocateEntries()) {
        ShowMessage(dialog, kNotEnoughMemoryText, win::MB_ICONEXCLAMATION);
        LogProblem("package list " + WithBackslash(WindowsDirectory()) +
                   "KIVO.CFG not merged: not enough memory for the picture and sound names");
        return false;
    }
    ReadPackageLists(dialog);
    const bool merged = WriteMergedList(WithBackslash(WindowsDirectory()));
    FreeEntries();
    return merged;
}

} // namespace setup
