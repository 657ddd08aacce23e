// Profile files as lines: parsing, lookups and in-place edits.
#include "platform/hosted/kernel/profile_document.h"
#include "platform/shared/ascii_text.h"

#include <algorithm>
#include <cstddef>

namespace hosted {
namespace {

enum class LineKind { Section, Entry, Other };

struct Line {
    LineKind kind = LineKind::Other;
    std::string_view name;  // section name or key
    std::string_view value; // entry value, trimmed, quotes kept
};

Line Classify(std::string_view text) {
    std::string_view body = shared::Trim(text);
    if (body.empty() || body.front() == ';') return {};
    if (body.front() == '[') {
        body.remove_prefix(1);
        std::size_t close = body.find(']');
        return {LineKind::Section, shared::Trim(body.substr(0, close)), {}};
    }
    std::size_t equals = body.find('=');
    if (equals == std::string_view::npos) return {};
    return {LineKind::Entry, shared::Trim(body.substr(0, equals)),
            shared::Trim(body.substr(equals + 1))};
}

std::string Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// The line index of the section's header, or the number of lines when it is missing.
std::size_t FindSection(const ProfileDocument& document, std::string_view section) {
    for (std::size_t i = 0; i < document.lines.size(); ++i) {
        Line line = Classify(document.lines[i]);
        if (line.kind == LineKind::Section && shared::SameAsciiText(line.name, section)) return i;
    }
    return document.lines.size();
}

// One past the last line of the section whose header is at header.
std::size_t SectionEnd(const ProfileDocument& document, std::size_t header) {
    std::size_t i = header + 1;
    while (i < document.lines.size() && Classify(document.lines[i]).kind != LineKind::Section)
        ++i;
    return i;
}

// The line index of key within the section at header, or nullopt.
std::optional<std::size_t> FindEntry(const ProfileDocument& document, std::size_t header,
                                     std::string_view key) {
    std::size_t end = SectionEnd(document, header);
    for (std::size_t i = header + 1; i < end; ++i) {
        Line line = Classify(document.lines[i]);
        if (line.kind == LineKind::Entry && shared::SameAsciiText(line.name, key)) return i;
    }
    return std::nullopt;
}

// Inserts a line before index at, ended by the document's line end. A line before it that had
// no full end (the file's last line) gets one, so the two stay apart; a lone carriage return
// there becomes CR LF, so that a carriage return the line itself holds before it stays part of
// the line (replaced by a bare line feed, the two would read back as one CR LF end).
void InsertLine(ProfileDocument& document, std::size_t at, std::string text) {
    if (at > 0 && document.ends[at - 1].empty()) document.ends[at - 1] = document.lineEnd;
    if (at > 0 && document.ends[at - 1] == "\r") document.ends[at - 1] = "\r\n";
    document.lines.insert(document.lines.begin() + static_cast<std::ptrdiff_t>(at),
                          std::move(text));
    document.ends.insert(document.ends.begin() + static_cast<std::ptrdiff_t>(at), document.lineEnd);
}

void EraseLines(ProfileDocument& document, std::size_t first, std::size_t last) {
    document.lines.erase(document.lines.begin() + static_cast<std::ptrdiff_t>(first),
                         document.lines.begin() + static_cast<std::ptrdiff_t>(last));
    document.ends.erase(document.ends.begin() + static_cast<std::ptrdiff_t>(first),
                        document.ends.begin() + static_cast<std::ptrdiff_t>(last));
}

std::string EntryLine(std::string_view key, std::string_view value) {
    std::string line(key);
    line += '=';
    line += value;
    return line;
}

} // namespace

ProfileDocument ParseProfile(std::string_view contents) {
    ProfileDocument document;
    std::size_t firstEnd = contents.find('\n');
    if (firstEnd != std::string_view::npos)
        document.lineEnd = (firstEnd > 0 && contents[firstEnd - 1] == '\r') ? "\r\n" : "\n";
    while (!contents.empty()) {
        std::size_t end = contents.find('\n');
        std::string_view line = contents.substr(0, end);
        std::string_view lineEnd = end == std::string_view::npos ? "" : "\n";
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
            lineEnd = end == std::string_view::npos ? "\r" : "\r\n";
        }
        document.lines.emplace_back(line);
        document.ends.emplace_back(lineEnd);
        if (end == std::string_view::npos) break;
        contents.remove_prefix(end + 1);
    }
    return document;
}

