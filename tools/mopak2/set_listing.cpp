/*
 * Reads a set's script, looks at its files on the diskettes and prints the result as a table or as
 * JSON. ListSet fills one Listing from start to end: the contents of the script, the state of the
 * diskettes, the facts of the files with their sums, then the package list. Only after that does
 * it hand the Listing to PrintText or PrintJson, which do no reading of their own. A problem with
 * a single file is reported and kept beside that file, so the listing still comes out, with a dash
 * or null for what is not known.
 */
#include "set_listing.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "file_jobs.h"
#include "lzh_messages.h"
#include "mopak2.h"
#include "platform/hosted/dosfs/diskette_images.h"
#include "platform/shared/ascii_text.h"
#include "setup/packages/package_format.h"
#include "setup/shell/path_macros.h"

namespace mopak2_tool {
namespace {

// The version of the JSON listing's layout; it changes only when a key changes its meaning or
// goes away (new keys may come without it).
constexpr int kListingFormat = 1;

// What the diskette holds of one file of the set.
struct FileFacts {
    // Ok until looking the file up or checking its packed header fails. A FileFacts left at its
    // defaults, as ListSet stores for a file that --include leaves out, therefore shows no problem
    // either.
    Outcome problem;
    // The printers and ListSet take an empty path here as the sign that the file was not found. A
    // packed file with a bad header still has its path, so its size and time stamp are shown
    // although problem is set.
    DisketteFile source;
    std::int64_t unpacked = -1; // from a packed file's header, else the file's size
};

// Finds the file and determines its unpacked size without expanding anything. A plain file of 700
// bytes gives 700 from its stat record; for a packed one CheckPackedHeader supplies the size. When
// the lookup fails, unpacked keeps its -1 and the callers print the size as unknown.
FileFacts FactsOf(DisketteSet& set, const SetFile& file) {
    FileFacts facts;
    facts.problem = set.Find(file.disk, file.name, facts.source);
    if (!facts.problem.Ok()) return facts;
    if (!file.packed) {
        facts.unpacked = facts.source.info.st_size;
        return facts;
    }
    facts.problem = CheckPackedHeader(facts.source.path, facts.source.shown,
                                      facts.source.info.st_size, facts.unpacked);
    // The check was given facts.unpacked to fill in, so -1 is put back after a failure. ListSet
    // would otherwise add a size from a rejected header to the total.
    if (!facts.problem.Ok()) facts.unpacked = -1;
    return facts;
}

// The time stamp in local time, as DOS keeps it: "1996-03-05 14:06:58" (separator ' ' or 'T').
std::string TimeText(const struct stat& info, char separator) {
    struct tm local {};
    const time_t seconds = info.st_mtime;
    if (::localtime_r(&seconds, &local) == nullptr) return "?";
    // Room for the widest result: six numbers of at most 11 characters, five separators and the
    // terminator make 72.
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d%c%02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, separator, local.tm_hour, local.tm_min,
                  local.tm_sec);
    return text;
}

// The package list the set brings: the file it installs as KIVO.CFG in the Windows directory
// (the last such entry, which an installation leaves there), read as the merge reads it.
struct PackageListing {
    // Points into the files of the SetContents passed to ReadPackageListing, and stays null when
    // no entry has that target. That vector must not grow or be replaced while the listing is in
    // use; ListSet also computes the entry's index from this pointer.
    const SetFile* file = nullptr;
    Outcome problem;
    int announced = 0;
    std::vector<std::pair<std::string, int>> packages; // title, pairs
    setup::PackageReadEnd end = setup::PackageReadEnd::Complete;
    bool header = false; // the file holds its 8-byte header
};

// Tests header before end, because end starts as Complete and is only set once the header has been
// read. A file of 5 bytes would otherwise be called complete. Call it only for a list whose
// problem is Ok.
const char* ReadEndText(const PackageListing& list) {
    if (!list.header) return "shorter than its 8-byte header";
    switch (list.end) {
    case setup::PackageReadEnd::Complete:
        return "complete";
    case setup::PackageReadEnd::EndedEarly:
        return "ends inside a package";
    case setup::PackageReadEnd::BadPairCount:
        return "a package with a pair count of 0 or above 50";
    case setup::PackageReadEnd::BrokenPairing:
        return "entries that do not come as picture and sound pairs";
    }
    return "?";
}

// Looks for the entry by its DOS target, expands it to a temporary file if it is packed, loads all
// bytes into memory and lets setup::ReadPackages parse them. It goes by the target alone, so a
// list that --include leaves out is read too. There are three early ends: no such entry (file
// null), a failure (problem set), and a file too short for its header (header false, problem Ok).
PackageListing ReadPackageListing(DisketteSet& set, const SetContents& contents) {
    PackageListing list;
    const std::string listPath = setup::WithBackslash(kWindowsDirectory) + "KIVO.CFG";
    for (const SetFile& file : contents.files)
        if (shared::SameAsciiText(file.target, listPath)) list.file = &file;
    if (list.file == nullptr) return list;
    DisketteFile source;
    list.problem = set.Find(list.file->disk, list.file->name, source);
    if (!list.problem.Ok()) return list;
    // Declared outside the branch for packed files so that it still exists when its file is opened
    // for reading further down.
    PendingFile expanded;
    std::string path = source.path;
    if (list.file->packed) {
        list.problem = expanded.CreateTemporary();
        LzhRun run;
        if (list.problem.Ok())
            list.problem =
                ExpandWhole(source.path, expanded.Path(),
                            RunNames{source.shown, "a copy of the package list"}, true, run);
        if (!list.problem.Ok()) return list;
        path = expanded.Path();
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    std::size_t at = 0;
    // Hands out the next bytes all or nothing: a request for more than is left returns false and
    // does not move the position. With 5 bytes loaded, the 8-byte header request fails and at
    // stays 0. The position is shared between calls, so after the header ReadPackages goes on at
    // the byte behind it.
    const setup::ReadBytes read = [&](std::span<win::BYTE> buffer) {
        if (bytes.size() - at < buffer.size()) return false;
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), buffer.size(), buffer.begin());
        at += buffer.size();
        return true;
    };
    win::BYTE header[setup::kPackageHeaderSize];
    list.header = read(header);
    if (!list.header) return list;
    // A single byte, so the announced count is at most 255. It is what the file claims; the
    // packages listed further down are the ones that were read.
    list.announced = header[setup::kHeaderCountOffset];
    // The entries are not kept: only the records' titles and pair counts are shown.
    auto tables = std::make_unique<setup::PackageTables>();
    setup::ClearPackageTables(*tables);
    const setup::PackageReadResult result =
        setup::ReadPackages(*tables, 0, list.announced, read, nullptr, nullptr);
    list.end = result.end;
    // Goes by packagesRead and not by the announced count, so a list that ends early still shows
    // the packages read up to that point, while end tells why there are no more.
    for (int slot = 0; slot < result.packagesRead; ++slot) {
        const setup::PackageRecord& record = tables->records[slot];
        // The length comes from the record, so it is limited to kTitleCapacity before that many
        // characters are copied out of the title.
        const std::size_t length = std::min<std::size_t>(record.titleLength, setup::kTitleCapacity);
        list.packages.emplace_back(HostText(std::string(record.title, length)), record.pairCount);
    }
    return list;
}

