// mopak2: packs files into the LZH format of the setup diskettes, expands, tests and lists
// them, and extracts the files of a set of setup diskettes.
//
//   mopak2 pack [-c] [-o TARGET] [-k] [-f] [-v] [-q] FILE...
//   mopak2 expand [-c] [-o TARGET] [-k] [-f] [-v] [-q] FILE...
//   mopak2 test FILE...     (also -t FILE...)
//   mopak2 list FILE...     (also -l FILE...)
//   mopak2 extract [--diskette DIR]... [-f] [-v] [-q] SCRIPT-OR-DISKETTE DEST
#include <CLI/CLI.hpp>

#include <algorithm>

#include <cstdio>
#include <string>
#include <vector>

#include "extract.h"
#include "file_jobs.h"
#include "host_files.h"
#include "lzh_messages.h"

namespace {

// Shown below the options in the help text, ahead of the table of exit codes; the line breaks are
// set by hand.
constexpr const char* kPipeNote =
    "\nFILE - is standard input; its result goes to standard output. The packed format keeps\n"
    "the unpacked size in front of the data, so the input is first copied whole into a file in\n"
    "$TMPDIR (or /tmp), the result is made there and copied to standard output once it is\n"
    "complete: a pipe cannot be measured or sought back in. Every other result is written to a\n"
    "new file beside its target and renamed into place only when whole; a failed run leaves\n"
    "no file behind and never touches an existing one. Names are used exactly as given.\n";

// The gzip-style short forms: -t FILE... tests, -l FILE... lists, -d FILE... expands.
std::vector<std::string> Arguments(int argc, char** argv) {
    // The program's own name is left out, so the front element is the command or its short form.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty()) {
        // Only the first argument is translated: "-d A.TX_" becomes "expand A.TX_", while a -t
        // further along reaches the parser unchanged.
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

// Gives pack and expand the same options. The parser keeps references to options and files and
// fills them during parse, so both must outlive the command.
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
    // Comes before any file can be created, so that an interruption at any later point goes
    // through the handler.
    InstallSignalHandlers();

    CLI::App app{"Packs files into the LZH format of the setup diskettes, expands, tests and lists "
                 "them, and extracts the files of a set of setup diskettes."};
    app.name("mopak2");
    app.footer(std::string(kPipeNote) + "\n" + ExitCodeTable());
    // Exactly one command must be given; a bare "mopak2" is a usage error.
    app.require_subcommand(1);

    // Pack, expand and test share these variables, and list shares the files. Since one command is
    // parsed per run, only its own values arrive, and an option a command does not offer keeps its
    // default.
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

    CLI::App* test = app.add_subcommand(
        "test",
        "Expand each packed FILE to nowhere and report whether it is whole; also: mopak2 -t");
    test->add_option("FILE", files, "packed files")->required();
    test->add_flag("-v,--verbose", options.verbose, "report each file that is whole");
    test->add_flag("-q,--quiet", options.quiet, "no progress bar");
    CLI::App* list = app.add_subcommand(
        "list", "List each packed FILE's size, unpacked size and the share saved; also: mopak2 -l");
    list->add_option("FILE", files, "packed files")->required();

    ExtractOptions extractOptions;
    std::string script;
    std::string dest;
    CLI::App* extract = app.add_subcommand(
        "extract", "Put every file that a setup script lists below DEST, as an installation "
                   "would (%PROG% in DEST/PROG, %WIN% in DEST/WINDOWS, %SYS% in "
                   "DEST/WINDOWS/SYSTEM), expanding the packed ones");
    extract
        ->add_option("SCRIPT-OR-DISKETTE", script, "SETUP.INI, or the diskette folder holding it")
        ->required();
    extract->add_option("DEST", dest, "folder to write below")->required();
    // May be given several times; the order on the command line is the order of the diskettes.
    extract->add_option("--diskette", extractOptions.diskettes,
                        "diskette folders in order, the first holding the script (default: the "
                        "script's folder, then the folders beside it named like it with 2, 3, "
                        "... in place of its number)");
    extract->add_flag("-f,--force", extractOptions.force, "replace files that exist below DEST");
    extract->add_flag("-v,--verbose", extractOptions.verbose, "name each file written");
    extract->add_flag("-q,--quiet", extractOptions.quiet, "no summary and no progress bar");

    std::vector<std::string> arguments = Arguments(argc, argv);
    // CLI11 takes a vector of arguments from its back, so the first argument has to stand last.
    // Without this the command would be read after its files.
    std::reverse(arguments.begin(), arguments.end());
    try {
        app.parse(arguments);
    } catch (const CLI::CallForHelp& help) {
        // A request for help is also a ParseError in CLI11, so it needs the earlier handler; here
        // exit prints the help and gives 0.
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        app.exit(error);
        // CLI11's exit prints the message, but its own number is dropped, since it could not be
        // told from the codes in the table.
        return EXIT_USAGE;
    }

    // Extract has its own options and no list of files, so it leaves before the checks and the
    // loop below.
    if (extract->parsed()) return Extract(script, dest, extractOptions);

    if (options.toStdout && !options.output.empty())
        return Report(Failure(EXIT_USAGE, "-c and -o exclude each other"));
    // Checked before the first file is touched; otherwise several results would compete for one
    // name.
    if (!options.output.empty() && files.size() > 1)
        return Report(Failure(EXIT_USAGE, "-o names the result of one file, but " +
                                              std::to_string(files.size()) + " were given"));

    // Stays 0 until a file fails and then keeps that code: results of 0, 3 and 10 end the program
    // with 3.
    int exitCode = 0;
    ListTotals totals;
    // Printed once, ahead of the rows that ListFile adds in the loop.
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
        // A failure does not end the loop, so the remaining files are still tried.
        if (exitCode == 0) exitCode = code;
    }
    // For a single file the sums would only repeat its row.
    if (list->parsed() && totals.files > 1) PrintListTotals(totals);
    return exitCode;
}
