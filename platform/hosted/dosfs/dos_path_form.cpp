// The written form of a DOS path, shared by the name resolver (the drive letter) and the
// launcher, which checks a destination given on its command line before the machine starts.
#include "platform/hosted/dosfs/dos_path_form.h"

#include <cstdio>

namespace hosted {

char DriveOfName(std::string_view name) {
    if (name.size() < 2 || name[1] != ':') return 0;
    char letter = name[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    return letter >= 'A' && letter <= 'Z' ? letter : 0;
}

bool IsDosNameCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) return false;
    for (char refused : std::string_view(" *?\\/:\"+,;<=>[]|"))
        if (c == refused) return false;
    return true;
}

namespace {

// How a refused character is named in a cause: in quotes, or by its code when it cannot be
// shown.
std::string CharacterName(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) {
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", byte);
        return std::string("the control character ") + code;
    }
    if (c == ' ') return "a blank";
    return std::string("\"") + c + "\"";
}

// The text, then the name in double quotes, then the rest. Built by appending: GCC 12 warns
// wrongly about overlapping copies in the chained operator+ form (-Wrestrict).
std::string WithQuotedName(const char* before, std::string_view name, const char* after) {
    std::string text(before);
    text += '"';
    text += name;
    text += '"';
    text += after;
    return text;
}

// Why one level between backslashes is no DOS name; empty when it is one.
std::string NameProblem(std::string_view name) {
    if (name == "." || name == "..") return {};
    for (char c : name)
        if (!IsDosNameCharacter(c))
            return "it holds " + CharacterName(c) + ", which DOS refuses in a name";
    if (name.find_first_not_of('.') == std::string_view::npos)
        return WithQuotedName("", name, " is no name");
    if (name.front() == '.') return WithQuotedName("the name ", name, " starts with a dot");
    if (name.find('.') != name.rfind('.'))
        return WithQuotedName("the name ", name, " has more than one dot");
    return {};
}

} // namespace

std::string DosPathFormProblem(std::string_view text) {
    if (DriveOfName(text) == 0) return "no drive letter and colon at its start";
    std::string_view rest = text.substr(2);
    if (!rest.empty() && rest.front() == '\\') rest.remove_prefix(1);
    if (!rest.empty() && rest.back() == '\\') rest.remove_suffix(1);
    if (rest.empty()) return {};
    for (std::size_t start = 0; start <= rest.size();) {
        std::size_t end = rest.find('\\', start);
        if (end == std::string_view::npos) end = rest.size();
        if (end == start) return "it holds two backslashes with no name between them";
        if (std::string problem = NameProblem(rest.substr(start, end - start)); !problem.empty())
            return problem;
        start = end + 1;
    }
    return {};
}

} // namespace hosted
