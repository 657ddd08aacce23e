/*
 * Turns argv into a filled CommandLine or an exit code. Two static tables, one of commands and one
 * of options, drive it: ReadCommandLine builds CLI11 parsers from them, a main one for the
 * gzip-like form and a subcommand for a command word it finds, and their options write straight
 * into the caller's CommandLine. After the parse it settles which command was meant, reports
 * leftover words and misplaced options in the tool's own words, and lets CheckOperands judge the
 * combination. The order matters: operands are judged only once the command is known and options
 * foreign to it have been refused.
 */
#include "command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>

#include "diskette_set.h"
#include "host_files.h"
#include "lzh_messages.h"
#include "mopak2/lzh/parallel_pack.h"

namespace mopak2_tool {
namespace {

// The three notes are joined into the help footer by ReadCommandLine. They describe rules that the
// tables and CheckOperands enforce, so a changed rule has to be carried over into this text by
// hand.
constexpr const char* kFormsNote =
    "\nWithout a command word, mopak2 takes options as gzip does: mopak2 FILE... packs, -d\n"
    "expands (mopak2 -dc FILE, mopak2 -kd FILE -o NAME), -t tests and -l lists; short options\n"
    "combine (-tv) and may stand before or after the FILEs; -- ends the options. A FILE named\n"
    "like a command is given as ./pack. The packed format has one level of packing: -1 to -9\n"
    "are refused. The whole command line is read before any work: a mistake changes nothing.\n";

constexpr const char* kPipeNote =
    "\nFILE - is standard input; its result goes to standard output. The packed format keeps\n"
    "the unpacked size in front of the data, so the input is first copied whole into a file in\n"
    "$TMPDIR (or /tmp), the result is made there and copied to standard output once it is\n"
    "complete: a pipe cannot be measured or sought back in. Every other result is written to a\n"
    "new file beside its target and renamed into place only when whole; a failed run leaves\n"
    "no file behind and never touches an existing one. Names are used exactly as given.\n"
    "An empty FILE packs to the 4 bytes of a header whose size is 0 (the library refuses an\n"
    "empty source, so mopak2 writes that form itself). expand, test and list take a file as\n"
    "packed only when it is whole: a size field below 0, or data that end before that size,\n"
    "make no packed file (exit code 6).\n";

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

// The commands an option belongs to, as bits.
using Commands = unsigned;
// Makes one bit from the enumerator's position: Pack gives 1, List 8, Build 32. A set of commands
// is then an or of bits, and membership a single &.
constexpr Commands Bit(Command command) {
    return 1u << static_cast<unsigned>(command);
}
constexpr Commands kPack = Bit(Command::Pack);
constexpr Commands kExpand = Bit(Command::Expand);
constexpr Commands kTest = Bit(Command::Test);
constexpr Commands kList = Bit(Command::List);
constexpr Commands kExtract = Bit(Command::Extract);
constexpr Commands kBuild = Bit(Command::Build);
// Comes to 63 with the six commands. A new Command has to be joined in here, or the options marked
// kAll, such as -v, would be unknown to it.
constexpr Commands kAll = kPack | kExpand | kTest | kList | kExtract | kBuild;

// The most threads -T takes: the parallel packer's search threads and the one that codes.
constexpr unsigned kMostThreads = lzh::MAX_SEARCH_THREADS;

// One command: its word, the gzip-style option that chooses it without a word (none for pack,
// which is what mopak2 FILE... does, and for the commands gzip has not), its operands.
struct CommandRow {
    Command command;
    // Serves both as the CLI11 subcommand name and as the exact word that Words::Has looks for.
    const char* name;
    // A CLI11 name list, or null. The short form stands first because Named shows the part before
    // the first comma in messages.
    const char* gzipOption;
    // The label of a single positional option that collects all operands, even for "SET DEST"; how
    // many there may be is left to CheckOperands.
    const char* operands;
    const char* operandHelp;
    const char* description;
};

// Row order is the order of the words in CommandWords and of the parsers in ReadCommandLine, which
// also uses a row's position as the index of its flag counter.
constexpr CommandRow kCommands[] = {
    {Command::Pack, "pack", nullptr, "FILE", "files to pack",
     "Pack each FILE into its name with the last character replaced by _ (README.TXT gives "
     "README.TX_), or into -o TARGET; also: mopak2 FILE..."},
    {Command::Expand, "expand", "-d,--decompress,--expand", "FILE", "packed files",
     "Expand the packed FILE into -o TARGET, or to standard output (-c); also: mopak2 -d"},
    {Command::Test, "test", "-t,--test", "FILE", "packed files, or one SET",
     "Expand each packed FILE to nowhere and report whether it is whole; or tell whether a SET "
     "of setup diskettes is whole: every file on its diskette, every packed one expanding "
     "whole; also: mopak2 -t"},
    {Command::List, "list", "-l,--list", "FILE", "packed files, or one SET",
     "List each packed FILE's size, unpacked size and the share saved (each is expanded to "
     "nowhere first, as test does); or what a SET of setup diskettes installs: files, Program "
     "Manager groups, INI entries, packages, totals; also: mopak2 -l"},
    {Command::Extract, "extract", nullptr, "SET DEST",
     "the SET (SETUP.INI, or the diskette folder or image holding it; may be left out with "
     "--diskette) and the folder to write below",
     "Put every file that the setup script of a SET lists below DEST, as an installation would "
     "(%PROG% in DEST/PROG, %WIN% in DEST/WINDOWS, %SYS% in DEST/WINDOWS/SYSTEM), expanding "
     "the packed ones; a file that cannot be had is named and the others are still written"},
    {Command::Build, "build", nullptr, "DESCRIPTION OUTPUT",
     "the build description and the folder to put the diskettes in (with --from-set: OUTPUT "
     "alone)",
     "Make a set of setup diskettes in OUTPUT (folders DISK1 ... or, with --images, disk1.img "
     "...) from a build DESCRIPTION (docs/set-building.md), or re-span a set onto diskettes of "
     "another capacity (--from-set)"},
};

// One option: the commands that take it (without a command word too, when the command is
// chosen that way), its names as CLI11 takes them, and how it is added to a command's parser.
struct OptionRow {
    // Zero marks an option that AddOptions gives to every parser and that ReadCommandLine then
    // refuses.
    Commands commands;
    const char* names;
    // A plain function pointer, so the lambdas in the table can capture nothing and receive the
    // parser and the CommandLine as arguments. CLI11 keeps a reference to the bound field, hence
    // the CommandLine must outlive the parse.
    CLI::Option* (*add)(CLI::App& app, CommandLine& line, const char* names);
};

// A row can be added to two parsers that write to the same field: mopak2 -k pack FILE sets
// job.keep through the main parser, mopak2 pack -k FILE through the subcommand.
const OptionRow kOptions[] = {
    {kPack | kExpand, "-c,--stdout",
     [](CLI::App& app, CommandLine& line, const char* names) {
         return app.add_flag(names, line.job.toStdout,
                             "write the result to standard output; the source stays");
     }},
    {kPack | kExpand, "-o,--output",
     [](CLI::App& app, CommandLine& line, const char* names) {
         return app.add_option(names, line.job.output, "name of the result (one FILE only)");
     }},
    {kPack | kExpand, "-k,--keep",
     [](CLI::App& app, CommandLine& line, const char* names) {
         return app.add_flag(names, line.job.keep, "keep the source (it is removed after success)");
     }},
    {kPack, "-T,--threads",
     [](CLI::App& app, CommandLine& line, const char* names) {
         // The range is checked during the parse, so a number above kMostThreads ends as a
         // CLI::ParseError and is reported as a usage mistake. 0 is let through because it has a
         // meaning of its own.
         return app
             .add_option(names, line.job.threads,
                         "pack each file on N threads (default 1; 0: one per processor): N - 1 "
                         "find the matches while one codes them, to the same bytes")
             ->type_name("N")
             ->check(CLI::Range(0u, kMostThreads));
     }},
    {kPack | kExpand | kExtract | kBuild, "-f,--force",
     [](CLI::App& app, CommandLine& line, const char* names) {
         return app.add_flag(names, line.job.force,
                             "replace an existing target (for extract: files below DEST); take a "
                             "symbolic link as source; let packed data go to a terminal");
     }},
    {kAll, "-v,--verbose",
     [](CLI::App& app, CommandLine& line, const char* names) {
         return app.add_flag(names, line.job.verbose,
                             "report each file: its sizes and ratio (pack, expand), that it is "
                             "whole (test), its time stamp (list of packed files; a SET's listing "
                             "shows everything without it), or its source and target (extract)");
     }},
    {kAll, "-q,--quiet",
     [](CLI::App& app, CommandLine& line, const char* names) {
         return app.add_flag(names, line.job.quiet,
                             "no progress bar, no notes and no summary; errors and warnings are "
                             "always reported");
     }},
    {kTest | kList | kExtract | kBuild, "--diskette",
     [](CLI::App& app, CommandLine& line, const char* names) {
         // The target is a list, and CLI11 would by default let one --diskette take the words
         // after it as further values. With extra arguments off it takes one value each time: in
         // extract --diskette DISK1 OUT, the word OUT stays an operand.
         return app
             .add_option(names, line.set.diskettes,
                         "a diskette folder or image of a SET, in order from diskette 1 "
                         "(repeatable)")
             ->allow_extra_args(false);
     }},
    {kList | kExtract, "--dest",
     [](CLI::App& app, CommandLine& line, const char* names) {
         return app.add_option(names, line.set.dest,
                               "the destination as a DOS path, for the targets of a SET "
                               "(default: the script's DefaultPath)");
     }},
    {kList | kExtract, "--include",
     [](CLI::App& app, CommandLine& line, const char* names) {
         // One value for each --include, as with --diskette, so that a pattern does not swallow
         // the operands behind it.
         return app
             .add_option(names, line.set.includes,
                         "only the files of a SET whose DOS target matches this wildcard pattern "
                         "(repeatable; e.g. '*\\KIVOSHOW.EXE', 'C:\\KIVO\\*.BMP')")
             ->allow_extra_args(false);
     }},
    {kList, "--json",
     [](CLI::App& app, CommandLine& line, const char* names) {
         return app.add_flag(names, line.json, "a SET's listing as JSON (docs/set-listing.md)");
     }},
    {kBuild, "--from-set",
     [](CLI::App& app, CommandLine& line, const char* names) {
         return app.add_option(names, line.build.fromSet,
                               "a set (a diskette folder, its SETUP.INI or an image) to re-span");
     }},
    {kBuild, "--capacity",
     [](CLI::App& app, CommandLine& line, const char* names) {
         return app.add_option(names, line.build.capacity,
                               "360K, 720K, 1.2M, 1.44M (the default), 2.88M, or a size in bytes "
                               "(folders only)");
     }},
    {kBuild, "--images",
     [](CLI::App& app, CommandLine& line, const char* names) {
         return app.add_flag(names, line.build.images, "write FAT12 images through mtools");
     }},
    {kBuild, "--serial",
     [](CLI::App& app, CommandLine& line, const char* names) {
         return app.add_option(names, line.build.serial,
                               "the first image's volume serial (hex; the next diskettes count "
                               "on); default: derived from each diskette's contents");
     }},
    {kBuild, "--label",
     [](CLI::App& app, CommandLine& line, const char* names) {
         return app.add_option(names, line.build.label,
                               "the volume labels: LABEL1, LABEL2, ... (default DISK)");
     }},
    {kBuild, "--library",
     [](CLI::App& app, CommandLine& line, const char* names) {
         return app.add_option(names, line.build.library,
                               "the MOPAK2.DLL to ship (default: libmopak2.so beside the program "
                               "or in ../lib)");
     }},
    {kBuild, "--setup-exe",
     [](CLI::App& app, CommandLine& line, const char* names) {
         return app.add_option(names, line.build.program,
                               "a Windows build's SETUP.EXE, put on the first diskette");
     }},
    {kBuild, "--dry-run",
     [](CLI::App& app, CommandLine& line, const char* names) {
         return app.add_flag(names, line.build.dryRun,
                             "print the plan (each file's diskette and sizes, the room left), "
                             "write nothing");
     }},
    // Known to every command, so that -9 is never taken for a file, and refused by all.
    {0, "-0,-1,-2,-3,-4,-5,-6,-7,-8,-9,--fast,--best",
     [](CLI::App& app, CommandLine&, const char* names) {
         // No variable is bound: ReadCommandLine needs only the option's count and the zero mask
         // of its row to refuse it.
         return app.add_flag(names)->description(
             "refused: the packed format has one level of packing");
     }},
};

// The result of the search is dereferenced unchecked, so each Command needs its row in kCommands.
const CommandRow& RowOf(Command command) {
    return *std::find_if(std::begin(kCommands), std::end(kCommands),
                         [command](const CommandRow& row) { return row.command == command; });
}

// Gives "pack, expand, test, list, extract, build" for the messages of CheckOperands; a new row
// shows up there by itself.
std::string CommandWords() {
    std::string words;
    for (const CommandRow& row : kCommands)
        words += (words.empty() ? "" : ", ") + std::string(row.name);
    return words;
}

// The command as the user chose it, for messages: "test" or "-t".
std::string Named(const CommandRow& row, bool byWord) {
    // A command without an option form is named by its word even when no word was typed: mopak2
    // --json FILE is reported as "--json: is no option of pack".
    if (byWord || row.gzipOption == nullptr) return row.name;
    std::string option = row.gzipOption;
    // Cuts "-d,--decompress,--expand" to "-d". Without a comma find would give npos and the whole
    // string would stay.
    return option.substr(0, option.find(','));
}

// The first name of an option, as the user knows it ("-k").
std::string FirstName(const CLI::Option* option) {
    // CLI11 stores names without their dashes, so these are put back. An option with no short name
    // must have a long one, as the rows of kOptions do, because front() needs a non-empty list.
    if (!option->get_snames().empty()) return "-" + option->get_snames().front();
    return "--" + option->get_lnames().front();
}

// An operand that reads like a command word but names no file: a misspelt command.
bool LooksLikeUnknownCommand(const std::string& operand) {
    // A word like pakc passes this filter, while README.TXT fails it at the dot and is treated as
    // a file name whether or not the file exists. The casts keep bytes above 127 within the range
    // that isalpha and isalnum accept.
    if (operand.empty() || !std::isalpha(static_cast<unsigned char>(operand.front()))) return false;
    for (char c : operand)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    // lstat also finds a dangling symbolic link, which therefore counts as a file. An error other
    // than ENOENT, such as a folder that may not be searched, does not prove absence, so the word
    // is not called a misspelt command then.
    struct stat info {};
    return ::lstat(operand.c_str(), &info) != 0 && errno == ENOENT;
}

// The options added to one parser, with their rows.
struct Added {
    const OptionRow* row;
    // Owned by the parser that made it, so an Added is of use only while its CLI::App lives.
    CLI::Option* option;
};

// The words of the command line, and whether all parsers are to be built (for the help, which
// lists everything). Otherwise a parser, or an option, that no word can name is left out: the
// parse comes out the same, and building every parser of CLI11 took most of a short run's
// start-up.
struct Words {
    // Views into the strings of argv, not copies.
    std::vector<std::string_view> words;
    // Stays false while ReadCommandLine looks for a help option; once true, Has and MayName answer
    // yes to everything.
    bool everything = false;

