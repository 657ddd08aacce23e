// Fuzz target of the profile (INI) file functions. The input is a file's contents, a section, a
// key and a value, separated by zero bytes. WritePrivateProfileString on that file, then
// GetPrivateProfileString, must give back the value written whenever the three can stand on a
// line of their own; and whatever was written, every other entry reads as before, every line
// away from the edit stays as it was, and the index of the lines finds what the lines hold.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/hosted/kernel/profile_document.h"
#include "platform/kernel.h"

using fuzz_support::Check;

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool Trimmed(std::string_view text) {
    return !text.empty() && !IsBlank(text.front()) && !IsBlank(text.back());
}

bool OnOneLine(std::string_view text) {
    return text.find_first_of("\r\n") == std::string_view::npos;
}

char FoldCase(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldCase(x) == FoldCase(y);
           });
}

// Whether the entry can be written as "key=value" under "[section]" and read back as given.
bool Representable(const std::string& section, const std::string& key, const std::string& value) {
    const bool sectionFits =
        Trimmed(section) && OnOneLine(section) && section.find(']') == std::string::npos;
    const bool keyFits = Trimmed(key) && OnOneLine(key) && key.find('=') == std::string::npos &&
                         key.front() != '[' && key.front() != ';';
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front();
    const bool valueFits = OnOneLine(value) && !quoted &&
                           (value.empty() || (!IsBlank(value.front()) && !IsBlank(value.back())));
    return sectionFits && keyFits && valueFits;
}

std::string ReadWithDefault(const std::string& file, const std::string& section,
                            const std::string& key, const char* defaultValue) {
    static std::vector<char> buffer(1 << 17);
    const int count =
        win::GetPrivateProfileString(section.c_str(), key.c_str(), defaultValue, buffer.data(),
                                     static_cast<int>(buffer.size()), file.c_str());
    return std::string(buffer.data(), static_cast<std::size_t>(count));
}

// The value of the key, or nullopt when the file lacks it (two different defaults come back).
std::optional<std::string> Read(const std::string& file, const std::string& section,
                                const std::string& key) {
    const std::string first = ReadWithDefault(file, section, key, "1");
    if (first == "1" && ReadWithDefault(file, section, key, "2") == "2") return std::nullopt;
    return first;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string drive = fuzz_support::StartSmallMachine();
    const std::vector<std::string> parts = fuzz_support::SplitInput(data, size, 4);
    const std::string& contents = parts[0];
    const std::string& section = parts[1];
    const std::string& key = parts[2];
    const std::string value = fuzz_support::UpToZero(parts[3]);
    const std::string hostFile = drive + "/TEST.INI";
    const std::string dosFile = "C:\\TEST.INI";
    fuzz_support::WriteHostFile(hostFile, contents);

    const hosted::ProfileDocument before = hosted::ParseProfile(contents);
    const win::BOOL written = win::WritePrivateProfileString(section.c_str(), key.c_str(),
                                                             value.c_str(), dosFile.c_str());
    const std::string after = fuzz_support::ReadHostFile(hostFile);
    if (!written) {
        Check(after == contents, "a refused write leaves the file as it was");
        Check(!Representable(section, key, value), "a representable entry is written");
        return 0;
    }
    if (Representable(section, key, value))
        Check(Read(dosFile, section, key) == value, "the value written is read back");

    const hosted::ProfileDocument now = hosted::ParseProfile(after);
    // Every other entry of the file keeps its value, as long as what was written is one entry
    // line: a value that spans lines, or a key that reads as a section header, a comment or
    // another key ("a=b"), changes the meaning of the lines around it, as on Windows.
    const std::string trimmedKey = [&key] {
        std::string text = key;
        while (!text.empty() && IsBlank(text.front()))
            text.erase(0, 1);
        return text;
    }();
    const bool oneEntry =
        OnOneLine(section) && OnOneLine(key) && OnOneLine(value) &&
        key.find('=') == std::string::npos &&
        (trimmedKey.empty() || (trimmedKey.front() != '[' && trimmedKey.front() != ';'));
    if (oneEntry) {
        for (const std::string& otherSection : hosted::ProfileSections(before)) {
            for (const std::string& otherKey : hosted::ProfileKeys(before, otherSection)) {
                if (SameName(otherSection, section) && SameName(otherKey, key)) continue;
                if (hosted::FindProfileValue(now, otherSection, otherKey) !=
                    hosted::FindProfileValue(before, otherSection, otherKey))
                    fuzz_support::Fail("the entry [" + otherSection + "] " + otherKey +
                                       " changed on writing [" + section + "] " + key);
            }
        }
    }

    // The index that lookups go through finds what a walk over the lines finds.
    const hosted::ProfileIndex index = hosted::IndexProfile(now);
    for (const std::string& anySection : hosted::ProfileSections(now)) {
        for (const std::string& anyKey : hosted::ProfileKeys(now, anySection))
            Check(hosted::FindProfileValue(now, index, anySection, anyKey) ==
                      hosted::FindProfileValue(now, anySection, anyKey),
                  "the index finds each entry as the lines do");
    }
    Check(hosted::FindProfileValue(now, index, section, key) ==
              hosted::FindProfileValue(now, section, key),
          "the index finds the written entry as the lines do");

    // Only a window of a few lines changes: the edited entry, or a new entry, or a new section
    // (a blank line, its header and the entry). The lines before and after stay as they were.
    std::size_t prefix = 0;
    while (prefix < before.lines.size() && prefix < now.lines.size() &&
           before.lines[prefix] == now.lines[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < before.lines.size() - prefix && suffix < now.lines.size() - prefix &&
           before.lines[before.lines.size() - 1 - suffix] ==
               now.lines[now.lines.size() - 1 - suffix])
        ++suffix;
    const std::size_t removed = before.lines.size() - prefix - suffix;
    const std::size_t added = now.lines.size() - prefix - suffix;
    if (OnOneLine(section) && OnOneLine(key) && OnOneLine(value))
        Check(removed <= 1 && added <= 3, "only the edited lines change");
    for (std::size_t i = 0; i + 1 < prefix; ++i)
        Check(before.ends[i] == now.ends[i], "lines away from the edit keep their line ends");
    return 0;
}
