/*
 * Reads an INI-like text into a BuildDescription and stops at the first broken rule with a message
 * that names the line. Reader::Parse cuts the text into sections without judging their names.
 * ReadBuildDescription then sorts the sections and passes them to the section readers, which check
 * keys and copy values into the description. Section pointers refer into the one vector that Parse
 * filled, so it must not change afterwards. Values are in the Windows character set from Parse on,
 * and Source goes back to UTF-8. DosNameProblem and TargetProblem are for callers to apply;
 * reading a description does not run them.
 */
#include "build_description.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "platform/hosted/dosfs/dos_path_form.h"
#include "platform/hosted/kernel/charset.h"
#include "platform/shared/ascii_text.h"
#include "setup/packages/package_format.h"
#include "setup/shell/setup_script.h"

namespace mopak2_tool {
namespace {

// One parsed section. Parse lets neither two sections of one name nor two keys of one name
// through, both compared without regard to ASCII case, so later code can take the first match as
// the only one.
struct Section {
    std::string name; // as written
    // Where the [name] stands. Messages about something absent from the section point here, since
    // a missing key has no line of its own.
    int line = 0;
    std::vector<DescribedValue> values;
};

// Works on its own copy of the text, so the caller's spelling survives for messages while the
// capitals serve as map key or for comparison with literals.
std::string Upper(std::string text) {
    for (char& c : text)
        c = shared::AsciiUpper(c);
    return text;
}

// Takes off spaces and tabs only. A carriage return would stay, which is why Parse removes it
// before calling this.
std::string Trim(const std::string& text) {
    const std::size_t start = text.find_first_not_of(" \t");
    // Text that is empty or all blanks ends here; going on would call substr with npos as its
    // start, which throws.
    if (start == std::string::npos) return {};
    const std::size_t end = text.find_last_not_of(" \t");
    // For " a b " start is 1 and end is 3, so 3 characters are kept and the inner blank stays.
    return text.substr(start, end - start + 1);
}

// A numbered name such as "Path12": its letters and its number (decimal, no leading zero, 1 and
// above); number 0 when the name carries none.
void SplitNumbered(const std::string& name, std::string& stem, int& number) {
    // Walks back from the end over the digits: for "Path12" it stops at 4, which gives the stem
    // "Path" and the tail "12". A name made of digits alone has an empty stem.
    std::size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
        --digits;
    // The stem is set even when the number turns out to be 0, so "Path0" and "Path01" both give
    // "Path" with number 0.
    stem = name.substr(0, digits);
    number = 0;
    const std::string tail = name.substr(digits);
    // At most four digits reach stoi, so it cannot overflow: "Path9999" is numbered, while
    // "Path12345" gets 0 like a name without a number.
    if (tail.empty() || tail[0] == '0' || tail.size() > 4) return;
    number = std::stoi(tail);
}

// Ties the parsing to the file name that messages begin with. The section readers borrow Fail and
// Capacity, so their messages have the same form as those of Parse.
class Reader {
  public:
    explicit Reader(const std::string& file) : file_(file) {}

    Outcome Fail(int line, const std::string& rule) const {
        // Appended piece by piece: GCC 12 misreads the chained operator+ as overlapping copies
        // (-Wrestrict).
        std::string text = file_;
        if (line > 0) {
            text += ':';
            text += std::to_string(line);
        }
        text += ": ";
        text += rule;
        return Failure(EXIT_BAD_DESCRIPTION, text);
    }

