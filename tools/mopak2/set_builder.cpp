/*
 * Builds the diskettes of an installation set, as DISK<n> folders or as FAT12 images made with
 * mtools. Build checks the options and opens a work folder, then BuildFromDescription or
 * BuildFromSet fills a SetToWrite with the files to ship. Both pass it to Settle, which repeats
 * Layout and the writing of the script until the script's size stands still, and then to WriteSet,
 * which makes the diskettes in the work folder and renames them into the output. The order of the
 * items matters throughout: those bound to the first diskette come first, because Layout never
 * goes back to an earlier one. A failure travels up as an Outcome and becomes an exit code through
 * Report.
 */
#include "set_builder.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "build_description.h"
#include "diskette_set.h"
#include "file_jobs.h"
#include "lzh_messages.h"
#include "mopak2.h"
#include "platform/hosted/dosfs/diskette_images.h"
#include "platform/hosted/dosfs/dos_path_form.h"
#include "platform/hosted/kernel/charset.h"
#include "platform/shared/ascii_text.h"
#include "set_contents.h"
#include "setup/packages/package_format.h"
#include "setup/shell/script_values.h"
#include "setup/shell/setup_script.h"

namespace mopak2_tool {
namespace {

namespace fs = std::filesystem;

// These three names are taken by the builder on the first diskette; DescribedItems refuses a
// described file that would end up with one of them.
constexpr const char* kScriptName = "SETUP.INI";
constexpr const char* kProgramName = "SETUP.EXE";
constexpr const char* kLibraryName = "MOPAK2.DLL";
// As the target of the library's item it gives MOPAK2.DLL a File<n> entry of its own, so the
// library is installed like a described file.
constexpr const char* kLibraryTarget = "%SYS%MOPAK2.DLL";

// A diskette's room as the FAT12 file system that mformat lays out on it leaves it: the bytes of
// its data area (every cluster free), the size of a cluster, and the entries of the root folder
// (one of them taken by the volume label). A capacity given in bytes has no file system of its
// own: bytes are counted one by one and the folder has no limit.
struct DisketteFormat {
    const char* name;
    std::int64_t imageBytes;
    // Also accepted by ChooseFormat with a K after it, so 1440K means the same as 1.44M.
    int kilobytes; // mformat -f
    std::int64_t dataBytes;
    // Layout charges each file in whole units of this size. It is 1 for a capacity in bytes, which
    // makes Taken return the size unchanged.
    std::int64_t clusterBytes;
    int rootEntries;
};

// The data area is the image less the boot sector, two FATs and the root folder. For 1.44M that is
// 1 + 2 * 9 + 14 = 33 sectors of 512 bytes (224 entries of 32 bytes fill 14 sectors), so 1474560 -
// 16896 = 1457664. A change to one column has to be carried into the others, and the values must
// agree with what mformat lays out for the same -f, or a planned set will not fit its image.
constexpr DisketteFormat kFormats[] = {
    {"360K", 368640, 360, 362496, 1024, 112},     {"720K", 737280, 720, 730112, 1024, 112},
    {"1.2M", 1228800, 1200, 1213952, 512, 224},   {"1.44M", 1474560, 1440, 1457664, 512, 224},
    {"2.88M", 2949120, 2880, 2931712, 1024, 240},
};

// Gives names one spelling before they are compared or used as map keys, so that two names
// differing only in ASCII case meet.
std::string Upper(std::string text) {
    for (char& c : text)
        c = shared::AsciiUpper(c);
    return text;
}

// Names are kept in ANSI inside the set and in the script; this turns them into UTF-8 for messages
// and for paths on the host.
std::string Host(const std::string& ansi) {
    return hosted::ToUtf8(ansi, hosted::Charset::Ansi);
}

std::string Cause(int error) {
    return std::strerror(error);
}

// A file of the set: where its bytes are on the host, its name on the diskette and what the
// script says of it.
struct SetItem {
    std::string name;     // on the diskette (ANSI, capitals)
    std::string hostPath; // its bytes
    std::string origin;   // what the user calls it, for messages
    // Bytes on the diskette, before rounding to clusters. For the script it stays 0 until Settle
    // has seen the first text.
    std::int64_t size = 0;
    // Counted once per entry by InstalledBytes, so it has no effect on TotalSize for an item
    // without entries.
    std::int64_t unpacked = 0; // what an installation writes for each of its entries
    bool packed = false;
    struct timespec stamp {};
    // Counts from 1. Layout takes it as a demand and fails when it cannot be met; it does not move
    // the file elsewhere.
    int wanted = 0;                 // the diskette Disk<n> of the description names (0: any)
    std::string wantedBy;           // "sample.build:12: Disk9" for messages
    bool firstDiskette = false;     // the program, the script, the library and what went with them
    // More than one only in a re-spanned set, where several entries may name the same file; the
    // file is then stored once. The program and the script have none.
    std::vector<int> entries;       // the script's entries that install it (File<n>)
    // Runs parallel to entries where ScriptText reads it: paths[e] belongs to entries[e]. A
    // re-spanned set records only the first entry's target, for PrintPlan, since its script is
    // rewritten and not generated.
    std::vector<std::string> paths; // their targets, in a built script
    // Counts from 1 and is 0 until Layout has run; every round of Settle sets it anew.
    int disk = 0;                   // where the plan puts it
};

// ChooseFormat fills the format part once; Layout resets and refills the rest on each call. The
// two vectors have one element per diskette, with diskette d at index d - 1.
struct Plan {
    DisketteFormat format{};
    bool customBytes = false; // a capacity in bytes: no clusters, no root folder limit
    int diskettes = 0;
    std::vector<std::int64_t> used; // bytes taken on each diskette (whole clusters)
    std::vector<int> fileCounts;
};

// Rounds up to whole clusters: 1000 bytes in clusters of 512 take (1000 + 511) / 512 = 2 clusters,
// 1024 bytes. An empty file takes no room, though it still uses a folder entry.
std::int64_t Taken(const Plan& plan, std::int64_t size) {
    const std::int64_t cluster = plan.format.clusterBytes;
    return (size + cluster - 1) / cluster * cluster;
}

// Puts the items onto diskettes in their order: each on the diskette the one before it went on
// when it fits there, else on the next; the first-diskette items first. A failure is 18 (or 17
// for a Disk<n> below the diskette the files before it fill).
Outcome Layout(std::vector<SetItem>& items, Plan& plan) {
    const std::int64_t room = plan.format.dataBytes;
    // 0 stands for no limit, as with a capacity in bytes. A 1.44M diskette has 224 entries, so 223
    // files.
    const int entries = plan.customBytes ? 0 : plan.format.rootEntries - 1; // the label's entry
    // Everything is started afresh because Settle calls this once per round with a changed script
    // size; counts left from the round before would be added twice.
    plan.diskettes = 1;
    plan.used.assign(1, 0);
    plan.fileCounts.assign(1, 0);
    // Opens the next diskette. From then on the earlier ones are closed: their free bytes are not
    // offered to later items, which keeps the files in the order of the script.
    auto next = [&] {
        ++plan.diskettes;
        plan.used.push_back(0);
        plan.fileCounts.push_back(0);
    };
    for (SetItem& item : items) {
        const std::int64_t need = Taken(plan, item.size);
        // Checked against an empty diskette first, so that after a later next() the item is
        // certain to fit.
        if (need > room)
            return Failure(EXIT_DOES_NOT_FIT,
                           item.origin + ": " + std::to_string(item.size) + " bytes as " +
                               Host(item.name) + " do not fit on one diskette of " +
                               plan.format.name + " (" + std::to_string(room) +
                               " bytes), and a file is never split across diskettes");
        // Only reached when an earlier item has already opened a second diskette, hence the need
        // for the first-diskette items to lead the list.
        if (item.firstDiskette && plan.diskettes > 1)
            return Failure(EXIT_DOES_NOT_FIT,
                           item.origin + ": must go on the first diskette, which is full");
        if (item.wanted > 0) {
            // A file may ask for the current diskette or a later one, but not for one already
            // closed. With diskette 3 being filled, Disk2 fails and Disk3 or Disk5 go on.
            if (item.wanted < plan.diskettes)
                return Failure(EXIT_BAD_DESCRIPTION,
                               item.wantedBy + ": puts " + Host(item.name) + " on diskette " +
                                   std::to_string(item.wanted) + ", but the files before it fill " +
                                   "diskettes up to " + std::to_string(plan.diskettes) +
                                   " (the diskettes are filled in the script's order)");
            // Moves forward to the diskette asked for. From diskette 1 to a wanted 3 this opens 2
            // and 3, and 2 stays empty, since nothing goes back to it.
            while (plan.diskettes < item.wanted)
                next();
        }
        // Asks about the diskette current at the moment of the call, so it has to come after the
        // loop above has moved on.
        auto fits = [&] {
            const std::size_t d = static_cast<std::size_t>(plan.diskettes - 1);
            return plan.used[d] + need <= room && (entries == 0 || plan.fileCounts[d] < entries);
        };
        if (!fits()) {
            // A file tied to this diskette may not slip to the next one as an ordinary file does.
            // The failure reports the bytes left, so the user can see by how much it misses.
            if (item.wanted == plan.diskettes)
                return Failure(EXIT_DOES_NOT_FIT,
                               item.wantedBy + ": " + Host(item.name) + " (" +
                                   std::to_string(item.size) + " bytes) does not fit on diskette " +
                                   std::to_string(item.wanted) + ", which has " +
                                   std::to_string(room - plan.used.back()) + " bytes left");
            if (item.firstDiskette)
                return Failure(EXIT_DOES_NOT_FIT,
                               item.origin + ": must go on the first diskette, which is full");
            next();
        }
        item.disk = plan.diskettes;
        // The rounded size is added, not the file's own, so that used compares directly with the
        // data area.
        plan.used.back() += need;
        ++plan.fileCounts.back();
    }
    return {};
}

// Two files of one name on one diskette: the second would replace the first.
Outcome NamesMeet(const std::vector<SetItem>& items, bool anywhere) {
    // With anywhere set, all items share the key part 0 and a name may occur once in the whole
    // set; BuildFromDescription asks this before any diskette is assigned. Without it the diskette
    // is part of the key, so the check needs the final layout, as in BuildFromSet.
    std::map<std::pair<int, std::string>, const SetItem*> seen;
    for (const SetItem& item : items) {
        // emplace leaves the earlier item in place when the key exists, so the message can name
        // both files.
        auto [at, fresh] =
            seen.emplace(std::pair{anywhere ? 0 : item.disk, Upper(item.name)}, &item);
        if (!fresh)
            return Failure(anywhere ? EXIT_BAD_DESCRIPTION : EXIT_DOES_NOT_FIT,
                           item.origin + ": is named " + Host(item.name) + " on diskette " +
                               std::to_string(item.disk) + ", as " + at->second->origin +
                               " is; one diskette holds one file of a name");
    }
    return {};
}

// Parses --capacity.
Outcome ChooseFormat(const BuildOptions& options, Plan& plan) {
    std::string wanted = Upper(options.capacity);
    // Drops one B after a size, so 1.44MB becomes 1.44M. A text ending in BB keeps both and is
    // refused further down.
    if (wanted.size() > 1 && wanted.back() == 'B' && wanted[wanted.size() - 2] != 'B')
        wanted.pop_back(); // 1.44MB
    // A standard size may be given as its name, in kilobytes or as the bytes of the whole image.
    // Thus 1474560 selects the 1.44M file system with its clusters and 223 files, and is not taken
    // as a plain count of bytes.
    for (const DisketteFormat& format : kFormats)
        if (wanted == Upper(format.name) || wanted == std::to_string(format.kilobytes) + "K" ||
            wanted == std::to_string(format.imageBytes)) {
            plan.format = format;
            return {};
        }
    // At most ten digits reach stoll, so the largest value, 9999999999, is well within 64 bits and
    // the conversion cannot throw.
    if (!wanted.empty() && wanted.size() <= 10 &&
        wanted.find_first_not_of("0123456789") == std::string::npos) {
        const std::int64_t bytes = std::stoll(wanted);
        if (bytes < 1024)
            return Failure(EXIT_USAGE, "--capacity " + options.capacity +
                                           ": a diskette holds at least 1024 bytes");
        // mformat needs one of the standard sizes, so a free count of bytes serves folders only.
        if (options.images)
            return Failure(EXIT_USAGE, "--capacity " + options.capacity +
                                           ": an image has the size of a diskette: 360K, 720K, "
                                           "1.2M, 1.44M or 2.88M");
        // A cluster of 1 byte makes the rounding in Taken vanish, and the whole capacity counts as
        // data area. The name is empty, which is why FormatName writes the bytes instead.
        plan.format = DisketteFormat{"", bytes, 0, bytes, 1, 0};
        plan.customBytes = true;
        return {};
    }
    return Failure(EXIT_USAGE, "--capacity " + options.capacity +
                                   ": is 360K, 720K, 1.2M, 1.44M, 2.88M or a size in bytes");
}

std::string FormatName(const Plan& plan) {
    return plan.customBytes ? std::to_string(plan.format.dataBytes) + " bytes"
                            : std::string(plan.format.name);
}

// The folder the set is made in before it is put in place, removed again unless kept.
class WorkFolder {
  public:
    // Takes with it everything still inside: packed files, the script, diskettes not yet placed
    // and, after a build with -f, the old ones that were replaced. The error code form of
    // remove_all is used so that a failure here does not throw out of a destructor.
    ~WorkFolder() {
        if (path_.empty()) return;
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // For a real build the folder is made inside the output, so that WriteSet can put diskettes in
    // place by rename, which works only within one file system.
    Outcome Create(const std::string& beside) {
        // mkdtemp replaces the X characters in this buffer, so it must be a writable string of our
        // own; afterwards it holds the real path.
        std::string pattern = beside + "/.mopak2-build.XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            return Failure(LZH_NO_TARGET,
                           beside + ": a work folder cannot be made in it (" + Cause(errno) + ")");
        // Set only after success; an empty path_ tells the destructor that there is nothing to
        // remove.
        path_ = pattern;
        return {};
    }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

// CheckSource does the checking and fills info. The message gets the option or the place in the
// description in front of it, unless shown is just the path.
Outcome Stat(const std::string& path, const std::string& shown, struct stat& info) {
    Outcome checked = CheckSource(path, info);
    if (!checked.Ok() && shown != path) checked.message = shown + ": " + checked.message;
    return checked;
}

// Keeps the newer of two times, comparing nanoseconds only when the seconds are equal.
void Later(struct timespec& newest, const struct timespec& stamp) {
    if (stamp.tv_sec > newest.tv_sec ||
        (stamp.tv_sec == newest.tv_sec && stamp.tv_nsec > newest.tv_nsec))
        newest = stamp;
}

// The default MOPAK2.DLL of a set: the shared library of the tool's own build or installation,
// libmopak2.so beside the program (the build tree) or in ../lib (an installation). The tool
// carries the codec in itself and loads no library, so it looks for the file.
std::string OwnLibrary() {
    char self[4096];
    // readlink does not end the text with a zero byte, so the string is built from the returned
    // length.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return {};
    const std::string folder = FolderOf(std::string(self, static_cast<std::size_t>(length)));
    // The build tree comes first: a library beside the program wins over an installed one.
    for (const std::string& candidate :
         {folder + "/libmopak2.so", folder + "/../lib/libmopak2.so"}) {
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return candidate;
    }
    // An empty result is no error here; FirstDisketteItems turns it into the request to name the
    // library with --library.
    return {};
}

// The name a file gets on the diskette: its own name in capitals; a packed one ends in _ (the
// last letter of a three-letter extension replaced, else _ added).
std::string DisketteName(const std::string& hostName, bool packed) {
    // README.TXT becomes README.TX_, FOO.C becomes FOO.C_ and README becomes README._ when packed.
    // The result need not be a valid 8.3 name, for instance with a longer extension;
    // DescribedItems checks that afterwards.
    std::string name = Upper(hostName);
    if (!packed) return name;
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos) return name + "._";
    // Only an extension of exactly three letters has no room for another character, so its last
    // one is given up.
    if (name.size() - dot - 1 == 3) {
        name.back() = '_';
        return name;
    }
    return name + "_";
}

// Writes the package list of the description into path with the installer's own writer.
Outcome WritePackageList(const BuildDescription& description, const std::string& path) {
    // The counts and lengths of the description go into single bytes and fixed tables as they are,
    // so they have to be within the installer's limits before this is called.
    const auto made = setup::MakePackageTablesWithEntries();
    setup::PackageTables* tables = &made->tables;
    for (std::size_t c = 0; c < description.packageHeader.size(); ++c)
        tables->header[c] = static_cast<win::BYTE>(description.packageHeader[c]);
    // Set after the header bytes are copied, because the copy would overwrite the count with
    // whatever the description's header holds there.
    tables->header[setup::kHeaderCountOffset] = static_cast<win::BYTE>(description.packages.size());
    for (std::size_t i = 0; i < description.packages.size(); ++i) {
        const DescribedPackage& package = description.packages[i];
        setup::PackageRecord& record = tables->records[i];
        record.titleLength = static_cast<win::BYTE>(package.title.size());
        std::copy(package.title.begin(), package.title.end(), record.title);
        record.pairCount = static_cast<win::BYTE>(package.pairs.size());
        for (std::size_t k = 0; k < package.pairs.size(); ++k) {
            // Picture and sound k of a package belong together: the first name of a pair goes to
            // pictures, the second to sounds at the same index.
            tables->pictures[i][k]->kind = setup::kPictureKind;
            setup::SetEntryName(*tables->pictures[i][k], package.pairs[k].first);
            tables->sounds[i][k]->kind = 'S';
            setup::SetEntryName(*tables->sounds[i][k], package.pairs[k].second);
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const bool written = out && setup::WritePackageList(
                                    *tables,
                                    [&out](std::span<const win::BYTE> bytes) {
                                        out.write(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<std::streamsize>(bytes.size()));
                                        // Reports the state of the stream after each block, which
                                        // lets the writer learn of a failed write.
                                        return static_cast<bool>(out);
                                    },
                                    [] {});
    // Closing flushes what is still buffered, so the stream is tested once more afterwards; a full
    // disk may show only here.
    out.close();
    if (!written || !out)
        return Failure(LZH_WRITE_FAILED, path + ": the package list cannot be written");
    return {};
}

// A value as the script writes it: quoted when blanks at its ends would otherwise be lost.
std::string ScriptValue(const std::string& value) {
    if (value.empty()) return value;
    const bool blankEnds = value.front() == ' ' || value.front() == '\t' || value.back() == ' ' ||
                           value.back() == '\t';
    // Matching quotes at both ends are taken off when a profile value is read, so a value that
    // really has them needs another pair around it.
    const bool quoteEnds = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                           value.back() == value.front();
    if (!blankEnds && !quoteEnds) return value;
    // The other kind of quote is used when the value holds a double one: a value with a blank in
    // front becomes \"...\", while \"Demo\" with its own quotes is written inside single quotes.
    return value.find('"') == std::string::npos ? "\"" + value + "\"" : "'" + value + "'";
}

// The setup script of a described set (ANSI, lines ending in CR LF).
std::string ScriptText(const BuildDescription& description, const std::vector<SetItem>& items,
                       std::int64_t totalSize) {
    // The text contains the Disk numbers and TotalSize, so its length can change with the layout;
    // Settle calls for it again until it no longer does.
    std::string text;
    auto line = [&text](const std::string& content) { text += content + "\r\n"; };
    line("; Setup script made by mopak2 build from " + NameOf(description.file));
    line("[Requirements]");
    line("Caption=" + ScriptValue(description.caption));
    line("DefaultPath=" + ScriptValue(description.defaultPath));
    line("TotalSize=" + std::to_string(totalSize));
    line("NumGroups=" + std::to_string(description.groups.size()));
    // NumFiles counts entries and not items. The program and the script lie on the diskette
    // without an entry and are therefore not in it.
    int count = 0;
    for (const SetItem& item : items)
        count += static_cast<int>(item.entries.size());
    line("NumFiles=" + std::to_string(count));
    line("NumINI=" + std::to_string(description.inis.size()));
    line("");
    line("[Files]");
    for (const SetItem& item : items)
        for (std::size_t e = 0; e < item.entries.size(); ++e) {
            const std::string n = std::to_string(item.entries[e]);
            line("File" + n + "=" + item.name);
            line("Path" + n + "=" + ScriptValue(item.paths[e]));
            line("Disk" + n + "=" + std::to_string(item.disk));
        }
    // Groups come first, then icons, then INI sections, each in the order of the description, so
    // equal descriptions give equal text.
    for (const auto* list : {&description.groups, &description.icons, &description.inis})
        for (const DescribedSection& section : *list) {
            line("");
            line("[" + section.name + "]");
            for (const DescribedValue& value : section.values)
                line(value.key + "=" + ScriptValue(value.value));
        }
    return text;
}

// The script of an existing set with Disk<n> of each entry set to disks[n] and, when total is
// given, TotalSize set to it; every other byte as it was. Only the first section of a name and
// its first key of a name count, as the profile functions read them.
std::string RewrittenScript(const std::string& text, const std::map<int, int>& disks,
                            std::optional<std::int64_t> total) {
    std::string result;
    std::string section;
    std::map<std::string, int> sectionsSeen;
    bool counting = false; // in the first section of its name
    std::map<std::string, bool> keysSeen;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The line keeps its line feed. A last line without one runs to the end of the text, which
        // leaves the ending of the file as it was.
        end = end == std::string::npos ? text.size() : end + 1;
        std::string lineText = text.substr(start, end - start);
        start = end;
        // Separates the content from its line ending, so that a changed line can get back the very
        // ending it had, CR LF or LF.
        std::size_t contentEnd = lineText.size();
        while (contentEnd > 0 &&
               (lineText[contentEnd - 1] == '\n' || lineText[contentEnd - 1] == '\r'))
            --contentEnd;
        const std::string content = lineText.substr(0, contentEnd);
        const std::string trimmed = std::string(shared::Trim(content));
        if (!trimmed.empty() && trimmed[0] == '[') {
            const std::size_t close = trimmed.find(']');
            // Without a closing bracket, close is npos and the length becomes huge, so substr
            // takes the rest of the line as the name.
            section = Upper(std::string(shared::Trim(trimmed.substr(1, close - 1))));
            // True only the first time a name comes up; a second [Files] section further down is
            // copied through unchanged.
            counting = sectionsSeen[section]++ == 0;
            keysSeen.clear();
        } else if (counting && !trimmed.empty() && trimmed[0] != ';') {
            const std::size_t equals = content.find('=');
            if (equals != std::string::npos) {
                const std::string key = Upper(std::string(shared::Trim(content.substr(0, equals))));
                // Noted for every key, changed or not, so that a repeated Disk3 in the same
                // section stays as it is.
                const bool first = !keysSeen[key];
                keysSeen[key] = true;
                std::optional<std::int64_t> value;
                if (first && section == "FILES" && key.rfind("DISK", 0) == 0) {
                    // The whole key has to match, so Disk1 does not catch Disk10, and a key
                    // spelled Disk01 is not changed.
                    for (const auto& [n, disk] : disks)
                        if (key == "DISK" + std::to_string(n)) value = disk;
                } else if (first && section == "REQUIREMENTS" && key == "TOTALSIZE") {
                    // Without a total this stays empty and the TotalSize line is copied as it is.
                    value = total;
                }
                if (value) {
                    // Keeps the text up to and including the equals sign and replaces all that
                    // follows it. With diskette 2 for entry 3, \"Disk3 = 1\" becomes \"Disk3 =2\",
                    // with its old line ending.
                    result += content.substr(0, equals + 1) + std::to_string(*value) +
                              lineText.substr(contentEnd);
                    continue;
                }
            }
        }
        result += lineText;
    }
    return result;
}

Outcome WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed before the test, since the last buffered bytes are written here and may fail.
    out.close();
    if (!out) return Failure(LZH_WRITE_FAILED, path + ": cannot be written");
    return {};
}

void Stamp(const std::string& path, const struct timespec& stamp) {
    // Sets access and modification time alike, then one fixed mode, so that the result does not
    // depend on the permissions of the sources. Both are attempts only: a failure does not stop
    // the build.
    const struct timespec times[2] = {stamp, stamp};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    ::chmod(path.c_str(), 0644);
}

using ToolRun = hosted::MtoolsRun;

ToolRun RunTool(const std::vector<std::string>& words, const std::vector<std::string>& settings) {
    return hosted::RunMtools(words, settings);
}

Outcome ToolFailure(const std::string& image, const std::string& tool, const ToolRun& run) {
    // Only the first line of the tool's output goes into the message; without a line feed substr
    // takes all of it.
    const std::string line = run.output.substr(0, run.output.find('\n'));
    return Failure(EXIT_IMAGE_NOT_WRITTEN,
                   image + ": cannot be written (" + tool + ": " +
                       (run.started ? (line.empty() ? "failed" : line)
                                    : "cannot be started; mtools is needed for --images") +
                       ")");
}

// FNV-1a over the bytes of a file, for a volume serial derived from the diskette's contents.
void Mix(std::uint32_t& hash, const std::string& bytes) {
    // The hash is carried on from call to call, so the order of the calls counts as well as the
    // bytes. WriteSet supplies the start value; the unsigned product wraps at 32 bits, as FNV-1a
    // wants it.
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 16777619u;
    }
}

std::string ReadAll(const std::string& path) {
    // Reads the bytes unchanged. A file that cannot be opened gives an empty text and no error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Outcome ParseSerial(const std::string& text, std::uint32_t& serial) {
    std::string digits;
    for (char c : text)
        if (c != '-') digits.push_back(c);
    // A dash is accepted only with nine characters and a dash in fifth place, as in 1234-ABCD.
    // Without one, fewer digits do: 12AB is the serial 000012AB.
    if (digits.empty() || digits.size() > 8 ||
        digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos ||
        (text.find('-') != std::string::npos && (text.size() != 9 || text[4] != '-')))
        return Failure(EXIT_USAGE, "--serial " + text +
                                       ": is a volume serial of up to 8 hexadecimal digits "
                                       "(1234ABCD or 1234-ABCD)");
    // Eight hexadecimal digits at most were let through, so the value always fits 32 bits.
    serial = static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
    return {};
}

// The names in OUTPUT that a set of diskettes takes: DISK<n> folders or disk<n>.img images, in
// any case.
std::vector<std::string> DiskettesIn(const std::string& output) {
    // The result is empty also when the folder cannot be opened, so an output that does not exist
    // counts as holding no diskettes.
    std::vector<std::string> found;
    DIR* folder = ::opendir(output.c_str());
    if (folder == nullptr) return found;
    while (const dirent* entry = ::readdir(folder)) {
        std::string name = Upper(entry->d_name);
        // Takes off the ending of an image so that disk1.img and DISK1 pass through the same test.
        if (name.size() > 4 && name.substr(name.size() - 4) == ".IMG") name.resize(name.size() - 4);
        // More than four characters are required, so a bare DISK does not count; DISK12 does and
        // DISK1A does not.
        if (name.size() > 4 && name.rfind("DISK", 0) == 0 &&
            name.find_first_not_of("0123456789", 4) == std::string::npos)
            found.push_back(entry->d_name);
    }
    ::closedir(folder);
    std::sort(found.begin(), found.end());
    return found;
}

// The set as it is to be written: its items in order (those of the first diskette first), the
// script's text and where it goes, the time stamp of what the build makes itself.
struct SetToWrite {
    std::vector<SetItem> items;
    // Stays right because items are only appended after the script has been put in.
    std::size_t scriptItem = 0; // the index of SETUP.INI among them
    std::string origin;         // the description or the set, for the summary
    std::int64_t totalSize = 0;
    // The time given to the script, the package list and the images, and passed to mtools, in
    // place of the time of the build.
    struct timespec stamp {};
};

std::string ShownDisk(const BuildOptions& options, int number) {
    return options.images ? "disk" + std::to_string(number) + ".img"
                          : "DISK" + std::to_string(number);
}

// Needs a finished layout. Only the first entry and target of an item are shown, even when several
// entries install it.
void PrintPlan(const BuildOptions& options, const SetToWrite& set, const Plan& plan) {
    std::printf("build: %s onto %d diskette%s of %s%s\n", set.origin.c_str(), plan.diskettes,
                plan.diskettes == 1 ? "" : "s", FormatName(plan).c_str(),
                plan.customBytes ? ""
                                 : (" (" + std::to_string(plan.format.dataBytes) + " bytes in " +
                                    std::to_string(plan.format.clusterBytes) + "-byte clusters, " +
                                    std::to_string(plan.format.rootEntries - 1) + " files)")
                                       .c_str());
    for (int d = 1; d <= plan.diskettes; ++d) {
        std::printf("  diskette %d (%s)\n", d, ShownDisk(options, d).c_str());
        for (const SetItem& item : set.items) {
            if (item.disk != d) continue;
            std::string what = item.entries.empty() ? "" : "File" + std::to_string(item.entries[0]);
            std::string target = item.paths.empty() ? "" : Host(item.paths[0]);
            // Compares addresses, which works because the loop runs over the very elements of
            // set.items.
            if (&item == &set.items[set.scriptItem]) target = "(the setup script)";
            if (item.entries.empty() && target.empty()) target = "(not installed)";
            std::printf("    %-12s %-6s %10lld  %10lld  %s\n", Host(item.name).c_str(),
                        item.packed ? "packed" : "plain", static_cast<long long>(item.size),
                        static_cast<long long>(item.unpacked), target.c_str());
        }
        const std::size_t i = static_cast<std::size_t>(d - 1);
        // The bytes taken are whole clusters, so their sum can be larger than the sizes listed
        // above it.
        std::printf("    %d files, %lld bytes taken, %lld bytes left\n", plan.fileCounts[i],
                    static_cast<long long>(plan.used[i]),
                    static_cast<long long>(plan.format.dataBytes - plan.used[i]));
    }
    std::printf("  TotalSize %lld\n", static_cast<long long>(set.totalSize));
}

// Writes the diskettes into work, then puts them into output.
Outcome WriteSet(const BuildOptions& options, SetToWrite& set, const Plan& plan,
                 const std::string& work, const std::string& output) {
    // Works in two stages: all diskettes are completed in the work folder, and only then is the
    // output touched. An error while copying or formatting therefore leaves the old diskettes
    // where they are.
    std::uint32_t serial = 0;
    const bool serialGiven = !options.serial.empty();
    if (serialGiven) {
        Outcome parsed = ParseSerial(options.serial, serial);
        if (!parsed.Ok()) return parsed;
    }
    std::vector<std::string> made;
    for (int d = 1; d <= plan.diskettes; ++d) {
        const std::string folder = work + "/DISK" + std::to_string(d);
        if (::mkdir(folder.c_str(), 0755) != 0)
            return Failure(LZH_NO_TARGET, folder + ": cannot be made (" + Cause(errno) + ")");
        std::vector<std::string> files;
        std::uint32_t hash = 2166136261u;
        // The number goes in first, so that the serial depends on the diskette's place in the set
        // and not on its contents alone.
        Mix(hash, std::to_string(d));
        for (const SetItem& item : set.items) {
            if (item.disk != d) continue;
            const std::string path = folder + "/" + Host(item.name);
            std::error_code failed;
            fs::copy_file(item.hostPath, path, failed);
            if (failed)
                return Failure(LZH_NO_TARGET, item.origin + ": cannot be copied to " + path + " (" +
                                                  failed.message() + ")");
            // Done before mcopy runs, whose -m carries the modification time of the copy into the
            // image.
            Stamp(path, item.stamp);
            files.push_back(path);
            // Reading every file back is needed only for a derived serial, so it is left out for
            // folders and for a serial the user gave.
            if (options.images && !serialGiven) {
                Mix(hash, item.name);
                Mix(hash, ReadAll(path));
            }
        }
        if (!options.images) {
            // For folders the diskette is finished here; the rest of the loop makes the image out
            // of the same folder.
            made.push_back(folder);
            continue;
        }
        const std::string image = work + "/disk" + std::to_string(d) + ".img";
        // A volume label has 11 characters. Build allows at most 9 before the number, which leaves
        // two digits.
        std::string label = Upper(options.label) + std::to_string(d);
        char serialText[16];
        // A given serial counts up with the diskettes: 1234ABCD for the first, 1234ABCE for the
        // second.
        std::snprintf(serialText, sizeof serialText, "%08" PRIX32,
                      serialGiven ? serial + static_cast<std::uint32_t>(d - 1) : hash);
        // Gives mtools a fixed clock, so the times it writes itself come from the sources and
        // repeated builds can agree.
        const std::vector<std::string> settings = {"SOURCE_DATE_EPOCH=" +
                                                   std::to_string(set.stamp.tv_sec)};
        ToolRun formatted = RunTool({"mformat", "-C", "-f", std::to_string(plan.format.kilobytes),
                                     "-v", label, "-N", serialText, "-i", image, "::"},
                                    settings);
        if (formatted.status != 0) return ToolFailure(ShownDisk(options, d), "mformat", formatted);
        // A diskette that was skipped to reach a Disk<n> has no files. mcopy would have nothing to
        // copy, so the image is only formatted.
        if (!files.empty()) {
            std::vector<std::string> copy = {"mcopy", "-m", "-i", image};
            copy.insert(copy.end(), files.begin(), files.end());
            copy.push_back("::");
            ToolRun copied = RunTool(copy, settings);
            if (copied.status != 0) return ToolFailure(ShownDisk(options, d), "mcopy", copied);
        }
        Stamp(image, set.stamp);
        made.push_back(image);
    }

    // In place: the old diskettes (with -f) are moved into the work folder first, which removes
    // them at the end; a failure then puts them back.
    std::vector<std::pair<std::string, std::string>> movedAside;
    // Takes the moves back in reverse order. The names in the output must be free again before it
    // runs.
    auto restore = [&] {
        for (auto it = movedAside.rbegin(); it != movedAside.rend(); ++it)
            ::rename(it->second.c_str(), it->first.c_str());
    };
    const std::string aside = work + "/replaced";
    if (options.force) {
        ::mkdir(aside.c_str(), 0755);
        for (const std::string& old : DiskettesIn(output)) {
            const std::string from = output + "/" + old;
            const std::string to = aside + "/" + old;
            if (::rename(from.c_str(), to.c_str()) != 0) {
                // Saved first, because the renames in restore may change errno before the message
                // is put together.
                const int error = errno;
                restore();
                return Failure(LZH_NO_TARGET, from + ": cannot be replaced (" + Cause(error) + ")");
            }
            movedAside.emplace_back(from, to);
        }
    }
    std::vector<std::string> placed;
    for (const std::string& from : made) {
        const std::string to = output + "/" + NameOf(from);
        // RENAME_NOREPLACE makes the check and the move one step. Something of that name that
        // turned up since Build looked is reported and not overwritten, not even an empty folder,
        // which a plain rename would replace.
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
            const int error = errno;
            // The new diskettes go back into the work folder before the old ones return, since
            // both use the same names; WorkFolder then removes them.
            for (const std::string& done : placed)
                ::rename((output + "/" + NameOf(done)).c_str(), done.c_str());
            restore();
            return Failure(error == EEXIST ? EXIT_TARGET_EXISTS : LZH_NO_TARGET,
                           to + (error == EEXIST ? ": already exists (give -f to replace it)"
                                                 : ": cannot be made (" + Cause(error) + ")"));
        }
        // The path in the work folder is kept, as it serves both as the place to go back to and,
        // through NameOf, as the name in the output.
        placed.push_back(from);
    }
    return {};
}