const char* IniKindText(setup::IniEntryKind kind) {
    switch (kind) {
    case setup::IniEntryKind::PrivateFile:
        return "file";
    case setup::IniEntryKind::ScreenSaveActive:
        return "screen-saver-active";
    case setup::IniEntryKind::ScreenSaveTimeOut:
        return "screen-saver-timeout";
    case setup::IniEntryKind::WinIni:
        return "win.ini";
    }
    return "?";
}

// What a listing knows once every file has been looked at.
struct Listing {
    SetContents contents;
    // Runs parallel to contents.files, including the entries --include leaves out, because the
    // printers use one index for both.
    std::vector<FileFacts> facts; // one for each of contents.files
    PackageListing packages;
    std::vector<DisketteSet::State> diskettes; // diskette n at n - 1
    int listed = 0;
    int packed = 0;
    std::int64_t size = 0;     // on the diskettes, of the files found
    std::int64_t unpacked = 0; // of the files found
    // While this holds, unpacked plus the size of the script is what an installation writes. Once
    // it is false that sum covers only some of the files, and the printers leave out the
    // comparison with TotalSize.
    bool everyFile = true;     // no --include left a file out and every size is known
};

// JSON text of a host string: quoted, with the characters JSON requires escaped.
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Where char is signed, a UTF-8 byte from 0x80 up is negative and would count as a control
        // character below 0x20. As unsigned it passes through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out.push_back(c);
        }
    }
    return out + "\"";
}

