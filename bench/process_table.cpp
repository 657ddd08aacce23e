// The tool as users run it, in one run: `mopak2` against gzip, bzip2, xz and zstd as processes,
// each a fresh process reading a file and writing a file, on every corpus file and on their
// concatenation; and the start-up of each tool on a tiny file.
//
//   process_table CORPUS_FOLDER WORK_FOLDER MOPAK2 [--quick] [--startup-only]
//                 [--rounds N] [--also NAME=MOPAK2]
//
// --startup-only measures the start-up alone; --rounds sets its number of rounds; --also adds
// another build of the tool to the start-up table under NAME (a before and after in one run).
//
// Wall time, not processor time: what a user waits for, start-up, file input and output and
// the tool's own work together. The machine is shared with other builds, so every command runs
// once in each round, the commands of a round one after the other, and each figure is the median
// over the rounds; the ratios are medians of the ratios within each round, so that a change of
// the machine's speed meets both sides of a ratio alike. The page cache holds the inputs (each
// is read once before the measured rounds).
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

using bench::GeometricMean;
using bench::Median;
using bench::Now;

namespace fs = std::filesystem;

// One command: its arguments, and the file its standard output goes to (none: /dev/null).
struct Command {
    std::vector<std::string> argv;
    std::string output;
};

// Runs the command to its end and gives its wall time in seconds; stops the benchmark if it
// fails.
double Run(const Command& command) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1,
                                     command.output.empty() ? "/dev/null" : command.output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const std::string& a : command.argv)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    double start = Now();
    pid_t pid = 0;
    int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    int status = 0;
    if (error == 0) waitpid(pid, &status, 0);
    double elapsed = Now() - start;
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string line;
        for (const std::string& a : command.argv)
            line += a + " ";
        std::fprintf(stderr, "process_table: failed: %s\n", line.c_str());
        std::exit(1);
    }
    return elapsed;
}

// Runs the commands in rounds, each command once per round in the given order; gives each
// command's times, one per round.
std::vector<std::vector<double>> Rounds(const std::vector<Command>& commands, int rounds) {
    for (const Command& c : commands)
        Run(c); // warm-up: the page cache, the programs' pages
    std::vector<std::vector<double>> times(commands.size());
    for (int r = 0; r < rounds; ++r)
        for (std::size_t i = 0; i < commands.size(); ++i)
            times[i].push_back(Run(commands[i]));
    return times;
}

// The median over the rounds of a's time over b's in the same round.
double MedianRatio(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    for (std::size_t r = 0; r < a.size(); ++r)
        ratios.push_back(a[r] / b[r]);
    return Median(ratios);
}

std::string Which(const std::string& program) {
    for (const char* folder : {"/usr/bin", "/bin", "/usr/local/bin"}) {
        fs::path p = fs::path(folder) / program;
        if (access(p.c_str(), X_OK) == 0) return p.string();
    }
    std::fprintf(stderr, "process_table: %s not found (scripts/deps installs it)\n",
                 program.c_str());
    std::exit(1);
}

std::vector<unsigned char> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Another codec's program, run as users run it: -c to standard output, which goes to a file.
struct OtherTool {
    std::string name;               // as shown: "gzip -9"
    std::string program;            // gzip
    std::string level;              // -9
    std::string suffix;             // .gz
    std::vector<std::string> quiet; // options that keep it from writing to the terminal
};

std::vector<OtherTool> OtherTools() {
    return {{"gzip -9", "gzip", "-9", ".gz", {}},        {"gzip -6", "gzip", "-6", ".gz", {}},
            {"bzip2 -9", "bzip2", "-9", ".bz2", {}},     {"xz -6", "xz", "-6", ".xz", {}},
            {"zstd -19", "zstd", "-19", ".zst", {"-q"}}, {"zstd -3", "zstd", "-3", ".zst", {"-q"}}};
}

