#include "set_contents.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "file_jobs.h"
#include "lzh_messages.h"
#include "platform/hosted/dosfs/dos_path_form.h"
#include "platform/hosted/kernel/charset.h"
#include "platform/shared/ascii_text.h"
#include "setup/shell/path_macros.h"
#include "setup/shell/script_values.h"

namespace mopak2_tool {
namespace {

// The folders below extract's folder that stand for the three directories of the path macros.
constexpr const char* kProgFolder = "PROG\\";
constexpr const char* kWindowsFolder = "WINDOWS";
constexpr const char* kSystemFolder = "WINDOWS\\SYSTEM";

// Where extract puts a target path of the script, relative to its folder, by the installer's
// leading-macro rule; empty for a path that would lead out of it.
std::string ExtractPathOf(const std::string& value) {
    std::string rest =
        setup::ResolveLeadingMacro(value, kProgFolder, kWindowsFolder, kSystemFolder);
    std::string path;
    if (rest.size() >= 2 && rest[1] == ':') {
        path.push_back(shared::AsciiUpper(rest[0]));
        rest.erase(0, 2);
    }
    std::size_t start = 0;
    bool any = false;
    while (start <= rest.size()) {
        std::size_t end = rest.find_first_of("\\/", start);
        if (end == std::string::npos) end = rest.size();
        const std::string level = rest.substr(start, end - start);
        if (level == "..") return {};
        if (!level.empty() && level != ".") {
            if (!path.empty()) path.push_back('/');
            path += HostText(level);
            any = true;
        }
        start = end + 1;
    }
    return any ? path : std::string();
}

} // namespace

std::string HostText(const std::string& ansi) {
    return hosted::ToUtf8(ansi, hosted::Charset::Ansi);
}

const char* SkipReason(setup::FileEntrySkip skip) {
    switch (skip) {
    case setup::FileEntrySkip::NoName:
        return "no File name";
    case setup::FileEntrySkip::NoTarget:
        return "no Path";
    case setup::FileEntrySkip::NoDiskette:
        return "no Disk number above 0";
    case setup::FileEntrySkip::None:
        break;
    }
    return "installed";
}

bool MatchesDosPattern(std::string_view pattern, std::string_view path) {
    // Backtracking over the last *: linear for patterns with one star, quadratic at worst.
    std::size_t p = 0;
    std::size_t s = 0;
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    while (s < path.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = s;
        } else if (p < pattern.size() && (pattern[p] == '?' || shared::AsciiUpper(pattern[p]) ==
                                                                   shared::AsciiUpper(path[s]))) {
            ++p;
            ++s;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            s = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

Outcome ReadSetContents(DisketteSet& set, const SetOptions& options, SetContents& contents) {
    std::string ansiScript;
    Outcome named = LibraryName(set.ScriptPath(), ansiScript);
    if (!named.Ok()) return named;
    const std::string& shown = set.ScriptShown();

    const setup::ScriptValues plain = setup::ScriptFileValues(ansiScript, "", "", "");
    if (!setup::HasRequirements(plain))
        return Failure(EXIT_BAD_SCRIPT,
                       shown + ": is no usable setup script: it has no [Requirements] section");
    contents.requirements = setup::ReadRequirements(plain);
    if (contents.requirements.numFiles <= 0)
        return Failure(EXIT_BAD_SCRIPT, shown + ": lists no file (NumFiles of [Requirements] is " +
                                            (contents.requirements.numFiles == 0
                                                 ? std::string("missing or 0")
                                                 : std::to_string(contents.requirements.numFiles)) +
                                            ")");
    struct stat info {};
    if (::stat(set.ScriptPath().c_str(), &info) == 0) contents.scriptSize = info.st_size;

    std::string dest = contents.requirements.defaultPath;
    if (!options.dest.empty()) {
        std::optional<std::string> ansi = hosted::FromUtf8(options.dest, hosted::Charset::Ansi);
        if (!ansi)
            return Failure(EXIT_USAGE, "--dest " + options.dest +
                                           ": has characters outside the Windows character set");
        const std::string problem = hosted::DosPathFormProblem(*ansi);
        if (!problem.empty())
            return Failure(EXIT_USAGE, "--dest " + options.dest + ": is no DOS path (" + problem +
                                           "); give one such as C:\\KIVO");
        dest = *ansi;
    }
    contents.destination = setup::WithBackslash(dest);
    const setup::ScriptValues script = setup::ScriptFileValues(ansiScript, contents.destination,
                                                               kWindowsDirectory, kSystemDirectory);

    for (int n = 1; n <= contents.requirements.numFiles; ++n) {
        setup::ScriptFileEntry entry;
        const setup::FileEntrySkip skip = setup::ReadFileEntry(script, n, entry);
        if (skip != setup::FileEntrySkip::None) {
            contents.skipped.emplace_back(n, skip);
            continue;
        }
        SetFile file;
        file.entry = n;
        file.name = entry.name;
        file.targetValue = entry.target;
        file.disk = entry.disk;
        file.packed = entry.name.back() == '_';
        file.target = setup::ResolveLeadingMacro(entry.target, contents.destination,
                                                 kWindowsDirectory, kSystemDirectory);
        file.extractPath = ExtractPathOf(entry.target);
        contents.diskettes = std::max(contents.diskettes, entry.disk);
        contents.files.push_back(file);
    }
    if (contents.files.empty())
        return Failure(EXIT_BAD_SCRIPT, shown + ": lists no file to install (each of its " +
                                            std::to_string(contents.requirements.numFiles) +
                                            " entries lacks its name, path or diskette)");

    if (!options.includes.empty()) {
        for (SetFile& file : contents.files)
            file.included = false;
        for (const std::string& pattern : options.includes) {
            std::optional<std::string> ansi = hosted::FromUtf8(pattern, hosted::Charset::Ansi);
            bool any = false;
            for (SetFile& file : contents.files)
                if (ansi && MatchesDosPattern(*ansi, file.target)) {
                    file.included = true;
                    any = true;
                }
            if (!any)
                return Failure(EXIT_USAGE, "--include " + pattern +
                                               ": matches no file the set installs into " +
                                               HostText(contents.destination));
        }
    }

    for (int i = 1; i <= contents.requirements.numGroups; ++i) {
        const setup::ScriptGroup read = setup::ReadGroup(script, i);
        if (!setup::GroupHasItems(read)) continue;
        SetGroup group{i, read.caption, read.file, {}};
        for (int j = 1; j <= read.numIcons; ++j) {
            const setup::ScriptIcon icon = setup::ReadIcon(script, j);
            if (!setup::IconIsAdded(icon)) continue;
            group.items.push_back({j, icon.caption, script.expand(icon.commandLine),
                                   script.expand(icon.iconFile), icon.iconNum});
        }
        contents.groups.push_back(group);
    }
    for (int i = 1; i <= contents.requirements.numIni; ++i) {
        SetIniEntry ini{i, {}};
        if (setup::ReadIniEntry(i, script, ini.entry)) contents.iniEntries.push_back(ini);
    }
    return {};
}

} // namespace mopak2_tool