std::string AnsiQuote(const std::string& ansi) {
    return Quote(HostText(ansi));
}

std::string Number(std::int64_t value) {
    return std::to_string(value);
}

// JSON objects and arrays, one member or element a line, indented by depth.
using Members = std::vector<std::pair<std::string, std::string>>;

std::string Indent(int depth) {
    return std::string(static_cast<std::size_t>(depth) * 2, ' ');
}

// The names are quoted here, but the values are inserted as they are, so a caller passes finished
// JSON: Quote for a string, Number for a number, or a bare null, true or false. depth is that of
// the line the object starts on: members are indented one step further and the closing brace goes
// back to depth. The opening brace gets no indent, since it follows a name or an indent the caller
// has written.
std::string Object(const Members& members, int depth) {
    if (members.empty()) return "{}";
    std::string out = "{\n";
    for (std::size_t i = 0; i < members.size(); ++i)
        out += Indent(depth + 1) + Quote(members[i].first) + ": " + members[i].second +
               (i + 1 < members.size() ? ",\n" : "\n");
    return out + Indent(depth) + "}";
}

std::string Array(const std::vector<std::string>& elements, int depth) {
    if (elements.empty()) return "[]";
    std::string out = "[\n";
    for (std::size_t i = 0; i < elements.size(); ++i)
        out += Indent(depth + 1) + elements[i] + (i + 1 < elements.size() ? ",\n" : "\n");
    return out + Indent(depth) + "]";
}

