// The tool's side of the host file system: names used exactly as given, every new file written
// beside its target and renamed into place only once it is whole, and the standard streams.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace mopak2_tool {

// The largest file the packed format can describe: its size fields are signed 32-bit numbers.
constexpr std::int64_t kLargestFile = 2147483647;

// The folder part of a host path ("." when it has none) and its last part.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);

// What went wrong with a file, as the user is told it: the exit code and a message that names
// the file and the cause. A code of 0 means nothing went wrong.
struct Outcome {
    int code = 0;
    std::string message;
    bool Ok() const { return code == 0; }
};
Outcome Failure(int code, std::string message);

// Reports a failure on standard error ("mopak2: " and the message) and gives its code.
int Report(const Outcome& outcome);

// The source as the user named it: it must exist under exactly that name (a name that differs
// only in case is another file), be a regular file and be smaller than 2 GiB.
Outcome CheckSource(const std::string& path, struct stat& info);

// Whether a new file may be written as target: a directory or the source itself never; an
// existing file only when replace is set.
Outcome CheckTarget(const std::string& target, bool replace, const struct stat* source);

// A new file under a name of its own: beside its target (so that it can be renamed into place)
// or in the temporary folder. Removed again unless committed, also when the program is stopped
// by a signal.
class PendingFile {
  public:
    PendingFile() = default;
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Creates the file beside target ("DIR/.NAME.XXXXXX"), empty; names target in a failure.
    Outcome CreateBeside(const std::string& target);
    // Creates the file in $TMPDIR (else /tmp), empty.
    Outcome CreateTemporary();
    const std::string& Path() const { return path_; }

    // Gives the file the permissions and stamps of source, or (source null) those of a new
    // file under the process's umask.
    void TakeAttributesOf(const struct stat* source);
    // Renames the file to target; an existing target is replaced only when replace is set.
    Outcome Commit(const std::string& target, bool replace);
    // Removes the file (nothing happens when there is none).
    void Discard();

  private:
    std::string path_;
    int slot_ = -1;
};

// Removes the pending files and ends the program with the signal's usual status when the user
// interrupts it (Ctrl-C), the terminal goes away or it is told to stop; a write to a closed
// pipe becomes an error of the write instead of a silent end. Called once at start.
void InstallSignalHandlers();

// Copies the whole of standard input into file (its size limited as a source's); names the
// input as "standard input".
Outcome SpoolStandardInput(PendingFile& file);
// Copies the file at path to standard output.
Outcome CopyToStandardOutput(const std::string& path);

// The current size of the file at path, or -1.
std::int64_t SizeOf(const std::string& path);

} // namespace mopak2_tool
