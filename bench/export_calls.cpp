// The LZH export as the installer calls it, beside the loop that repeats one call: for each
// corpus file, one cold call (the library loaded, the file neither read before in this round nor
// in any buffer of the process, 64 MiB of other memory written just before, so that the caches
// hold none of the codec's code, tables or data), and warm calls (the same call again and again,
// the median of the repeats), for expand and for pack.
//
//   export_calls CORPUS_FOLDER WORK_FOLDER [--quick]
//
// Wall time. The machine is shared with other builds: the files and the kinds of call take
// turns within each round, each figure is the median over the rounds, and each ratio the median
// of the rounds' ratios. The page cache holds the files (as it does on an installation from a
// hard disk; a diskette's own reading is not measured here).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_statistics.h"
#include "mopak2.h"

namespace {

using bench::GeometricMean;
using bench::Median;
using bench::Now;

namespace fs = std::filesystem;

// The other work between two calls: writes every cache line of a buffer larger than the
// processor's caches.
std::vector<unsigned char> other(64u << 20);
void OtherWork() {
    static unsigned char value = 0;
    ++value;
    for (std::size_t i = 0; i < other.size(); i += 64)
        other[i] = value;
    asm volatile("" : : "r"(other.data()) : "memory");
}

// One call of the export; its wall time.
double Call(const fs::path& source, const fs::path& target, const char* mode) {
    std::int32_t status = 0;
    std::int32_t sourceSize = 0;
    std::int32_t targetSize = 0;
    double start = Now();
    LZH(source.string().c_str(), target.string().c_str(), mode, &status, &sourceSize, &targetSize);
    double elapsed = Now() - start;
    if (status != LZH_OK) {
        std::fprintf(stderr, "export_calls: %s of %s failed with status %d\n", mode,
                     source.string().c_str(), status);
        std::exit(1);
    }
    return elapsed;
}

struct File {
    std::string name;
    std::size_t size = 0;
    fs::path source, packed, packTarget, expandTarget;
    // One entry per round.
    std::vector<double> expandCold, expandWarm, packCold, packWarm;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: export_calls CORPUS_FOLDER WORK_FOLDER [--quick]\n");
        return 2;
    }
    const bool quick = argc > 3 && std::strcmp(argv[3], "--quick") == 0;
    const int rounds = quick ? 3 : 15;
    const int repeats = 5; // warm calls per file and round; the first of them is left out
    fs::path work = argv[2];
    fs::create_directories(work);
    std::vector<File> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(argv[1], error)) {
        if (!entry.is_regular_file() || entry.file_size() == 0) continue;
        File f;
        f.name = entry.path().filename().string();
        f.size = static_cast<std::size_t>(entry.file_size());
        f.source = entry.path();
        std::string stem = (work / std::to_string(files.size())).string();
        f.packed = stem + ".pk";
        f.packTarget = stem + ".again.pk";
        f.expandTarget = stem + ".out";
        files.push_back(f);
    }
    if (files.empty()) {
        std::fprintf(stderr, "export_calls: no files in %s\n", argv[1]);
        return 1;
    }
    std::sort(files.begin(), files.end(),
              [](const File& a, const File& b) { return a.name < b.name; });
    for (File& f : files) {
        Call(f.source, f.packed, "E");
        Call(f.packed, f.expandTarget, "D");
    }
    for (int r = 0; r < rounds; ++r) {
        for (File& f : files) {
            OtherWork();
            f.expandCold.push_back(Call(f.packed, f.expandTarget, "D"));
            OtherWork();
            f.packCold.push_back(Call(f.source, f.packTarget, "E"));
        }
        for (File& f : files) {
            std::vector<double> expand;
            std::vector<double> pack;
            for (int k = 0; k < repeats; ++k)
                expand.push_back(Call(f.packed, f.expandTarget, "D"));
            for (int k = 0; k < repeats; ++k)
                pack.push_back(Call(f.source, f.packTarget, "E"));
            expand.erase(expand.begin());
            pack.erase(pack.begin());
            f.expandWarm.push_back(Median(expand));
            f.packWarm.push_back(Median(pack));
        }
    }
    auto ratio = [](const std::vector<double>& a, const std::vector<double>& b) {
        std::vector<double> r;
        for (std::size_t i = 0; i < a.size(); ++i)
            r.push_back(a[i] / b[i]);
        return Median(r);
    };
    std::printf("| File (%d rounds) | Size (bytes) | Expand, cold call (ms) | Expand, warm loop "
                "(ms) | Cold over warm | Pack, cold call (ms) | Pack, warm loop (ms) | Cold over "
                "warm |\n|---|---:|---:|---:|---:|---:|---:|---:|\n",
                rounds);
    double bytes = 0;
    double sums[4] = {0, 0, 0, 0};
    std::vector<double> expandRatios;
    std::vector<double> packRatios;
    for (const File& f : files) {
        double m[4] = {Median(f.expandCold), Median(f.expandWarm), Median(f.packCold),
                       Median(f.packWarm)};
        for (int i = 0; i < 4; ++i)
            sums[i] += m[i];
        bytes += static_cast<double>(f.size);
        expandRatios.push_back(ratio(f.expandCold, f.expandWarm));
        packRatios.push_back(ratio(f.packCold, f.packWarm));
        std::printf("| %s | %zu | %.3f | %.3f | %.2f | %.2f | %.2f | %.2f |\n", f.name.c_str(),
                    f.size, 1000 * m[0], 1000 * m[1], expandRatios.back(), 1000 * m[2], 1000 * m[3],
                    packRatios.back());
    }
    std::printf("| all files, one call each (sum) | %.0f | %.2f | %.2f | %.2f (geometric mean) | "
                "%.1f | %.1f | %.2f (geometric mean) |\n",
                bytes, 1000 * sums[0], 1000 * sums[1], GeometricMean(expandRatios), 1000 * sums[2],
                1000 * sums[3], GeometricMean(packRatios));
    std::printf("\n| Export call | Cold (MB/s, all files) | Warm loop (MB/s, all files) |\n"
                "|---|---:|---:|\n| expand | %.1f | %.1f |\n| pack | %.1f | %.1f |\n",
                bytes / 1e6 / sums[0], bytes / 1e6 / sums[1], bytes / 1e6 / sums[2],
                bytes / 1e6 / sums[3]);
    return 0;
}
