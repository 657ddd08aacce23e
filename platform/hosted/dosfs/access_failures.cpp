// The last failed open or read of each drive (see access_failures.h). An open that succeeds
// only looks at a flag of its drive, so the many opens of a run cost nothing to keep it.
#include "platform/hosted/dosfs/access_failures.h"

#include <array>
#include <atomic>
#include <mutex>

#include "platform/dos.h"
#include "platform/hosted/dosfs/dos_path_form.h"
#include "platform/hosted/dosfs/drives.h"
#include "platform/hosted/kernel/charset.h"

namespace hosted {
namespace {

// The lock guards byDrive. The noted flags are atomic because NoteOpen also reads them without the
// lock; they are written only under it, together with the entry they describe.
struct Failures {
    std::mutex lock;
    std::array<std::optional<FailedAccess>, 26> byDrive;
    std::array<std::atomic<bool>, 26> noted{}; // byDrive holds a failure
};

Failures& State() {
    static Failures failures;
    return failures;
}

// Turns a drive letter of either case into an index from 0 to 25, so 'c' gives 2. Anything else
// gives -1, which callers must rule out before they cast the slot to an array index.
int SlotOf(char drive) {
    if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
    return drive >= 'A' && drive <= 'Z' ? drive - 'A' : -1;
}

// Replaces whatever failure the drive had. Entry and flag change under one lock, so whoever holds
// it sees them agree.
void Keep(int slot, FailedAccess failure) {
    Failures& state = State();
    std::lock_guard guard(state.lock);
    state.byDrive[static_cast<std::size_t>(slot)] = std::move(failure);
    state.noted[static_cast<std::size_t>(slot)] = true;
}

} // namespace

// The read flag is tested first because NoteFailedRead sets no DOS error code.
std::string FailedAccess::Cause() const {
    if (read) return "read error";
    switch (error) {
    case win::DOS_FILE_NOT_FOUND:
        return "no such file";
    case win::DOS_PATH_NOT_FOUND:
        return "no such directory";
    case win::DOS_TOO_MANY_OPEN_FILES:
        return "too many open files";
    case win::DOS_ACCESS_DENIED:
        return "access denied";
    case win::DOS_WRITE_PROTECTED:
        return "write-protected";
    case win::DOS_SHARING_VIOLATION:
        return "in use by another program";
    default:
        return "DOS error " + std::to_string(error);
    }
}

// Hands out a copy made under the lock, so a later open on the drive cannot change what the caller
// holds.
std::optional<FailedAccess> LastFailedAccess(char drive) {
    const int slot = SlotOf(drive);
    if (slot < 0) return std::nullopt;
    Failures& state = State();
    std::lock_guard guard(state.lock);
    return state.byDrive[static_cast<std::size_t>(slot)];
}

std::string ShownName(char drive, std::string_view oemName,
                      const std::vector<std::string>& levels) {
    const int slot = SlotOf(drive);
    const std::string letter =
        slot < 0 ? std::string() : std::string(1, static_cast<char>('A' + slot)) + ":";
    if (!oemName.empty()) {
        const std::string shown = ToUtf8(oemName, Charset::Oem);
        // A name in which DriveOfName finds a drive stays as it is, so the letter is not put in
        // front twice.
        return DriveOfName(shown) != 0 ? shown : letter + shown;
    }
    std::string shown = letter + "\\";
    for (std::size_t i = 0; i < levels.size(); ++i)
        shown += (i == 0 ? "" : "\\") + levels[i];
    return shown;
}

void NoteOpen(char drive, const std::string& shownName, win::WORD error) {
    const int slot = SlotOf(drive);
    if (slot < 0) return;
    Failures& state = State();
    // A successful open clears the drive's kept failure, a failed read included.
    if (error == win::DOS_OK) {
        if (!state.noted[static_cast<std::size_t>(slot)]) return;
        std::lock_guard guard(state.lock);
        state.byDrive[static_cast<std::size_t>(slot)].reset();
        state.noted[static_cast<std::size_t>(slot)] = false;
        return;
    }
    FailedAccess failure;
    failure.name = shownName;
    failure.error = error;
    // The folder is looked up before Keep takes the lock, which is then held only for the move.
    failure.driveFolder = DriveFolder(drive).value_or("");
    Keep(slot, std::move(failure));
}

void NoteFailedRead(char drive, const std::string& shownName) {
    const int slot = SlotOf(drive);
    if (slot < 0) return;
    FailedAccess failure;
    failure.name = shownName;
    failure.read = true;
    failure.driveFolder = DriveFolder(drive).value_or("");
    Keep(slot, std::move(failure));
}

} // namespace hosted