// Lays the set out; the script's size (and so TotalSize and the Disk numbers) settled in a few
// rounds, since each depends on the others.
Outcome Settle(SetToWrite& set, Plan& plan, const std::function<std::string()>& script) {
    // No text has this length, so the first round can never count as settled.
    std::int64_t lastSize = -1;
    // Suppose the first round, laid out with a script of 0 bytes, gives a text of 900. The second
    // is laid out with 900; if its text is 900 bytes again, layout and text agree and it is
    // written. If a Disk number or TotalSize gained a digit, it is 901 and another round follows.
    // The limit ends a case where the size keeps switching.
    for (int round = 0; round < 8; ++round) {
        Outcome laid = Layout(set.items, plan);
        if (!laid.Ok()) return laid;
        const std::string text = script();
        SetItem& item = set.items[set.scriptItem];
        // Equal length means that the plan just made already reckoned with this size, so the Disk
        // numbers in the text are those of the final plan.
        if (static_cast<std::int64_t>(text.size()) == lastSize) {
            Outcome written = WriteText(item.hostPath, text);
            if (!written.Ok()) return written;
            return {};
        }
        lastSize = static_cast<std::int64_t>(text.size());
        item.size = lastSize;
        item.unpacked = lastSize;
    }
    return Failure(EXIT_DOES_NOT_FIT, "the setup script's size does not settle");
}

