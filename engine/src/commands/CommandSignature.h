#pragma once
// A command's arguments as its row declares them, in one line of text, and what reads tokens through that
// declaration: the handlers (Args), the script check (matchArguments) and the save replay (lineOf). A
// token's position lives in the declaration only, so reordering or extending a command's arguments is one
// edit of its row.
//
// The declaration is a list of arguments separated by spaces, each "name:kind":
//   n            a number                       w          any one word
//   percent      a whole number followed by '%' ("50%")
//   names        a target list (a name, or names joined by commas: "a, b")
//   Images/      a file of that resource folder (any folder ending in '/'); "Images/|none" also takes none
//   colour       a colour: three numbers (r g b) or one token
//   =a|b         a keyword, one of the command file's CmdOptions entries a, b (matched by the game's word);
//                an entry 'w is the literal word w, # any number, * any word (named keywords stay known
//                to the check, which warns when the game's command file lacks them)
//   times        a repeat count, "x3"
//   text         free text: the rest of the line (last argument only)
//   action       a button action: the rest of the line, an action word or a command line (last only)
//   script       a script file ("here": the current one)    bookmark   a bookmark in the script named
//   goto         a script file when it names ".txt", else a bookmark of the current script
//   var          a variable the command sets                read       a variable the command reads
//   compare      a comparison (==, !=, <, <=, >, >=)
// A kind followed by "..." takes one or more tokens (as few as fit). "[" before the first argument of a
// group and "]" after its last make the group optional (groups do not nest). Example, the cg command:
//   "name:w image:Images/ x:n y:n layer:n [camera:=noCamera]"
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qle {

class Game;
class NovelCommands;
} // namespace qle

namespace qle::CmdHandlers {

using Tokens = std::vector<std::wstring>;

enum class ArgKind : uint8_t {
    number,
    word,
    names,
    file,
    colour,
    keyword,
    text,
    action,
    script,
    bookmark,
    jumpTarget,
    setsVariable,
    readsVariable,
    comparison,
    times,
    percent
};

struct ArgSpec {
    std::wstring name;
    ArgKind kind = ArgKind::word;
    std::wstring folder;                // file: the resource folder, "Images/"
    bool noneAllowed = false;           // file: the word "none" stands for no file
    std::vector<std::wstring> keywords; // keyword: the CmdOptions entries it takes
    bool repeated = false;              // one or more tokens
    int group = -1;                     // optional group it belongs to, -1 for a required argument
};

struct Signature {
    std::vector<ArgSpec> args;
    std::wstring error; // why the declaration does not parse; empty when it does
    // Tokens of a line that matches, command word included (SIZE_MAX: no limit).
    size_t minimumTokens() const;
    size_t maximumTokens() const;
    // The arguments as a reader sees them: "cg name image x y layer [camera]".
    std::wstring form(const std::wstring& word) const;
    // The argument's index, or -1.
    int find(const wchar_t* name) const;
};

Signature parseSignature(const wchar_t* declaration);

// How tokens must fit. Keywords are matched by the game's words; the check also takes the default words the
// game's command file lacks (it reports those). Numbers must be numbers, unless nothing fits otherwise: then
// a number argument takes any token, which the handler's number read refuses with a warning and the check
// reports.
enum class MatchMode : uint8_t { play, check };

// Where each argument stands in the tokens: [begin, end), begin == end when absent.
struct ArgumentSpans {
    bool matched = false;
    std::vector<std::pair<size_t, size_t>> spans;
};

ArgumentSpans matchArguments(const Signature& signature, const Tokens& tokens, NovelCommands* words,
                             MatchMode mode);

// A number token as the engine's number test reads it: optional sign, digits, at most one decimal point.
bool looksLikeNumber(const std::wstring& token);

// The declaration of a command by its default word; null before the table is installed or for a word
// without one.
const Signature* signatureOf(const std::wstring& defaultWord);

// The arguments of one line, read by name through its command's declaration.
class Args {
public:
    // The line's tokens (command word first) against the declaration of defaultWord, as play matches them.
    Args(Game& game, const wchar_t* defaultWord, const Tokens& tokens);
    Args(const Signature& signature, const Tokens& tokens, NovelCommands* words);

    // False when the tokens fit no form of the declaration (logged with the form when read).
    bool ok() const { return m_spans.matched; }
    bool has(const wchar_t* name) const;
    // The argument's first token; empty when absent.
    const std::wstring& str(const wchar_t* name) const;
    // The argument as a 32-bit integer; false when absent or not a number.
    bool number(const wchar_t* name, int32_t& out) const;
    // Every token of the argument (a repeated argument, a target list, free text).
    Tokens list(const wchar_t* name) const;
    // The argument's tokens taken from a token list of the same length that stands for the same line, such
    // as the line as written before its variables were expanded (a label shows "{{name}}" as it changes).
    // Another length: the matched tokens.
    Tokens list(const wchar_t* name, const Tokens& sameLine) const;

private:
    const Signature* m_signature;
    const Tokens& m_tokens;
    ArgumentSpans m_spans;
};

// A command line laid out by the declaration of defaultWord from named values (the save replay's lines):
// absent optional groups are left out; a keyword's value is its CmdOptions entry, written as the game's
// word. The command word is the default one.
using NamedValues = std::vector<std::pair<const wchar_t*, std::wstring>>;
Tokens lineOf(Game& game, const wchar_t* defaultWord, const NamedValues& values);
Tokens lineOf(Game& game, const wchar_t* word, const Signature& signature, const NamedValues& values);

} // namespace qle::CmdHandlers