// Builds the document from the inside out: the elements become text first, then their arrays, then
// the top object, and a single printf writes it all. The depth given to each Object or Array must
// match where it ends up. The top object is at 0, its arrays at 1 and their elements at 2, so the
// items array in a group is at 3 and each item at 4.
void PrintJson(const Listing& listing, const std::string& scriptShown) {
    const SetContents& contents = listing.contents;
    std::vector<std::string> diskettes;
    for (std::size_t n = 0; n < listing.diskettes.size(); ++n) {
        const DisketteSet::State& disk = listing.diskettes[n];
        // An empty path means the diskette is missing, and path and kind are both null then. The
        // problem is tested separately, so a diskette that was found can carry one too.
        diskettes.push_back(
            Object({{"number", Number(static_cast<std::int64_t>(n) + 1)},
                    {"path", disk.path.empty() ? "null" : Quote(disk.path)},
                    {"kind", disk.path.empty() ? "null" : Quote(disk.image ? "image" : "folder")},
                    {"problem", disk.problem.Ok() ? "null" : Quote(disk.problem.message)}},
                   2));
    }
    std::vector<std::string> files;
    for (std::size_t i = 0; i < contents.files.size(); ++i) {
        const SetFile& file = contents.files[i];
        // Skips the file but not its index, so facts[i] still belongs to files[i].
        if (!file.included) continue;
        const FileFacts& facts = listing.facts[i];
        const bool found = !facts.source.path.empty();
        files.push_back(
            Object({{"entry", Number(file.entry)},
                    {"diskette", Number(file.disk)},
                    {"name", AnsiQuote(file.name)},
                    {"packed", file.packed ? "true" : "false"},
                    {"size", found ? Number(facts.source.info.st_size) : "null"},
                    {"unpackedSize", facts.unpacked >= 0 ? Number(facts.unpacked) : "null"},
                    {"time", found ? Quote(TimeText(facts.source.info, 'T')) : "null"},
                    {"target", AnsiQuote(file.target)},
                    {"extractPath", file.extractPath.empty() ? "null" : Quote(file.extractPath)},
                    {"problem", facts.problem.Ok() ? "null" : Quote(facts.problem.message)}},
                   2));
    }
    std::vector<std::string> skipped;
    for (const auto& [entry, why] : contents.skipped)
        skipped.push_back(
            Object({{"entry", Number(entry)}, {"reason", Quote(SkipReason(why))}}, 2));
    std::vector<std::string> groups;
    for (const SetGroup& group : contents.groups) {
        std::vector<std::string> items;
        for (const SetItem& item : group.items)
            items.push_back(Object({{"number", Number(item.number)},
                                    {"caption", AnsiQuote(item.caption)},
                                    {"commandLine", AnsiQuote(item.commandLine)},
                                    {"iconFile", AnsiQuote(item.iconFile)},
                                    {"iconIndex", AnsiQuote(item.iconNum)}},
                                   4));
        groups.push_back(Object({{"number", Number(group.number)},
                                 {"caption", AnsiQuote(group.caption)},
                                 {"file", AnsiQuote(group.file)},
                                 {"items", Array(items, 3)}},
                                2));
    }
    std::vector<std::string> ini;
    for (const SetIniEntry& entry : contents.iniEntries)
        ini.push_back(Object({{"number", Number(entry.number)},
                              {"file", AnsiQuote(entry.entry.file)},
                              {"section", AnsiQuote(entry.entry.section)},
                              {"key", AnsiQuote(entry.entry.key)},
                              {"value", AnsiQuote(entry.entry.value)},
                              {"kind", Quote(IniKindText(entry.entry.kind))}},
                             2));
    // Stays the bare word null when no entry installs the list, so the key is there in every
    // listing.
    std::string packages = "null";
    if (listing.packages.file != nullptr) {
        std::vector<std::string> each;
        for (const auto& [title, pairs] : listing.packages.packages)
            each.push_back(Object({{"title", Quote(title)}, {"pairs", Number(pairs)}}, 3));
        // When the list could not be read, announced, whole and state hold only their defaults.
        // They are written as null, since 0 and "complete" would pass for facts, and problem takes
        // the message.
        const bool read = listing.packages.problem.Ok();
        packages =
            Object({{"entry", Number(listing.packages.file->entry)},
                    {"target", AnsiQuote(listing.packages.file->target)},
                    {"announced", read ? Number(listing.packages.announced) : "null"},
                    {"whole", read ? (listing.packages.header && listing.packages.end ==
                                                                     setup::PackageReadEnd::Complete
                                          ? "true"
                                          : "false")
                                   : "null"},
                    {"state", read ? Quote(ReadEndText(listing.packages)) : "null"},
                    {"packages", Array(each, 2)},
                    {"problem", read ? "null" : Quote(listing.packages.problem.message)}},
                   1);
    }
    // The script itself is copied by an installation, so its size belongs in the sum. With 5000
    // bytes unpacked, a script of 300 and a TotalSize of 5200, installedSize is 5300 and
    // difference 100. Both are null when everyFile is false.
    const std::int64_t installs = listing.unpacked + contents.scriptSize;
    const Members totals = {
        {"files", Number(listing.listed)},
        {"packedFiles", Number(listing.packed)},
        {"size", Number(listing.size)},
        {"unpackedSize", Number(listing.unpacked)},
        {"scriptSize", Number(contents.scriptSize)},
        {"installedSize", listing.everyFile ? Number(installs) : "null"},
        {"totalSize", Number(contents.requirements.totalSize)},
        {"difference",
         listing.everyFile ? Number(installs - contents.requirements.totalSize) : "null"},
    };
    const Members top = {
        {"format", Number(kListingFormat)},
        {"script", Quote(scriptShown)},
        {"caption", AnsiQuote(contents.requirements.caption)},
        {"destination", AnsiQuote(contents.destination)},
        {"windowsDirectory", Quote(kWindowsDirectory)},
        {"systemDirectory", Quote(kSystemDirectory)},
        {"diskettes", Array(diskettes, 1)},
        {"files", Array(files, 1)},
        {"skippedEntries", Array(skipped, 1)},
        {"groups", Array(groups, 1)},
        {"iniEntries", Array(ini, 1)},
        {"packageList", packages},
        {"totals", Object(totals, 1)},
    };
    std::printf("%s\n", Object(top, 0).c_str());
}