// The start-up table: each tool testing a tiny packed file, in rounds.
void StartupTable(const fs::path& corpusFile, const fs::path& work, const std::string& tool,
                  const std::vector<std::pair<std::string, std::string>>& also, int rounds) {
    fs::path tiny = work / "tiny.txt";
    {
        std::vector<unsigned char> data = ReadFile(corpusFile);
        data.resize(std::min<std::size_t>(data.size(), 100));
        std::ofstream(tiny, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()),
                   static_cast<std::streamsize>(data.size()));
    }
    struct Row {
        std::string name;
        Command command;
    };
    std::vector<Row> rows;
    auto addTool = [&](const std::string& name, const std::string& program) {
        std::string packed = (work / ("tiny-" + std::to_string(rows.size()) + ".pk")).string();
        Run({{program, "pack", "-k", "-f", "-q", tiny.string(), "-o", packed}, ""});
        rows.push_back({name + " -t (100 bytes)", {{program, "-t", packed}, ""}});
    };
    addTool("mopak2", tool);
    for (const auto& [name, program] : also)
        addTool(name, program);
    const std::size_t gzipRow = rows.size();
    for (const char* program : {"gzip", "bzip2", "xz", "zstd"}) {
        const std::string path = Which(program);
        std::string suffix = std::string(program) == "gzip"    ? ".gz"
                             : std::string(program) == "bzip2" ? ".bz2"
                             : std::string(program) == "xz"    ? ".xz"
                                                               : ".zst";
        fs::path packed = work / ("tiny" + suffix);
        Run({{path, "-c", "-q", tiny.string()}, packed.string()});
        rows.push_back(
            {std::string(program) + " -t (100 bytes)", {{path, "-t", "-q", packed}, ""}});
    }
    rows.push_back({"/bin/true", {{Which("true")}, ""}});
    std::vector<Command> commands;
    for (const Row& row : rows)
        commands.push_back(row.command);
    std::vector<std::vector<double>> times = Rounds(commands, rounds);
    std::printf("| Start-up: command (%d rounds) | Median wall time (ms) | Over gzip -t, median of "
                "the rounds' ratios |\n|---|---:|---:|\n",
                rounds);
    for (std::size_t i = 0; i < rows.size(); ++i)
        std::printf("| `%s` | %.3f | %.2f |\n", rows[i].name.c_str(), 1000 * Median(times[i]),
                    MedianRatio(times[i], times[gzipRow]));
    std::printf("\n| Goal | Measured | Goal |\n|---|---:|---:|\n"
                "| `mopak2 -t` start-up over `gzip -t` | %.2f | at most 1.2 |\n",
                MedianRatio(times[0], times[gzipRow]));
    std::fflush(stdout);
}

// One input of the corpus table: a corpus file or the concatenation.
struct Input {
    std::string name;
    fs::path path;
    std::size_t size = 0;
};