    // Goes through the text once and appends to sections in file order. After a failure sections
    // still holds what was read up to the faulty line, so the caller must look at the Outcome
    // first.
    Outcome Parse(std::vector<Section>& sections) {
        // Binary mode hands over the line ends unchanged on every host; the loop below deals with
        // CR LF itself.
        std::ifstream in(file_, std::ios::binary);
        if (!in) return Fail(0, "the build description cannot be opened");
        std::stringstream whole;
        // An empty file sets the fail bit of whole here, but str() still gives an empty text.
        // Parse then succeeds without sections, and ReadBuildDescription reports the missing
        // [Requirements].
        whole << in.rdbuf();
        std::string text = whole.str();
        // Removes a UTF-8 byte order mark. Left in place, it would hide the [ or ; that the first
        // line starts with, and that line would be misread.
        if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
        std::map<std::string, int> seen; // section name in capitals -> its line
        std::istringstream lines(text);
        std::string raw;
        int number = 0;
        while (std::getline(lines, raw)) {
            // Counted before blank lines and comments are skipped, so the numbers in messages
            // agree with those of a text editor.
            ++number;
            // getline splits at the line feed only. A carriage return left at the end would make
            // "[Files]" fail the test for its closing bracket.
            if (!raw.empty() && raw.back() == '\r') raw.pop_back();
            const std::string line = Trim(raw);
            // A ; opens a comment only as the first character after blanks; in "Caption=A ; B" it
            // belongs to the value.
            if (line.empty() || line[0] == ';') continue;
            if (line[0] == '[') {
                // This also refuses a lone "[", so the line has at least two characters below and
                // size() - 2 cannot wrap around.
                if (line.back() != ']')
                    return Fail(number, "a section name stands between [ and ] alone on its line");
                Section section{Trim(line.substr(1, line.size() - 2)), number, {}};
                if (section.name.empty()) return Fail(number, "a section needs a name");
                // emplace leaves an existing entry alone, so at->second is still the line of the
                // first occurrence when fresh is false. With the name in capitals, [files]
                // collides with [Files].
                auto [at, fresh] = seen.emplace(Upper(section.name), number);
                if (!fresh)
                    return Fail(number, "[" + section.name + "] is given twice (first on line " +
                                            std::to_string(at->second) +
                                            "); a reader sees only the first");
                sections.push_back(section);
                continue;
            }
            // Splits at the first equals sign, so a value may hold more of them:
            // "CommandLine=A.EXE /x=1" has the value "A.EXE /x=1".
            const std::size_t equals = line.find('=');
            if (equals == std::string::npos)
                return Fail(number, "a line is a [section], a key=value or a ; comment");
            // Also guards sections.back() below, which must not be called on an empty vector.
            if (sections.empty()) return Fail(number, "a key=value before any [section]");
            DescribedValue value{Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)),
                                 number};
            if (value.key.empty()) return Fail(number, "a key=value line needs its key");
            // Takes off one pair of matching quotes, after Trim, so blanks inside the quotes are
            // kept. The size test leaves a value that is a single quote character as it is.
            if (value.value.size() >= 2 && (value.value[0] == '"' || value.value[0] == '\'') &&
                value.value.back() == value.value[0])
                value.value = value.value.substr(1, value.value.size() - 2);
            // Only the value is converted; keys and section names stay as written. Later length
            // checks therefore count the converted characters, not the UTF-8 bytes of the file.
            std::optional<std::string> ansi = hosted::FromUtf8(value.value, hosted::Charset::Ansi);
            if (!ansi)
                return Fail(number, value.key +
                                        ": the value has characters outside the Windows "
                                        "character set, which the setup script is written in");
            value.value = *ansi;
            Section& section = sections.back();
            for (const DescribedValue& other : section.values)
                if (shared::SameAsciiText(other.key, value.key))
                    return Fail(number, value.key + " is given twice in [" + section.name +
                                            "] (first on line " + std::to_string(other.line) + ")");
            section.values.push_back(value);
        }
        return {};
    }

    // A text value held to the capacity the installer reads it in.
    Outcome Capacity(const DescribedValue& value, std::size_t capacity) const {
        // A value that exactly fills the capacity passes; only a longer one is refused.
        if (value.value.size() > capacity)
            return Fail(value.line, value.key + ": holds " + std::to_string(value.value.size()) +
                                        " characters, but the installer reads at most " +
                                        std::to_string(capacity) + " of it");
        return {};
    }