// The script has no entries, so the loop gives nothing for it and its size is added once at the
// end. That makes TotalSize depend on the script's own length, one of the reasons for the rounds
// in Settle.
std::int64_t InstalledBytes(const SetToWrite& set) {
    std::int64_t total = 0;
    for (const SetItem& item : set.items)
        total += item.unpacked * static_cast<std::int64_t>(item.entries.size());
    return total + set.items[set.scriptItem].size;
}

// Packs source into a new file in work; its size.
Outcome Pack(const BuildOptions& options, const std::string& source, const std::string& shown,
             const std::string& work, int number, SetItem& item) {
    // From here on the item's bytes are the packed file. The caller must have set name, which the
    // messages show, and unpacked, since size is replaced by the packed size.
    item.hostPath = work + "/packed-" + std::to_string(number);
    LzhRun run;
    Outcome ran =
        RunLzh(source, item.hostPath, "E", RunNames{shown, Host(item.name)}, options.quiet, run);
    if (!ran.Ok()) return ran;
    item.size = run.targetSize;
    return {};
}

// Puts in the program, if one was given, then the script, then the library. It has to be called
// before ordinary files are added, as Layout needs these items at the front.
Outcome FirstDisketteItems(const BuildOptions& options, SetToWrite& set, const std::string& work,
                           bool withLibrary) {
    if (!options.program.empty()) {
        SetItem program;
        struct stat info {};
        Outcome checked = Stat(options.program, "--setup-exe", info);
        if (!checked.Ok()) return checked;
        program.name = kProgramName;
        program.hostPath = options.program;
        program.origin = options.program;
        program.size = info.st_size;
        program.stamp = info.st_mtim;
        // No targets are set for the program, so it gets no File<n> entry and is not counted in
        // TotalSize.
        program.firstDiskette = true;
        set.items.push_back(program);
    }
    SetItem script;
    script.name = kScriptName;
    // Only a place for now: Settle writes the file once the text is final, and sets the size on
    // the way.
    script.hostPath = work + "/script";
    script.origin = "the setup script";
    script.firstDiskette = true;
    // Taken before the push, so it is the index the script is about to get: 0, or 1 behind a
    // program.
    set.scriptItem = set.items.size();
    set.items.push_back(script);
    if (!withLibrary) return {};
    const std::string library = options.library.empty() ? OwnLibrary() : options.library;
    if (library.empty())
        return Failure(EXIT_USAGE, "the library to ship cannot be found (no libmopak2.so beside "
                                   "the program or in ../lib): name it with --library");
    SetItem item;
    struct stat info {};
    Outcome checked = Stat(library, "--library", info);
    if (!checked.Ok()) return checked;
    item.name = kLibraryName;
    item.hostPath = library;
    item.origin = library;
    item.size = info.st_size;
    // Shipped plain, so what is installed is as large as what lies on the diskette.
    item.unpacked = info.st_size;
    item.stamp = info.st_mtim;
    item.firstDiskette = true;
    item.paths = {kLibraryTarget};
    set.items.push_back(item);
    return {};
}

