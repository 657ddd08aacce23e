// Reading the DIALOG statements of a resource script, and the registry of dialog templates.
#include "platform/hosted/user/dialog_templates.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

#include "platform/shared/ascii_text.h"
#include "platform/user.h"

namespace hosted {
namespace {

// One piece of the script. For a String, text is the content with quotes and escapes resolved; for
// a Number it is the spelling in the script, kept for messages and numeric resource names. The
// value in number counts only when kind is Number, since other tokens leave the old one standing.
struct Token {
    enum class Kind { Word, Number, String, Punct, End } kind = Kind::End;
    std::string text;
    long number = 0;
    int line = 0;
};

std::string Upper(std::string_view text) {
    return shared::AsciiUpper(text);
}

// Splits a script into tokens on demand, keeping only a position and a line count. The text is
// held by reference, so the string must outlive the lexer; the source name is copied.
class Lexer {
  public:
    Lexer(const std::string& text, const std::string& source) : text_(text), source_(source) {}

    // Reads the next token; false with *error set when the text is malformed.
    bool Next(Token* token, std::string* error) {
        SkipBlanks();
        token->line = line_;
        token->text.clear();
        if (at_ >= text_.size()) {
            token->kind = Token::Kind::End;
            return true;
        }
        char c = text_[at_];
        if (c == '"') return ReadString(token, error);
        // A minus sign belongs to a number only when a digit follows directly; otherwise it ends
        // up as an unexpected character.
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '-' && at_ + 1 < text_.size() &&
             std::isdigit(static_cast<unsigned char>(text_[at_ + 1])))) {
            std::size_t start = at_;
            if (c == '-') ++at_;
            // The whole run of letters and digits is taken, so "12ab" is reported as one malformed
            // number instead of being split into 12 and a word. It also takes in hex digits and a
            // closing L.
            while (at_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[at_])))
                ++at_;
            token->text = text_.substr(start, at_ - start);
            std::string digits = token->text;
            if (!digits.empty() && (digits.back() == 'L' || digits.back() == 'l'))
                digits.pop_back();
            char* end = nullptr;
            // strtol sets errno on overflow but does not clear it on success, so an old ERANGE
            // would otherwise condemn a good number. Base 0 lets the prefix choose: 0x10 is 16,
            // 010 is 8 and 10 is ten.
            errno = 0;
            token->number = std::strtol(digits.c_str(), &end, 0);
            // Anything strtol left unread makes the number malformed: "0x" stops at the x, "089"
            // at the 8.
            if (end == nullptr || *end != '\0') {
                *error = Where() + "malformed number " + token->text;
                return false;
            }
            if (errno == ERANGE) {
                *error = Where() + "number " + token->text + " is out of range";
                return false;
            }
            token->kind = Token::Kind::Number;
            return true;
        }
        if (shared::IsAsciiLetter(c) || c == '_') {
            std::size_t start = at_;
            while (at_ < text_.size() &&
                   (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_'))
                ++at_;
            token->kind = Token::Kind::Word;
            token->text = text_.substr(start, at_ - start);
            return true;
        }
        if (c == ',' || c == '|' || c == '{' || c == '}') {
            ++at_;
            token->kind = Token::Kind::Punct;
            token->text = std::string(1, c);
            return true;
        }
        *error = Where() + "unexpected character '" + std::string(1, c) + "'";
        return false;
    }

    // The rest of the current line (for the one-line resources that are skipped).
    void SkipLine() {
        // Stops on the line break without passing it, so that SkipBlanks still counts the line.
        while (at_ < text_.size() && text_[at_] != '\n')
            ++at_;
    }

    // The line is the one reading has reached. The parser looks just one token ahead, so in its
    // messages this is the line of the token it complains about.
    std::string Where() const { return source_ + ":" + std::to_string(line_) + ": "; }
    int Line() const { return line_; }

  private:
    void SkipBlanks() {
        // Blanks, comments and # lines can follow each other in any mix, so the loop starts over
        // after each one and returns only at something else or at the end.
        for (;;) {
            while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) {
                if (text_[at_] == '\n') ++line_;
                ++at_;
            }
            if (at_ + 1 < text_.size() && text_[at_] == '/' && text_[at_ + 1] == '/') {
                SkipLine();
            } else if (at_ + 1 < text_.size() && text_[at_] == '/' && text_[at_ + 1] == '*') {
                at_ += 2;
                // Two characters are compared at a time, so the loop stops one short of the end
                // when the comment is never closed. The min below then keeps the position from
                // passing the end, and the script simply ends there.
                while (at_ + 1 < text_.size() && !(text_[at_] == '*' && text_[at_ + 1] == '/')) {
                    if (text_[at_] == '\n') ++line_;
                    ++at_;
                }
                at_ = std::min(text_.size(), at_ + 2);
            } else if (at_ < text_.size() && text_[at_] == '#' && AtLineStart()) {
                SkipLine();
            } else {
                return;
            }
        }
    }

    // Looks back over spaces and tabs to the line break or the start of the text. Only a # that
    // comes first on its line starts a skipped line; such lines are passed over, not evaluated.
    bool AtLineStart() const {
        for (std::size_t i = at_; i > 0; --i) {
            char c = text_[i - 1];
            if (c == '\n') return true;
            if (c != ' ' && c != '\t') return false;
        }
        return true;
    }

    // Called on the opening quote. It appends to the token's text, which Next has already emptied.
    // A text must close on its own line, so a missing quote is reported where it happened instead
    // of swallowing the lines that follow.
    bool ReadString(Token* token, std::string* error) {
        ++at_;
        for (;;) {
            if (at_ >= text_.size() || text_[at_] == '\n') {
                *error = Where() + "text without its closing quote";
                return false;
            }
            char c = text_[at_++];
            if (c == '"') {
                // Two quotes in a row stand for one quote in the text: "Say ""hi""" reads as Say
                // "hi".
                if (at_ < text_.size() && text_[at_] == '"') {
                    token->text += '"';
                    ++at_;
                    continue;
                }
                break;
            }
            if (c == '\\' && at_ < text_.size()) {
                char e = text_[at_++];
                token->text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                continue;
            }
            token->text += c;
        }
        token->kind = Token::Kind::String;
        return true;
    }

    const std::string& text_;
    std::string source_;
    std::size_t at_ = 0;
    int line_ = 1;
};

