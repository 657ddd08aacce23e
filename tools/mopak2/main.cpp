// mopak2: packs files into the LZH format of the setup diskettes, expands, tests and lists
// them, and extracts the files of a set of setup diskettes.
//
//   mopak2 pack [-c] [-o TARGET] [-k] [-f] [-v] [-q] FILE...     (also mopak2 FILE...)
//   mopak2 expand [-c] [-o TARGET] [-k] [-f] [-v] [-q] FILE...   (also mopak2 -d FILE...)
//   mopak2 test [-v] [-q] FILE...                                (also mopak2 -t FILE...)
//   mopak2 test [--diskette DISK]... [-v] [-q] SET
//   mopak2 list [-v] [-q] FILE...                                (also mopak2 -l FILE...)
//   mopak2 list [--diskette DISK]... [--dest DIR] [--include PATTERN]... [--json] SET
//   mopak2 extract [--diskette DISK]... [--dest DIR] [--include PATTERN]... [-f] [-v] [-q]
//                  [SET] DEST
//   mopak2 build [--capacity C] [--images] [--dry-run] [-f] ... DESCRIPTION OUTPUT
//   mopak2 build --from-set SET [--diskette DISK]... [--capacity C] ... OUTPUT
//
// The command line is read whole first (command_line.*); then each command does its work.
#include <string>

#include "command_line.h"
#include "extract.h"
#include "file_jobs.h"
#include "host_files.h"
#include "lzh_messages.h"
#include "set_listing.h"
#include "set_test.h"

namespace {

using namespace mopak2_tool;

// Each FILE in turn; the exit code is that of the first failure, else the warning of a source
// that stays.
int EachFile(const CommandLine& line) {
    int failure = 0;
    bool warned = false;
    ListTotals totals;
    const bool listing = line.command == Command::List;
    if (listing) PrintListHeading(line.job.verbose);
    for (const std::string& file : line.operands) {
        int code = 0;
        switch (line.command) {
        case Command::Pack:
            code = PackFile(file, line.job);
            break;
        case Command::Expand:
            code = ExpandFile(file, line.job);
            break;
        case Command::Test:
            code = TestFile(file, line.job);
            break;
        case Command::List:
            code = ListFile(file, line.job, totals);
            break;
        default: // the commands that take no FILEs (Run sends them elsewhere)
            code = EXIT_USAGE;
            break;
        }
        if (code == EXIT_NOT_REMOVED)
            warned = true;
        else if (failure == 0)
            failure = code;
    }
    if (listing && totals.files > 1) PrintListTotals(totals, line.job.verbose);
    return failure != 0 ? failure : warned ? EXIT_NOT_REMOVED : 0;
}

int Run(const CommandLine& line) {
    const std::string operand = line.operands.empty() ? "" : line.operands.front();
    switch (line.command) {
    case Command::Extract: {
        ExtractOptions options{line.set, line.job.force, line.job.verbose, line.job.quiet};
        return Extract(line.operands.size() == 2 ? operand : "", line.operands.back(), options);
    }
    case Command::List:
        if (line.setMode) return ListSet(operand, ListOptions{line.set, line.json});
        return EachFile(line);
    case Command::Test:
        if (line.setMode)
            return TestSet(operand, SetTestOptions{line.set, line.job.verbose, line.job.quiet});
        return EachFile(line);
    case Command::Build: {
        BuildOptions options = line.build;
        options.operands = line.operands;
        options.diskettes = line.set.diskettes;
        options.force = line.job.force;
        options.verbose = line.job.verbose;
        options.quiet = line.job.quiet;
        return Build(options);
    }
    case Command::Pack:
    case Command::Expand:
        return EachFile(line);
    }
    return EXIT_USAGE;
}

} // namespace

int main(int argc, char** argv) {
    InstallSignalHandlers();
    CommandLine line;
    if (std::optional<int> end = ReadCommandLine(argc, argv, line)) return *end;
    return Run(line);
}