// A source as the description names it, relative to the description's folder.
std::string SourcePath(const BuildDescription& description, const std::string& source) {
    // An absolute source is used as it stands. The source must not be empty, because its first
    // character is read.
    if (source.front() == '/' || description.folder == ".") return source;
    return description.folder + "/" + source;
}

// The files of a wildcard's folder whose names it matches, in byte order.
std::vector<std::string> Matches(const std::string& pattern) {
    // Only the last part of the path may hold wildcards; the folder is opened by its literal name.
    const std::string folder = FolderOf(pattern);
    const std::string name = NameOf(pattern);
    std::vector<std::string> found;
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) return found;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string candidate = entry->d_name;
        if (candidate == "." || candidate == "..") continue;
        // FNM_PERIOD keeps * and ? from matching a leading dot, so hidden files come along only
        // when the pattern itself begins with a dot.
        if (::fnmatch(name.c_str(), candidate.c_str(), FNM_PERIOD) != 0) continue;
        struct stat info {};
        const std::string path = folder + "/" + candidate;
        // stat follows links, so a link to a regular file is accepted; folders and devices are
        // passed over.
        if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) found.push_back(path);
    }
    ::closedir(directory);
    // readdir gives no fixed order. Sorting keeps the entry numbers and the layout the same from
    // one build to the next.
    std::sort(found.begin(), found.end());
    return found;
}

