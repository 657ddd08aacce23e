// The codec benchmark behind scripts/bench: in one run, for each corpus file, pack and expand
// speed of the library's LZH export and of the reference codec, of zlib, bzip2, xz and zstd
// with their ratios, and memcpy as the ceiling; then the library's time per megabyte from
// 100 KB to 100 MB, and the inputs that are hardest for its match search and its model update.
//
//   codec_table CORPUS_FOLDER WORK_FOLDER CSV_FILE [--quick] [--lzh-only | --pack-only |
//                                                          --hard-only]
//
// --lzh-only measures the library and the reference on the corpus; --pack-only measures packing
// alone, the library, the reference and gzip -9 in turn on each corpus file, then the library
// on the hard inputs; --hard-only measures the library on the hard inputs, each in turn with the
// corpus files.
//
// Prints Markdown tables on standard output and writes one line per codec (ratio and mean
// speeds over the corpus) to CSV_FILE for the chart. MB is 10^6 bytes. Each figure is the median
// of several runs (at least 5 and 0.25 s; one run for the inputs above 10 MB) in processor time
// of this process; the library and the reference run in turn, so that a change in the
// machine's load meets both alike.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_statistics.h"
#include "mopak2.h"
#include "other_codecs.h"
#include "reference/reference_lzh.h"