  private:
    std::string file_;
};

// The result points into the section and holds only as long as its values are not changed. It is
// null when the key is absent, while a key with an empty value is found.
const DescribedValue* Find(const Section& section, const char* key) {
    for (const DescribedValue& value : section.values)
        if (shared::SameAsciiText(value.key, key)) return &value;
    return nullptr;
}

// Tests for a path macro at position at, in capitals or not. length is written only when the
// result is true, and at must not exceed the size of value, or the subtraction below wraps around.
// For "%win%\A.INI" at 0 the length is 5.
bool IsMacro(const std::string& value, std::size_t at, std::size_t& length) {
    for (const char* macro : {"%PROG%", "%WIN%", "%SYS%"}) {
        const std::string m(macro);
        if (value.size() - at >= m.size() && shared::SameAsciiText(value.substr(at, m.size()), m)) {
            length = m.size();
            return true;
        }
    }
    return false;
}

// The numbered sections of one kind (Group, Icon, INI, Package) in order; a gap is an error.
Outcome Numbered(const Reader& reader, const std::vector<Section>& sections, const char* stem,
                 std::vector<const Section*>& found) {
    // The map sorts by number, so the sections may stand in any order in the file: [Icon2] before
    // [Icon1] still comes out as Icon1, Icon2.
    std::map<int, const Section*> byNumber;
    for (const Section& section : sections) {
        std::string sectionStem;
        int number = 0;
        SplitNumbered(section.name, sectionStem, number);
        // The whole stem must match, so [Packages] does not count as a "Package" section.
        if (!shared::SameAsciiText(sectionStem, stem)) continue;
        if (number == 0)
            return reader.Fail(section.line, "[" + section.name + "]: a " + stem +
                                                 " section carries its number, 1 and above, "
                                                 "without leading zeros");
        // No entry is overwritten: Parse refuses repeated names, and without leading zeros a
        // number has just one spelling. The pointer refers into the caller's vector.
        byNumber[number] = &section;
    }
    int expected = 1;
    for (const auto& [number, section] : byNumber) {
        // With sections 1, 2 and 4, expected is 3 when 4 comes up, and the message says that
        // [Group4] follows no [Group3].
        if (number != expected)
            return reader.Fail(section->line, "[" + section->name + "] follows no [" + stem +
                                                  std::to_string(expected) +
                                                  "]: the sections are numbered from 1 without a "
                                                  "gap, and a reader skips a missing one");
        found.push_back(section);
        ++expected;
    }
    return {};
}

// Checks the keys of a section copied into the script: only the known ones, each within its
// capacity, the required ones there and not empty.
Outcome CopiedSection(const Reader& reader, const Section& section,
                      const std::vector<std::pair<const char*, int>>& keys,
                      const std::vector<const char*>& required, DescribedSection& copied) {
    // The section name goes on as written, whereas the keys below take the spelling of the table.
    copied.name = section.name;
    for (const DescribedValue& value : section.values) {
        auto known = std::find_if(keys.begin(), keys.end(), [&](const auto& key) {
            return shared::SameAsciiText(value.key, key.first);
        });
        if (known == keys.end()) {
            std::string list;
            for (const auto& key : keys)
                list += (list.empty() ? "" : ", ") + std::string(key.first);
            return reader.Fail(value.line, value.key + ": no key of [" + section.name +
                                               "] (it takes " + list + ")");
        }
        // A capacity of 0 in the table means that no length is checked here; NumIcons uses it, and
        // ReadBuildDescription checks its value afterwards.
        if (known->second > 0) {
            Outcome fits = reader.Capacity(value, static_cast<std::size_t>(known->second));
            if (!fits.Ok()) return fits;
        }
        // Stores the key as the table spells it, so "caption" becomes "Caption". The values keep
        // the order of the description.
        copied.values.push_back({known->first, value.value, value.line});
    }
    // Runs after the loop, when the keys present are known to be valid. An empty value counts as
    // missing, so callers may rely on a required key being there with some text.
    for (const char* key : required) {
        const DescribedValue* value = Find(section, key);
        if (value == nullptr || value->value.empty())
            return reader.Fail(section.line, "[" + section.name + "]: " + key +
                                                 " is missing or empty, and the installation "
                                                 "would skip the section");
    }
    return {};
}

