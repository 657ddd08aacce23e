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
};

// Each returns the exit code for the file (0 on success); a failure has been reported.
int PackFile(const std::string& operand, const JobOptions& options);
int ExpandFile(const std::string& operand, const JobOptions& options);
int TestFile(const std::string& operand, const JobOptions& options);

// The unpacked size in a packed file's header (its first four bytes, least significant first),
// or -1 when the file is shorter than that or cannot be read.
std::int64_t PackedHeaderSize(const std::string& path);

// The sums over the files of a listing.
struct ListTotals {
    int files = 0;
    std::int64_t packed = 0;
    std::int64_t unpacked = 0;
};
void PrintListHeading();
int ListFile(const std::string& operand, ListTotals& totals);
void PrintListTotals(const ListTotals& totals);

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

} // namespace mopak2_tool
