// The command line of mopak2, read whole before any work is done: the commands, every option in
// one table, and the rules of what goes together. A mistake is reported with exit code 64, and
// nothing has been touched.
//
// Two forms: a command word and its options (mopak2 pack -k FILE...), or, as gzip takes them,
// options alone (mopak2 -dc FILE, mopak2 -tv FILE..., mopak2 FILE... packs). Short options
// combine (-kd) and may stand anywhere among the operands; -- ends the options.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "file_jobs.h"
#include "set_builder.h"
#include "set_contents.h"

namespace mopak2_tool {

enum class Command { Pack, Expand, Test, List, Extract, Build };

// What the command line asks for.
struct CommandLine {
    Command command = Command::Pack;
    std::vector<std::string> operands; // the FILEs; or for a set SET (list, test), SET DEST
    JobOptions job;                    // -c -o -k -f -v -q (-f -v -q of extract too)
    SetOptions set;                    // --diskette --dest --include
    bool json = false;                 // --json
    bool setMode = false;              // list and test: the operand is a SET, not packed files
    BuildOptions build;                // build's own options (set_builder.h)
};

// Reads the arguments. Returns the exit code when the program ends here: 0 after --help or
// --version (printed on standard output), EXIT_USAGE after a mistake (reported on standard
// error); nothing when line holds work to do.
std::optional<int> ReadCommandLine(int argc, char** argv, CommandLine& line);

} // namespace mopak2_tool
