// The script checker's walk: every line of every script classified as the parser does and offered to the
// command table as the dispatcher does; what a line names is checked in ScriptCheckRules.cpp.
#include "commands/ScriptCheck.h"

#include <algorithm>

#include "commands/CommandTable.h"
#include "commands/ScriptCheckRules.h"
#include "script/LineClass.h"
#include "script/ScriptText.h"
#include "support/NHelper.h"

namespace qle::check {

namespace {

// Edit distance, for the suggestion of an unknown command word.
size_t distance(const std::wstring& a, const std::wstring& b) {
    // Levenshtein distance kept in one row: before pass i, row[j] is the distance between the
    // first i-1 letters of a and the first j letters of b. For example, "cgx" against "cg" gives 1
    // and "bmg" against "bgm" gives 2.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // diagonal keeps the previous pass's value at j-1, which the left neighbour's update has
        // already overwritten by the time column j needs it.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            // The three choices are: drop a letter of a (the value above + 1), add a letter of b
            // (the value to the left + 1), or keep or substitute a letter (diagonal + 0 or 1).
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::wstring countText(const NovelCommand& c) {
    // A maximum of -1 means no upper limit. With minimum 5 and maximum 5 this reads "exactly 5",
    // with 3 and -1 "3 or more", with 2 and 4 "2 to 4".
    if (c.maximum() == c.minimum()) return L"exactly " + std::to_wstring(c.minimum());
    if (c.maximum() == -1) return std::to_wstring(c.minimum()) + L" or more";
    return std::to_wstring(c.minimum()) + L" to " + std::to_wstring(c.maximum());
}

// The word is the closest to it among candidates, when one is near enough to be meant.
std::wstring suggestion(const std::wstring& word, const std::vector<std::wstring>& candidates) {
    std::wstring best;
    // For a three-letter word the limit is 3/2 + 2 = 3, so only candidates at distance 0 to 2
    // qualify. The comparison is strict, so on a tie the earlier candidate stays.
    size_t bestDistance = word.size() / 2 + 2; // a suggestion far from the word helps nobody
    for (const std::wstring& candidate : candidates) {
        const size_t d = distance(word, candidate);
        if (d < bestDistance) {
            bestDistance = d;
            best = candidate;
        }
    }
    return best.empty() ? L"" : L" (did you mean '" + best + L"'?)";
}

// `WORD "text` with a word that is no command and no declared character: a speaker line of a misspelt or
// undeclared character, most likely.
void reportUnknownSpeaker(CheckContext& ctx, const std::vector<DispatchRowInfo>& rows,
                          const std::wstring& word) {
    // Candidates are the declared character keys followed by every row's command word in the
    // game's vocabulary.
    std::vector<std::wstring> candidates;
    for (const auto& entry : ctx.characters)
        candidates.push_back(entry.first);
    for (const DispatchRowInfo& row : rows)
        candidates.push_back(row.command->name());
    ctx.error(L"'" + word + L"' before a quote is neither a command nor a declared character" +
              suggestion(word, candidates) + L"; declare a speaker with: character " + word + L" 'Name'");
}

void reportUnaccepted(CheckContext& ctx, const std::vector<DispatchRowInfo>& rows, const Tokens& tokens) {
    const std::wstring& word = tokens[0];
    // A second token starting with a quote gives the line the shape of a speaker line, so it is
    // reported as a speaker line, not as a command.
    if (tokens.size() >= 2 && !tokens[1].empty() && tokens[1][0] == L'"') {
        reportUnknownSpeaker(ctx, rows, word);
        return;
    }
    for (const DispatchRowInfo& row : rows) {
        const NovelCommand& c = *row.command;
        // Exact commands must match the whole word, while prefix commands need only match the
        // start. A row whose word fits a line that no row accepted is reported by its token count.
        if (c.isExact() ? word == c.name() : word.compare(0, c.name().size(), c.name()) == 0) {
            ctx.error(L"'" + word + L"' takes " + countText(c) + L" tokens (command word included), not " +
                      std::to_wstring(tokens.size()));
            return;
        }
    }
    for (const DispatchRowInfo& row : rows) {
        // The line used a command's default word, which the game's command file replaced with
        // another word.
        if (row.defaultWord != word || row.command->name() == word) continue;
        ctx.error(L"unknown command '" + word + L"': the game's command file renames it to '" +
                  row.command->name() + L"'");
        return;
    }
    std::vector<std::wstring> words;
    for (const DispatchRowInfo& row : rows)
        words.push_back(row.command->name());
    ctx.error(L"unknown command '" + word + L"'" + suggestion(word, words));
}

// A dialogue line: its letters against the font of the box in use, and its leading dots, which are line
// breaks and surprise whoever starts a line with an ellipsis (a note, silenced by writing the dots as text,
// "\...", or the breaks as "\n").
void checkDialogueLine(CheckContext& ctx, const std::wstring& line) {
    // Only the leading "-\"" or "\"" is skipped, so the font check and the dot count see the
    // dialogue text alone.
    size_t start = 0;
    if (line.rfind(L"-\"", 0) == 0)
        start = 2;
    else if (line.rfind(L"\"", 0) == 0)
        start = 1;
    ctx.fonts.noteDialogue(ctx, line.substr(start));
    if (start >= line.size() || line[start] != L'.') return;
    // find_first_not_of returns npos when the line is all dots, and min turns that into the line's
    // length. So "\"..." with start 1 counts 3 dots, and "..Hi" with start 0 counts 2.
    const size_t dots = std::min(line.find_first_not_of(L'.', start), line.size()) - start;
    ctx.warning(L"note: the " + std::to_wstring(dots) +
                L" leading dot(s) of this dialogue line are line breaks, "
                L"not text; write '\\" +
                std::wstring(dots, L'.') + L"' to show them, or '\\n' for a break");
}

void checkScript(CheckContext& ctx, const std::vector<DispatchRowInfo>& rows, const std::wstring& text) {
    ScriptText script;
    script.load(text, ctx.bookmarkWord);
    std::map<std::wstring, int> firstBookmark;
    // The first definition of each bookmark name is kept, and a later duplicate is warned about
    // with the first one's line. Tokens from index 2 on count as variables the bookmark sets.
    for (const ScriptText::Bookmark& b : script.bookmarks(ctx.bookmarkWord)) {
        const auto [at, fresh] = firstBookmark.emplace(b.tokens[1], b.line);
        ctx.line = b.line;
        if (!fresh)
            ctx.warning(L"bookmark '" + b.tokens[1] + L"' is defined again; line " +
                        std::to_wstring(at->second) + L" is the one jumps reach");
        for (size_t i = 2; i < b.tokens.size(); ++i)
            ctx.variablesSet.insert(b.tokens[i]);
    }
    bool inTextBlock = false;
    int blockOpened = 0;
    bool gapNoted = false; // one warning a block for its blank or comment lines
    // Reports only inside a text block and only once per block; gapNoted is reset each time a
    // block opens.
    auto noteGap = [&](const wchar_t* what) {
        if (!inTextBlock || gapNoted) return;
        gapNoted = true;
        ctx.warning(std::wstring(what) + L" inside the text block opened at line " +
                    std::to_wstring(blockOpened) +
                    L": it is not shown, but the lines after it are still dialogue until a line starting "
                    L"with '~'");
    };
    std::wstring line;
    std::wstring edited;
    // ctx.line counts script lines from 1, so every finding raised while checking a line carries
    // that line's number.
    for (ctx.line = 1; script.readLine(line); ++ctx.line) {
        Tokens tokens = NHelper::tokenize(line);
        if (tokens.empty()) {
            noteGap(L"blank line");
            continue;
        }
        // inTextBlock is passed in so that lines inside a block are classified as dialogue, the
        // same way the parser classifies them.
        const LineClass shape = classifyLine(line, tokens, inTextBlock, false, edited, nullptr);
        if (shape.closesTextBlock) inTextBlock = false;
        if (shape.kind == LineKind::comment) noteGap(L"comment");
        if (shape.kind == LineKind::text) {
            noteVariableReads(ctx, tokens);
            // A text line without a leading quote gets "-\"" added, so checkDialogueLine strips
            // exactly those two characters, the same as for a line written with "-\"".
            checkDialogueLine(ctx, shape.line->rfind(L"\"", 0) == 0 || shape.line->rfind(L"-\"", 0) == 0
                                       ? *shape.line
                                       : L"-\"" + *shape.line);
        }
        if (shape.kind != LineKind::command) continue;
        noteVariableReads(ctx, tokens);
        if (speakerLine(ctx, tokens)) { // a character's line opens a text block as a quote line does
            // The dialogue starts at the first quote, after the character's key.
            checkDialogueLine(ctx, shape.line->substr(shape.line->find(L'"')));
            inTextBlock = true;
            blockOpened = ctx.line;
            gapNoted = false;
            continue;
        }
        const DispatchRowInfo* row = acceptingRow(rows, tokens);
        if (!row) {
            // A script_fin line that no row accepts is not reported.
            if (tokens[0] != L"script_fin") reportUnaccepted(ctx, rows, tokens);
            continue;
        }
        // A command that opens a text block is checked as a dialogue line, and it starts a new
        // block exactly as a speaker line does.
        if (row->opensTextBlock) {
            checkDialogueLine(ctx, *shape.line);
            inTextBlock = true;
            blockOpened = ctx.line;
            gapNoted = false;
        }
        // Arguments are checked against the row's declaration, using the tokens that
        // withVoicePrefix returns.
        checkArguments(ctx, *row, withVoicePrefix(ctx, *row, tokens));
    }
    // A block still open at the end of the script is reported at the line that opened it.
    if (inTextBlock) {
        ctx.line = blockOpened;
        ctx.error(L"text block opened here is still open at the end of the script (close it with a line "
                  L"starting with '~')");
    }
}

// Scripts reached from the roots through every script file a line names.
std::set<std::wstring> reachable(const CheckContext& ctx, const std::vector<std::wstring>& roots) {
    // Depth-first walk over scriptEdges, each script's list of named scripts. The seen set stops
    // cycles and repeats, and a script with no edges ends its branch.
    std::set<std::wstring> seen;
    std::vector<std::wstring> todo = roots;
    while (!todo.empty()) {
        const std::wstring name = todo.back();
        todo.pop_back();
        if (!seen.insert(name).second) continue;
        const auto edges = ctx.scriptEdges.find(name);
        if (edges == ctx.scriptEdges.end()) continue;
        for (const std::wstring& next : edges->second)
            todo.push_back(next);
    }
    return seen;
}

} // namespace

std::vector<Finding> checkScripts(const ScriptSet& scripts, const std::wstring& initialScript,
                                  const std::vector<std::wstring>& extraRoots, NovelCommands& vocabulary,
                                  ResourceIndex& resources) {
    CheckContext ctx{vocabulary, resources, scripts};
    ctx.bookmarkWord = vocabulary.wordOf(bookmarkCommand);
    const std::vector<DispatchRowInfo> rows = dispatchRows(vocabulary);
    ctx.rows = &rows;
    // Characters are collected from all scripts before any script is checked, so speaker lines are
    // recognised wherever the character is declared.
    collectCharacters(ctx, rows);
    for (const auto& [name, text] : scripts) {
        ctx.file = name;
        checkScript(ctx, rows, text);
    }
    std::vector<std::wstring> roots = extraRoots;
    roots.push_back(initialScript);
    // Reachability needs the edges of every script, so it runs only after every script has been
    // checked.
    const std::set<std::wstring> reached = reachable(ctx, roots);
    for (const auto& entry : scripts) {
        if (reached.count(entry.first)) continue;
        ctx.file = entry.first;
        ctx.line = 1;
        ctx.warning(L"nothing reaches this script from the initial script " + initialScript);
    }
    // Variables and characters are used across files, so these reports wait until all scripts are
    // checked.
    reportUnsetVariables(ctx);
    reportSilentCharacters(ctx);
    // The sort is stable, so findings on the same line keep the order in which they were raised.
    std::stable_sort(ctx.findings.begin(), ctx.findings.end(), [](const Finding& a, const Finding& b) {
        return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    return ctx.findings;
}

std::wstring formatFinding(const Finding& f, bool json) {
    const wchar_t* kind = f.error ? L"error" : L"warning";
    if (!json) return f.file + L":" + std::to_wstring(f.line) + L": " + kind + L": " + f.message;
    auto quoted = [](const std::wstring& text) {
        std::wstring out = L"\"";
        for (wchar_t c : text) {
            if (c == L'"' || c == L'\\') {
                out += L'\\';
                out += c;
            } else if (c < 0x20) {
                wchar_t escape[8];
                std::swprintf(escape, 8, L"\\u%04x", static_cast<unsigned>(c));
                out += escape;
            } else {
                out += c;
            }
        }
        return out + L"\"";
    };
    return L"{\"file\":" + quoted(f.file) + L",\"line\":" + std::to_wstring(f.line) + L",\"severity\":\"" +
           kind + L"\",\"message\":" + quoted(f.message) + L"}";
}

} // namespace qle::check
