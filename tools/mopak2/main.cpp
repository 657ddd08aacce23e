// mopak2: packs files into the LZH format of the setup diskettes, expands, tests and lists
// them, and extracts the files of a set of setup diskettes.
//
//   mopak2 pack [-c] [-o TARGET] [-k] [-f] [-v] [-q] FILE...
//   mopak2 expand [-c] [-o TARGET] [-k] [-f] [-v] [-q] FILE...
//   mopak2 test FILE...     (also -t FILE...)
//   mopak2 test [--diskette DISK]... [-v] [-q] SET
//   mopak2 list FILE...     (also -l FILE...)
//   mopak2 list [--diskette DISK]... [--dest DIR] [--include PATTERN]... [--json] SET
//   mopak2 extract [--diskette DISK]... [--dest DIR] [--include PATTERN]... [-f] [-v] [-q]
//                  [SET] DEST
#include <CLI/CLI.hpp>

#include <algorithm>

#include <cstdio>
#include <string>
#include <vector>

#include "diskette_set.h"
#include "extract.h"
#include "file_jobs.h"
#include "host_files.h"
#include "lzh_messages.h"
#include "set_listing.h"
#include "set_test.h"

namespace {

constexpr const char* kPipeNote =
    "\nFILE - is standard input; its result goes to standard output. The packed format keeps\n"
    "the unpacked size in front of the data, so the input is first copied whole into a file in\n"
    "$TMPDIR (or /tmp), the result is made there and copied to standard output once it is\n"
    "complete: a pipe cannot be measured or sought back in. Every other result is written to a\n"
    "new file beside its target and renamed into place only when whole; a failed run leaves\n"
    "no file behind and never touches an existing one. Names are used exactly as given.\n";

constexpr const char* kSetNote =
    "\nSET is a set of setup diskettes: a diskette folder, a file named SETUP.INI (in any case)\n"
    "or a FAT12 diskette image (a name ending in .img or .ima, read through mtools); any other\n"
    "FILE of list and test is a packed file. The script is read from SET; the diskettes are\n"
    "those given with --diskette in order (folders and images in any mix; SET may then be left\n"
    "out), else SET's diskette and those beside it named like it with 2, 3, ... in place of its\n"
    "number (DISK2 beside DISK1, disk2.img beside disk1.img). Names on a diskette are matched\n"
    "without regard to case. --include PATTERN matches the DOS target path (C:\\KIVO\\A.EXE)\n"
    "for the destination --dest (default the script's DefaultPath); * stands for any run of\n"
    "characters, backslashes too, ? for one; letters in either case. %WIN% is C:\\WINDOWS\n"
    "and %SYS% C:\\WINDOWS\\SYSTEM in a listing.\n";

// The options of a command that reads a set.
void AddSetOptions(CLI::App* command, mopak2_tool::SetOptions& options, bool selects) {
    command
        ->add_option("--diskette", options.diskettes,
                     "a diskette folder or image, in order from diskette 1 (repeatable)")
        ->allow_extra_args(false);
    if (!selects) return;
    command->add_option("--dest", options.dest,
                        "the destination as a DOS path, for the targets (default: the script's "
                        "DefaultPath)");
    command
        ->add_option("--include", options.includes,
                     "only the files whose DOS target matches this wildcard pattern "
                     "(repeatable; e.g. '*\\KIVOSHOW.EXE', 'C:\\KIVO\\*.BMP')")
        ->allow_extra_args(false);
}

// The gzip-style short forms: -t FILE... tests, -l FILE... lists, -d FILE... expands.
std::vector<std::string> Arguments(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty()) {
        std::string& first = arguments.front();
        if (first == "-t" || first == "--test")
            first = "test";
        else if (first == "-l" || first == "--list")
            first = "list";
        else if (first == "-d" || first == "--decompress")
            first = "expand";
    }
    return arguments;
}

void AddFileOptions(CLI::App* command, mopak2_tool::JobOptions& options,
                    std::vector<std::string>& files, const char* what) {
    command->add_option("FILE", files, what)->required();
    command->add_flag("-c,--stdout", options.toStdout, "write the result to standard output");
    command->add_option("-o,--output", options.output, "name of the result (one FILE only)");
    command->add_flag("-k,--keep", options.keep, "keep the source (it is removed after success)");
    command->add_flag("-f,--force", options.force, "replace an existing target");
    command->add_flag("-v,--verbose", options.verbose, "report each file's sizes and ratio");
    command->add_flag("-q,--quiet", options.quiet, "no progress bar and no notes");
}

} // namespace

