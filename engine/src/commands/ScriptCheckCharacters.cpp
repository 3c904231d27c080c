// The script check of speaker lines: the character declarations of the whole game, the lines they speak,
// and the characters that never speak.
#include "commands/CharacterCommands.h"
#include "commands/ScriptCheckRules.h"
#include "script/LineClass.h"
#include "script/ScriptText.h"
#include "support/NHelper.h"

namespace qle::check {

namespace {

// A speaker line has the form key "text": at least two tokens, the second opening with a double
// quote; an empty second token does not count.
bool quoted(const Tokens& tokens) {
    return tokens.size() >= 2 && !tokens[1].empty() && tokens[1][0] == L'"';
}

// Span 0 of the match is the key, span 1 the shown name and span 2 the options. A bad key stops
// the declaration before its options are read. Option problems are each reported, and the
// declaration is still recorded.
void noteDeclaration(CheckContext& ctx, const DispatchRowInfo& row, const Tokens& tokens) {
    const auto m =
        CmdHandlers::matchArguments(*row.signature, tokens, &ctx.vocabulary, CmdHandlers::MatchMode::check);
    if (!m.matched) return; // the walk reports the line
    const std::wstring& key = tokens[m.spans[0].first];
    const std::wstring problem = CmdHandlers::characterKeyProblem(key);
    if (!problem.empty()) {
        ctx.error(L"character '" + key + L"': " + problem);
        return;
    }
    Character c;
    c.name = CmdHandlers::characterShownName(tokens[m.spans[1].first]);
    std::vector<std::wstring> problems;
    const auto [from, to] = m.spans[2];
    CmdHandlers::readCharacterOptions(
        Tokens(tokens.begin() + static_cast<long>(from), tokens.begin() + static_cast<long>(to)), c,
        problems);
    for (const std::wstring& p : problems)
        ctx.error(L"character '" + key + L"': " + p);
    // emplace leaves an existing entry alone, so a repeated key keeps the file, line and Character
    // of its first declaration; the repeat only adds the warning.
    const auto [at, fresh] = ctx.characterDeclaredAt.emplace(key, std::make_pair(ctx.file, ctx.line));
    if (fresh) {
        ctx.characters.emplace(key, std::move(c));
        ctx.variablesSet.insert(kSpeakerVariable); // the name labels show what speaker lines set
        return;
    }
    ctx.warning(L"character '" + key + L"' is declared again (first at Scripts/" + at->second.first + L":" +
                std::to_wstring(at->second.second) +
                L"); each declaration replaces the one before when it runs");
}

} // namespace

// The loop keeps the last row whose default word is character and that has a signature; with none,
// nothing is collected. ctx.file and ctx.line follow the walk so declaration findings point at
// their line.
void collectCharacters(CheckContext& ctx, const std::vector<DispatchRowInfo>& rows) {
    const DispatchRowInfo* declaration = nullptr;
    for (const DispatchRowInfo& row : rows)
        if (row.defaultWord == L"character" && row.signature) declaration = &row;
    if (!declaration) return;
    for (const auto& [name, text] : ctx.scripts) {
        ctx.file = name;
        ScriptText script;
        script.load(text, ctx.bookmarkWord);
        bool inTextBlock = false;
        std::wstring line, edited;
        for (ctx.line = 1; script.readLine(line); ++ctx.line) {
            Tokens tokens = NHelper::tokenize(line);
            if (tokens.empty()) continue;
            const LineClass shape = classifyLine(line, tokens, inTextBlock, false, edited, nullptr);
            // The close is applied before the kind test, so a line that ends a block ends it even
            // when it is not a command.
            if (shape.closesTextBlock) inTextBlock = false;
            if (shape.kind != LineKind::command) continue;
            // A quote second opens a block whatever the first word turns out to be.
            const DispatchRowInfo* row = quoted(tokens) ? nullptr : acceptingRow(rows, tokens);
            if (quoted(tokens) || (row && row->opensTextBlock)) inTextBlock = true;
            if (row == declaration) noteDeclaration(ctx, *row, tokens);
        }
    }
}

// Only keys that collectCharacters put in ctx.characters count, and a match is recorded for
// reportSilentCharacters.
bool speakerLine(CheckContext& ctx, const Tokens& tokens) {
    if (!quoted(tokens) || !ctx.characters.count(tokens[0])) return false;
    ctx.charactersSpoken.insert(tokens[0]);
    return true;
}

// Example: with prefix alice/ for key alice, "voice alice hello.ogg" becomes "voice alice
// alice/hello.ogg". Fewer than three tokens, an unknown key or an empty prefix returns the tokens
// as they are.
Tokens withVoicePrefix(const CheckContext& ctx, const DispatchRowInfo& row, const Tokens& tokens) {
    if (row.defaultWord != L"voice" || tokens.size() < 3) return tokens;
    const auto found = ctx.characters.find(tokens[1]);
    if (found == ctx.characters.end() || found->second.voicePrefix.empty()) return tokens;
    Tokens prefixed = tokens;
    prefixed[2] = found->second.voicePrefix + prefixed[2];
    return prefixed;
}

// Each warning moves ctx.file and ctx.line to the key's first declaration.
void reportSilentCharacters(CheckContext& ctx) {
    for (const auto& [key, at] : ctx.characterDeclaredAt) {
        if (ctx.charactersSpoken.count(key)) continue;
        ctx.file = at.first;
        ctx.line = at.second;
        ctx.warning(L"character '" + key + L"' is declared but no line speaks it ('" + key + L" \"text')");
    }
}

} // namespace qle::check