// Only a count of exactly 1 takes the singular: "1 file", but "0 files".
std::string Plural(std::int64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

void PrintText(const Listing& listing, const std::string& scriptShown) {
    const SetContents& contents = listing.contents;
    // Counts all entries an installation installs, whatever --include says. The totals at the end
    // use listing.listed, so with a filter the two numbers can differ.
    std::printf("%s: %s, %s on %s\n", scriptShown.c_str(),
                HostText(contents.requirements.caption).c_str(),
                Plural(static_cast<std::int64_t>(contents.files.size()), "file", "files").c_str(),
                Plural(contents.diskettes, "diskette", "diskettes").c_str());
    for (std::size_t n = 0; n < listing.diskettes.size(); ++n) {
        const DisketteSet::State& disk = listing.diskettes[n];
        // The string joined for the problem is a temporary that lives until the end of this whole
        // statement, so its c_str() may be passed to printf here but not stored in a variable
        // first.
        std::printf("  diskette %zu: %s%s%s\n", n + 1,
                    disk.path.empty() ? "missing" : disk.path.c_str(),
                    disk.path.empty() ? ""
                    : disk.image      ? " (image)"
                                      : " (folder)",
                    disk.problem.Ok() ? "" : (": " + disk.problem.message).c_str());
    }
    std::printf("Destination %s (Windows directory %s, system directory %s)\n\n",
                HostText(contents.destination).c_str(), kWindowsDirectory, kSystemDirectory);

    // The rows are collected before any is printed, as the column widths depend on all of them.
    // The number 8 recurs in the width array, the alignment array and the loops, and index 7
    // stands for the last column; a new column has to change them all.
    struct Row {
        std::string cells[8];
    };
    std::vector<Row> rows = {
        {{"disk", "name", "kind", "size", "unpacked", "time", "target", "extract"}}};
    for (std::size_t i = 0; i < contents.files.size(); ++i) {
        const SetFile& file = contents.files[i];
        if (!file.included) continue;
        const FileFacts& facts = listing.facts[i];
        const bool found = !facts.source.path.empty();
        rows.push_back(
            {{std::to_string(file.disk), HostText(file.name), file.packed ? "packed" : "plain",
              found ? std::to_string(facts.source.info.st_size) : "-",
              facts.unpacked >= 0 ? std::to_string(facts.unpacked) : "-",
              found ? TimeText(facts.source.info, ' ') : "-", HostText(file.target),
              file.extractPath.empty() ? "(outside)" : file.extractPath}});
    }
    // The headings are row 0 and count as well, so a column is at least as wide as its heading.
    std::size_t widths[8] = {};
    for (const Row& row : rows)
        for (int c = 0; c < 8; ++c)
            widths[c] = std::max(widths[c], row.cells[c].size());
    constexpr bool kRight[8] = {true, false, false, true, true, false, false, false};
    for (const Row& row : rows) {
        std::string line;
        for (int c = 0; c < 8; ++c) {
            const std::string& cell = row.cells[c];
            const std::string pad(widths[c] - cell.size(), ' ');
            // Numbers are padded on the left so that their digits line up: under a size of 12345
            // the heading "size" gets one space in front. The last column gets no padding, which
            // keeps spaces off the ends of the lines.
            line += (c == 0 ? "" : "  ") + (kRight[c] ? pad + cell : c == 7 ? cell : cell + pad);
        }
        std::printf("%s\n", line.c_str());
    }
    for (const auto& [entry, why] : contents.skipped)
        std::printf("File%d is skipped: %s\n", entry, SkipReason(why));

    std::printf("\nProgram Manager groups:%s\n", contents.groups.empty() ? " none" : "");
    for (const SetGroup& group : contents.groups) {
        std::printf("  %s (%s)\n", HostText(group.caption).c_str(), HostText(group.file).c_str());
        for (const SetItem& item : group.items) {
            // An item with an icon file but no number is shown with icon 0. Without an icon file
            // the number is not shown at all.
            const std::string icon = item.iconFile.empty()
                                         ? "no icon file"
                                         : "icon " + (item.iconNum.empty() ? "0" : item.iconNum) +
                                               " of " + HostText(item.iconFile);
            std::printf("    %s: %s (%s)\n", HostText(item.caption).c_str(),
                        HostText(item.commandLine).c_str(), icon.c_str());
        }
    }
    std::printf("\nINI entries:%s\n", contents.iniEntries.empty() ? " none" : "");
    for (const SetIniEntry& ini : contents.iniEntries) {
        const setup::IniEntry& e = ini.entry;
        const char* note =
            e.kind == setup::IniEntryKind::ScreenSaveActive    ? " (screen saver on/off)"
            : e.kind == setup::IniEntryKind::ScreenSaveTimeOut ? " (screen saver time-out)"
                                                               : "";
        std::printf("  %s [%s] %s=%s%s\n", HostText(e.file).c_str(), HostText(e.section).c_str(),
                    HostText(e.key).c_str(), HostText(e.value).c_str(), note);
    }

    const PackageListing& packages = listing.packages;
    if (packages.file == nullptr) {
        std::printf("\nPackage list: none (no file is installed as %s\\KIVO.CFG)\n",
                    kWindowsDirectory);
    } else {
        std::printf("\nPackage list %s (File%d, %s on diskette %d)",
                    HostText(packages.file->target).c_str(), packages.file->entry,
                    HostText(packages.file->name).c_str(), packages.file->disk);
        // The reason is not repeated here, because ListSet has reported it before printing starts.
        if (!packages.problem.Ok()) {
            std::printf(": cannot be read\n");
        } else {
            std::printf(
                ": %s, %s\n",
                Plural(static_cast<std::int64_t>(packages.packages.size()), "package", "packages")
                    .c_str(),
                ReadEndText(packages));
            for (const auto& [title, pairs] : packages.packages)
                std::printf("  %-20s %s\n", title.c_str(), Plural(pairs, "pair", "pairs").c_str());
        }
    }

    std::printf("\nTotals: %s (%d packed), %lld bytes on the diskettes, %lld unpacked\n",
                Plural(listing.listed, "file", "files").c_str(), listing.packed,
                static_cast<long long>(listing.size), static_cast<long long>(listing.unpacked));
    const std::int64_t installs = listing.unpacked + contents.scriptSize;
    const std::int64_t total = contents.requirements.totalSize;
    // The difference is signed: 5300 bytes written against a TotalSize of 5400 gives "-100 bytes
    // off". After a filter or an unknown size the line is left out, as the sum would not cover the
    // whole set.
    if (listing.everyFile)
        std::printf("An installation writes %lld bytes with the script's %lld; TotalSize %lld%s\n",
                    static_cast<long long>(installs), static_cast<long long>(contents.scriptSize),
                    static_cast<long long>(total),
                    installs == total
                        ? ", the same"
                        : (", " + std::to_string(installs - total) + " bytes off").c_str());
}

} // namespace