// Keys are in capitals and callers look them up through Upper, which makes names in a script
// case-blind. The table serves both styles and the ID names that Number accepts. IDC_STATIC is
// stored as an unsigned -1 and becomes -1 again when Number converts it to int.
const std::map<std::string, win::DWORD>& StyleNames() {
    static const std::map<std::string, win::DWORD> names = {
        {"WS_OVERLAPPED", win::WS_OVERLAPPED},
        {"WS_POPUP", win::WS_POPUP},
        {"WS_CHILD", win::WS_CHILD},
        {"WS_VISIBLE", win::WS_VISIBLE},
        {"WS_DISABLED", win::WS_DISABLED},
        {"WS_CAPTION", win::WS_CAPTION},
        {"WS_BORDER", win::WS_BORDER},
        {"WS_DLGFRAME", win::WS_DLGFRAME},
        {"WS_VSCROLL", win::WS_VSCROLL},
        {"WS_HSCROLL", win::WS_HSCROLL},
        {"WS_SYSMENU", win::WS_SYSMENU},
        {"WS_THICKFRAME", win::WS_THICKFRAME},
        {"WS_GROUP", win::WS_GROUP},
        {"WS_TABSTOP", win::WS_TABSTOP},
        {"DS_MODALFRAME", win::DS_MODALFRAME},
        {"DS_SETFONT", win::DS_SETFONT},
        {"ES_LEFT", win::ES_LEFT},
        {"ES_CENTER", win::ES_CENTER},
        {"ES_RIGHT", win::ES_RIGHT},
        {"ES_UPPERCASE", win::ES_UPPERCASE},
        {"ES_LOWERCASE", win::ES_LOWERCASE},
        {"ES_AUTOHSCROLL", win::ES_AUTOHSCROLL},
        {"ES_READONLY", win::ES_READONLY},
        {"BS_PUSHBUTTON", win::BS_PUSHBUTTON},
        {"BS_DEFPUSHBUTTON", win::BS_DEFPUSHBUTTON},
        {"SS_LEFT", win::SS_LEFT},
        {"SS_CENTER", win::SS_CENTER},
        {"SS_RIGHT", win::SS_RIGHT},
        {"IDOK", static_cast<win::DWORD>(win::IDOK)},
        {"IDCANCEL", static_cast<win::DWORD>(win::IDCANCEL)},
        {"IDYES", static_cast<win::DWORD>(win::IDYES)},
        {"IDNO", static_cast<win::DWORD>(win::IDNO)},
        {"IDC_STATIC", static_cast<win::DWORD>(-1)},
    };
    return names;
}

