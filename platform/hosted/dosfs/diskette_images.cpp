// Diskette images through mtools: mcopy copies the files out, mattrib lists their attributes.
#include "platform/hosted/dosfs/diskette_images.h"

#include <algorithm>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "platform/dos.h"
#include "platform/hosted/dosfs/host_attributes.h"

// Turns a diskette image into a temporary host folder by running mtools commands as child
// processes. UnpackDisketteImage checks the size, makes the folder, copies the files out, then
// sets their attributes, and takes write permission from the folders last, since the earlier steps
// still write below them. Every command goes through RunMtools, whose captured output serves both
// as data to parse and as the cause in error texts. The folders made are kept in one process-wide
// list, which RemoveUnpackedImages empties on request or at exit.
extern char** environ;

namespace hosted {
namespace {

namespace fs = std::filesystem;

// The sizes of the diskettes from 360 KB to 2.88 MB: 5.25" 360 KB and 1.2 MB, 3.5" 720 KB,
// 1.44 MB and 2.88 MB.
constexpr std::uintmax_t kSmallestImage = 360 * 1024;
constexpr std::uintmax_t kLargestImage = 2880 * 1024;

struct Unpacked {
    std::vector<std::string> folders;
    bool cleanupHooked = false;
};

// The list is built on first use. UnpackDisketteImage calls this before it registers the exit
// handler, so the handler runs before the list is destroyed.
Unpacked& Folders() {
    static Unpacked unpacked;
    return unpacked;
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

using Run = MtoolsRun;

Run RunTool(const std::vector<std::string>& words) {
    return RunMtools(words);
}

// The first line of a tool's output, as the cause of a failure.
std::string FirstLine(const std::string& output) {
    // Without a newline, find gives npos and substr keeps the whole output.
    std::string line = output.substr(0, output.find('\n'));
    return line.empty() ? "no message" : line;
}

// Sets the attributes that "mattrib -/ ::" lists ("  A   HR     ::/README.TXT") on the files
// copied out below folder.
bool ApplyAttributes(const std::string& image, const std::string& folder, std::string* error) {
    Run run = RunTool({"mattrib", "-i", image, "-/", "::"});
    if (!run.started || run.status != 0) {
        *error = "the attributes cannot be read (mattrib: " + FirstLine(run.output) + ")";
        return false;
    }
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t at = line.find("::/");
        // Skips lines that carry no path, and the root itself, where nothing follows "::/".
        if (at == std::string::npos || at + 3 >= line.size()) continue;
        win::WORD attributes = 0;
        // Only the part before "::/" is scanned, so letters of the file name never count. In the
        // example above, A, H and R give archive, hidden and read-only, and the path is
        // README.TXT.
        for (char c : line.substr(0, at)) {
            if (c == 'R') attributes |= win::DOS_ATTR_READONLY;
            if (c == 'H') attributes |= win::DOS_ATTR_HIDDEN;
            if (c == 'S') attributes |= win::DOS_ATTR_SYSTEM;
            if (c == 'A') attributes |= win::DOS_ATTR_ARCHIVE;
        }
        const std::string hostPath = folder + "/" + line.substr(at + 3);
        std::error_code failed;
        if (!fs::exists(hostPath, failed)) continue;
        if (WriteDosAttributes(hostPath, attributes) != win::DOS_OK) {
            *error = "the attributes of " + line.substr(at) + " cannot be kept";
            return false;
        }
    }
    return true;
}

// Folders lose their write permission, deepest first; files keep theirs, which is their DOS
// read-only attribute.
void MakeFoldersReadOnly(const std::string& folder) {
    std::vector<std::string> folders;
    std::error_code failed;
    for (auto it = fs::recursive_directory_iterator(folder, failed);
         !failed && it != fs::recursive_directory_iterator(); it.increment(failed))
        if (it->is_directory(failed)) folders.push_back(it->path().string());
    // The iterator does not yield its starting folder, so that one is added by hand.
    folders.push_back(folder);
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        ::chmod(it->c_str(), 0555);
}

// Deleting an entry needs write permission on the folder holding it, so the modes set by
// MakeFoldersReadOnly are undone first. Each folder is opened up when the iterator reaches it,
// before the step that descends into it.
void RemoveFolder(const std::string& folder) {
    std::error_code failed;
    ::chmod(folder.c_str(), 0700);
    for (auto it = fs::recursive_directory_iterator(folder, failed);
         !failed && it != fs::recursive_directory_iterator(); it.increment(failed))
        if (it->is_directory(failed)) ::chmod(it->path().c_str(), 0700);
    fs::remove_all(folder, failed);
}

} // namespace

// words must hold at least the command name, which is looked up on PATH; no shell is involved.
MtoolsRun RunMtools(const std::vector<std::string>& words,
                    const std::vector<std::string>& settings) {
    MtoolsRun run;
    int ends[2] = {-1, -1};
    // Close-on-exec keeps both pipe ends out of the child, which retains only the copies made as
    // its descriptors 1 and 2.
    if (::pipe2(ends, O_CLOEXEC) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 2);
    std::vector<char*> argv;
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    // MTOOLS_SKIP_CHECK lets images made by other tools pass mtools' geometry checks, which a
    // diskette drive does not make either; a setting given replaces the environment's own.
    std::vector<std::string> own = settings;
    // envp will point into these strings, so own must not change once the pointers are taken.
    own.push_back("MTOOLS_SKIP_CHECK=1");
    std::vector<char*> envp;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string_view entry(*e);
        const bool replaced = std::any_of(own.begin(), own.end(), [&](const std::string& s) {
            // Names are compared up to and including "=", so MTOOLS_SKIP_CHECK=0 is replaced but a
            // variable whose name merely begins the same way is kept.
            return entry.substr(0, entry.find('=') + 1) == s.substr(0, s.find('=') + 1);
        });
        if (!replaced) envp.push_back(*e);
    }
    for (std::string& setting : own)
        envp.push_back(setting.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    const int spawned =
        ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned == 0) {
        run.started = true;
        char buffer[4096];
        ssize_t n = 0;
        // Reading ends only when no writer is left, which is why the parent closed its own write
        // end first. Waiting for the child before reading could hang, with the child blocked on a
        // full pipe.
        while ((n = ::read(ends[0], buffer, sizeof buffer)) > 0)
            run.output.append(buffer, static_cast<std::size_t>(n));
        int status = 0;
        if (::waitpid(child, &status, 0) == child && WIFEXITED(status))
            run.status = WEXITSTATUS(status);
    }
    ::close(ends[0]);
    return run;
}

