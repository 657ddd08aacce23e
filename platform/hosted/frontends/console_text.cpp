/*
 * Breaks texts into lines by counting each byte as one column, the same measure by which the
 * canvas puts them on the terminal.
 */
#include "platform/hosted/frontends/console_text.h"

#include <algorithm>

namespace hosted {

std::vector<std::string> WrapToColumns(const std::string& text, int width) {
    // At least one column: long words are cut into pieces of this width, which must make
    // progress.
    const int textCols = std::max(1, width);
    std::vector<std::string> lines;
    std::string line;
    std::string word;
    // Without force an empty line is not stored; a line end forces it, which keeps empty lines of
    // the text.
    auto flush = [&](bool force) {
        if (force || !line.empty()) lines.push_back(line);
        line.clear();
    };
    // The extra pass acts as a blank after the text, so that the last word is placed too.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        char c = i < text.size() ? text[i] : ' ';
        if (c == ' ' || c == '\n') {
            // With a width of 3, "abcdefgh" gives "abc" and "def", and "gh" stays as the word to
            // go on with.
            while (static_cast<int>(word.size()) > textCols) {
                flush(false);
                lines.push_back(word.substr(0, static_cast<std::size_t>(textCols)));
                word.erase(0, static_cast<std::size_t>(textCols));
            }
            if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > textCols)
                flush(false);
            // An empty word between two blanks still adds one, so runs of blanks inside a line
            // survive.
            if (!word.empty() || (c == ' ' && !line.empty() && i < text.size()))
                line += (line.empty() ? "" : " ") + word;
            word.clear();
            if (c == '\n') flush(true);
        } else {
            word += c;
        }
    }
    flush(false);
    return lines;
}

std::vector<std::string> HintLines(const std::vector<KeyHint>& hints, int width) {
    for (bool shortForms : {false, true}) {
        std::string line;
        for (const KeyHint& hint : hints)
            line += (line.empty() ? "" : "  ") + (shortForms ? hint.shortText : hint.text);
        if (static_cast<int>(line.size()) <= width) return {line};
    }
    std::vector<std::string> lines(1);
    for (const KeyHint& hint : hints) {
        std::string text = hint.shortText;
        // An empty line takes its hint even when that is too wide, so no blank line precedes it.
        if (!lines.back().empty() &&
            static_cast<int>(lines.back().size() + 2 + text.size()) > width)
            lines.emplace_back();
        lines.back() += (lines.back().empty() ? "" : "  ") + text;
    }
    return lines;
}

} // namespace hosted
