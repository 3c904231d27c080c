#include "commands/ScriptCheckRules.h"

#include <algorithm>

#include "commands/CommandTable.h"
#include "entities/Button.h"
#include "support/NHelper.h"

namespace qle::check {

namespace {

// A token whose value is only known in play.
bool variable(const std::wstring& token) {
    return token.find(L"{{") != std::wstring::npos;
}

// Numbers as the engine's number test reads them: optional sign, digits, at most one decimal point.
bool isNumber(const std::wstring& token) {
    size_t i = !token.empty() && (token[0] == L'-' || token[0] == L'+') ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (; i < token.size(); ++i) {
        if (token[i] >= L'0' && token[i] <= L'9')
            digits = true;
        else if (token[i] == L'.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

void needNumbers(CheckContext& ctx, const Tokens& t, std::initializer_list<size_t> positions,
                 const wchar_t* what) {
    for (size_t i : positions) {
        if (i >= t.size() || variable(t[i]) || isNumber(t[i])) continue;
        ctx.error(L"'" + t[i] + L"' is not a number (token " + std::to_wstring(i + 1) + L" of " + what +
                  L")");
    }
}

// The tokens the command table's number shape of the row says are numbers (see CommandRow::numbers).
void needNumbersOfShape(CheckContext& ctx, const DispatchRowInfo& row, const Tokens& t) {
    if (!row.numbers) return;
    const std::wstring shape = row.numbers;
    const std::wstring& word = row.defaultWord;
    if (shape == L"<n") {
        needNumbers(ctx, t, {t.size() - 1}, word.c_str());
        return;
    }
    size_t at = 1;
    for (size_t i = 0; i < shape.size() && at < t.size(); ++i) {
        const wchar_t kind = shape[i];
        if (kind == L' ') continue;
        if (kind == L'n') needNumbers(ctx, t, {at}, word.c_str());
        if (kind == L't')
            while (at + 1 < t.size() && !t[at].empty() && t[at].back() == L',')
                ++at;
        ++at;
    }
}

void needFile(CheckContext& ctx, const wchar_t* kind, const std::wstring& folder, const std::wstring& name) {
    if (name.empty() || variable(name)) return;
    std::wstring otherCase;
    const std::wstring path = folder + name;
    switch (ctx.resources.find(path, otherCase)) {
    case ResourceIndex::Lookup::found:
        return;
    case ResourceIndex::Lookup::otherCase:
        ctx.error(std::wstring(kind) + L" '" + path + L"' exists only as '" + otherCase +
                  L"': letter case differs, which fails in packages and on case-sensitive systems");
        return;
    case ResourceIndex::Lookup::missing:
        ctx.error(std::wstring(kind) + L" '" + path + L"' exists in no folder or package");
        return;
    }
}

// A script file and an optional bookmark in it; "here" (if) or no file means the current script.
void needTarget(CheckContext& ctx, std::wstring file, const std::wstring& bookmark) {
    if (variable(file) || variable(bookmark)) return;
    if (!file.empty() && file[0] == L'*') file.erase(0, 1);
    std::replace(file.begin(), file.end(), L'\\', L'/');
    if (!file.empty()) {
        const auto found = ctx.scripts.find(file);
        if (found == ctx.scripts.end()) {
            std::wstring otherCase;
            const bool near =
                ctx.resources.find(L"Scripts/" + file, otherCase) == ResourceIndex::Lookup::otherCase;
            ctx.error(L"script file 'Scripts/" + file + L"' " +
                      (near ? L"exists only as '" + otherCase + L"' (letter case differs)"
                            : std::wstring(L"does not exist")));
            return;
        }
        ctx.scriptEdges[ctx.file].insert(file);
    }
    if (bookmark.empty()) return;
    const std::wstring& in = file.empty() ? ctx.file : file;
    const auto script = ctx.scripts.find(in);
    if (script == ctx.scripts.end()) return;
    const auto [at, fresh] = ctx.indexed.try_emplace(in);
    ScriptText& text = at->second;
    if (fresh) text.load(script->second, ctx.bookmarkWord);
    bool finalBlock = false;
    if (!text.findBookmark(ctx.bookmarkWord, bookmark, finalBlock))
        ctx.error(L"bookmark '" + bookmark + L"' does not exist in Scripts/" + in);
}

const std::wstring& option(CheckContext& ctx, const wchar_t* key) {
    return ctx.vocabulary.getScriptString(key);
}

// The comparisons if knows; any other word makes the line fail in play.
void checkComparison(CheckContext& ctx, const std::wstring& op) {
    static const wchar_t* const known[] = {L"==", L"!=", L"<", L"<=", L">", L">="};
    if (variable(op) || std::find(std::begin(known), std::end(known), op) != std::end(known)) return;
    ctx.error(L"'" + op + L"' is not a comparison of if: use ==, !=, <, <=, > or >=" +
              (op == L"=" ? L" ('=' sets a variable, with var)" : L""));
}

void checkFlow(CheckContext& ctx, const std::wstring& word, const Tokens& t) {
    if (word == L"jump") {
        // A jump names a script file when its target contains ".txt"; otherwise a bookmark here.
        if (t[1].find(L".txt") != std::wstring::npos)
            needTarget(ctx, t[1], t.size() == 3 ? t[2] : L"");
        else
            needTarget(ctx, L"", t[1]);
    } else if (word == L"script") {
        needTarget(ctx, t[1], t.size() > 2 ? t[2] : L"");
    } else if (word == L"if") {
        ctx.variablesRead.emplace(t[1], std::make_pair(ctx.file, ctx.line));
        checkComparison(ctx, t[2]);
        needTarget(ctx, t[4] == L"here" ? L"" : t[4], t[5]);
        if (t.size() == 9) needTarget(ctx, t[7] == L"here" ? L"" : t[7], t[8]);
    } else if (word == L"var") {
        ctx.variablesSet.insert(t[1]);
    }
}

// A button's action is an action word (saveslot 1, backlog ...) or a command line the click runs.
void checkButtonAction(CheckContext& ctx, const Tokens& action) {
    const std::wstring& word = action[0];
    const std::vector<std::wstring>& words = buttonActionWords();
    if (variable(word) || std::find(words.begin(), words.end(), word) != words.end()) return;
    if (word == option(ctx, L"CmdOptions_none")) return;
    if (!ctx.rows || acceptingRow(*ctx.rows, action)) return;
    std::wstring list;
    for (const std::wstring& w : words)
        list += (list.empty() ? L"" : L", ") + w;
    ctx.error(L"button action '" + NHelper::joinTokens(action) + L"' is neither an action word (" + list +
              L") nor a command line");
}

// button name [images...] x y layer [ignoreTrans] [noCamera] [action ...]: its images, and the script or
// bookmark its action line names (so a script opened only from a button counts as reached).
void checkButton(CheckContext& ctx, const Tokens& t) {
    size_t x = 2;
    while (x < t.size() && !isNumber(t[x]))
        ++x;
    if (x + 3 > t.size()) return;
    for (size_t i = 2; i < x; ++i)
        if (t[i] != L"none") needFile(ctx, L"image", L"Images/", t[i]);
    size_t a = x + 3;
    for (const wchar_t* key : {L"CmdOptions_ignoreTrans", L"CmdOptions_noCamera"})
        if (a < t.size() && t[a] == option(ctx, key)) ++a;
    if (a >= t.size()) return;
    const Tokens action(t.begin() + static_cast<std::ptrdiff_t>(a), t.end());
    const std::wstring& word = action[0];
    if (((word == L"jump" || word == L"script") && action.size() >= 2) ||
        (word == L"if" && (action.size() == 6 || action.size() == 9)))
        checkFlow(ctx, word, action);
    checkButtonAction(ctx, action);
}

void checkImages(CheckContext& ctx, const std::wstring& word, const Tokens& t) {
    const std::wstring images = L"Images/";
    if (word == L"bg") {
        const bool nameFirst =
            t.size() == 4 || (t.size() == 3 && t[2] != option(ctx, L"CmdOptions_noCamera"));
        needFile(ctx, L"image", images, nameFirst ? t[2] : t[1]);
    } else if (word == L"cg") {
        needFile(ctx, L"image", images, t[2]);
    } else if (word == L"image") {
        needFile(ctx, L"image", images, t[2]);
    } else if (word == L"mouseCursor") {
        needFile(ctx, L"image", images, t[1]);
    } else if (word == L"alphaFadein" || word == L"alphaFadeout") {
        needFile(ctx, L"mask image", images, t[1]);
    } else if (word == L"textWaitIcon") {
        needFile(ctx, L"image", images, t.back());
    } else if (word == L"textboxSkin") {
        const size_t v = t.size() == 2 || t.size() == 4 ? 1 : 2;
        if (t[v] != L"none") needFile(ctx, L"image", images, t[v]);
    } else if (word == L"backlogConfig") {
        needFile(ctx, L"image", images, t[2]);
    }
}

void checkText(CheckContext& ctx, const std::wstring& word, const Tokens& t) {
    const std::wstring fonts = L"Fonts/";
    if (word == L"textbox") {
        ctx.variablesSet.insert(t[1]); // a box's text is readable as a variable
        needFile(ctx, L"font", fonts, t[7]);
    } else if (word == L"text") {
        ctx.variablesSet.insert(t[1]);
        needFile(ctx, L"font", fonts, t[5]);
    } else if (word == L"textFont") {
        needFile(ctx, L"font", fonts, t.back());
    } else if (word == L"createDummyCG") {
        needFile(ctx, L"font", fonts, t[2]);
    }
}

// An audio file that exists but that the player cannot decode fails only when it is played.
void needAudio(CheckContext& ctx, const wchar_t* kind, const std::wstring& folder, const std::wstring& name) {
    std::wstring otherCase;
    if (name.empty() || variable(name) ||
        ctx.resources.find(folder + name, otherCase) != ResourceIndex::Lookup::found) {
        needFile(ctx, kind, folder, name);
        return;
    }
    const auto [probed, fresh] = ctx.audioProbed.try_emplace(folder + name);
    if (fresh) probed->second = undecodableAudio(folder + name);
    const std::wstring& what = probed->second;
    if (!what.empty())
        ctx.error(std::wstring(kind) + L" '" + folder + name + L"' is " + what +
                  L", which the player cannot decode: convert it to Ogg Vorbis (.ogg), WAV or FLAC");
}

void checkMedia(CheckContext& ctx, const std::wstring& word, const Tokens& t) {
    if (word == L"bgm") {
        needAudio(ctx, L"music", L"BGM/", t[1]);
    } else if (word == L"soundEffect") {
        needAudio(ctx, L"sound", L"SFX/", t[2]);
    } else if (word == L"voice" || word == L"bgvoice") {
        needAudio(ctx, L"voice", L"Voices/", t[2]);
    } else if (word == L"movie") {
        needFile(ctx, L"movie", L"Movies/", t[2]);
    } else if (word == L"shaderEffect") {
        if (t[2] != L"none") needFile(ctx, L"shader", L"Shaders/", t[2]);
    }
}

// Option and type words are texts of the command file's Keywords group: a game whose command file lacks the
// entry never recognises the word, and the line silently does something else. Options stand last on their
// line (bgm theme.ogg repeat, wait buttonSelect); the type words that are no likely entity names stand first.
void checkKeywords(CheckContext& ctx, const Tokens& t) {
    static const wchar_t* const options[] = {
        L"repeat",  L"buttonSelect", L"msgboxSelect", L"movieFin", L"noCamera", L"ignoreTrans", L"left.right",
        L"up.down", L"vertical",     L"left",         L"right",    L"middle",   L"userCanEnd"};
    static const wchar_t* const types[] = {L"all", L"camera", L"backlog"};
    auto missing = [&](const wchar_t* group, const std::wstring& name, const wchar_t* element) {
        if (!ctx.vocabulary.getScriptString(std::wstring(group) + name).empty()) return;
        if (!ctx.keywordsWarned.insert(name).second) return;
        ctx.warning(L"'" + name +
                    L"' is a keyword, but the game's command file has no Keywords entry for it, so "
                    L"the engine does not recognise it here: add <" +
                    element + L" name=\"" + name + L"\" custom=\"" + name + L"\" /> to the Keywords/" +
                    (element == std::wstring(L"option") ? L"CmdOptions" : L"Types") + L" group");
    };
    if (t.size() >= 2)
        for (const wchar_t* o : options)
            if (t.back() == o) missing(L"CmdOptions_", o, L"option");
    if (t.size() >= 2)
        for (const wchar_t* type : types)
            if (t[1] == type) missing(L"Types_", type, L"type");
}

} // namespace

const DispatchRowInfo* acceptingRow(const std::vector<DispatchRowInfo>& rows, const Tokens& tokens) {
    for (const DispatchRowInfo& row : rows)
        if (row.command && row.command->test(tokens)) return &row;
    return nullptr;
}

std::vector<DispatchRowInfo> dispatchRows(const NovelCommands& vocabulary) {
    std::vector<DispatchRowInfo> rows;
    const std::vector<CommandDefinition>& declared = declaredCommands();
    for (const CmdHandlers::DispatchRow& row : CmdHandlers::commandTable()) {
        const NovelCommand* command = vocabulary.command(row.command);
        if (!command) continue;
        const std::wstring word = declared[row.command].word;
        rows.push_back({command, word, word == L"\"" || word == L"-\"", row.numbers});
    }
    return rows;
}

void checkNumbers(CheckContext& ctx, const DispatchRowInfo& row, const Tokens& tokens) {
    needNumbersOfShape(ctx, row, tokens);
}

void checkArguments(CheckContext& ctx, const std::wstring& word, const Tokens& t) {
    checkFlow(ctx, word, t);
    if (word == L"button" || word == L"sysButton") checkButton(ctx, t);
    checkImages(ctx, word, t);
    checkText(ctx, word, t);
    checkMedia(ctx, word, t);
    checkKeywords(ctx, t);
    ctx.fonts.noteCommand(ctx, word, t);
}

void noteVariableReads(CheckContext& ctx, const Tokens& tokens) {
    for (const std::wstring& token : tokens) {
        for (size_t at = token.find(L"{{"); at != std::wstring::npos; at = token.find(L"{{", at + 2)) {
            const size_t end = token.find(L"}}", at + 2);
            if (end == std::wstring::npos) break;
            ctx.variablesRead.emplace(token.substr(at + 2, end - at - 2), std::make_pair(ctx.file, ctx.line));
        }
    }
}

void reportUnsetVariables(CheckContext& ctx) {
    for (const auto& [name, where] : ctx.variablesRead) {
        // The engine provides the save-slot names, bookmark parameters (_name) and message-box answers.
        if (name.empty() || name.rfind(L"vn_", 0) == 0 || name[0] == L'_' || name == L"curMsgboxType" ||
            ctx.variablesSet.count(name))
            continue;
        ctx.file = where.first;
        ctx.line = where.second;
        ctx.warning(L"variable '" + name + L"' is read here but set nowhere");
    }
}

} // namespace qle::check