// Turns each described file into items, one for every file a wildcard matches, and appends them in
// the order of the description. Each is checked and, if asked for, packed here, so the sizes
// Layout sees are the final ones. set.stamp has to be set before, since the package list takes it.
Outcome DescribedItems(const BuildOptions& options, const BuildDescription& description,
                       const std::string& work, SetToWrite& set) {
    const std::string rule = description.file + ":";
    int number = 0;
    for (const DescribedFile& file : description.files) {
        const std::string at = rule + std::to_string(file.line) + ": ";
        const std::string n = std::to_string(file.entry);
        std::vector<std::string> sources;
        if (file.packageList.empty()) {
            const std::string pattern = SourcePath(description, file.source);
            if (NameOf(file.source).find_first_of("*?") != std::string::npos) {
                sources = Matches(pattern);
                if (sources.empty())
                    return Failure(EXIT_BAD_DESCRIPTION,
                                   at + "Source" + n + ": " + file.source + " matches no file");
            } else {
                sources.push_back(pattern);
            }
        } else {
            // An empty source marks the package list, which is made here and not read from the
            // user's files; the two tests on source.empty() below depend on it.
            sources.push_back("");
        }
        for (const std::string& source : sources) {
            SetItem item;
            item.packed = file.packed;
            item.wanted = file.disk;
            item.wantedBy = at + "Disk" + n;
            std::string unpackedName;
            if (source.empty()) {
                item.origin = "the package list (Packages" + n + ")";
                item.hostPath = work + "/packages-" + std::to_string(++number);
                Outcome written = WritePackageList(description, item.hostPath);
                if (!written.Ok()) return written;
                item.stamp = set.stamp;
                unpackedName = file.name;
                item.name = file.name;
            } else {
                item.origin = source;
                struct stat info {};
                Outcome checked = Stat(source, at + "Source" + n, info);
                if (!checked.Ok()) return checked;
                item.stamp = info.st_mtim;
                std::optional<std::string> ansi =
                    hosted::FromUtf8(NameOf(source), hosted::Charset::Ansi);
                if (!ansi)
                    return Failure(EXIT_BAD_DESCRIPTION,
                                   at + source +
                                       ": the name has characters outside the Windows character "
                                       "set");
                // Kept apart from the name on the diskette, because the installed file should not
                // get the underscore of a packed one.
                unpackedName = Upper(*ansi);
                item.name = file.name.empty() ? DisketteName(*ansi, file.packed) : file.name;
                item.unpacked = info.st_size;
                item.hostPath = source;
                item.size = info.st_size;
            }
            // Applies to names made up from the host name as well as to given ones; only the first
            // kind gets the advice to set Name<n>.
            const std::string problem = DosNameProblem(item.name);
            if (!problem.empty())
                return Failure(EXIT_BAD_DESCRIPTION,
                               at + item.origin + ": " + Host(item.name) +
                                   " is no DOS 8.3 name for the diskette (" + problem + ")" +
                                   (file.name.empty() ? "; give one with Name" + n : ""));
            if (item.name.size() > static_cast<std::size_t>(setup::kFileNameCapacity))
                return Failure(EXIT_BAD_DESCRIPTION, at + "File: at most 14 characters");
            // The ending _ and packing must go together in both directions: README.TX_ has to be
            // packed and README.TXT has to be plain.
            if (item.packed != (item.name.back() == '_'))
                return Failure(EXIT_BAD_DESCRIPTION,
                               at + item.origin + ": " + Host(item.name) +
                                   (item.packed ? " is packed, so its name on the diskette ends "
                                                  "in _, which marks a packed file"
                                                : " is plain, but its name on the diskette ends "
                                                  "in _, which marks a packed file"));
            for (const char* reserved : {kScriptName, kProgramName, kLibraryName})
                if (item.name == reserved)
                    return Failure(EXIT_BAD_DESCRIPTION,
                                   at + item.origin + ": " + reserved +
                                       " is a name the builder gives the first diskette itself "
                                       "(the script, the program, the library)");
            std::string target = file.path;
            // A target that is a folder is completed with the unpacked name, so README.TXT shipped
            // as README.TX_ is still installed as README.TXT. With a wildcard each file gets its
            // own name there.
            if (IsFolderTarget(target)) target += unpackedName;
            const std::string targetProblem = TargetProblem(target);
            if (!targetProblem.empty())
                return Failure(EXIT_BAD_DESCRIPTION, at + "Path" + n + ": " + Host(target) +
                                                         " is no target the installer writes (" +
                                                         targetProblem + ")");
            item.paths = {target};
            // The list was written above, so its size is known only now. It has to be read before
            // the test for an empty packed file and before Pack.
            if (source.empty()) {
                struct stat info {};
                ::stat(item.hostPath.c_str(), &info);
                item.unpacked = info.st_size;
                item.size = info.st_size;
            }
            if (item.packed && item.unpacked == 0)
                return Failure(LZH_EMPTY_SOURCE,
                               at + item.origin + ": is empty; ship it plain (Packed" + n +
                                   "=no): a packed file of no bytes saves nothing");
            if (item.packed) {
                // A copy is needed, since Pack replaces item.hostPath with the path of its result
                // while it still reads the source.
                const std::string from = item.hostPath;
                Outcome packed = Pack(options, from, item.origin, work, ++number, item);
                if (!packed.Ok()) return packed;
            }
            set.items.push_back(item);
        }
    }
    return {};
}

