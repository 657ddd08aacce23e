// Fuzz target of DOS path resolution: no name, however formed, resolves to a host path outside
// its drive's folder, and no file service given it (create, make a directory, rename to it,
// delete) changes anything outside the drives. Drive C: holds folders, a file and symbolic
// links that lead inside the drive, outside it, to the host's root and in a circle; drive D:
// lies beside it. The input is an optional current directory for C: and a name, separated by a
// zero byte.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/dos.h"
#include "platform/file.h"
#include "platform/hosted/dosfs/drives.h"
#include "platform/hosted/dosfs/host_path.h"
#include "platform/hosted/machine/machine.h"

using fuzz_support::Check;

namespace {

namespace fs = std::filesystem;

struct Drives {
    std::string c;
    std::string d;
};

bool Inside(const std::string& path, const std::string& folder) {
    return path == folder || path.rfind(folder + "/", 0) == 0;
}

// Makes the drives' contents anew (the folders of the drives themselves stay, as the machine
// maps them), whatever an earlier input's file services made of them.
void MakeFixture(const std::string& root) {
    for (const char* drive : {"/C", "/D"}) {
        std::error_code ignored;
        for (const fs::directory_entry& entry : fs::directory_iterator(root + drive, ignored))
            fs::remove_all(entry.path(), ignored);
    }
    fs::create_directories(root + "/C/WINDOWS/SYSTEM");
    fs::create_directories(root + "/C/Dir/Sub");
    fs::create_directories(root + "/D/DATA");
    fuzz_support::WriteHostFile(root + "/C/Dir/FILE.TXT", "inside");
    fs::create_symlink(root + "/OUTSIDE", root + "/C/Dir/OUT");
    fs::create_symlink("../../OUTSIDE/SECRET.TXT", root + "/C/Dir/SECRET.TXT");
    fs::create_symlink("/", root + "/C/ROOT");
    fs::create_symlink("Sub", root + "/C/Dir/IN");
    fs::create_symlink("LOOP", root + "/C/LOOP");
    fs::create_symlink(root + "/D", root + "/C/TO_D");
}

// What lies below the work folder outside both drives, with the contents of its files.
std::vector<std::string> OutsideTheDrives(const std::string& root) {
    std::vector<std::string> names;
    auto entries = fs::recursive_directory_iterator(root);
    for (auto entry = fs::begin(entries); entry != fs::end(entries); ++entry) {
        const std::string path = entry->path().string();
        if (path == root + "/C" || path == root + "/D") {
            entry.disable_recursion_pending();
            continue;
        }
        std::string name = path;
        if (entry->is_regular_file()) {
            name += '=';
            name += fuzz_support::ReadHostFile(path);
        }
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

const Drives& MakeDrives() {
    static const Drives drives = [] {
        const std::string root = fuzz_support::WorkFolder();
        fs::create_directories(root + "/OUTSIDE");
        fuzz_support::WriteHostFile(root + "/OUTSIDE/SECRET.TXT", "outside");
        fs::create_directories(root + "/C");
        fs::create_directories(root + "/D");
        MakeFixture(root);
        hosted::MachineDescription machine;
        machine.drives = {{'C', root + "/C"}, {'D', root + "/D"}};
        machine.currentDrive = 'C';
        machine.programFileName = "C:\\SETUP.EXE";
        machine.frontEnd = "scripted";
        std::string error;
        if (!hosted::StartMachine(machine, &error)) fuzz_support::Fail(error);
        return Drives{*hosted::DriveFolder('C'), *hosted::DriveFolder('D')};
    }();
    return drives;
}

// Where a host path ends up once every link is followed (as far as the path exists).
std::string Followed(const std::string& path) {
    std::error_code failed;
    const fs::path canonical = fs::weakly_canonical(path, failed);
    return failed ? path : canonical.string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Drives& drives = MakeDrives();
    const std::vector<std::string> parts = fuzz_support::SplitInput(data, size, 2);
    hosted::SetCurrentDrive('C');
    hosted::SetDriveCurrentDirectory('C', {});
    if (!parts[0].empty()) win::DosSetCurrentDirectory(parts[0].c_str());
    const std::string name = fuzz_support::UpToZero(parts[1]);

    for (hosted::Charset charset : {hosted::Charset::Oem, hosted::Charset::Ansi}) {
        const hosted::ResolvedPath resolved = hosted::ResolveDosPath(name, charset);
        if (resolved.error != 0 && resolved.error != 2) continue;
        Check(resolved.drive == 'C' || resolved.drive == 'D', "a resolved name has a mapped drive");
        const std::string& folder = resolved.drive == 'C' ? drives.c : drives.d;
        Check(Inside(resolved.hostPath, folder), "the host path lies in the drive's folder");
        Check(Inside(resolved.entryHostPath, folder), "the entry lies in the drive's folder");
        Check(Inside(resolved.directoryHostPath, folder), "the directory lies in the drive");
        Check(Inside(Followed(resolved.hostPath), folder),
              "following links from the host path stays in the drive's folder");
        Check(Inside(Followed(resolved.directoryHostPath), folder),
              "following links from the directory stays in the drive's folder");
    }
    // The file services act inside the drives only.
    static const std::vector<std::string> outside = OutsideTheDrives(fuzz_support::WorkFolder());
    win::HFILE file = win::HFILE_ERROR;
    if (win::DosCreate(name.c_str(), win::DOS_ATTR_NORMAL, &file) == win::DOS_OK) {
        win::_lwrite(file, "x", 1);
        win::_lclose(file);
    }
    win::DosRename("C:\\Dir\\FILE.TXT", name.c_str());
    win::DosDelete(name.c_str());
    win::DosMakeDirectory(name.c_str());
    Check(OutsideTheDrives(fuzz_support::WorkFolder()) == outside,
          "nothing outside the drives is created, changed or removed");
    MakeFixture(fuzz_support::WorkFolder());

    // The current directory, whatever was asked, stays on the drive.
    const auto current = hosted::DriveCurrentDirectory('C');
    Check(current.has_value(), "drive C: keeps a current directory");
    std::string path = drives.c;
    for (const std::string& level : *current)
        path += "/" + level;
    Check(Inside(Followed(path), drives.c), "the current directory lies in the drive's folder");
    return 0;
}