void CorpusTable(const std::vector<Input>& inputs, const fs::path& work, const std::string& tool,
                 int rounds) {
    struct Job {
        std::string codec;
        std::size_t input;
        Command pack, expand;
        fs::path packed, expanded;
    };
    const std::vector<OtherTool> tools = OtherTools();
    std::vector<std::string> codecs = {"mopak2"};
    for (const OtherTool& t : tools)
        codecs.push_back(t.name);
    std::vector<Job> jobs;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const Input& in = inputs[i];
        std::string stem = (work / ("in" + std::to_string(i))).string();
        Job m{"mopak2", i, {}, {}, stem + ".pk", stem + ".mopak2.out"};
        m.pack = {{tool, "pack", "-k", "-f", "-q", in.path.string(), "-o", m.packed.string()}, ""};
        m.expand = {
            {tool, "expand", "-k", "-f", "-q", m.packed.string(), "-o", m.expanded.string()}, ""};
        jobs.push_back(m);
        for (std::size_t t = 0; t < tools.size(); ++t) {
            const OtherTool& o = tools[t];
            std::string program = Which(o.program);
            std::string own = stem + "." + std::to_string(t);
            Job j{o.name, i, {}, {}, own + o.suffix, own + ".out"};
            j.pack.argv = {program, o.level, "-c"};
            j.pack.argv.insert(j.pack.argv.end(), o.quiet.begin(), o.quiet.end());
            j.pack.argv.push_back(in.path.string());
            j.pack.output = j.packed.string();
            j.expand.argv = {program, "-d", "-c"};
            j.expand.argv.insert(j.expand.argv.end(), o.quiet.begin(), o.quiet.end());
            j.expand.argv.push_back(j.packed.string());
            j.expand.output = j.expanded.string();
            jobs.push_back(j);
        }
    }
    // Every packed file must expand to its input.
    for (const Job& j : jobs) {
        Run(j.pack);
        Run(j.expand);
        if (ReadFile(j.expanded) != ReadFile(inputs[j.input].path)) {
            std::fprintf(stderr, "process_table: %s does not give back %s\n", j.codec.c_str(),
                         inputs[j.input].name.c_str());
            std::exit(1);
        }
    }
    // A round packs every input with every codec, then expands them all.
    std::vector<Command> commands;
    for (const Job& j : jobs)
        commands.push_back(j.pack);
    for (const Job& j : jobs)
        commands.push_back(j.expand);
    std::vector<std::vector<double>> times = Rounds(commands, rounds);
    const std::size_t n = jobs.size();
    auto packTimes = [&](std::size_t job) { return times[job]; };
    auto expandTimes = [&](std::size_t job) { return times[n + job]; };
    const std::size_t perInput = codecs.size();

    std::printf("\n| File (%d rounds) | Size (bytes) | Program | Ratio | Pack (ms) | Expand (ms) | "
                "Pack: its time over mopak2's | Expand: its time over mopak2's |\n"
                "|---|---:|---|---:|---:|---:|---:|---:|\n",
                rounds);
    std::map<std::string, std::vector<double>> packOver;
    std::map<std::string, std::vector<double>> expandOver;
    std::map<std::string, double> packedBytes;
    double allBytes = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::size_t base = i * perInput;
        const bool concatenation = i + 1 == inputs.size();
        if (!concatenation) allBytes += static_cast<double>(inputs[i].size);
        for (std::size_t c = 0; c < perInput; ++c) {
            const Job& j = jobs[base + c];
            const double packed = static_cast<double>(fs::file_size(j.packed));
            const double ratio = packed / static_cast<double>(inputs[i].size);
            const double packOverTool = MedianRatio(packTimes(base + c), packTimes(base));
            const double expandOverTool = MedianRatio(expandTimes(base + c), expandTimes(base));
            if (!concatenation) {
                packOver[j.codec].push_back(packOverTool);
                expandOver[j.codec].push_back(expandOverTool);
                packedBytes[j.codec] += packed;
            }
            std::printf("| %s | %s | %s | %.3f | %.2f | %.2f | %.2f | %.2f |\n",
                        c == 0 ? inputs[i].name.c_str() : "",
                        c == 0 ? std::to_string(inputs[i].size).c_str() : "", j.codec.c_str(),
                        ratio, 1000 * Median(packTimes(base + c)),
                        1000 * Median(expandTimes(base + c)), packOverTool, expandOverTool);
        }
    }
    const std::size_t whole = (inputs.size() - 1) * perInput;
    const double wholeMB = static_cast<double>(inputs.back().size) / 1e6;
    std::printf("\n| Program | Ratio (all files) | Pack: its time over mopak2's (geometric mean "
                "over the files) | Expand: its time over mopak2's (geometric mean) | Pack of the "
                "concatenation (MB/s) | Expand of the concatenation (MB/s) |\n"
                "|---|---:|---:|---:|---:|---:|\n");
    for (std::size_t c = 0; c < perInput; ++c) {
        const std::string& codec = codecs[c];
        std::printf("| %s | %.3f | %.2f | %.2f | %.1f | %.1f |\n", codec.c_str(),
                    packedBytes[codec] / allBytes, GeometricMean(packOver[codec]),
                    GeometricMean(expandOver[codec]), wholeMB / Median(packTimes(whole + c)),
                    wholeMB / Median(expandTimes(whole + c)));
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: process_table CORPUS_FOLDER WORK_FOLDER MOPAK2 [--quick] "
                             "[--startup-only] [--rounds N] [--also NAME=MOPAK2]\n");
        return 2;
    }
    bool quick = false;
    bool startupOnly = false;
    int startupRounds = 0;
    std::vector<std::pair<std::string, std::string>> also;
    for (int i = 4; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--quick")
            quick = true;
        else if (a == "--startup-only")
            startupOnly = true;
        else if (a == "--rounds" && i + 1 < argc)
            startupRounds = std::atoi(argv[++i]);
        else if (a == "--also" && i + 1 < argc) {
            std::string v = argv[++i];
            std::size_t eq = v.find('=');
            if (eq == std::string::npos) {
                std::fprintf(stderr, "process_table: --also NAME=PROGRAM\n");
                return 2;
            }
            also.emplace_back(v.substr(0, eq), fs::absolute(v.substr(eq + 1)).string());
        } else {
            std::fprintf(stderr, "process_table: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(argv[1], error))
        if (entry.is_regular_file() && entry.file_size() > 0) files.push_back(entry.path());
    if (files.empty()) {
        std::fprintf(stderr, "process_table: no files in %s\n", argv[1]);
        return 1;
    }
    std::sort(files.begin(), files.end());
    fs::path work = fs::absolute(argv[2]);
    fs::create_directories(work);
    const std::string tool = fs::absolute(argv[3]).string();
    if (startupRounds <= 0) startupRounds = quick ? 200 : 2000;
    StartupTable(files.front(), work, tool, also, startupRounds);
    if (startupOnly) return 0;

    std::vector<Input> inputs;
    fs::path concatenation = work / "corpus.all";
    {
        std::ofstream out(concatenation, std::ios::binary);
        for (const fs::path& f : files) {
            std::vector<unsigned char> data = ReadFile(f);
            out.write(reinterpret_cast<const char*>(data.data()),
                      static_cast<std::streamsize>(data.size()));
            inputs.push_back({f.filename().string(), f, data.size()});
        }
    }
    inputs.push_back({"all files, one after the other", concatenation,
                      static_cast<std::size_t>(fs::file_size(concatenation))});
    CorpusTable(inputs, work, tool, quick ? 2 : 7);
    return 0;
}