// Works in two passes: the first gathers the keys under their entry number, the second checks each
// entry as a whole. The keys of an entry may therefore stand in any order and be mixed with those
// of others, and description.files comes out in number order.
Outcome ReadFiles(const Reader& reader, const Section& section, BuildDescription& description) {
    std::map<int, DescribedFile> entries;
    for (const DescribedValue& value : section.values) {
        std::string stem;
        int number = 0;
        SplitNumbered(value.key, stem, number);
        const std::string key = Upper(stem);
        if (number == 0 || (key != "SOURCE" && key != "PACKAGES" && key != "PATH" &&
                            key != "PACKED" && key != "NAME" && key != "DISK"))
            return reader.Fail(value.line, value.key +
                                               ": no key of [Files] (each entry n takes Source<n> "
                                               "or Packages<n>, Path<n>, and Packed<n>, Name<n>, "
                                               "Disk<n>)");
        // Creates the entry at its first key; fields that no key sets keep their defaults, such as
        // packed = false and disk = 0.
        DescribedFile& file = entries[number];
        file.entry = number;
        file.line = file.line == 0 ? value.line : std::min(file.line, value.line);
        if (key == "SOURCE") {
            // The source is a host path: back to the host's characters.
            file.source = hosted::ToUtf8(value.value, hosted::Charset::Ansi);
        } else if (key == "PACKAGES") {
            file.packageList = value.value;
        } else if (key == "PATH") {
            file.path = value.value;
        } else if (key == "NAME") {
            // The name on the diskette is kept in capitals, however it was written.
            file.name = Upper(value.value);
        } else if (key == "PACKED") {
            const std::string flag = Upper(value.value);
            if (flag == "YES" || flag == "TRUE" || flag == "1")
                file.packed = true;
            else if (flag == "NO" || flag == "FALSE" || flag == "0")
                file.packed = false;
            else
                return reader.Fail(value.line, value.key + ": is yes or no");
        } else {
            const std::string& digits = value.value;
            // The empty test must come before digits[0], and two digits at most keep stoi in
            // range. "7" and "99" pass; "0", "07" and "100" do not.
            if (digits.empty() || digits.size() > 2 ||
                digits.find_first_not_of("0123456789") != std::string::npos || digits[0] == '0')
                return reader.Fail(value.line, value.key + ": is the number of a diskette, 1 to "
                                                           "99");
            file.disk = std::stoi(digits);
        }
    }
    int expected = 1;
    for (auto& [number, file] : entries) {
        const std::string n = std::to_string(number);
        if (number != expected)
            return reader.Fail(file.line, "entry " + n + " of [Files] follows no entry " +
                                              std::to_string(expected) +
                                              ": the entries are numbered from 1 without a gap");
        ++expected;
        // The two sides are equal when both texts are empty or both are filled, so this one
        // comparison catches neither and both. "Source1=" without a value counts as not given.
        if (file.source.empty() == file.packageList.empty())
            return reader.Fail(file.line, "entry " + n + " of [Files]: give either Source" + n +
                                              " (a host file or wildcard) or Packages" + n +
                                              " (the package list's DOS name)");
        if (file.path.empty())
            return reader.Fail(file.line, "entry " + n + " of [Files]: Path" + n +
                                              ", the target, is missing or empty");
        const bool wildcard = NameOf(file.source).find_first_of("*?") != std::string::npos;
        const std::size_t slash = file.source.rfind('/');
        if (slash != std::string::npos &&
            file.source.substr(0, slash).find_first_of("*?") != std::string::npos)
            return reader.Fail(file.line, "Source" + n +
                                              ": a wildcard stands in the file name only, not in "
                                              "a folder");
        if (wildcard && !file.name.empty())
            return reader.Fail(file.line, "Name" + n +
                                              ": a wildcard's files keep their own names; Name "
                                              "belongs to a single file");
        // A wildcard can match several files, and a target that is a file name would give them all
        // the same place. A path macro alone, such as %WIN%, counts as a folder too.
        if (wildcard && !IsFolderTarget(file.path))
            return reader.Fail(file.line, "Path" + n +
                                              ": the target of a wildcard is a folder, ending "
                                              "in \\ (each file keeps its name in it)");
        // For the package list the value of Packages<n> serves as the name on the diskette and
        // takes the place of a Name<n>.
        if (!file.packageList.empty()) file.name = Upper(file.packageList);
        description.files.push_back(file);
    }
    if (description.files.empty()) return reader.Fail(section.line, "[Files] lists no file");
    return {};
}

