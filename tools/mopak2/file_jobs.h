// The work on one file named on the command line: pack it, expand it, test it or list it.
#pragma once

#include <cstdint>
#include <string>

#include "host_files.h"

namespace mopak2_tool {

struct JobOptions {
    bool toStdout = false; // -c: the result goes to standard output
    std::string output;    // -o: the name of the result (one file only)
    bool keep = false;     // -k: the source stays
    bool force = false;    // -f: an existing target is replaced
    bool verbose = false;  // -v
    bool quiet = false;    // -q: no progress bar, no notes
    unsigned threads = 1;  // -T: threads packing one file (0: one per processor)
};

// The packed form of an empty file: a header whose size field is 0, and no code. The export
// refuses an empty source (status 8), so the tool writes this form itself.
constexpr std::int64_t kEmptyPackedSize = 4;

// Each returns the exit code for the file (0 on success); a failure has been reported. Packing
// and expanding refuse a symbolic link as source unless forced (-f) or writing to standard
// output, since the source is removed after success; a source that cannot be removed gives
// EXIT_NOT_REMOVED after a warning, its result being whole.
int PackFile(const std::string& operand, const JobOptions& options);
int ExpandFile(const std::string& operand, const JobOptions& options);
int TestFile(const std::string& operand, const JobOptions& options);

// The unpacked size in a packed file's header (its first four bytes, least significant first),
// or -1 when the file is shorter than that or cannot be read.
std::int64_t PackedHeaderSize(const std::string& path);

// Whether the file at path, of fileSize bytes, has the form of a packed file as far as its header
// tells: the 4-byte header, and a size field of 0 or more (0 only with nothing behind the
// header, which is how an empty file is packed). unpacked gets the size field. A failure names
// the file as shown: exit code 8 for an empty file, 6 for any other that is no packed file.
Outcome CheckPackedHeader(const std::string& path, const std::string& shown, std::int64_t fileSize,
                          std::int64_t& unpacked);

// The sums over the files of a listing.
struct ListTotals {
    int files = 0;
    std::int64_t packed = 0;
    std::int64_t unpacked = 0;
};
// The listing expands each file as test does, so that it lists only whole packed files; verbose
// adds each file's time stamp.
void PrintListHeading(bool verbose);
int ListFile(const std::string& operand, const JobOptions& options, ListTotals& totals);
void PrintListTotals(const ListTotals& totals, bool verbose);

// The text the library takes for a host path: Windows (ANSI) characters, at most 255 of them,
// no backslash (the library would take it for a separator) and no leading "X:" (a drive).
Outcome LibraryName(const std::string& hostPath, std::string& ansi);

// The result of one call of the LZH export.
struct LzhRun {
    std::int32_t status = 0;
    std::int32_t sourceSize = 0;
    std::int32_t targetSize = 0;
};
// What the user calls the two files of a run, for the messages and the progress bar.
struct RunNames {
    std::string source;
    std::string target;
};
// Runs the export on two host paths with mode "E" or "D", a progress bar watching it unless
// quiet; a failure names the files as the user knows them.
Outcome RunLzh(const std::string& source, const std::string& target, const char* mode,
               const RunNames& names, bool quiet, LzhRun& run);

// Packs source into target with threads threads in all (2 or more): the library's parallel
// packer, whose search threads find the matches while this one codes them; the same bytes as
// the export. The files are read and written here, a progress bar watching unless quiet.
Outcome PackWithThreads(const std::string& source, const std::string& target, const RunNames& names,
                        bool quiet, unsigned threads, LzhRun& run);

// Expands the packed file at source into target through the export, taking only a whole packed
// file: CheckPackedHeader's form, and data that expand to exactly the size its header gives (the
// export stops with status 6 when they end before). What every command that expands holds a
// packed file to, so that expand, test and list agree on what is one.
Outcome ExpandWhole(const std::string& source, const std::string& target, const RunNames& names,
                    bool quiet, LzhRun& run);

// Tests the packed file at source as ExpandWhole would expand it, with the export's decoder
// writing nowhere instead of into a file: the same form, the same statuses and messages (the
// target named "the test's output"), run.targetSize the bytes it expands to.
Outcome TestWhole(const std::string& source, const std::string& shown, bool quiet, LzhRun& run);

} // namespace mopak2_tool