int main(int argc, char** argv) {
    using namespace mopak2_tool;
    InstallSignalHandlers();

    CLI::App app{"Packs files into the LZH format of the setup diskettes, expands, tests and lists "
                 "them, and extracts the files of a set of setup diskettes."};
    app.name("mopak2");
    app.footer(std::string(kPipeNote) + kSetNote + "\n" + ExitCodeTable());
    app.require_subcommand(1);

    JobOptions options;
    std::vector<std::string> files;
    CLI::App* pack = app.add_subcommand(
        "pack", "Pack each FILE into its name with the last character replaced by _ "
                "(README.TXT gives README.TX_), or into -o TARGET");
    AddFileOptions(pack, options, files, "files to pack");
    CLI::App* expand = app.add_subcommand(
        "expand", "Expand the packed FILE into -o TARGET, or to standard output (-c); "
                  "also: mopak2 -d");
    AddFileOptions(expand, options, files, "packed files");

    SetTestOptions testOptions;
    CLI::App* test = app.add_subcommand(
        "test", "Expand each packed FILE to nowhere and report whether it is whole; or tell "
                "whether a SET of setup diskettes is whole: every file on its diskette, every "
                "packed one expanding whole; also: mopak2 -t");
    test->add_option("FILE", files, "packed files, or one SET");
    test->add_flag("-v,--verbose", options.verbose, "report each file that is whole");
    test->add_flag("-q,--quiet", options.quiet, "no progress bar (and for a SET no summary)");
    AddSetOptions(test, testOptions.set, false);

    ListOptions listOptions;
    CLI::App* list = app.add_subcommand(
        "list", "List each packed FILE's size, unpacked size and the share saved; or what a SET "
                "of setup diskettes installs: files, Program Manager groups, INI entries, "
                "packages, totals; also: mopak2 -l");
    list->add_option("FILE", files, "packed files, or one SET");
    list->add_flag("--json", listOptions.json, "a SET's listing as JSON (docs/set-listing.md)");
    AddSetOptions(list, listOptions.set, true);

    ExtractOptions extractOptions;
    std::vector<std::string> places;
    CLI::App* extract = app.add_subcommand(
        "extract", "Put every file that the setup script of a SET lists below DEST, as an "
                   "installation would (%PROG% in DEST/PROG, %WIN% in DEST/WINDOWS, %SYS% in "
                   "DEST/WINDOWS/SYSTEM), expanding the packed ones; a file that cannot be had "
                   "is named and the others are still written");
    extract
        ->add_option("SET DEST", places,
                     "the SET (SETUP.INI, or the diskette folder or image holding it; may be left "
                     "out with --diskette) and the folder to write below")
        ->required()
        ->expected(1, 2);
    AddSetOptions(extract, extractOptions.set, true);
    extract->add_flag("-f,--force", extractOptions.force, "replace files that exist below DEST");
    extract->add_flag("-v,--verbose", extractOptions.verbose, "name each file written");
    extract->add_flag("-q,--quiet", extractOptions.quiet, "no summary and no progress bar");

    std::vector<std::string> arguments = Arguments(argc, argv);
    std::reverse(arguments.begin(), arguments.end());
    try {
        app.parse(arguments);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        app.exit(error);
        return EXIT_USAGE;
    }

    if (extract->parsed()) {
        if (places.size() == 1 && extractOptions.set.diskettes.empty())
            return Report(Failure(EXIT_USAGE, "extract needs SET and DEST (or --diskette and "
                                              "DEST)"));
        return Extract(places.size() == 2 ? places.front() : "", places.back(), extractOptions);
    }

    if (list->parsed() || test->parsed()) {
        const SetOptions& set = list->parsed() ? listOptions.set : testOptions.set;
        const bool anySet = std::any_of(files.begin(), files.end(), IsSetOperand);
        const bool setMode = anySet || !set.diskettes.empty();
        if (setMode && files.size() > 1)
            return Report(Failure(EXIT_USAGE, "a set is listed or tested alone: give one SET "
                                              "(a diskette folder, SETUP.INI or an image)"));
        if (!setMode && (listOptions.json || !set.dest.empty() || !set.includes.empty()))
            return Report(Failure(EXIT_USAGE, "--json, --dest and --include belong to the "
                                              "listing of a SET, not of packed files"));
        if (!setMode && files.empty())
            return Report(Failure(EXIT_USAGE, "name the packed FILEs or a SET"));
        const std::string operand = files.empty() ? "" : files.front();
        if (setMode && list->parsed()) return ListSet(operand, listOptions);
        if (setMode) {
            testOptions.verbose = options.verbose;
            testOptions.quiet = options.quiet;
            return TestSet(operand, testOptions);
        }
    }

    if (options.toStdout && !options.output.empty())
        return Report(Failure(EXIT_USAGE, "-c and -o exclude each other"));
    if (!options.output.empty() && files.size() > 1)
        return Report(Failure(EXIT_USAGE, "-o names the result of one file, but " +
                                              std::to_string(files.size()) + " were given"));

    int exitCode = 0;
    ListTotals totals;
    if (list->parsed()) PrintListHeading();
    for (const std::string& file : files) {
        int code = 0;
        if (pack->parsed())
            code = PackFile(file, options);
        else if (expand->parsed())
            code = ExpandFile(file, options);
        else if (test->parsed())
            code = TestFile(file, options);
        else
            code = ListFile(file, totals);
        if (exitCode == 0) exitCode = code;
    }
    if (list->parsed() && totals.files > 1) PrintListTotals(totals);
    return exitCode;
}