    bool Has(std::string_view word) const {
        return everything || std::find(words.begin(), words.end(), word) != words.end();
    }

    // Whether a word can name one of names ("-c,--stdout"): --stdout, --stdout=..., or a
    // cluster of short options that holds c ("-kc", "-ofile"; more than needed does no harm).
    bool MayName(std::string_view names) const {
        if (everything) return true;
        for (std::string_view word : words) {
            // A lone - stands for standard input, and a word without a leading dash names no
            // option.
            if (word.size() < 2 || word.front() != '-') continue;
            // Walks the comma list: for "-c,--stdout" the first round takes -c and leaves
            // --stdout, the second finds no comma, takes the remainder and leaves an empty view,
            // which ends the loop.
            std::string_view rest = names;
            while (!rest.empty()) {
                const std::size_t comma = rest.find(',');
                std::string_view name = rest.substr(0, comma);
                rest = comma == std::string_view::npos ? "" : rest.substr(comma + 1);
                if (name.size() > 2 && name.substr(0, 2) == "--") {
                    // --output=NAME is compared as --output; without an equals sign find gives
                    // npos and the word stays whole.
                    const std::string_view given = word.substr(0, word.find('='));
                    if (given == name) return true;
                } else if (name.size() == 2 && word[1] != '-' &&
                           word.find(name[1], 1) != std::string_view::npos) {
                    // The search starts at index 1 to skip the dash, so -kd matches both -k and
                    // -d. -ofile matches -f and -l as well, which merely adds options whose count
                    // stays 0. A wrong no would do harm: the option would be left out and then
                    // reported as unknown.
                    return true;
                }
            }
        }
        return false;
    }
};

std::vector<Added> AddOptions(CLI::App& app, CommandLine& line, Commands commands,
                              const Words& words) {
    std::vector<Added> added;
    // The mask decides which parser gets a row. --dest has kList | kExtract, 8 + 16 = 24: it joins
    // the main parser, whose mask is 15 (24 & 15 = 8), but not that of build (24 & 32 = 0).
    for (const OptionRow& row : kOptions)
        if ((row.commands == 0 || (row.commands & commands) != 0) && words.MayName(row.names))
            added.push_back({&row, row.add(app, line, row.names)});
    return added;
}

// Returns the exit code so that ReadCommandLine can report and leave in one statement.
int Mistake(const std::string& message) {
    std::fprintf(stderr, "mopak2: %s\n", message.c_str());
    return EXIT_USAGE;
}

// The rules of the operands and options of the chosen command; a message, or empty.
std::string CheckOperands(CommandLine& line, const std::string& named, bool bare) {
    const std::vector<std::string>& operands = line.operands;
    JobOptions& job = line.job;
    switch (line.command) {
    case Command::Pack:
    case Command::Expand: {
        // bare means that no command word was typed, so the message offers the words; after a word
        // such as expand it names that command instead.
        if (operands.empty())
            return bare ? "name the FILEs to pack, or a command (" + CommandWords() +
                              "); mopak2 --help tells more"
                        : named + ": name the FILEs (- is standard input)";
        // Looks at the first operand alone, since a command word would stand there: mopak2 pakc
        // A.TXT is stopped here when nothing named pakc exists, rather than taken as two files to
        // pack.
        if (bare && line.command == Command::Pack && LooksLikeUnknownCommand(operands.front()))
            return operands.front() + ": is no command (" + CommandWords() +
                   ") and no file; mopak2 --help tells more";
        if (job.toStdout && !job.output.empty()) return "-c and -o exclude each other";
        if (!job.output.empty() && operands.size() > 1)
            return "-o names the result of one file, but " + std::to_string(operands.size()) +
                   " were given";
        // Unlike packing, expanding cannot derive a target name from the source. The operand - is
        // exempt because its result goes to standard output anyway.
        if (line.command == Command::Expand && !job.toStdout && job.output.empty())
            for (const std::string& operand : operands)
                if (operand != "-")
                    return operand + ": a packed file does not keep its original name; name the "
                                     "result with -o NAME, or write it to standard output with -c";
        // Works out whether a result will reach standard output: through -c, or through a - among
        // the FILEs when no -o redirects it. One - among several files is enough.
        const bool toStdout =
            job.toStdout || (job.output.empty() &&
                             std::count(operands.begin(), operands.end(), std::string("-")) > 0);
        // Holds back packed data only. When standard output is a pipe or a file isatty gives 0 and
        // packing goes ahead.
        if (line.command == Command::Pack && toStdout && !job.force && ::isatty(STDOUT_FILENO))
            return "packed data is not written to a terminal (give -f to force it, or -o NAME "
                   "for a file)";
        return "";
    }
    case Command::Test:
    case Command::List: {
        // Besides judging, this records for the later work whether a set or packed files are
        // meant. One set among the operands, or a --diskette, switches the whole run to set mode.
        line.setMode = std::any_of(operands.begin(), operands.end(), IsSetOperand) ||
                       !line.set.diskettes.empty();
        // No operand at all passes in set mode, because --diskette already names the set.
        if (line.setMode && operands.size() > 1)
            return "a set is listed or tested alone: give one SET (a diskette folder, SETUP.INI "
                   "or an image)";
        // The parser accepts these options for list before it is known what the operand is, so
        // their fit can be judged only after setMode is settled.
        if (!line.setMode && (line.json || !line.set.dest.empty() || !line.set.includes.empty()))
            return "--json, --dest and --include belong to the listing of a SET, not of packed "
                   "files";
        if (!line.setMode && operands.empty()) return named + ": name the packed FILEs or a SET";
        return "";
    }
    case Command::Extract:
        // With --diskette a single operand is DEST. Without it the same operand would have to be
        // SET, and DEST would be unnamed.
        if (operands.empty() || (operands.size() == 1 && line.set.diskettes.empty()))
            return "extract needs SET and DEST (or --diskette and DEST)";
        if (operands.size() > 2) return operands[2] + ": one operand too many for extract";
        return "";
    case Command::Build: {
        // --diskette asks for re-spanning just as --from-set does, so after either the one operand
        // is OUTPUT and a DESCRIPTION is refused.
        const bool fromSet = !line.build.fromSet.empty() || !line.set.diskettes.empty();
        if (operands.size() != (fromSet ? 1u : 2u))
            return fromSet ? "build --from-set SET takes OUTPUT alone"
                           : "build needs DESCRIPTION and OUTPUT";
        return "";
    }
    }
    return "";
}

} // namespace

std::optional<int> ReadCommandLine(int argc, char** argv, CommandLine& line) {
    CLI::App app{"Packs files into the LZH format of the setup diskettes, expands, tests and lists "
                 "them, and extracts the files of a set of setup diskettes."};
    app.name("mopak2");

    app.set_version_flag("--version", std::string("mopak2 ") + MOPAK2_TOOL_VERSION,
                         "print the program's version");
    app.require_subcommand(0, 1);
    // Has to come before the add_subcommand calls: a CLI11 subcommand takes this setting over from
    // its parent when it is created, and without it a stray word would end in CLI11's own error.
    app.allow_extras(); // reported below, in the tool's words

    // Without a command word: the gzip-style options that choose one, and every option of the
    // commands that can be chosen so.
    Words words;
    words.words.assign(argv + 1, argv + argc);
    // Evaluated while everything is still false, so the words are really searched. A cluster that
    // merely contains h, such as -oh, sets it too; that costs start-up time and leaves the parse
    // the same.
    words.everything = words.MayName("-h,--help");
    if (words.everything)
        app.footer(std::string(kFormsNote) + kPipeNote + kSetNote + "\n" + ExitCodeTable());
    Commands bareCommands = kPack;
    std::vector<std::pair<const CommandRow*, CLI::Option*>> chosenBy;
    // Sized once, before any flag is bound: CLI11 holds references to the elements, and a vector
    // that grew would move them.
    std::vector<int> chosen(std::size(kCommands), 0);
    for (std::size_t i = 0; i < std::size(kCommands); ++i) {
        const CommandRow& row = kCommands[i];
        if (row.gzipOption == nullptr) continue;
        // Stands before the MayName test so that the mask covers pack, expand, test and list
        // whatever was typed. A misplaced --json is then still known to the main parser and can be
        // refused by name.
        bareCommands |= Bit(row.command);
        if (!words.MayName(row.gzipOption)) continue;
        chosenBy.emplace_back(
            &row, app.add_flag(row.gzipOption, chosen[i], std::string("the command ") + row.name));
    }
    std::vector<Added> bareOptions = AddOptions(app, line, bareCommands, words);
    app.add_option("FILE", line.operands, "files to pack (or with -d, -t, -l: packed files)");

    std::vector<std::pair<const CommandRow*, CLI::App*>> commands;
    // Runs parallel to commands: index i of both belongs to the same command.
    std::vector<std::vector<Added>> commandOptions;
    for (const CommandRow& row : kCommands) {
        if (!words.Has(row.name)) continue;
        CLI::App* command = app.add_subcommand(row.name, row.description);
        command->add_option(row.operands, line.operands, row.operandHelp);
        commandOptions.push_back(AddOptions(*command, line, Bit(row.command), words));
        commands.emplace_back(&row, command);
    }

    std::vector<std::string> arguments(argv + 1, argv + argc);
    // CLI11's vector form of parse takes the words last first, without the program's name.
    std::reverse(arguments.begin(), arguments.end());
    try {
        app.parse(arguments);
    } catch (const CLI::Success& shown) { // --help, --version
        // Success derives from ParseError, so its handler must stand first, or --help would be
        // reported as a mistake. exit prints the text and returns 0.
        return app.exit(shown);
    } catch (const CLI::ParseError& error) {
        return Mistake(std::string(error.what()) + " (mopak2 --help tells the options)");
    }

    // The command: a word, or a gzip-style option, else pack.
    const CommandRow* word = nullptr;
    std::vector<Added>* wordOptions = nullptr;
    for (std::size_t i = 0; i < commands.size(); ++i)
        if (commands[i].second->parsed()) {
            // At most one subcommand can have been parsed, by require_subcommand above. The
            // pointer into commandOptions stays valid because that vector no longer grows.
            word = commands[i].first;
            wordOptions = &commandOptions[i];
        }
    std::vector<const CommandRow*> options;
    // Goes by count, so -d given twice still enters one row, while -dt enters two and is refused
    // next.
    for (const auto& [row, option] : chosenBy)
        if (option->count() > 0) options.push_back(row);
    if (options.size() > 1)
        return Mistake(Named(*options[0], false) + " and " + Named(*options[1], false) +
                       " exclude each other: give one");
    // Refused even where both mean the same, as in mopak2 -d expand FILE.
    if (word != nullptr && !options.empty())
        return Mistake(Named(*options[0], false) + " and the command " + word->name +
                       " exclude each other: give one");
    const CommandRow& row = word != nullptr   ? *word
                            : options.empty() ? RowOf(Command::Pack)
                                              : *options.front();
    line.command = row.command;
    const std::string named = Named(row, word != nullptr);

    // The argument true gathers the leftovers of the subcommand along with those of the main
    // parser.
    for (const std::string& extra : app.remaining(true)) {
        if (extra == "--") continue; // CLI11 keeps the end of the options among the extras
        // The size test keeps a lone - an operand, so that a surplus one is not called an unknown
        // option.
        const bool option = extra.size() > 1 && extra.front() == '-';
        if (option && word == nullptr)
            return Mistake(extra + ": is no option (mopak2 --help tells them)");
        return Mistake(option ? extra + ": is no option of " + named + " (mopak2 " + named +
                                    " --help tells them)"
                              : extra + ": one operand too many for " + named);
    }
    // The main parser knows the options of four commands, so each one used must be held against
    // the command chosen: in mopak2 -k list FILE the -k parses but is refused here. A subcommand's
    // parser needs no such check, since AddOptions gave it its own options only.
    for (const Added& added : bareOptions)
        if (added.option->count() > 0 && (added.row->commands & Bit(row.command)) == 0 &&
            added.row->commands != 0)
            return Mistake(FirstName(added.option) + ": is no option of " + named);
    // Both parsers can have taken a level option, in mopak2 -9 pack FILE the main one and in
    // mopak2 pack -9 FILE the subcommand. wordOptions is null when no word was given.
    for (const std::vector<Added>* given : {&bareOptions, wordOptions})
        if (given != nullptr)
            for (const Added& added : *given)
                if (added.row->commands == 0 && added.option->count() > 0)
                    return Mistake("-1 to -9 (--fast, --best) choose a level of packing, but the "
                                   "packed format has only one: leave the option out");

    const std::string problem = CheckOperands(line, named, word == nullptr);
    if (!problem.empty()) return Mistake(problem);
    return std::nullopt;
}

} // namespace mopak2_tool