// A recursive descent parser with one token of lookahead. Each reading function starts with token_
// on its first token and leaves it on the one after its last. A false result means that the error
// text is already set, so callers just pass it up.
class Parser {
  public:
    Parser(const std::string& text, const std::string& source, std::string* error)
        : lexer_(text, source), error_(error) {}

    bool Run(std::vector<DialogTemplate>* dialogs) {
        // Loads the first token, which the loop and all reading functions expect to find in
        // token_.
        if (!Advance()) return false;
        while (token_.kind != Token::Kind::End) {
            if (token_.kind != Token::Kind::Word && token_.kind != Token::Kind::Number)
                return Fail("a resource name was expected, not '" + token_.text + "'");
            // The name has to be saved before Advance overwrites the token. A numeric name is kept
            // as spelled, so 101 and 0x65 are two different names.
            std::string name = token_.text;
            if (!Advance()) return false;
            std::string kind = Upper(token_.text);
            if (token_.kind == Token::Kind::Word && kind == "DIALOG") {
                DialogTemplate dialog;
                dialog.name = name;
                if (!Advance() || !ReadDialog(&dialog)) return false;
                dialogs->push_back(std::move(dialog));
            } else if (token_.kind == Token::Kind::Word &&
                       (kind == "ICON" || kind == "CURSOR" || kind == "BITMAP")) {
                // The rest of the line must go before the next Advance: an unquoted file name such
                // as APP.ICO holds a dot, which the lexer would reject.
                lexer_.SkipLine();
                if (!Advance()) return false;
            } else {
                return Fail("resource " + name +
                            ": only DIALOG (and one-line ICON, CURSOR, "
                            "BITMAP) resources are read, not '" +
                            token_.text + "'");
            }
        }
        return true;
    }

  private:
    bool Advance() { return lexer_.Next(&token_, error_); }

    // Returns false in every case, so a caller can report and give up in one return statement.
    bool Fail(const std::string& cause) {
        *error_ = lexer_.Where() + cause;
        return false;
    }

    // The word passed in must be in capitals, as only the token is folded. A quoted text never
    // matches, even if it spells the same.
    bool IsWord(const char* word) const {
        return token_.kind == Token::Kind::Word && Upper(token_.text) == word;
    }

    bool Comma() {
        if (token_.kind != Token::Kind::Punct || token_.text != ",")
            return Fail("',' expected before '" + token_.text + "'");
        return Advance();
    }

    bool OptionalComma() {
        if (token_.kind == Token::Kind::Punct && token_.text == ",") return Advance();
        return true;
    }