// Reads the [Packages] section first and the [Package<i>] sections after it, because these are
// accepted only when hasPackages has been set.
Outcome ReadPackages(const Reader& reader, const std::vector<Section>& sections,
                     BuildDescription& description) {
    for (const Section& section : sections) {
        if (!shared::SameAsciiText(section.name, "Packages")) continue;
        description.hasPackages = true;
        for (const DescribedValue& value : section.values) {
            if (!shared::SameAsciiText(value.key, "Header"))
                return reader.Fail(value.line,
                                   value.key + ": no key of [Packages] (it takes Header)");
            // Header may be shorter than 6 characters or left out; packageHeader is then as short
            // as the value, or empty.
            Outcome fits = reader.Capacity(value, 6);
            if (!fits.Ok()) return fits;
            description.packageHeader = value.value;
        }
    }
    std::vector<const Section*> packages;
    Outcome numbered = Numbered(reader, sections, "Package", packages);
    if (!numbered.Ok()) return numbered;
    if (!packages.empty() && !description.hasPackages)
        return reader.Fail(packages.front()->line,
                           "[" + packages.front()->name + "] needs a [Packages] section");
    // The numbering has no gaps by now, so the section at index kMaxPackages is the first one over
    // the limit, and the size test makes sure that it exists.
    if (packages.size() > static_cast<std::size_t>(setup::kMaxPackages))
        return reader.Fail(packages[setup::kMaxPackages]->line,
                           "a package list holds at most 40 packages");
    for (const Section* section : packages) {
        DescribedPackage package;
        // Keyed by pair number, so that Pair2 may stand before Pair1; the map beside it remembers
        // the lines for the messages of the second loop.
        std::map<int, std::pair<std::string, std::string>> pairs;
        std::map<int, int> lines;
        for (const DescribedValue& value : section->values) {
            std::string stem;
            int number = 0;
            SplitNumbered(value.key, stem, number);
            if (shared::SameAsciiText(value.key, "Title")) {
                if (value.value.size() > static_cast<std::size_t>(setup::kTitleCapacity))
                    return reader.Fail(value.line, "Title: a package's title holds at most 20 "
                                                   "characters");
                package.title = value.value;
                continue;
            }
            if (!shared::SameAsciiText(stem, "Pair") || number == 0)
                return reader.Fail(value.line, value.key + ": no key of [" + section->name +
                                                   "] (it takes Title and Pair1, Pair2, ...)");
            std::istringstream words(value.value);
            std::string picture, sound, more;
            // Extraction splits at white space, so exactly two words must be there: one word fails
            // the first test, a third makes the second one true. A name with a blank in it cannot
            // be given.
            if (!(words >> picture >> sound) || (words >> more))
                return reader.Fail(value.line, value.key + ": is a picture's name and a sound's "
                                                           "name, with a blank between");
            if (picture.size() > static_cast<std::size_t>(setup::kNameCapacity) ||
                sound.size() > static_cast<std::size_t>(setup::kNameCapacity))
                return reader.Fail(value.line, value.key +
                                                   ": a name in a package list holds at most 128 "
                                                   "characters");
            pairs[number] = {picture, sound};
            lines[number] = value.line;
        }
        int expected = 1;
        for (const auto& [number, pair] : pairs) {
            // The gap is tested before the limit, so a number that is both out of sequence and too
            // large is reported as a gap.
            if (number != expected)
                return reader.Fail(lines[number], "Pair" + std::to_string(number) +
                                                      " follows no Pair" +
                                                      std::to_string(expected));
            if (number > setup::kMaxPairs)
                return reader.Fail(lines[number], "a package holds at most 50 pairs");
            package.pairs.push_back(pair);
            ++expected;
        }
        if (package.pairs.empty())
            return reader.Fail(section->line, "[" + section->name + "] has no Pair1");
        description.packages.push_back(package);
    }
    return {};
}

} // namespace

