// The parallel packer against the LZH export: wall time of packing the same bytes, in rounds
// taken in turn (the export, then the packer with each number of threads), and the peak resident
// size of a process that packs once, by number of threads and input size.
//
//   parallel_pack_bench CORPUS_DIR WORK_DIR [--quick]
//
// Prints Markdown tables. The inputs: the corpus files one after another, and random bytes of
// the same length (incompressible). Threads counts all threads: the packer's search threads and
// the one that codes (and searches some trees too). The export packs a file into a file (as mopak2
// pack -T 1 does); the packer reads the same file and writes a file through POSIX calls (as mopak2
// pack -T N does). Every packed file is compared with the export's.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "mopak2.h"
#include "mopak2/lzh/parallel_pack.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A file read and one written through POSIX calls.
class FdSource final : public lzh::PackSource {
  public:
    explicit FdSource(int fd) : fd_(fd) {}
    std::int32_t Read(std::uint8_t* bytes, std::int32_t count) override {
        ssize_t got = ::read(fd_, bytes, static_cast<std::size_t>(count));
        return got < 0 ? -1 : static_cast<std::int32_t>(got);
    }

  private:
    int fd_;
};
class FdTarget final : public lzh::PackTarget {
  public:
    explicit FdTarget(int fd) : fd_(fd) {}
    std::int32_t Write(const std::uint8_t* bytes, std::int32_t count) override {
        ssize_t put = ::write(fd_, bytes, static_cast<std::size_t>(count));
        return put < 0 ? 0 : static_cast<std::int32_t>(put);
    }

  private:
    int fd_;
};

bool PackWithExport(const fs::path& source, const fs::path& target) {
    std::int32_t status = 0, sourceSize = 0, targetSize = 0;
    LZH(source.c_str(), target.c_str(), "E", &status, &sourceSize, &targetSize);
    return status == LZH_OK;
}

bool PackWithThreads(const fs::path& source, const fs::path& target, unsigned searchThreads) {
    int in = ::open(source.c_str(), O_RDONLY);
    int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    struct stat info {};
    ::fstat(in, &info);
    FdSource from(in);
    FdTarget to(out);
    std::int32_t status =
        lzh::PackParallel(static_cast<std::int32_t>(info.st_size), from, to, searchThreads);
    ::close(in);
    ::close(out);
    return status == LZH_OK;
}

// This process's peak resident size (KiB), VmHWM of /proc/self/status. (A child's ru_maxrss
// would count the pages of the parent it was forked from.)
long OwnPeakResident() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// The peak resident size (KiB) of a fresh process of this program that packs source once: with
// the export when searchThreads is 0.
long PeakResident(const fs::path& source, const fs::path& target, unsigned searchThreads,
                  const fs::path& report) {
    fs::remove(report);
    pid_t child = ::fork();
    if (child == 0) {
        const std::string threads = std::to_string(searchThreads);
        ::execl("/proc/self/exe", "parallel_pack_bench", "--pack-once", source.c_str(),
                target.c_str(), threads.c_str(), report.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    std::ifstream in(report);
    long peak = -1;
    in >> peak;
    return peak;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--pack-once") == 0) {
        const auto searchThreads = static_cast<unsigned>(std::atoi(argv[4]));
        bool ok = searchThreads == 0 ? PackWithExport(argv[2], argv[3])
                                     : PackWithThreads(argv[2], argv[3], searchThreads);
        std::ofstream(argv[5]) << OwnPeakResident() << "\n";
        return ok ? 0 : 1;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: parallel_pack_bench CORPUS_DIR WORK_DIR [--quick]\n");
        return 2;
    }
    const fs::path corpus = argv[1];
    const fs::path work = argv[2];
    const bool quick = argc > 3 && std::strcmp(argv[3], "--quick") == 0;
    fs::create_directories(work);

    Bytes all;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(corpus))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        Bytes data = ReadAll(file);
        all.insert(all.end(), data.begin(), data.end());
    }
    Bytes random(all.size());
    std::mt19937 generator(1);
    for (auto& b : random)
        b = static_cast<std::uint8_t>(generator());
    struct Input {
        const char* name;
        fs::path path;
    };
    const Input inputs[] = {{"corpus files in one", work / "CORPUS.DAT"},
                            {"random bytes", work / "RANDOM.DAT"}};
    WriteAll(inputs[0].path, all);
    WriteAll(inputs[1].path, random);

    // Total threads (the coder and the search threads) of the rounds; 1 is the export.
    const unsigned totals[] = {1, 2, 3, 4, 6, 8};
    const int rounds = quick ? 2 : 7;
    std::printf("| Input | Threads | Wall time (ms, median of %d) | Speed-up over the export |\n",
                rounds);
    std::printf("|---|---:|---:|---:|\n");
    for (const Input& input : inputs) {
        const Bytes expected = [&] {
            PackWithExport(input.path, work / "EXPECTED.PK_");
            return ReadAll(work / "EXPECTED.PK_");
        }();
        std::vector<std::vector<double>> times(std::size(totals));
        for (int round = 0; round < rounds; ++round) {
            for (std::size_t i = 0; i < std::size(totals); ++i) {
                const fs::path target = work / "OUT.PK_";
                double start = Now();
                bool ok = totals[i] == 1 ? PackWithExport(input.path, target)
                                         : PackWithThreads(input.path, target, totals[i] - 1);
                times[i].push_back(Now() - start);
                if (!ok || ReadAll(target) != expected) {
                    std::fprintf(stderr, "%s, %u threads: the packed bytes differ\n", input.name,
                                 totals[i]);
                    return 1;
                }
            }
        }
        const double single = Median(times[0]);
        for (std::size_t i = 0; i < std::size(totals); ++i)
            std::printf("| %s | %u%s | %.1f | %.2f |\n", input.name, totals[i],
                        totals[i] == 1 ? " (export)" : "", 1000 * Median(times[i]),
                        single / Median(times[i]));
    }

    std::printf("\n| Input | Size (bytes) | Threads | Peak resident size (KiB) |\n");
    std::printf("|---|---:|---:|---:|\n");
    std::vector<std::pair<std::string, std::size_t>> sizes = {{"corpus files in one", all.size()}};
    Bytes big;
    if (!quick) {
        big.reserve(all.size() * 10);
        for (int i = 0; i < 10; ++i)
            big.insert(big.end(), all.begin(), all.end());
        WriteAll(work / "BIG.DAT", big);
    }
    for (const Input& input : inputs) {
        for (unsigned total : {1u, 2u, 4u, 8u})
            std::printf("| %s | %zu | %u%s | %ld |\n", input.name, all.size(), total,
                        total == 1 ? " (export)" : "",
                        PeakResident(input.path, work / "MEM.PK_", total - 1, work / "PEAK"));
    }
    if (!quick) {
        for (unsigned total : {1u, 4u, 8u})
            std::printf("| corpus files in one, 10 times | %zu | %u%s | %ld |\n", big.size(), total,
                        total == 1 ? " (export)" : "",
                        PeakResident(work / "BIG.DAT", work / "MEM.PK_", total - 1, work / "PEAK"));
    }
    std::printf("\nMachine: %ld processors online; load average at the end: ",
                ::sysconf(_SC_NPROCESSORS_ONLN));
    double load[3] = {};
    if (::getloadavg(load, 3) > 0) std::printf("%.2f %.2f %.2f", load[0], load[1], load[2]);
    std::printf("\n");
    return 0;
}