namespace {

using bench::GeometricMean;
using bench::Median;

namespace fs = std::filesystem;
using bench::Bytes;

bool quick = false;
bool lzhOnly = false;  // --lzh-only: the library and the reference on the corpus, nothing else
bool packOnly = false; // --pack-only: packing by the library, the reference and gzip -9
bool hardOnly = false; // --hard-only: the library on the hard inputs, in turn with the corpus

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The processor time (user and system) that run takes: on a shared machine, the time that
// other programs take the processors away does not count.
double Seconds(const std::function<void()>& run) {
    timespec start{};
    timespec end{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    run();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    return static_cast<double>(end.tv_sec - start.tv_sec) +
           static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9;
}

// Median seconds of each of the given runs, which take turns: a, b, c, a, b, c, ...
std::vector<double> MedianSeconds(const std::vector<std::function<void()>>& runs,
                                  std::size_t bytes) {
    int minRuns = quick ? 2 : 5;
    double minTotal = quick ? 0.05 : 0.25;
    if (bytes > 10'000'000) {
        minRuns = 1;
        minTotal = 0;
    }
    std::vector<std::vector<double>> times(runs.size());
    for (const auto& run : runs)
        run(); // warm-up: caches, page cache, lazy binding
    double total = 0;
    for (int n = 0; n < minRuns || total < minTotal; ++n) {
        for (std::size_t i = 0; i < runs.size(); ++i) {
            double t = Seconds(runs[i]);
            times[i].push_back(t);
            total += t / static_cast<double>(runs.size());
        }
    }
    std::vector<double> medians;
    for (auto& t : times)
        medians.push_back(Median(t));
    return medians;
}

double MBps(std::size_t bytes, double seconds) {
    return static_cast<double>(bytes) / 1e6 / seconds;
}

using Export = void (*)(const char*, const char*, const char*, std::int32_t*, std::int32_t*,
                        std::int32_t*);

std::int32_t RunExport(Export run, const fs::path& source, const fs::path& target,
                       const char* mode) {
    std::int32_t status = 0;
    std::int32_t sourceSize = 0;
    std::int32_t targetSize = 0;
    run(source.string().c_str(), target.string().c_str(), mode, &status, &sourceSize, &targetSize);
    if (status != LZH_OK) {
        std::fprintf(stderr, "codec_table: %s of %s failed with status %d\n", mode,
                     source.string().c_str(), status);
        std::exit(1);
    }
    return targetSize;
}

void Require(bool condition, const std::string& what) {
    if (!condition) {
        std::fprintf(stderr, "codec_table: %s\n", what.c_str());
        std::exit(1);
    }
}

struct Figures {
    double ratio = 0; // packed size over original size
    double pack = 0;  // MB/s of original data
    double expand = 0;
};

struct FileFigures {
    std::string name;
    std::size_t size = 0;
    std::map<std::string, Figures> byCodec;
};

const char* const kLibrary = "LZH library";
const char* const kReference = "LZH reference";
const char* const kMemcpy = "memcpy";

// Library and reference on one file, through the export and the file services; checks that
// both give the same packed bytes and that expanding gives the file back.
void MeasureLzh(const fs::path& file, const fs::path& work, FileFigures& out) {
    fs::path libPacked = work / "lib.pk";
    fs::path refPacked = work / "ref.pk";
    fs::path libOut = work / "lib.out";
    fs::path refOut = work / "ref.out";
    auto packed = static_cast<std::size_t>(RunExport(::LZH, file, libPacked, "E"));
    RunExport(lzh_reference::LZH, file, refPacked, "E");
    Require(ReadFile(libPacked) == ReadFile(refPacked),
            "library and reference differ on " + file.string());
    RunExport(::LZH, libPacked, libOut, "D");
    Require(ReadFile(libOut) == ReadFile(file), "expanding does not give back " + file.string());
    std::vector<double> pack =
        MedianSeconds({[&] { RunExport(::LZH, file, libPacked, "E"); },
                       [&] { RunExport(lzh_reference::LZH, file, refPacked, "E"); }},
                      out.size);
    std::vector<double> expand =
        MedianSeconds({[&] { RunExport(::LZH, libPacked, libOut, "D"); },
                       [&] { RunExport(lzh_reference::LZH, libPacked, refOut, "D"); }},
                      out.size);
    double ratio = static_cast<double>(packed) / static_cast<double>(out.size);
    out.byCodec[kLibrary] = {ratio, MBps(out.size, pack[0]), MBps(out.size, expand[0])};
    out.byCodec[kReference] = {ratio, MBps(out.size, pack[1]), MBps(out.size, expand[1])};
}

void MeasureOthers(const Bytes& data, FileFigures& out) {
    for (const bench::OtherCodec& codec : bench::OtherCodecs()) {
        Bytes packed;
        Bytes expanded(data.size());
        Require(codec.pack(data, packed, codec.level), codec.name + " cannot pack");
        Require(codec.expand(packed, expanded) && expanded == data, codec.name + " round trip");
        Bytes scratch;
        double pack =
            MedianSeconds({[&] { codec.pack(data, scratch, codec.level); }}, data.size())[0];
        double expand = MedianSeconds({[&] { codec.expand(packed, expanded); }}, data.size())[0];
        out.byCodec[codec.name] = {static_cast<double>(packed.size()) /
                                       static_cast<double>(data.size()),
                                   MBps(data.size(), pack), MBps(data.size(), expand)};
    }
    Bytes copy(data.size());
    double seconds = MedianSeconds(
        {[&] {
            std::memcpy(copy.data(), data.data(), data.size());
            asm volatile("" : : "r"(copy.data()) : "memory"); // the copy is not optimised away
        }},
        data.size())[0];
    out.byCodec[kMemcpy] = {1.0, MBps(data.size(), seconds), MBps(data.size(), seconds)};
}

std::vector<std::string> CodecOrder() {
    std::vector<std::string> order = {kLibrary, kReference};
    for (const auto& codec : bench::OtherCodecs())
        order.push_back(codec.name);
    order.push_back(kMemcpy);
    return order;
}

// The corpus table, the summary of the goals, and the chart's data.
std::vector<FileFigures> CorpusTable(const std::vector<fs::path>& files, const fs::path& work,
                                     const fs::path& csv) {
    std::vector<FileFigures> all;
    if (lzhOnly) {
        for (const fs::path& file : files) {
            FileFigures f;
            f.name = file.filename().string();
            f.size = fs::file_size(file);
            MeasureLzh(file, work, f);
            std::printf("%-16s pack %5.2fx  expand %5.2fx\n", f.name.c_str(),
                        f.byCodec[kLibrary].pack / f.byCodec[kReference].pack,
                        f.byCodec[kLibrary].expand / f.byCodec[kReference].expand);
        }
        return all;
    }
    for (const fs::path& file : files) {
        FileFigures f;
        f.name = file.filename().string();
        Bytes data = ReadFile(file);
        f.size = data.size();
        MeasureLzh(file, work, f);
        MeasureOthers(data, f);
        all.push_back(f);
        std::fprintf(stderr, "codec_table: %s measured\n", f.name.c_str());
    }

    std::printf("| File | Size (bytes) | Codec | Ratio | Pack (MB/s) | Expand (MB/s) |\n");
    std::printf("|---|---:|---|---:|---:|---:|\n");
    for (const FileFigures& f : all) {
        bool first = true;
        for (const std::string& codec : CodecOrder()) {
            const Figures& g = f.byCodec.at(codec);
            std::printf("| %s | %s | %s | %s | %.1f | %.1f |\n", first ? f.name.c_str() : "",
                        first ? std::to_string(f.size).c_str() : "", codec.c_str(),
                        codec == kMemcpy ? "" : (std::to_string(g.ratio).substr(0, 5)).c_str(),
                        g.pack, g.expand);
            first = false;
        }
    }

    // Per-codec means over the files: the ratio of all packed bytes over all original bytes,
    // the speeds as geometric means.
    std::ofstream chart(csv);
    chart << "codec,ratio,pack,expand\n";
    std::printf("\n| Codec | Ratio (all files) | Pack (MB/s, geometric mean) | Expand (MB/s, "
                "geometric mean) |\n|---|---:|---:|---:|\n");
    std::map<std::string, Figures> means;
    for (const std::string& codec : CodecOrder()) {
        double packed = 0;
        double original = 0;
        std::vector<double> pack;
        std::vector<double> expand;
        for (const FileFigures& f : all) {
            const Figures& g = f.byCodec.at(codec);
            packed += g.ratio * static_cast<double>(f.size);
            original += static_cast<double>(f.size);
            pack.push_back(g.pack);
            expand.push_back(g.expand);
        }
        Figures m{packed / original, GeometricMean(pack), GeometricMean(expand)};
        means[codec] = m;
        std::printf("| %s | %s | %.1f | %.1f |\n", codec.c_str(),
                    codec == kMemcpy ? "" : std::to_string(m.ratio).substr(0, 5).c_str(), m.pack,
                    m.expand);
        if (codec != kMemcpy)
            chart << codec << "," << m.ratio << "," << m.pack << "," << m.expand << "\n";
    }

    std::vector<double> packSpeedup;
    std::vector<double> expandSpeedup;
    std::vector<double> versusZlib9;
    for (const FileFigures& f : all) {
        const Figures& lib = f.byCodec.at(kLibrary);
        const Figures& ref = f.byCodec.at(kReference);
        packSpeedup.push_back(lib.pack / ref.pack);
        expandSpeedup.push_back(lib.expand / ref.expand);
        versusZlib9.push_back(lib.pack / f.byCodec.at("gzip -9").pack);
    }
    std::printf("\n| Goal (geometric mean over the files) | Measured | Goal |\n|---|---:|---:|\n");
    std::printf("| expand speed, library over reference | %.2f | at least 3 |\n",
                GeometricMean(expandSpeedup));
    std::printf("| pack speed, library over reference | %.2f | at least 2 |\n",
                GeometricMean(packSpeedup));
    std::printf("| pack speed, library over gzip -9 | %.2f | at least 1 |\n",
                GeometricMean(versusZlib9));
    std::printf("\n| File | Expand, library over reference | Pack, library over reference | "
                "Pack, library over gzip -9 |\n|---|---:|---:|---:|\n");
    for (std::size_t i = 0; i < all.size(); ++i)
        std::printf("| %s | %.2f | %.2f | %.2f |\n", all[i].name.c_str(), expandSpeedup[i],
                    packSpeedup[i], versusZlib9[i]);
    return all;
}

// The corpus files one after the other, again and again, up to size bytes.
Bytes CorpusStream(const std::vector<fs::path>& files, std::size_t size) {
    Bytes data;
    data.reserve(size);
    while (data.size() < size) {
        for (const fs::path& file : files) {
            Bytes part = ReadFile(file);
            std::size_t take = std::min(part.size(), size - data.size());
            data.insert(data.end(), part.begin(), part.begin() + static_cast<std::ptrdiff_t>(take));
            if (data.size() == size) break;
        }
    }
    return data;
}

// The library's time per megabyte over growing sizes of the same corpus stream. The sizes up to
// 10 MB are measured in turn, a run of each size after the other, so that a change in the shared
// machine's speed meets them alike instead of bending the line; the 100 MB input, run once, comes
// after them.
void ScalingTable(const std::vector<fs::path>& files, const fs::path& work) {
    std::printf("\n| Input size | Ratio | Pack (MB/s) | Pack (ms per MB) | Expand (MB/s) | Expand "
                "(ms per MB) |\n|---:|---:|---:|---:|---:|---:|\n");
    std::vector<std::size_t> sizes = {100'000, 1'000'000, 10'000'000, 100'000'000};
    if (quick) sizes.pop_back();
    struct Input {
        std::size_t size;
        fs::path source, packed, expanded;
        double ratio = 0;
    };
    std::vector<Input> inputs;
    for (std::size_t size : sizes) {
        std::string stem = "scaling" + std::to_string(size);
        Input in{size, work / (stem + ".dat"), work / (stem + ".pk"), work / (stem + ".out")};
        Bytes data = CorpusStream(files, size);
        WriteFile(in.source, data);
        auto packedSize = static_cast<std::size_t>(RunExport(::LZH, in.source, in.packed, "E"));
        RunExport(::LZH, in.packed, in.expanded, "D");
        Require(ReadFile(in.expanded) == data, "a generated input does not come back");
        in.ratio = static_cast<double>(packedSize) / static_cast<double>(size);
        inputs.push_back(in);
    }
    // The sizes up to 10 MB in turn (as many runs as the largest of them needs), then the rest.
    std::vector<std::function<void()>> packRuns;
    std::vector<std::function<void()>> expandRuns;
    std::size_t together = 0;
    for (const Input& in : inputs) {
        if (in.size > 10'000'000) break;
        packRuns.push_back([&in] { RunExport(::LZH, in.source, in.packed, "E"); });
        expandRuns.push_back([&in] { RunExport(::LZH, in.packed, in.expanded, "D"); });
        together = in.size;
    }
    std::vector<double> pack = MedianSeconds(packRuns, together);
    std::vector<double> expand = MedianSeconds(expandRuns, together);
    for (std::size_t i = pack.size(); i < inputs.size(); ++i) {
        const Input& in = inputs[i];
        pack.push_back(
            MedianSeconds({[&in] { RunExport(::LZH, in.source, in.packed, "E"); }}, in.size)[0]);
        expand.push_back(
            MedianSeconds({[&in] { RunExport(::LZH, in.packed, in.expanded, "D"); }}, in.size)[0]);
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const Input& in = inputs[i];
        double packMBps = MBps(in.size, pack[i]);
        double expandMBps = MBps(in.size, expand[i]);
        std::printf("| %zu | %.3f | %.1f | %.1f | %.1f | %.1f |\n", in.size, in.ratio, packMBps,
                    1000 / packMBps, expandMBps, 1000 / expandMBps);
        std::fflush(stdout);
    }
    for (const Input& in : inputs)
        for (const fs::path& path : {in.source, in.packed, in.expanded})
            fs::remove(path);
}

// Inputs built to make the match search or the model update work hardest.
struct HardInput {
    std::string name;
    std::string why;
    Bytes bytes;
};

std::vector<HardInput> HardInputs(std::size_t size) {
    std::vector<HardInput> inputs;
    std::mt19937 random(1);
    {
        // Every string is greater than all earlier ones of its tree, so each tree grows as one
        // long chain that every insertion walks to its end: runs of 'a' of growing length,
        // each closed by one 'b'.
        Bytes b;
        for (std::size_t run = 1; b.size() < size; run = run % 59 + 1) {
            b.insert(b.end(), run, 'a');
            b.push_back('b');
        }
        b.resize(size);
        inputs.push_back({"growing runs", "match search: chains of near-matches", b});
    }
    {
        // A counter in big-endian order behind a fixed byte: each string of a tree is greater
        // than every earlier one, and the trees become chains as long as the window allows.
        Bytes b;
        for (std::uint32_t n = 0; b.size() < size; ++n) {
            b.push_back('#');
            b.push_back(static_cast<std::uint8_t>(n >> 8));
            b.push_back(static_cast<std::uint8_t>(n));
        }
        b.resize(size);
        inputs.push_back({"counter", "match search: every tree a chain", b});
    }
    {
        // Two such counters in turn behind the same byte, one below the other: each tree holds
        // two chains, and the new end of the lower one lies inside the tree, where the search
        // meets the whole chain again.
        Bytes b;
        for (std::uint32_t n = 0; b.size() < size; ++n) {
            for (std::uint8_t high : {0x00, 0xFF}) {
                b.push_back('#');
                b.push_back(high);
                b.push_back(static_cast<std::uint8_t>(n >> 8));
                b.push_back(static_cast<std::uint8_t>(n));
            }
        }
        b.resize(size);
        inputs.push_back({"two counters", "match search: two chains per tree", b});
    }
    {
        // Rounds n = 0, 1, 2, ... each writing 0x23, hi, n mod 256 for 12 values of hi spread
        // over 0 to 255: twelve chains in the tree of 0x23, more than a tree's chain ends.
        Bytes b;
        for (std::uint32_t n = 0; b.size() < size; ++n)
            for (unsigned k = 0; k < 12; ++k)
                b.insert(b.end(), {0x23, static_cast<std::uint8_t>(k * 256 / 12),
                                   static_cast<std::uint8_t>(n)});
        b.resize(size);
        inputs.push_back(
            {"12 interleaved counters", "match search: more chains than chain ends", b});
    }
    // Records of `record` bytes, each '#', a tag, a two-byte counter (most significant byte first)
    // and then '.' up to the record's size, for `count` counters in turn: with tags spread over
    // 0 to 255 each counter makes chains of its own; with one tag (sameTag) they lie inside one
    // another's range. Chains more than 64 bytes apart, and runs of '.' whose strings differ only
    // behind them, make the trees deep where the chain ends do not reach.
    auto records = [&](const char* name, const char* why, unsigned record, unsigned count,
                       bool sameTag) {
        Bytes b;
        for (std::uint32_t n = 0; b.size() < size; ++n) {
            for (unsigned k = 0; k < count; ++k) {
                const std::uint32_t value = sameTag ? n + k * 65536 / count : n;
                b.insert(b.end(),
                         {'#', static_cast<std::uint8_t>(sameTag ? 'A' : k * 256 / count),
                          static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
                b.insert(b.end(), record - 4, '.');
            }
        }
        b.resize(size);
        inputs.push_back({name, why, b});
    };
    records("4 counters in 4-byte records", "match search: four chains per tree", 4, 4, false);
    records("8 counters in 4-byte records", "match search: eight chains per tree", 4, 8, false);
    records("4 counters behind one tag", "match search: chains inside one another", 4, 4, true);
    records("a counter in 16-byte records", "match search: chains of runs", 16, 1, false);
    records("a counter in 33-byte records", "match search: chains far apart", 33, 1, false);
    records("8 counters in 16-byte records", "match search: many chains of runs", 16, 8, false);
    records("a counter in 100-byte records", "match search: chains far apart", 100, 1, false);
    records("4 counters in 6-byte records", "match search: four chains of runs per tree", 6, 4,
            false);
    records("4 counters behind one tag in 8-byte records",
            "match search: chains inside one another, of runs", 8, 4, true);
    records("4 counters behind one tag in 16-byte records",
            "match search: chains inside one another, of runs", 16, 4, true);
    records("32 counters in 16-byte records", "match search: indexed trees that shortcuts serve",
            16, 32, false);
    records("8 counters behind one tag in 8-byte records",
            "match search: many chains inside one another, of runs", 8, 8, true);
    records("8 counters in 24-byte records", "match search: many chains of longer runs", 24, 8,
            false);
    records("6 counters in 64-byte records", "match search: chains of runs longer than a string",
            64, 6, false);
    {
        // 61 equal bytes and then one other: every string of the run is met whole again.
        std::mt19937 own(61);
        Bytes b;
        while (b.size() < size) {
            b.insert(b.end(), 61, 'x');
            b.push_back(static_cast<std::uint8_t>(own()));
        }
        b.resize(size);
        inputs.push_back({"61 of 62", "match search: whole 60-byte strings again", b});
    }
    {
        // 59 equal bytes and then one other, repeated: long common beginnings that never reach
        // the full 60 bytes at a nearer position.
        Bytes b;
        while (b.size() < size) {
            b.insert(b.end(), 59, 'x');
            b.push_back(static_cast<std::uint8_t>(random()));
        }
        b.resize(size);
        inputs.push_back({"59 of 60", "match search: 59-byte comparisons", b});
    }
    {
        // Every byte value once in each round of 256, in an order that changes every round, so
        // that no three bytes repeat: only literals, all counted equally often, and each count
        // moves a leaf past a long run of equal weights.
        Bytes b;
        for (unsigned round = 0; b.size() < size; ++round) {
            unsigned step = 2 * (round % 128) + 1;
            unsigned start = random() & 0xFF;
            for (unsigned i = 0; i < 256; ++i)
                b.push_back(static_cast<std::uint8_t>(start + i * step));
        }
        b.resize(size);
        inputs.push_back({"even literals", "model update: long runs of equal weights", b});
    }
    {
        // Byte values with Fibonacci-like frequencies: the deepest tree the weights allow, and
        // the longest codes to walk.
        std::vector<double> weight = {1, 1};
        while (weight.size() < 24)
            weight.push_back(weight[weight.size() - 1] + weight[weight.size() - 2]);
        std::discrete_distribution<int> pick(weight.begin(), weight.end());
        Bytes b(size);
        for (auto& c : b)
            c = static_cast<std::uint8_t>(pick(random) * 11);
        inputs.push_back({"Fibonacci bytes", "model update: deepest tree", b});
    }
    inputs.push_back({"random", "incompressible", Bytes(size)});
    for (auto& c : inputs.back().bytes)
        c = static_cast<std::uint8_t>(random());
    return inputs;
}

// Each hard input's time per byte over the corpus mean's, for packing and for expanding: the
// hard input and every corpus file are measured in turn, so that a change in the machine's speed
// during the run (this is a shared machine) meets them alike. The corpus mean is the geometric
// mean of the files' speeds, as in the corpus table.
void HardInputsTable(const std::vector<fs::path>& files, const fs::path& work) {
    std::vector<fs::path> packedFiles;
    std::vector<std::size_t> sizes;
    for (std::size_t i = 0; i < files.size(); ++i) {
        packedFiles.push_back(work / ("corpus" + std::to_string(i) + ".pk"));
        RunExport(::LZH, files[i], packedFiles.back(), "E");
        sizes.push_back(static_cast<std::size_t>(fs::file_size(files[i])));
    }
    const fs::path scratchPacked = work / "scratch.pk";
    const fs::path scratchOut = work / "scratch.out";
    std::printf("\n| Input (1 MB) | Hard for | Ratio | Pack (MB/s) | Corpus mean over pack | "
                "Expand (MB/s) | Corpus mean over expand |\n|---|---|---:|---:|---:|---:|---:|\n");
    for (const HardInput& input : HardInputs(1'000'000)) {
        const fs::path source = work / "input.dat";
        const fs::path packed = work / "input.pk";
        const fs::path expanded = work / "input.out";
        WriteFile(source, input.bytes);
        auto packedSize = static_cast<std::size_t>(RunExport(::LZH, source, packed, "E"));
        RunExport(::LZH, packed, expanded, "D");
        Require(ReadFile(expanded) == input.bytes, "a generated input does not come back");
        std::vector<std::function<void()>> packRuns{[&] { RunExport(::LZH, source, packed, "E"); }};
        std::vector<std::function<void()>> expandRuns{
            [&] { RunExport(::LZH, packed, expanded, "D"); }};
        for (std::size_t i = 0; i < files.size(); ++i) {
            packRuns.push_back([&, i] { RunExport(::LZH, files[i], scratchPacked, "E"); });
            expandRuns.push_back([&, i] { RunExport(::LZH, packedFiles[i], scratchOut, "D"); });
        }
        std::vector<double> packTimes = MedianSeconds(packRuns, input.bytes.size());
        std::vector<double> expandTimes = MedianSeconds(expandRuns, input.bytes.size());
        std::vector<double> corpusPack;
        std::vector<double> corpusExpand;
        for (std::size_t i = 0; i < files.size(); ++i) {
            corpusPack.push_back(MBps(sizes[i], packTimes[i + 1]));
            corpusExpand.push_back(MBps(sizes[i], expandTimes[i + 1]));
        }
        const double pack = MBps(input.bytes.size(), packTimes[0]);
        const double expand = MBps(input.bytes.size(), expandTimes[0]);
        std::printf("| %s | %s | %.3f | %.1f | %.2f | %.1f | %.2f |\n", input.name.c_str(),
                    input.why.c_str(),
                    static_cast<double>(packedSize) / static_cast<double>(input.bytes.size()), pack,
                    GeometricMean(corpusPack) / pack, expand, GeometricMean(corpusExpand) / expand);
        std::fflush(stdout);
    }
}

// Packing alone: the library, the reference and gzip -9 take turns on each corpus file, then
// the library packs the hard inputs; the speed-ups per file, their geometric means, and each
// hard input's time per byte over the corpus mean of the library.
void PackTable(const std::vector<fs::path>& files, const fs::path& work) {
    const bench::OtherCodec* zlib9 = nullptr;
    for (const bench::OtherCodec& codec : bench::OtherCodecs())
        if (codec.name == "gzip -9") zlib9 = &codec;
    Require(zlib9 != nullptr, "no gzip -9");
    fs::path libPacked = work / "lib.pk";
    fs::path refPacked = work / "ref.pk";
    std::vector<double> libSpeed;
    std::vector<double> overReference;
    std::vector<double> overZlib9;
    std::printf("| File | Library (MB/s) | Reference (MB/s) | gzip -9 (MB/s) | Library over "
                "reference | Library over gzip -9 |\n|---|---:|---:|---:|---:|---:|\n");
    for (const fs::path& file : files) {
        Bytes data = ReadFile(file);
        RunExport(::LZH, file, libPacked, "E");
        RunExport(lzh_reference::LZH, file, refPacked, "E");
        Require(ReadFile(libPacked) == ReadFile(refPacked),
                "library and reference differ on " + file.string());
        Bytes scratch;
        std::vector<double> t =
            MedianSeconds({[&] { RunExport(::LZH, file, libPacked, "E"); },
                           [&] { RunExport(lzh_reference::LZH, file, refPacked, "E"); },
                           [&] { zlib9->pack(data, scratch, zlib9->level); }},
                          data.size());
        libSpeed.push_back(MBps(data.size(), t[0]));
        overReference.push_back(t[1] / t[0]);
        overZlib9.push_back(t[2] / t[0]);
        std::printf("| %s | %.1f | %.1f | %.1f | %.2f | %.2f |\n", file.filename().string().c_str(),
                    MBps(data.size(), t[0]), MBps(data.size(), t[1]), MBps(data.size(), t[2]),
                    t[1] / t[0], t[2] / t[0]);
        std::fflush(stdout);
    }
    double mean = GeometricMean(libSpeed);
    std::printf("| geometric mean | %.1f | | | %.2f | %.2f |\n", mean, GeometricMean(overReference),
                GeometricMean(overZlib9));
    std::printf("\n| Input (1 MB) | Pack (MB/s) | Corpus mean over pack |\n|---|---:|---:|\n");
    for (const HardInput& input : HardInputs(1'000'000)) {
        fs::path source = work / "input.dat";
        WriteFile(source, input.bytes);
        double seconds = MedianSeconds({[&] { RunExport(::LZH, source, libPacked, "E"); }},
                                       input.bytes.size())[0];
        double speed = MBps(input.bytes.size(), seconds);
        std::printf("| %s | %.2f | %.2f |\n", input.name.c_str(), speed, mean / speed);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(
            stderr, "usage: codec_table CORPUS_FOLDER WORK_FOLDER CSV_FILE [--quick] [--lzh-only | "
                    "--pack-only | --hard-only]\n");
        return 2;
    }
    for (int i = 4; i < argc; ++i) {
        quick = quick || std::strcmp(argv[i], "--quick") == 0;
        lzhOnly = lzhOnly || std::strcmp(argv[i], "--lzh-only") == 0;
        packOnly = packOnly || std::strcmp(argv[i], "--pack-only") == 0;
        hardOnly = hardOnly || std::strcmp(argv[i], "--hard-only") == 0;
    }
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(argv[1], error))
        if (entry.is_regular_file() && entry.file_size() > 0) files.push_back(entry.path());
    if (files.empty()) {
        std::fprintf(stderr, "codec_table: no files in %s\n", argv[1]);
        return 1;
    }
    std::sort(files.begin(), files.end());
    fs::path work = argv[2];
    fs::create_directories(work);
    if (hardOnly) {
        HardInputsTable(files, work);
        return 0;
    }
    if (packOnly) {
        PackTable(files, work);
        return 0;
    }
    std::vector<FileFigures> corpus = CorpusTable(files, work, argv[3]);
    if (lzhOnly) return 0;
    ScalingTable(files, work);
    HardInputsTable(files, work);
    return 0;
}
