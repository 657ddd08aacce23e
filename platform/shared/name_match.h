// Comparing host file names as DOS compares names: without regard to case, and against
// patterns with the wildcards "*" and "?".
#pragma once

#include <string>
#include <string_view>

namespace shared {

// The UTF-8 name with its letters in capitals: a to z, and the letters of the Latin-1 range
// (U+00E0 to U+00FE except U+00F7, and U+00FF). Bytes that are no valid UTF-8 stay as they are.
std::string FoldCase(std::string_view utf8);
// True when both names are the same without regard to case.
bool SameName(std::string_view a, std::string_view b);

// True when text holds "*" or "?".
bool HasWildcards(std::string_view text);

// Matches a name (UTF-8) against a DOS pattern with 8.3 semantics, carried over to names of any
// length: pattern and name are each split at their last dot into a base and an extension
// (no dot: an empty extension), and the two parts are matched separately. In each part "*"
// matches the rest of the part (characters after it in the pattern part count for nothing),
// "?" matches one character or the end of the part, and other characters match themselves
// without regard to case. So "*.*" matches every name, "*.BAT" every name with the extension
// BAT, "A?.*" the names whose base is A or A and one more character, and "*" (no dot) only
// names without an extension.
bool MatchesPattern(std::string_view name, std::string_view pattern);

} // namespace shared