    bool Number(int* value) {
        if (token_.kind == Token::Kind::Number) {
            // Positions, sizes, ids and point sizes are 16-bit values in a template.
            if (token_.number < -32768 || token_.number > 65535)
                return Fail("number " + token_.text + " is out of range");
            *value = static_cast<int>(token_.number);
            return Advance();
        }
        if (token_.kind == Token::Kind::Word) {
            auto found = StyleNames().find(Upper(token_.text));
            // Only names that begin with ID count as numbers; without this test a style such as
            // WS_CHILD would pass as a position or an id.
            if (found != StyleNames().end() && Upper(token_.text).rfind("ID", 0) == 0) {
                *value = static_cast<int>(found->second);
                return Advance();
            }
        }
        return Fail("a number was expected, not '" + token_.text + "'");
    }

    bool Text(std::string* value) {
        if (token_.kind != Token::Kind::String)
            return Fail("a quoted text was expected, not '" + token_.text + "'");
        *value = token_.text;
        return Advance();
    }

    // style { | style }, each one a name, a number or NOT name; applied onto *style.
    bool Style(win::DWORD* style) {
        for (;;) {
            bool negate = false;
            // NOT covers just the one style after it, and the list is applied from left to right.
            // Starting from WS_CHILD and WS_VISIBLE, "NOT WS_VISIBLE | WS_BORDER" leaves WS_CHILD
            // and WS_BORDER. This is how a script switches off a bit that the statement sets by
            // default.
            if (IsWord("NOT")) {
                negate = true;
                if (!Advance()) return false;
            }
            win::DWORD bits = 0;
            if (token_.kind == Token::Kind::Number) {
                // The range spans both signed and unsigned 32-bit values, so a style can be
                // written as 0x80000000 or as a negative number; the cast below keeps the same 32
                // bits.
                if (token_.number < -2147483648L || token_.number > 4294967295L)
                    return Fail("style " + token_.text + " is out of range");
                bits = static_cast<win::DWORD>(token_.number);
            } else if (token_.kind == Token::Kind::Word) {
                auto found = StyleNames().find(Upper(token_.text));
                if (found == StyleNames().end()) return Fail("unknown style " + token_.text);
                bits = found->second;
            } else {
                return Fail("a style was expected, not '" + token_.text + "'");
            }
            if (negate)
                *style &= ~bits;
            else
                *style |= bits;
            if (!Advance()) return false;
            // Whatever follows the last style stays in token_ for the caller, be it a comma or the
            // next statement.
            if (token_.kind != Token::Kind::Punct || token_.text != "|") return true;
            if (!Advance()) return false;
        }
    }

    bool Box(int* x, int* y, int* w, int* h) {
        // The && chain stops at the first part that fails, so the message of that failure is the
        // one that is kept.
        return Number(x) && Comma() && Number(y) && Comma() && Number(w) && Comma() && Number(h);
    }

    bool ReadDialog(DialogTemplate* dialog) {
        if (!Box(&dialog->x, &dialog->y, &dialog->width, &dialog->height)) return false;
        bool styled = false;
        // These defaults hold only for a dialog without a STYLE statement.
        dialog->style = win::WS_POPUP | win::WS_BORDER | win::WS_SYSMENU;
        for (;;) {
            if (IsWord("STYLE")) {
                // The first STYLE replaces the defaults; a further one adds to what the earlier
                // one gave.
                if (!styled) dialog->style = 0;
                styled = true;
                if (!Advance() || !Style(&dialog->style)) return false;
            } else if (IsWord("CAPTION")) {
                if (!Advance() || !Text(&dialog->caption)) return false;
                dialog->style |= win::WS_CAPTION;
            } else if (IsWord("FONT")) {
                if (!Advance() || !Number(&dialog->pointSize) || !Comma() ||
                    !Text(&dialog->fontName))
                    return false;
                dialog->style |= win::DS_SETFONT;
            } else {
                break;
            }
        }
        // A STYLE after the CAPTION has wiped the bit set above, so it is set again once all
        // statements are read. The order of the two therefore does not matter for a caption with
        // text.
        if (!dialog->caption.empty()) dialog->style |= win::WS_CAPTION;
        if (!(IsWord("BEGIN") || (token_.kind == Token::Kind::Punct && token_.text == "{")))
            return Fail("BEGIN expected before '" + token_.text + "'");
        if (!Advance()) return false;
        while (!(IsWord("END") || (token_.kind == Token::Kind::Punct && token_.text == "}"))) {
            // Without this check a script that breaks off would be reported as lacking a control
            // instead of its END.
            if (token_.kind == Token::Kind::End) return Fail("END of dialog missing");
            DialogControl control;
            if (!ReadControl(&control)) return false;
            dialog->controls.push_back(std::move(control));
        }
        // Steps past END or the closing brace, so that Run finds the next resource name or the end
        // of the script.
        return Advance();
    }

