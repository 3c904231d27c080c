#pragma once
// The script checker's shared state and its per-command rules: which token of a command names a script,
// a bookmark, a resource file or a number.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "commands/CommandSignature.h"
#include "services/Characters.h"
#include "commands/ScriptCheck.h"
#include "script/ScriptText.h"

namespace qle::check {

using Tokens = std::vector<std::wstring>;

struct DispatchRowInfo;

// Which font draws the dialogue and the labels, and the letters of them a font has no glyph for.
class FontCoverage {
public:
    FontCoverage();
    ~FontCoverage();
    // A command's font and box arguments change which font draws what; its font with its text (a label, a
    // caption) is checked at once.
    void noteCommand(struct CheckContext& ctx, const std::wstring& word, const CmdHandlers::Signature& s,
                     const CmdHandlers::ArgumentSpans& m, const Tokens& t);
    // A dialogue line's text, drawn by the font of the box in use.
    void noteDialogue(struct CheckContext& ctx, const std::wstring& text);

private:
    struct Font;
    Font* font(const std::wstring& file);
    void check(struct CheckContext& ctx, const std::wstring& file, const std::wstring& text);

    std::map<std::wstring, std::wstring> m_boxFonts; // box name -> font file
    std::wstring m_currentBox;
    std::map<std::wstring, std::unique_ptr<Font>> m_fonts;
};

struct CheckContext {
    NovelCommands& vocabulary;
    ResourceIndex& resources;
    const ScriptSet& scripts;
    std::wstring bookmarkWord;
    std::wstring file; // the script being checked (without "Scripts/")
    int line = 0;
    std::vector<Finding> findings;
    std::map<std::wstring, std::set<std::wstring>> scriptEdges; // script -> scripts its lines name
    std::set<std::wstring> variablesSet;
    std::map<std::wstring, std::pair<std::wstring, int>> variablesRead; // name -> first place read
    std::map<std::wstring, ScriptText> indexed;         // scripts whose bookmarks were looked up
    const std::vector<DispatchRowInfo>* rows = nullptr; // the command table, for the lines buttons run
    std::set<std::wstring> keywordsWarned;              // keyword words already reported as undefined
    std::map<std::wstring, std::wstring> audioProbed;   // audio path -> what it is when undecodable
    std::set<std::wstring> shaderProbed;                // shader paths compiled (or tried)
    bool shadersUncheckedSaid = false;                  // "not compiled: no OpenGL" is said once
    FontCoverage fonts;                                 // which font draws the dialogue and labels
    // Characters declared anywhere in the game (the first declaration of each) and those a line speaks.
    std::map<std::wstring, Character> characters;
    std::set<std::wstring> charactersSpoken;
    std::map<std::wstring, std::pair<std::wstring, int>> characterDeclaredAt; // key -> first file and line

    void error(const std::wstring& message) { findings.push_back({L"Scripts/" + file, line, true, message}); }
    void warning(const std::wstring& message) {
        findings.push_back({L"Scripts/" + file, line, false, message});
    }
};

// A row of the command table as the checker walks it: the game's command and its default word.
struct DispatchRowInfo {
    const NovelCommand* command;
    std::wstring defaultWord;
    bool opensTextBlock;                     // the text-line commands open a text block
    const CmdHandlers::Signature* signature; // the row's arguments, or null
};

// The rows of the installed command table in dispatch order, with their commands in vocabulary.
std::vector<DispatchRowInfo> dispatchRows(const NovelCommands& vocabulary);
// The first row that accepts the tokens, as the dispatcher walks the table; nullptr when none does.
const DispatchRowInfo* acceptingRow(const std::vector<DispatchRowInfo>& rows, const Tokens& tokens);

// Checks the tokens of a command line against its row's argument declaration: numbers, colours, files of
// their folders, scripts and bookmarks, variables, keywords, a button's action line.
void checkArguments(CheckContext& ctx, const DispatchRowInfo& row, const Tokens& tokens);

// Records the variables a line reads ({{name}} references).
void noteVariableReads(CheckContext& ctx, const Tokens& tokens);

// The character declarations of every script, read before any line is checked (a speaker line may come
// before its declaration in file order): key and option problems, and a key declared twice.
void collectCharacters(CheckContext& ctx, const std::vector<DispatchRowInfo>& rows);
// A line `KEY "text` of a declared character (noted as spoken).
bool speakerLine(CheckContext& ctx, const Tokens& tokens);
// The tokens of a voice line named by a character, its file after the character's voice prefix.
Tokens withVoicePrefix(const CheckContext& ctx, const DispatchRowInfo& row, const Tokens& tokens);
// Warns about characters declared and never speaking.
void reportSilentCharacters(CheckContext& ctx);

// Warns about variables read somewhere and set nowhere.
void reportUnsetVariables(CheckContext& ctx);

} // namespace qle::check