// A set that cannot be opened or a script that cannot be read ends the command at once, with
// nothing listed. Later problems only set the exit code, and the first one decides it; the listing
// is still printed in full.
int ListSet(const std::string& operand, const ListOptions& options) {
    DisketteSet set;
    Outcome opened = set.Open(operand, options.set.diskettes);
    if (!opened.Ok()) return Report(opened);
    Listing listing;
    Outcome read = ReadSetContents(set, options.set, listing.contents);
    if (!read.Ok()) return Report(read);
    const SetContents& contents = listing.contents;

    int exitCode = 0;
    for (int n = 1; n <= contents.diskettes; ++n)
        listing.diskettes.push_back(set.StateOf(n));
    for (const SetFile& file : contents.files) {
        // Adds an element for a file left out as well, to keep facts in step with contents.files.
        // The reference taken from back() below lasts only until the next push_back, which is in
        // the next round.
        listing.facts.push_back(file.included ? FactsOf(set, file) : FileFacts{});
        if (!file.included) {
            listing.everyFile = false;
            continue;
        }
        const FileFacts& facts = listing.facts.back();
        ++listing.listed;
        if (file.packed) ++listing.packed;
        // Asks for the path and not for the problem, so a packed file with a bad header counts on
        // the diskettes. It adds nothing to the unpacked sum, and everyFile becomes false.
        if (!facts.source.path.empty()) listing.size += facts.source.info.st_size;
        if (facts.unpacked >= 0)
            listing.unpacked += facts.unpacked;
        else
            listing.everyFile = false;
        if (!facts.problem.Ok()) {
            Report(facts.problem);
            if (exitCode == 0) exitCode = facts.problem.code;
        }
    }
    listing.packages = ReadPackageListing(set, contents);
    if (!listing.packages.problem.Ok()) {
        // A file that is missing has been reported with the files; a packed list that does not
        // expand is found only here.
        const std::size_t at = static_cast<std::size_t>(listing.packages.file - &contents.files[0]);
        // An entry that --include leaves out has empty facts and has not been reported, so its
        // failure has to be reported here. For an included one, a problem in its facts means that
        // a message and an exit code have already been given.
        const bool reported = contents.files[at].included && !listing.facts[at].problem.Ok();
        if (!reported) {
            Report(listing.packages.problem);
            if (exitCode == 0) exitCode = listing.packages.problem.code;
        }
    }

    if (options.json)
        PrintJson(listing, set.ScriptShown());
    else
        PrintText(listing, set.ScriptShown());
    return exitCode;
}

} // namespace mopak2_tool
