/*
 * Turns a status of the library into an exit code, a message and a line of help, all from one
 * table, so a row added there reaches all three. The tool's own codes have no rows: ExitCodeTable
 * appends them one by one, and a new code needs its line there. LZH_OK has no row either;
 * ExitCodeOf handles it before the search.
 */
#include "lzh_messages.h"

#include "mopak2.h"

namespace mopak2_tool {
namespace {

// The cause is put behind a file name and ": ", so it has to read on from there; the summary
// stands without a name and carries its own line breaks.
struct StatusText {
    std::int32_t status;
    bool aboutTarget; // the message names the target, else the source
    const char* cause;
    const char* summary; // for the table of exit codes
};

// The searches take the first row that matches, so a status belongs here once; the order of the
// rows is their order in the help text.
constexpr StatusText kTexts[] = {
    {LZH_READ_FAILED, false, "reading failed", "a read of the source failed"},
    {LZH_WRITE_FAILED, true, "writing fell short (the disk may be full)",
     "a write to the target fell short"},
    {LZH_NO_SOURCE, false, "cannot be opened (missing, or access denied)",
     "the source cannot be opened"},
    {LZH_NO_TARGET, true,
     "cannot be created (missing folder, access denied, or it is the source file itself)",
     "the target cannot be created, or is the source itself"},
    {LZH_BAD_MODE, false, "the library did not accept the mode of work",
     "the library did not accept the mode of work"},
    {LZH_READ_OVERRUN, false, "is damaged or cut short: its packed data ends too early",
     "no whole packed file: damaged, cut short, or no packed file at all (a size\n"
     "      field below 0, data that end before that size)"},
    {LZH_WRITE_OVERRUN, true, "the output overran after an earlier failure",
     "the output overran after an earlier failure"},
    {LZH_EMPTY_SOURCE, false, "is empty",
     "expand, test, list: the source is empty (no packed file)"},
};

} // namespace

// A status without a row becomes 9 instead of being passed on: a 10 would read as an existing
// target, and 300 would reach the shell as 44, since only the low eight bits survive.
int ExitCodeOf(std::int32_t status) {
    if (status == LZH_OK) return 0;
    for (const StatusText& t : kTexts)
        if (t.status == status) return status;
    return EXIT_UNKNOWN_STATUS;
}

// For failures only: LZH_OK has no row and would come out as the unknown status 0. With the target
// out.bin, LZH_WRITE_FAILED gives "out.bin: writing fell short (the disk may be full)".
std::string FailureMessage(std::int32_t status, const std::string& source,
                           const std::string& target) {
    for (const StatusText& t : kTexts)
        if (t.status == status) return (t.aboutTarget ? target : source) + ": " + t.cause;
    return source + ": the library reported the unknown status " + std::to_string(status);
}

std::string ExitCodeTable() {
    std::string table = "Exit codes:\n  0   success\n";
    // One digit is followed by three spaces and, further down, two digits by two, so these texts
    // start after six characters; continued lines are indented by the same six.
    for (const StatusText& t : kTexts)
        table += "  " + std::to_string(t.status) + "   " + t.summary + "\n";
    table += "  " + std::to_string(EXIT_UNKNOWN_STATUS) + "   unknown status from the library\n";
    table += "  " + std::to_string(EXIT_TARGET_EXISTS) +
             "  the target exists (-f replaces it); nothing was written\n";
    table += "  " + std::to_string(EXIT_TOO_LARGE) +
             "  the source holds 2 GiB or more, beyond the format's 2147483647 bytes\n";
    table += "  " + std::to_string(EXIT_NOT_A_FILE) +
             "  the source is a directory, no regular file, or (pack, expand) a symbolic\n"
             "      link without -f\n";
    table += "  " + std::to_string(EXIT_BAD_SCRIPT) +
             "  a set: no usable setup script (none found, no [Requirements], no file listed)\n";
    table += "  " + std::to_string(EXIT_BAD_IMAGE) +
             "  a set: a diskette image that cannot be read (no FAT12 image, or damaged)\n";
    table += "  " + std::to_string(EXIT_NO_DISKETTE) +
             "  a set: a diskette is missing (not given, or not found beside the first)\n";
    table += "  " + std::to_string(EXIT_FILE_MISSING) +
             "  a set: a file the script lists is not on its diskette\n";
    table += "  " + std::to_string(EXIT_NOT_REMOVED) +
             "  a warning: the result is whole, but its source cannot be removed and stays\n";
    // The codes 18 to 20 are written out here and have no constants in lzh_messages.h, so a change
    // to them must be carried into these lines by hand.
    table += "  18  build: the build description cannot be read or breaks a rule (named)\n";
    table += "  19  build: a file does not fit (larger than a diskette, or not on the\n"
             "      diskette its Disk<n> names), or two files of one name on a diskette\n";
    table += "  20  build: a diskette image cannot be written (mtools missing or failing)\n";
    table += "  " + std::to_string(EXIT_USAGE) +
             "  command-line mistake (nothing was done), a name outside the Windows\n"
             "      character set, or packed data for a terminal\n";
    table += "  130 and 143: interrupted by Ctrl-C or told to stop (nothing is left behind)\n";
    // EachFile in main.cpp keeps this rule: files that end with 17, 6 and 1 give 6, the first
    // failure, with the warning set aside.
    table += "With several files, each is tried and the exit code is that of the first failure\n"
             "(17 only when nothing failed).\n";
    table += "A failed run leaves no new file and never changes an existing one.\n";
    return table;
}

} // namespace mopak2_tool