bool IsDisketteImage(const std::string& hostPath) {
    const std::string extension = Lower(fs::path(hostPath).extension().string());
    std::error_code failed;
    // A path that does not exist still passes, as only its name and not being a folder count.
    return (extension == ".img" || extension == ".ima") && !fs::is_directory(hostPath, failed);
}

bool UnpackDisketteImage(const std::string& image, std::string* folder, std::string* error) {
    auto fail = [&](const std::string& cause) {
        *error = "the diskette image " + image + " cannot be used: " + cause;
        return false;
    };
    std::error_code failed;
    const std::uintmax_t size = fs::file_size(image, failed);
    if (failed) return fail(failed.message());
    // Both limits are included: 368640 to 2949120 bytes.
    if (size < kSmallestImage || size > kLargestImage)
        return fail("its size of " + std::to_string(size) +
                    " bytes is that of no diskette from 360 KB to 2.88 MB");
    // A TMPDIR that is unset, empty or relative gives way to /tmp.
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern =
        std::string(temporary != nullptr && *temporary == '/' ? temporary : "/tmp") +
        "/vpc-diskette-XXXXXX";
    // mkdtemp writes the name it chose over the X's, so pattern holds the real path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) return fail("no temporary folder can be made");
    const std::string target = pattern;
    if (!Folders().cleanupHooked) {
        Folders().cleanupHooked = true;
        std::atexit(RemoveUnpackedImages);
    }
    // Recorded before copying, so that a folder left by a failed unpack is removed too.
    Folders().folders.push_back(target);
    Run copy = RunTool({"mcopy", "-s", "-m", "-n", "-Q", "-i", image, "::*", target + "/"});
    if (!copy.started) return fail("mcopy (from mtools) cannot be run");
    // An empty diskette has nothing for "::*" to match; mdir tells an empty image from a
    // corrupt one.
    if (copy.status != 0) {
        Run list = RunTool({"mdir", "-i", image, "::"});
        if (!list.started || list.status != 0 || list.output.find("No files") == std::string::npos)
            return fail("mcopy: " + FirstLine(copy.output));
    }
    std::string cause;
    if (!ApplyAttributes(image, target, &cause)) return fail(cause);
    MakeFoldersReadOnly(target);
    *folder = target;
    return true;
}

void RemoveUnpackedImages() {
    for (const std::string& folder : Folders().folders)
        RemoveFolder(folder);
    // Clearing makes a second call, such as the one at exit, do nothing for folders already
    // handled. The exit hook stays registered for images unpacked later.
    Folders().folders.clear();
}

} // namespace hosted