    bool ReadControl(DialogControl* control) {
        // Saved before Advance, because the statement word decides further down how the following
        // fields are read.
        std::string statement = Upper(token_.text);
        if (token_.kind != Token::Kind::Word) return Fail("a control was expected");
        if (!Advance()) return false;
        // Every control starts as a visible child. A style written in the script is applied on top
        // of this, so these bits stay unless NOT removes them.
        const win::DWORD base = win::WS_CHILD | win::WS_VISIBLE;
        if (statement == "LTEXT" || statement == "RTEXT" || statement == "CTEXT") {
            control->className = "STATIC";
            win::DWORD align = statement == "LTEXT"   ? win::SS_LEFT
                               : statement == "RTEXT" ? win::SS_RIGHT
                                                      : win::SS_CENTER;
            // The alignment values are numbers in the low bits, not flags of their own. A style
            // added in the script is merged with the one chosen here.
            control->style = base | align | win::WS_GROUP;
            return Text(&control->text) && Comma() && Number(&control->id) && Comma() &&
                   Box(&control->x, &control->y, &control->width, &control->height) &&
                   OptionalStyle(&control->style);
        }
        // EDITTEXT has no text field: the id comes first, and the control's text stays empty.
        if (statement == "EDITTEXT") {
            control->className = "EDIT";
            control->style = base | win::ES_LEFT | win::WS_BORDER | win::WS_TABSTOP;
            return Number(&control->id) && Comma() &&
                   Box(&control->x, &control->y, &control->width, &control->height) &&
                   OptionalStyle(&control->style);
        }
        if (statement == "PUSHBUTTON" || statement == "DEFPUSHBUTTON") {
            control->className = "BUTTON";
            control->style =
                base | win::WS_TABSTOP |
                (statement == "DEFPUSHBUTTON" ? win::BS_DEFPUSHBUTTON : win::BS_PUSHBUTTON);
            return Text(&control->text) && Comma() && Number(&control->id) && Comma() &&
                   Box(&control->x, &control->y, &control->width, &control->height) &&
                   OptionalStyle(&control->style);
        }
        // The general form puts class and style before the box, and the style is required. Only
        // the base bits are preset, so a tab stop or a border has to be written out.
        if (statement == "CONTROL") {
            std::string className;
            control->style = base;
            if (!Text(&control->text) || !Comma() || !Number(&control->id) || !Comma() ||
                !Text(&className) || !Comma() || !Style(&control->style) || !Comma() ||
                !Box(&control->x, &control->y, &control->width, &control->height))
                return false;
            // Capitals bring the class to the same spelling that the short statements use. The
            // message below still quotes it as the script wrote it.
            control->className = Upper(className);
            if (control->className != "STATIC" && control->className != "EDIT" &&
                control->className != "BUTTON")
                return Fail("control class " + className + " is not one of Static, Edit, Button");
            return true;
        }
        return Fail("unknown control statement " + statement);
    }

    bool OptionalStyle(win::DWORD* style) {
        // The comma alone tells whether a style follows, so a trailing comma without one is an
        // error.
        if (token_.kind == Token::Kind::Punct && token_.text == ",") {
            if (!Advance()) return false;
            return Style(style);
        }
        return true;
    }

