// Pack and expand of each corpus file through the LZH export, in MB/s of unpacked data. The
// files are read in place; packed and expanded files go to a temporary folder. The "ratio"
// counter is the packed size over the original size.
//
//   lzh_bench [--benchmark_filter=...] [CORPUS_FOLDER]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "mopak2.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    std::int32_t status = 0;
    std::int32_t sourceSize = 0;
    std::int32_t targetSize = 0;
};

// Makes one export call from file to file, so the figures of Pack and Expand include reading the
// source and writing the target.
Outcome Run(const fs::path& source, const fs::path& target, const char* mode) {
    Outcome o;
    LZH(source.string().c_str(), target.string().c_str(), mode, &o.status, &o.sourceSize,
        &o.targetSize);
    return o;
}

// Each iteration writes the same target again, and o keeps the outcome of the last one for the
// checks and counters after the loop.
void Pack(benchmark::State& state, const fs::path& file, const fs::path& work) {
    fs::path packed = work / (file.filename().string() + ".pack");
    Outcome o;
    for (auto _ : state)
        o = Run(file, packed, "E");
    if (o.status != LZH_OK) state.SkipWithError("packing failed");
    // The product is taken in 64 bits: 3,000 iterations over 1,000,000 bytes give 3,000,000,000,
    // more than an int32_t holds.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * o.sourceSize);
    state.counters["ratio"] =
        o.sourceSize > 0 ? static_cast<double>(o.targetSize) / o.sourceSize : 0;
}

// Packs the file itself before the timed loop, so it also works when a filter leaves Pack out, and
// only expanding is timed.
void Expand(benchmark::State& state, const fs::path& file, const fs::path& work) {
    fs::path packed = work / (file.filename().string() + ".packed");
    fs::path expanded = work / (file.filename().string() + ".expanded");
    Outcome packing = Run(file, packed, "E");
    if (packing.status != LZH_OK) {
        state.SkipWithError("packing failed");
        return;
    }
    Outcome o;
    for (auto _ : state)
        o = Run(packed, expanded, "D");
    // Compares lengths only; the expanded bytes are not checked against the file.
    if (o.status != LZH_OK || o.targetSize != packing.sourceSize)
        state.SkipWithError("expanding failed");
    // When expanding, the unpacked size is the target's, where Pack takes the source's.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * o.targetSize);
    state.counters["ratio"] = static_cast<double>(packing.targetSize) / packing.sourceSize;
}

} // namespace

int main(int argc, char** argv) {
    // Must come before argv is read: it removes the benchmark flags it knows, which leaves the
    // folder as argv[1].
    benchmark::Initialize(&argc, argv);
    fs::path corpus = argc > 1 ? fs::path(argv[1]) : fs::path(MOPAK2_CORPUS_DIR);
    std::vector<fs::path> files;
    std::error_code error;
    // With error passed, a folder that cannot be opened gives an empty loop instead of an
    // exception, and the message below reports it.
    for (const auto& entry : fs::directory_iterator(corpus, error))
        if (entry.is_regular_file() && entry.file_size() > 0) files.push_back(entry.path());
    if (files.empty()) {
        std::fprintf(stderr, "lzh_bench: no files in %s\n", corpus.string().c_str());
        return 1;
    }
    // Directory order is unspecified; sorting keeps the benchmarks in the same order between runs.
    std::sort(files.begin(), files.end());
    fs::path work =
        fs::temp_directory_path() / ("lzh_bench_" + std::to_string(std::random_device{}()));
    fs::create_directories(work);
    for (const fs::path& file : files) {
        std::string name = file.filename().string();
        // Only registers; the runs start in RunSpecifiedBenchmarks, while the work folder still
        // exists.
        benchmark::RegisterBenchmark(("pack/" + name).c_str(), Pack, file, work)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("expand/" + name).c_str(), Expand, file, work)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(work, error);
    return 0;
}