// Gathers in a fixed order: the time stamp, the first-diskette items, the described files, the
// entry numbers, and then the layout. Each step uses what the one before it left in set.
int BuildFromDescription(const BuildOptions& options, const std::string& descriptionPath,
                         const std::string& output, const std::string& work, Plan& plan) {
    BuildDescription description;
    Outcome read = ReadBuildDescription(descriptionPath, description);
    if (!read.Ok()) return Report(read);
    SetToWrite set;
    set.origin = descriptionPath;
    struct stat info {};
    if (::stat(descriptionPath.c_str(), &info) == 0) set.stamp = info.st_mtim;
    // The stamp of what the build makes (the script, the package list, the volume labels): the
    // newest of the description and its sources, so that the same inputs give the same set.
    for (const DescribedFile& file : description.files) {
        // The package list has no source of its own; its content comes from the description, whose
        // time is already counted.
        if (file.source.empty()) continue;
        const std::string pattern = SourcePath(description, file.source);
        std::vector<std::string> sources =
            NameOf(file.source).find_first_of("*?") != std::string::npos
                ? Matches(pattern)
                : std::vector<std::string>{pattern};
        // A source that cannot be read is passed over here. DescribedItems goes over the same
        // sources again and reports it with its place in the description.
        for (const std::string& source : sources)
            if (::stat(source.c_str(), &info) == 0) Later(set.stamp, info.st_mtim);
    }
    Outcome first = FirstDisketteItems(options, set, work, true);
    if (!first.Ok()) return Report(first);
    Outcome described = DescribedItems(options, description, work, set);
    if (!described.Ok()) return Report(described);
    int entry = 0;
    // Numbers only the items with a target, without gaps. The library comes before the described
    // files and so becomes File1, the first described file File2. The numbers must be there before
    // Settle, which counts and writes them.
    for (SetItem& item : set.items)
        if (!item.paths.empty()) item.entries = {++entry};
    set.items[set.scriptItem].stamp = set.stamp;
    // In a built set a name may occur once on all diskettes together, so this can be checked
    // before the layout.
    Outcome names = NamesMeet(set.items, true);
    if (!names.Ok()) return Report(names);
    Outcome settled = Settle(set, plan, [&] {
        // Worked out before the text, which contains it, and again in every round, because the
        // script's size is part of it.
        set.totalSize = InstalledBytes(set);
        return ScriptText(description, set.items, set.totalSize);
    });
    if (!settled.Ok()) return Report(settled);
    if (options.dryRun || options.verbose) PrintPlan(options, set, plan);
    // The plan is complete at this point, packed sizes included, as the files have really been
    // packed in the work folder.
    if (options.dryRun) return 0;
    Outcome written = WriteSet(options, set, plan, work, output);
    if (!written.Ok()) return Report(written);
    if (!options.quiet)
        std::printf("build: %s: %d files on %d diskette%s of %s in %s, TotalSize %lld\n",
                    descriptionPath.c_str(), entry, plan.diskettes, plan.diskettes == 1 ? "" : "s",
                    FormatName(plan).c_str(), output.c_str(),
                    static_cast<long long>(set.totalSize));
    return 0;
}