    Lexer lexer_;
    std::string* error_;
    Token token_;
};

// The templates shared by registration and lookup, under their names in capitals. Being a local
// static, the map is built on first use, so registering during static initialisation works too.
std::map<std::string, DialogTemplate>& Registry() {
    static std::map<std::string, DialogTemplate> registry;
    return registry;
}

// value * numerator / denominator, rounded to the nearest whole number with halves going away from
// zero. Division truncates toward zero, so half the denominator is added or subtracted by sign: 9
// * 6 / 8 is 6.75 and gives (54 + 4) / 8 = 7, while -6 / 4 gives (-6 - 2) / 4 = -2. The product is
// formed in long long so that it cannot overflow. The denominator must be positive.
int MulDiv(int value, int numerator, int denominator) {
    long long product = static_cast<long long>(value) * numerator;
    long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}

} // namespace

bool ParseResourceScript(const std::string& text, const std::string& sourceName,
                         std::vector<DialogTemplate>* dialogs, std::string* error) {
    std::string ignored;
    // The dialogs are gathered here first, so a script that fails halfway leaves the caller's list
    // untouched. On success the list is replaced, not extended.
    std::vector<DialogTemplate> read;
    // The parser writes its message without a null check, so a caller that wants none is given a
    // throwaway string.
    Parser parser(text, sourceName, error == nullptr ? &ignored : error);
    if (!parser.Run(&read)) return false;
    if (dialogs != nullptr) *dialogs = std::move(read);
    return true;
}

bool RegisterResourceScript(const std::string& text, const std::string& sourceName,
                            std::string* error) {
    std::vector<DialogTemplate> dialogs;
    // Nothing is registered unless the whole script reads well.
    if (!ParseResourceScript(text, sourceName, &dialogs, error)) return false;
    // A name that is already registered, in whatever case, gets the new template in place of the
    // old; within one script the last one wins.
    for (DialogTemplate& dialog : dialogs)
        Registry()[Upper(dialog.name)] = std::move(dialog);
    return true;
}

// For scripts whose caller has no place for an error text: a failure goes to stderr as well as
// into the result. The source name comes first here, the reverse of RegisterResourceScript.
bool RegisterEmbeddedResourceScript(const char* sourceName, const char* text) {
    std::string error;
    if (RegisterResourceScript(text, sourceName, &error)) return true;
    std::fprintf(stderr, "resource script %s cannot be read: %s\n", sourceName, error.c_str());
    return false;
}

// Null when the name is unknown. The pointer leads into the registry: it survives the registration
// of other names, as map entries do not move, but registering the same name again changes the
// template behind it.
const DialogTemplate* FindDialogTemplate(const std::string& name) {
    auto found = Registry().find(Upper(name));
    return found == Registry().end() ? nullptr : &found->second;
}

DialogBaseUnits BaseUnitsOf(const DialogTemplate& dialog) {
    // Without a FONT statement the point size is not positive, and a fixed cell of 8 by 16 pixels
    // is used.
    if (dialog.pointSize <= 0) return {8, 16};
    // Scaled from a cell of 6 by 13 pixels at 8 points. At 9 points this gives 7 by 15, from 6.75
    // and 14.625.
    return {MulDiv(dialog.pointSize, 6, 8), MulDiv(dialog.pointSize, 13, 8)};
}

// A horizontal dialog unit is a quarter of the base width: 50 units at a base of 6 are 75 pixels.
int DialogUnitsToPixelsX(int units, DialogBaseUnits base) {
    return MulDiv(units, base.x, 4);
}
// A vertical unit is an eighth of the base height: 14 units at a base of 13 are 22.75, rounded to
// 23 pixels.
int DialogUnitsToPixelsY(int units, DialogBaseUnits base) {
    return MulDiv(units, base.y, 8);
}

} // namespace hosted