// Looks only at the form, not at whether the path is valid: "C:\" and "%PROG%" are folders, "C:"
// and "%PROG%\A.EXE" are not. A macro counts when its length is that of the whole path, so that
// nothing follows it.
bool IsFolderTarget(const std::string& path) {
    std::size_t length = 0;
    return (!path.empty() && path.back() == '\\') ||
           (IsMacro(path, 0, length) && length == path.size());
}

// Returns the first problem as a clause that callers can put after their own text. The order of
// the tests decides which one is named when several apply.
std::string DosNameProblem(const std::string& name) {
    if (name.empty()) return "it is empty";
    const std::size_t dot = name.find('.');
    // Without a dot, npos as the length takes the whole name as base. For "A.B.C" the base is "A"
    // and the extension "B.C", whose inner dot is caught further down.
    const std::string base = name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    for (char c : name)
        if (c != '.' && !hosted::IsDosNameCharacter(c))
            return std::string("it holds \"") + c + "\", which DOS refuses in a name";
    if (base.empty() || base.size() > 8)
        return "its name before the dot holds " + std::to_string(base.size()) +
               " characters, not 1 to 8";
    if (extension.find('.') != std::string::npos) return "it has more than one dot";
    if (extension.size() > 3)
        return "its extension holds " + std::to_string(extension.size()) +
               " characters, more than 3";
    // "README" and "README." both have an empty extension; only the position of the dot tells them
    // apart.
    if (dot != std::string::npos && extension.empty()) return "it ends in a dot";
    return {};
}

// Checks the length, then the start, then the name that follows it, and returns the first problem
// as a clause about the target.
std::string TargetProblem(const std::string& target) {
    if (target.size() > static_cast<std::size_t>(setup::kTargetPathCapacity))
        return "it holds " + std::to_string(target.size()) +
               " characters, but the installer reads at most 254 of a Path";
    std::size_t start = 0;
    std::size_t length = 0;
    // Sets start to the first character after the root: 7 for "%PROG%\A.EXE" and 3 for "C:\A.EXE".
    if (IsMacro(target, 0, length)) {
        start = length;
        if (start < target.size() && target[start] == '\\') ++start;
    } else if (hosted::DriveOfName(target) != 0 && target.size() > 2 && target[2] == '\\') {
        start = 3;
    } else {
        return "it begins with neither a path macro (%PROG%, %WIN%, %SYS%) nor a drive and a "
               "backslash (C:\\)";
    }
    // Catches targets that end with their root, such as "%WIN%", "%WIN%\" and "C:\".
    if (start >= target.size()) return "it names a folder, not a file";
    std::size_t at = start;
    while (at <= target.size()) {
        std::size_t end = target.find('\\', at);
        if (end == std::string::npos) end = target.size();
        const std::string level = target.substr(at, end - at);
        // Tried at each position, and before the folder test, so "C:\%WIN%\A.INI" is reported for
        // its macro and not for its extra folder level.
        for (std::size_t i = 0; i < level.size(); ++i)
            if (IsMacro(level, i, length))
                return "a path macro stands only at the start of a target (the installer leaves "
                       "one further on as it is)";
        if (end == target.size() && level.empty()) return "it names a folder, not a file";
        // A backslash after the first level means a subfolder: in "C:\SUB\A.TXT" the level "SUB"
        // ends at 6, before the end of the target. A target that passes therefore has a single
        // level, and the loop ends after it.
        if (end != target.size())
            return "the installer makes no folder but the destination: a target is a file in "
                   "%PROG%, %WIN%, %SYS% or a drive's root folder";
        const std::string problem = DosNameProblem(level);
        if (!problem.empty()) return "\"" + level + "\" is no DOS 8.3 name: " + problem;
        at = end + 1;
    }
    return {};
}