// Spreads an existing set over diskettes of another size. The files are taken over as they are,
// packed or plain, and of the script only the Disk numbers and, where it was exact, TotalSize
// change.
int BuildFromSet(const BuildOptions& options, const std::string& output, const std::string& work,
                 Plan& plan) {
    DisketteSet old;
    Outcome opened = old.Open(options.fromSet, options.diskettes);
    if (!opened.Ok()) return Report(opened);
    SetContents contents;
    Outcome read = ReadSetContents(old, SetOptions{}, contents);
    if (!read.Ok()) return Report(read);
    const std::string scriptText = ReadAll(old.ScriptPath());

    SetToWrite set;
    set.origin = old.ScriptShown();
    struct stat scriptInfo {};
    ::stat(old.ScriptPath().c_str(), &scriptInfo);
    set.stamp = scriptInfo.st_mtim;
    // Default options and no library: the program and the library come from the old set, as listed
    // files or as extras of diskette 1, and must not be added a second time.
    Outcome first = FirstDisketteItems(BuildOptions{}, set, work, false);
    if (!first.Ok()) return Report(first);
    set.items[set.scriptItem].stamp = set.stamp;

    // Each file of the old set once, in the order of the entries that first name it.
    std::map<std::pair<int, std::string>, std::size_t> units;
    std::vector<SetItem> files;
    for (const SetFile& file : contents.files) {
        const std::pair<int, std::string> key{file.disk, Upper(file.name)};
        auto known = units.find(key);
        if (known != units.end()) {
            // A further entry for a known file adds only its number. The file is stored once, and
            // later all its entries get the same new diskette.
            files[known->second].entries.push_back(file.entry);
            continue;
        }
        DisketteFile found;
        Outcome had = old.Find(file.disk, file.name, found);
        if (!had.Ok()) return Report(had);
        SetItem item;
        item.name = file.name;
        item.hostPath = found.path;
        item.origin = found.shown;
        item.size = found.info.st_size;
        item.packed = file.packed;
        // For a packed file the installed size is read from its header, so nothing is unpacked to
        // find it.
        item.unpacked = file.packed ? PackedHeaderSize(found.path) : found.info.st_size;
        item.stamp = found.info.st_mtim;
        item.entries = {file.entry};
        item.paths = {file.targetValue};
        units[key] = files.size();
        files.push_back(item);
    }
    // What else diskette 1 holds (the program, notes) stays on diskette 1; what other diskettes
    // hold beyond the script's files is left out.
    for (int d = 1; d <= contents.diskettes; ++d) {
        std::string folder;
        if (!old.Folder(d, folder).Ok()) continue;
        DIR* directory = ::opendir(folder.c_str());
        if (directory == nullptr) continue;
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(directory))
            names.push_back(entry->d_name);
        ::closedir(directory);
        // Sorted so that the extras, whose order decides the layout, do not depend on readdir.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const std::string path = folder + "/" + name;
            struct stat info {};
            if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
            std::optional<std::string> ansi = hosted::FromUtf8(name, hosted::Charset::Ansi);
            // A name that has no ANSI form is used with the bytes it has.
            const std::string dosName = Upper(ansi.value_or(name));
            if (units.count({d, dosName})) continue;
            // The old script is left out by its path and, in the next line, by its name, as the
            // set already has an item for the rewritten one.
            if (d == 1 && fs::path(path) == fs::path(old.ScriptPath())) continue;
            if (d == 1 && dosName == kScriptName) continue;
            if (d != 1) {
                if (!options.quiet)
                    std::fprintf(stderr,
                                 "mopak2: note: %s: the script lists no such file; it is "
                                 "left out\n",
                                 old.Shown(d, dosName).c_str());
                continue;
            }
            SetItem extra;
            extra.name = dosName;
            extra.hostPath = path;
            extra.origin = old.Shown(1, dosName);
            extra.size = info.st_size;
            extra.stamp = info.st_mtim;
            // These are pushed before the listed files are appended, so the first-diskette items
            // stay in front, as Layout requires.
            extra.firstDiskette = true;
            set.items.push_back(extra);
        }
    }
    set.items.insert(set.items.end(), files.begin(), files.end());

    // TotalSize is kept as it was, unless it was exact: then it stays exact.
    std::int64_t oldInstalled = 0;
    for (const SetItem& item : set.items)
        oldInstalled += item.unpacked * static_cast<std::int64_t>(item.entries.size());
    oldInstalled += static_cast<std::int64_t>(scriptText.size());
    // Only a total that matches to the byte is worked out again. Any other value is kept, and the
    // TotalSize line is not touched.
    const bool exact = oldInstalled == contents.requirements.totalSize;
    std::map<int, int> disks;
    Outcome settled = Settle(set, plan, [&] {
        // Emptied in each round, since the layout may have moved files; after Settle it holds the
        // numbers of the final plan, which the check below reads.
        disks.clear();
        for (const SetItem& item : set.items)
            for (int n : item.entries)
                disks[n] = item.disk;
        set.totalSize = exact ? InstalledBytes(set) : contents.requirements.totalSize;
        return RewrittenScript(scriptText, disks,
                               exact ? std::optional<std::int64_t>(set.totalSize) : std::nullopt);
    });
    if (!settled.Ok()) return Report(settled);
    // Has to follow the layout: files of one name from two old diskettes are no problem until they
    // land on the same new one.
    Outcome names = NamesMeet(set.items, false);
    if (!names.Ok()) return Report(names);

    // The rewritten script, read back as the installer reads it: every entry on its new diskette.
    std::string ansi;
    Outcome named = LibraryName(set.items[set.scriptItem].hostPath, ansi);
    if (!named.Ok()) return Report(named);
    const setup::ScriptValues values = setup::ScriptFileValues(ansi, "C:\\", "C:\\", "C:\\");
    // RewrittenScript changes only the Disk<n> lines it finds. An entry without such a line, or
    // with one spelled otherwise, keeps its old reading, and here this becomes a failure if that
    // is not the planned diskette.
    for (const auto& [n, disk] : disks) {
        setup::ScriptFileEntry entry;
        if (setup::ReadFileEntry(values, n, entry) != setup::FileEntrySkip::None ||
            entry.disk != disk)
            return Report(Failure(EXIT_BAD_SCRIPT, old.ScriptShown() + ": Disk" +
                                                       std::to_string(n) +
                                                       " cannot be rewritten in place (the entry "
                                                       "reads otherwise afterwards)"));
    }
    if (options.dryRun || options.verbose) PrintPlan(options, set, plan);
    if (options.dryRun) return 0;
    Outcome written = WriteSet(options, set, plan, work, output);
    if (!written.Ok()) return Report(written);
    if (!options.quiet)
        std::printf("build: %s: %zu files re-spanned onto %d diskette%s of %s in %s\n",
                    old.ScriptShown().c_str(), contents.files.size(), plan.diskettes,
                    plan.diskettes == 1 ? "" : "s", FormatName(plan).c_str(), output.c_str());
    return 0;
}

} // namespace

