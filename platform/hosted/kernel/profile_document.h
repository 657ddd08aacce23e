// A profile (INI) file held as its lines, with the lookups and edits of the profile functions.
//
// Rules, as the Windows profile functions apply them:
// - a line whose first non-blank character is '[' starts a section; its name runs to ']';
// - a line whose first non-blank character is ';' is a comment;
// - any other line with '=' is an entry: the key is the text before the first '=', the value
//   the text after it; blanks (spaces and tabs) around both are ignored, and a value enclosed
//   in a matching pair of quotes (' or ") loses them;
// - section and key names match without regard to case (ASCII letters);
// - only the first section of a name, and in it the first entry of a key, counts;
// - every line that is not touched by an edit (comments, blank lines, unknown lines, lines
//   before the first section) is written back exactly as read, with its own line end (CR LF or
//   LF, or none on a last line that had none).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hosted {

struct ProfileDocument {
    std::vector<std::string> lines; // without line ends
    std::vector<std::string> ends;  // each line's own end as read ("\r\n", "\n" or "")
    std::string lineEnd = "\r\n";   // the end of lines the edits add or rewrite
};

// Splits file contents into lines; the line end of the first line decides the style.
ProfileDocument ParseProfile(std::string_view contents);
// The contents to write: every line followed by its own line end.
std::string FormatProfile(const ProfileDocument& document);

// The value of key in section (blanks trimmed, quotes removed), or nullopt when missing.
std::optional<std::string> FindProfileValue(const ProfileDocument& document,
                                            std::string_view section, std::string_view key);
// Where the sections and entries that count lie (the first section of a name, in it the first
// entry of a key), found in one pass, for a document that is looked up many times: a script of
// thousands of entries is read value by value.
struct ProfileIndex {
    std::unordered_map<std::string, std::size_t> sections; // folded name: its header line
    std::unordered_map<std::string, std::size_t> entries;  // folded section, "\n", folded key
};
ProfileIndex IndexProfile(const ProfileDocument& document);
// FindProfileValue through the document's index.
std::optional<std::string> FindProfileValue(const ProfileDocument& document,
                                            const ProfileIndex& index, std::string_view section,
                                            std::string_view key);
// The key names of a section in file order (empty when the section is missing).
std::vector<std::string> ProfileKeys(const ProfileDocument& document, std::string_view section);
// The section names in file order.
std::vector<std::string> ProfileSections(const ProfileDocument& document);

// Sets key in section to value: replaces the entry's line in place, or appends the entry after
// the last entry of the section, or appends a new section at the end of the document.
void SetProfileValue(ProfileDocument& document, std::string_view section, std::string_view key,
                     std::string_view value);
// Removes the entry; true when there was one.
bool DeleteProfileKey(ProfileDocument& document, std::string_view section, std::string_view key);
// Removes the section's header and every line up to the next section; true when there was one.
bool DeleteProfileSection(ProfileDocument& document, std::string_view section);

} // namespace hosted