// Appends to the lists of description without clearing them, so the caller should pass a fresh
// one. After a failure it may be partly filled and should not be used.
Outcome ReadBuildDescription(const std::string& path, BuildDescription& description) {
    description.file = path;
    description.folder = FolderOf(path);
    Reader reader(path);
    // The pointers to sections taken below refer into this vector, so nothing may be added to it
    // once Parse is done.
    std::vector<Section> sections;
    Outcome parsed = reader.Parse(sections);
    if (!parsed.Ok()) return parsed;

    const Section* requirements = nullptr;
    const Section* files = nullptr;
    // Refuses unknown section names before any content is read. A numbered kind needs a number
    // above 0, so [Group], [Group0] and [Packages2] are refused here, and a misspelt name is
    // reported instead of being ignored.
    for (const Section& section : sections) {
        std::string stem;
        int number = 0;
        SplitNumbered(section.name, stem, number);
        if (shared::SameAsciiText(section.name, "Requirements"))
            requirements = &section;
        else if (shared::SameAsciiText(section.name, "Files"))
            files = &section;
        else if (!shared::SameAsciiText(section.name, "Packages") &&
                 !(number > 0 &&
                   (shared::SameAsciiText(stem, "Group") || shared::SameAsciiText(stem, "Icon") ||
                    shared::SameAsciiText(stem, "INI") || shared::SameAsciiText(stem, "Package"))))
            return reader.Fail(section.line,
                               "[" + section.name +
                                   "] is no section of a build description (Requirements, "
                                   "Files, Group<i>, Icon<j>, INI<i>, Packages, Package<i>)");
    }
    if (requirements == nullptr) return reader.Fail(0, "there is no [Requirements] section");
    if (files == nullptr) return reader.Fail(0, "there is no [Files] section");

    for (const DescribedValue& value : requirements->values) {
        const std::string key = Upper(value.key);
        // These keys get a message of their own, as they belong to the script but are worked out
        // from the description.
        if (key == "TOTALSIZE" || key == "NUMFILES" || key == "NUMGROUPS" || key == "NUMINI")
            return reader.Fail(value.line, value.key + ": is counted by the builder, not given");
        if (key == "CAPTION") {
            Outcome fits = reader.Capacity(value, setup::kCaptionCapacity);
            if (!fits.Ok()) return fits;
            description.caption = value.value;
        } else if (key == "DEFAULTPATH") {
            Outcome fits = reader.Capacity(value, setup::kDefaultPathCapacity);
            if (!fits.Ok()) return fits;
            const std::string problem = hosted::DosPathFormProblem(value.value);
            if (!problem.empty())
                return reader.Fail(value.line, "DefaultPath: is no DOS path (" + problem + ")");
            description.defaultPath = value.value;
        } else {
            return reader.Fail(value.line, value.key +
                                               ": no key of [Requirements] (it takes Caption and "
                                               "DefaultPath)");
        }
    }
    // Tested after the loop, so that an absent key and an empty value are caught alike.
    if (description.caption.empty())
        return reader.Fail(requirements->line, "[Requirements]: Caption is missing or empty");
    if (description.defaultPath.empty())
        return reader.Fail(requirements->line, "[Requirements]: DefaultPath is missing or empty");

    Outcome read = ReadFiles(reader, *files, description);
    if (!read.Ok()) return read;

    // All three kinds are put in order before any is copied, because NumIcons of a group is held
    // against the number of icon sections.
    std::vector<const Section*> groups, icons, inis;
    for (auto [stem, list] :
         {std::pair{"Group", &groups}, std::pair{"Icon", &icons}, std::pair{"INI", &inis}}) {
        Outcome numbered = Numbered(reader, sections, stem, *list);
        if (!numbered.Ok()) return numbered;
    }
    for (const Section* section : icons) {
        DescribedSection copied;
        Outcome checked = CopiedSection(reader, *section,
                                        {{"Caption", setup::kGroupValueCapacity},
                                         {"CommandLine", setup::kGroupValueCapacity},
                                         {"StartupDir", setup::kGroupValueCapacity},
                                         {"IconFile", setup::kGroupValueCapacity},
                                         {"IconNum", setup::kIconNumCapacity}},
                                        {"Caption", "CommandLine"}, copied);
        if (!checked.Ok()) return checked;
        description.icons.push_back(copied);
    }
    for (const Section* section : groups) {
        DescribedSection copied;
        Outcome checked = CopiedSection(reader, *section,
                                        {{"GroupCaption", setup::kGroupValueCapacity},
                                         {"GroupFile", setup::kGroupValueCapacity},
                                         {"NumIcons", 0}},
                                        {"GroupCaption", "GroupFile", "NumIcons"}, copied);
        if (!checked.Ok()) return checked;
        // Not null here: CopiedSection has already refused a group whose NumIcons is missing or
        // empty.
        const DescribedValue* count = Find(*section, "NumIcons");
        const std::string& digits = count->value;
        // The tests run from left to right, so stoi sees only one to three digits and cannot
        // throw. With 3 icon sections "1" to "3" pass, "0" and "4" do not; without icon sections
        // no group is accepted.
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 3 ||
            std::stoi(digits) < 1 || static_cast<std::size_t>(std::stoi(digits)) > icons.size())
            return reader.Fail(count->line, "NumIcons: is a number from 1 to the " +
                                                std::to_string(icons.size()) +
                                                " [Icon<j>] sections (every group takes its "
                                                "items from [Icon1] on)");
        description.groups.push_back(copied);
    }
    for (const Section* section : inis) {
        DescribedSection copied;
        Outcome checked = CopiedSection(reader, *section,
                                        {{"INIFile", setup::kIniValueCapacity},
                                         {"AppName", setup::kIniValueCapacity},
                                         {"KeyName", setup::kIniValueCapacity},
                                         {"Entry", setup::kIniValueCapacity}},
                                        {"INIFile", "AppName", "KeyName", "Entry"}, copied);
        if (!checked.Ok()) return checked;
        description.inis.push_back(copied);
    }
    Outcome packages = ReadPackages(reader, sections, description);
    if (!packages.Ok()) return packages;
    // Needs the results of both ReadFiles and ReadPackages, so it comes last. Either there is a
    // [Packages] section and exactly one Packages<n> entry, or there is neither.
    const auto listEntries = std::count_if(description.files.begin(), description.files.end(),
                                           [](const auto& f) { return !f.packageList.empty(); });
    if (listEntries > 1)
        return reader.Fail(files->line, "[Files]: the package list is shipped once (one "
                                        "Packages<n>)");
    if (listEntries == 1 && !description.hasPackages)
        return reader.Fail(files->line,
                           "[Files]: Packages<n> ships the package list of a [Packages] section, "
                           "and there is none");
    if (listEntries == 0 && description.hasPackages)
        return reader.Fail(files->line, "[Files]: the [Packages] list is shipped by no "
                                        "Packages<n> entry");
    return {};
}

} // namespace mopak2_tool