// Checks all that can be judged from the options before anything is created, then runs one of the
// two builds within the life of a work folder.
int Build(const BuildOptions& options) {
    const bool fromSet = !options.fromSet.empty() || !options.diskettes.empty();
    if (fromSet && options.operands.size() != 1)
        return Report(Failure(EXIT_USAGE, "build --from-set SET takes OUTPUT alone"));
    if (!fromSet && options.operands.size() != 2)
        return Report(Failure(EXIT_USAGE, "build needs DESCRIPTION and OUTPUT"));
    if (fromSet && (!options.library.empty() || !options.program.empty()))
        return Report(Failure(EXIT_USAGE, "--library and --setup-exe belong to a build from a "
                                          "description; a re-spanned set keeps its files"));
    Plan plan;
    Outcome chosen = ChooseFormat(options, plan);
    if (!chosen.Ok()) return Report(chosen);
    // Parsed only for the error; WriteSet parses it again for use. A bad serial thus fails before
    // any file is packed.
    if (!options.serial.empty()) {
        std::uint32_t serial = 0;
        Outcome parsed = ParseSerial(options.serial, serial);
        if (!parsed.Ok()) return Report(parsed);
    }
    const std::string label = Upper(options.label);
    // Nine characters and a diskette number of up to two digits make the 11 that a volume label
    // holds.
    if (label.empty() || label.size() > 9 || std::any_of(label.begin(), label.end(), [](char c) {
            return c != ' ' && !hosted::IsDosNameCharacter(c);
        }))
        return Report(Failure(EXIT_USAGE, "--label " + options.label +
                                              ": a volume label holds DOS name characters, at "
                                              "most 9 before the diskette's number"));

    // The last operand is the output in both forms of the command, with or without a description
    // before it.
    const std::string output = options.operands.back();
    bool createdOutput = false;
    int code = 0;
    {
        // The block ends the life of the work folder before the rmdir below. The folder lies
        // inside the output, which would otherwise not be empty and would stay behind.
        WorkFolder work;
        // A dry run still packs files to learn their sizes, but does so in a temporary folder, so
        // the output is neither made nor changed. An empty TMPDIR counts as none.
        if (options.dryRun) {
            const char* temporary = std::getenv("TMPDIR");
            Outcome made = work.Create(temporary != nullptr && *temporary ? temporary : "/tmp");
            if (!made.Ok()) return Report(made);
        } else {
            struct stat info {};
            if (::stat(output.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
                return Report(Failure(EXIT_NOT_A_FILE, output + ": is no folder"));
            std::error_code failed;
            // Asked before the folder is made; a folder that was there already is left alone after
            // a failure.
            createdOutput = !fs::exists(output, failed);
            fs::create_directories(output, failed);
            if (failed)
                return Report(
                    Failure(LZH_NO_TARGET, output + ": cannot be made (" + failed.message() + ")"));
            // Found out here, before the long work of packing. WriteSet still guards each rename,
            // for names that appear in the meantime.
            if (!options.force) {
                const std::vector<std::string> there = DiskettesIn(output);
                if (!there.empty())
                    return Report(
                        Failure(EXIT_TARGET_EXISTS,
                                output + "/" + there.front() +
                                    ": already exists (give -f to replace the diskettes)"));
            }
            Outcome made = work.Create(output);
            if (!made.Ok()) return Report(made);
        }
        code = fromSet ? BuildFromSet(options, output, work.Path(), plan)
                       : BuildFromDescription(options, options.operands.front(), output,
                                              work.Path(), plan);
    }
    // A folder made for a set that failed goes again (only when it is still empty).
    if (code != 0 && createdOutput) ::rmdir(output.c_str());
    return code;
}

} // namespace mopak2_tool