std::string FormatProfile(const ProfileDocument& document) {
    std::string contents;
    for (std::size_t i = 0; i < document.lines.size(); ++i) {
        contents += document.lines[i];
        contents += i < document.ends.size() ? document.ends[i] : document.lineEnd;
    }
    return contents;
}

std::optional<std::string> FindProfileValue(const ProfileDocument& document,
                                            std::string_view section, std::string_view key) {
    std::size_t header = FindSection(document, section);
    if (header == document.lines.size()) return std::nullopt;
    std::optional<std::size_t> entry = FindEntry(document, header, key);
    if (!entry) return std::nullopt;
    return Unquote(Classify(document.lines[*entry]).value);
}

namespace {

std::string EntryIndexKey(std::string_view section, std::string_view key) {
    std::string folded = shared::AsciiUpper(section);
    folded += '\n';
    folded += shared::AsciiUpper(key);
    return folded;
}

} // namespace

ProfileIndex IndexProfile(const ProfileDocument& document) {
    ProfileIndex index;
    std::string current; // the folded name of the section the lines belong to
    bool counts = false; // whether that section is the first of its name
    for (std::size_t i = 0; i < document.lines.size(); ++i) {
        Line line = Classify(document.lines[i]);
        if (line.kind == LineKind::Section) {
            current = shared::AsciiUpper(line.name);
            counts = index.sections.emplace(current, i).second;
        } else if (line.kind == LineKind::Entry && counts) {
            index.entries.emplace(EntryIndexKey(current, line.name), i);
        }
    }
    return index;
}

std::optional<std::string> FindProfileValue(const ProfileDocument& document,
                                            const ProfileIndex& index, std::string_view section,
                                            std::string_view key) {
    auto entry = index.entries.find(EntryIndexKey(section, key));
    if (entry == index.entries.end()) return std::nullopt;
    return Unquote(Classify(document.lines[entry->second]).value);
}

std::vector<std::string> ProfileKeys(const ProfileDocument& document, std::string_view section) {
    std::vector<std::string> keys;
    std::size_t header = FindSection(document, section);
    if (header == document.lines.size()) return keys;
    std::size_t end = SectionEnd(document, header);
    for (std::size_t i = header + 1; i < end; ++i) {
        Line line = Classify(document.lines[i]);
        if (line.kind == LineKind::Entry) keys.emplace_back(line.name);
    }
    return keys;
}

std::vector<std::string> ProfileSections(const ProfileDocument& document) {
    std::vector<std::string> sections;
    for (const std::string& text : document.lines) {
        Line line = Classify(text);
        if (line.kind == LineKind::Section) sections.emplace_back(line.name);
    }
    return sections;
}

void SetProfileValue(ProfileDocument& document, std::string_view section, std::string_view key,
                     std::string_view value) {
    std::size_t header = FindSection(document, section);
    if (header == document.lines.size()) {
        // A new section goes at the end, set off from the text before it by one blank line.
        if (!document.lines.empty() && !shared::Trim(document.lines.back()).empty())
            InsertLine(document, document.lines.size(), std::string());
        std::string headerLine = "[";
        headerLine += section;
        headerLine += ']';
        InsertLine(document, document.lines.size(), std::move(headerLine));
        InsertLine(document, document.lines.size(), EntryLine(key, value));
        return;
    }
    if (std::optional<std::size_t> entry = FindEntry(document, header, key)) {
        // The key keeps its spelling from the file; only the value changes.
        document.lines[*entry] = EntryLine(Classify(document.lines[*entry]).name, value);
        if (document.ends[*entry].empty() || document.ends[*entry] == "\r")
            document.ends[*entry] = document.lineEnd;
        return;
    }
    // Appended after the section's last non-blank line, so blank lines before the next
    // section stay where they were.
    std::size_t at = SectionEnd(document, header);
    while (at > header + 1 && shared::Trim(document.lines[at - 1]).empty())
        --at;
    InsertLine(document, at, EntryLine(key, value));
}

bool DeleteProfileKey(ProfileDocument& document, std::string_view section, std::string_view key) {
    std::size_t header = FindSection(document, section);
    if (header == document.lines.size()) return false;
    std::optional<std::size_t> entry = FindEntry(document, header, key);
    if (!entry) return false;
    EraseLines(document, *entry, *entry + 1);
    return true;
}

bool DeleteProfileSection(ProfileDocument& document, std::string_view section) {
    std::size_t header = FindSection(document, section);
    if (header == document.lines.size()) return false;
    std::size_t end = SectionEnd(document, header);
    EraseLines(document, header, end);
    return true;
}

} // namespace hosted
