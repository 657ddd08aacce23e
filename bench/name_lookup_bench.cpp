// Case-insensitive name lookup in a folder of many files, as an installation meets it: every
// file of the folder looked up once in another spelling than on the host, then every file of a
// second folder created through the DOS services (each creation first looks for the name in any
// spelling). Measured with the kept names of the hosted file system, and with the kept names
// forgotten before each lookup, which costs what a scan of the folder per name costs (on the last
// tenth of the names: the folder is then nearly full).
//
//   name_lookup_bench WORK_FOLDER [FILES]
//
// Prints a Markdown table.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/dos.h"
#include "platform/file.h"
#include "platform/hosted/dosfs/drives.h"
#include "platform/hosted/dosfs/host_path.h"
#include "platform/hosted/dosfs/name_cache.h"

namespace {

namespace fs = std::filesystem;

double Seconds(const std::function<void()>& run) {
    timespec start{};
    timespec end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    run();
    clock_gettime(CLOCK_MONOTONIC, &end);
    return static_cast<double>(end.tv_sec - start.tv_sec) +
           static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9;
}

std::string Name(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "file%05d.dat", i);
    return name;
}

std::string DosName(const char* folder, int i) {
    std::string name = Name(i);
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::string("C:\\") + folder + "\\" + name;
}

// Looks files first to last - 1 up in capitals (the host names are in small letters).
void LookUp(int first, int last, bool forget) {
    for (int i = first; i < last; ++i) {
        if (forget) hosted::ForgetKeptNames();
        hosted::ResolvedPath r = hosted::ResolveDosPath(DosName("LOOK", i), hosted::Charset::Oem);
        if (r.error != win::DOS_OK) {
            std::fprintf(stderr, "name_lookup_bench: %s not found\n", DosName("LOOK", i).c_str());
            std::exit(1);
        }
    }
}

// Creates files first to last - 1 through the DOS services in folder, which already holds the
// files before first (made on the host).
void Create(const fs::path& drive, const char* folder, int first, int last, bool forget) {
    fs::remove_all(drive / folder);
    fs::create_directories(drive / folder);
    for (int i = 0; i < first; ++i)
        std::ofstream(drive / folder / Name(i)) << "x";
    for (int i = first; i < last; ++i) {
        if (forget) hosted::ForgetKeptNames();
        win::HFILE file = win::HFILE_ERROR;
        if (win::DosCreate(DosName(folder, i).c_str(), win::DOS_ATTR_NORMAL, &file) !=
            win::DOS_OK) {
            std::fprintf(stderr, "name_lookup_bench: cannot create %s\n",
                         DosName(folder, i).c_str());
            std::exit(1);
        }
        win::_lclose(file);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: name_lookup_bench WORK_FOLDER [FILES]\n");
        return 2;
    }
    int files = argc > 2 ? std::atoi(argv[2]) : 10000;
    fs::path drive = fs::path(argv[1]) / "C";
    fs::create_directories(drive / "LOOK");
    for (int i = 0; i < files; ++i)
        std::ofstream(drive / "LOOK" / Name(i)) << "x";
    if (!hosted::MapDrive('C', drive.string())) {
        std::fprintf(stderr, "name_lookup_bench: cannot map %s\n", drive.string().c_str());
        return 1;
    }
    // The scan per name is measured on the last tenth of the names only; it takes long.
    int tenth = files / 10;
    double perName = 1e6;
    std::printf("| Folder of %d files, per name | Kept names (us) | A scan per name (us) | "
                "Ratio |\n|---|---:|---:|---:|\n",
                files);
    double kept = Seconds([&] { LookUp(0, files, false); }) / files * perName;
    double scanned = Seconds([&] { LookUp(files - tenth, files, true); }) / tenth * perName;
    std::printf("| look up a name given in other case | %.1f | %.1f | %.0f |\n", kept, scanned,
                scanned / kept);
    kept = Seconds([&] { Create(drive, "MADE", 0, files, false); }) / files * perName;
    scanned =
        Seconds([&] { Create(drive, "MADE2", files - tenth, files, true); }) / tenth * perName;
    std::printf("| create a file (the folder fills up to %d files) | %.1f | %.1f | %.0f |\n", files,
                kept, scanned, scanned / kept);
    hosted::UnmapAllDrives();
    fs::remove_all(argv[1]);
    return 0;
}
