#include "commands/ScriptCheckRules.h"

#include <algorithm>
#include <cwctype>

#include "commands/CommandTable.h"
#include "entities/Button.h"
#include "support/NHelper.h"

namespace qle::check {

namespace {

// A token whose value is only known in play.
bool variable(const std::wstring& token) {
    return token.find(L"{{") != std::wstring::npos;
}

void needNumber(CheckContext& ctx, const Tokens& t, size_t i, const std::wstring& word) {
    if (i >= t.size() || variable(t[i]) || CmdHandlers::looksLikeNumber(t[i])) return;
    ctx.error(L"'" + t[i] + L"' is not a number (token " + std::to_wstring(i + 1) + L" of " + word + L")");
}

// A colour is r g b (three numbers, checked as numbers) or #RRGGBB.
void needColour(CheckContext& ctx, const Tokens& t, size_t from, size_t to, const std::wstring& word) {
    if (to - from == 3) {
        for (size_t i = from; i < to; ++i)
            needNumber(ctx, t, i, word);
        return;
    }
    const std::wstring& c = t[from];
    bool hex = c.size() == 7 && c[0] == L'#';
    for (size_t i = 1; hex && i < 7; ++i)
        hex = std::iswxdigit(c[i]) != 0;
    if (!hex && !variable(c))
        ctx.error(L"'" + c + L"' is not a colour (token " + std::to_wstring(from + 1) + L" of " + word +
                  L"): write #RRGGBB or three numbers r g b");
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

// A shader that exists is compiled, once per file, when OpenGL is at hand; without it the check says once
// that shaders were not compiled.
void needShader(CheckContext& ctx, const std::wstring& folder, const std::wstring& name) {
    std::wstring otherCase;
    needFile(ctx, L"shader", folder, name);
    if (name.empty() || variable(name) ||
        ctx.resources.find(folder + name, otherCase) != ResourceIndex::Lookup::found)
        return;
    if (!ctx.shaderProbed.insert(folder + name).second) return;
    std::wstring message;
    switch (compileGameShader(folder + name, message)) {
    case ShaderVerdict::compiles:
        return;
    case ShaderVerdict::fails:
        ctx.error(L"shader '" + folder + name + L"' does not compile: " + message);
        return;
    case ShaderVerdict::unreadable:
        ctx.error(L"shader '" + folder + name + L"' cannot be read");
        return;
    case ShaderVerdict::notChecked:
        if (ctx.shadersUncheckedSaid) return;
        ctx.shadersUncheckedSaid = true;
        ctx.warning(L"shaders were not compiled (" + message +
                    L"): run the check with a display to compile them");
        return;
    }
}

// What each folder's files are called in findings; sound folders are also probed for a decodable format,
// shaders compiled.
enum class Probe { none, audio, shader };
struct FolderKind {
    const wchar_t* folder;
    const wchar_t* noun;
    Probe probe;
};
constexpr FolderKind kFolders[] = {
    {L"Images/", L"image", Probe::none},    {L"Fonts/", L"font", Probe::none},
    {L"BGM/", L"music", Probe::audio},      {L"SFX/", L"sound", Probe::audio},
    {L"Voices/", L"voice", Probe::audio},   {L"Movies/", L"movie", Probe::none},
    {L"Shaders/", L"shader", Probe::shader}};

void needFileOf(CheckContext& ctx, const CmdHandlers::ArgSpec& spec, const std::wstring& name) {
    if (spec.noneAllowed && name == L"none") return;
    for (const FolderKind& f : kFolders) {
        if (spec.folder != f.folder) continue;
        if (f.probe == Probe::audio)
            needAudio(ctx, f.noun, f.folder, name);
        else if (f.probe == Probe::shader)
            needShader(ctx, f.folder, name);
        else
            needFile(ctx, f.noun, f.folder, name);
        return;
    }
    needFile(ctx, L"file", spec.folder, name);
}

// A script file named by a script argument: "here" is the current script; a jump target names a file only
// when it holds ".txt", and is otherwise a bookmark of the current script.
bool namesScript(const CmdHandlers::ArgSpec& spec, const std::wstring& token) {
    if (spec.kind == CmdHandlers::ArgKind::script) return true;
    return spec.kind == CmdHandlers::ArgKind::jumpTarget && token.find(L".txt") != std::wstring::npos;
}

void checkMatched(CheckContext& ctx, const CmdHandlers::Signature& s, const CmdHandlers::ArgumentSpans& m,
                  const Tokens& t, const std::wstring& word, int depth);

// A button's action is an action word (saveslot 1, backlog ...) or a command line the click runs, checked as
// a line of its own.
void checkButtonAction(CheckContext& ctx, const Tokens& action, int depth) {
    const std::wstring& word = action[0];
    const std::vector<std::wstring>& words = buttonActionWords();
    if (variable(word) || std::find(words.begin(), words.end(), word) != words.end()) return;
    if (word == option(ctx, L"CmdOptions_none") || !ctx.rows) return;
    if (const DispatchRowInfo* row = acceptingRow(*ctx.rows, action)) {
        if (!row->signature || depth > 4) return;
        const auto m = CmdHandlers::matchArguments(*row->signature, action, &ctx.vocabulary,
                                                   CmdHandlers::MatchMode::check);
        if (m.matched) checkMatched(ctx, *row->signature, m, action, row->defaultWord, depth + 1);
        return;
    }
    std::wstring list;
    for (const std::wstring& w : words)
        list += (list.empty() ? L"" : L", ") + w;
    ctx.error(L"button action '" + NHelper::joinTokens(action) + L"' is neither an action word (" + list +
              L") nor a command line");
}

void checkMatched(CheckContext& ctx, const CmdHandlers::Signature& s, const CmdHandlers::ArgumentSpans& m,
                  const Tokens& t, const std::wstring& word, int depth) {
    using CmdHandlers::ArgKind;
    std::wstring script; // the script the following bookmark argument is in ("": this one)
    bool scriptNamed = false;
    for (size_t a = 0; a < s.args.size(); ++a) {
        const CmdHandlers::ArgSpec& spec = s.args[a];
        const auto [from, to] = m.spans[a];
        if (from == to) continue;
        const std::wstring& first = t[from];
        switch (spec.kind) {
        case ArgKind::number:
            for (size_t i = from; i < to; ++i)
                needNumber(ctx, t, i, word);
            break;
        case ArgKind::colour:
            needColour(ctx, t, from, to, word);
            break;
        case ArgKind::file:
            for (size_t i = from; i < to; ++i)
                needFileOf(ctx, spec, t[i]);
            break;
        case ArgKind::script:
        case ArgKind::jumpTarget: {
            const bool file = namesScript(spec, first);
            script = !file || first == L"here" ? std::wstring() : first;
            scriptNamed = file;
            // A following bookmark argument checks the pair; a target alone is checked here.
            const bool bookmarkFollows = a + 1 < s.args.size() && s.args[a + 1].kind == ArgKind::bookmark &&
                                         m.spans[a + 1].first < m.spans[a + 1].second;
            if (!bookmarkFollows) needTarget(ctx, file ? script : L"", file ? L"" : first);
            break;
        }
        case ArgKind::bookmark:
            needTarget(ctx, scriptNamed ? script : L"", first);
            break;
        case ArgKind::setsVariable:
            ctx.variablesSet.insert(first);
            break;
        case ArgKind::readsVariable:
            ctx.variablesRead.emplace(first, std::make_pair(ctx.file, ctx.line));
            break;
        case ArgKind::comparison:
            checkComparison(ctx, first);
            break;
        case ArgKind::action:
            checkButtonAction(ctx, Tokens(t.begin() + static_cast<std::ptrdiff_t>(from), t.end()), depth);
            break;
        default:
            break;
        }
    }
}

// The CmdOptions keywords the command table declares, by their default words.
const std::vector<std::wstring>& declaredOptions(const std::vector<DispatchRowInfo>* rows) {
    static std::vector<std::wstring> options;
    if (!options.empty() || !rows) return options;
    for (const DispatchRowInfo& row : *rows)
        if (row.signature)
            for (const CmdHandlers::ArgSpec& spec : row.signature->args)
                for (const std::wstring& entry : spec.keywords)
                    if (entry[0] != L'\'' && entry != L"#" && entry != L"*" &&
                        std::find(options.begin(), options.end(), entry) == options.end())
                        options.push_back(entry);
    return options;
}

// Option and type words are texts of the command file's Keywords group: a game whose command file lacks the
// entry never recognises the word, and the line silently does something else. Options stand last on their
// line (bgm theme.ogg repeat, wait buttonSelect); the type words that are no likely entity names stand first.
void checkKeywords(CheckContext& ctx, const Tokens& t) {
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
        for (const std::wstring& o : declaredOptions(ctx.rows))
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
        rows.push_back({command, word, word == L"\"" || word == L"-\"", row.signature});
    }
    return rows;
}

namespace {
// Arguments a command's declaration leaves optional, because the vocabulary takes its line without them (a
// voice line of two tokens), but without which its handler logs an error in play.
struct NeededInPlay {
    const wchar_t* command;
    const wchar_t* argument;
    const wchar_t* message;
};
constexpr NeededInPlay kNeededInPlay[] = {
    {L"voice", L"voice", L"a voice line needs its file ('voice name file'): in play this line is an error"},
};

void checkNeededInPlay(CheckContext& ctx, const DispatchRowInfo& row, const CmdHandlers::ArgumentSpans& m) {
    for (const NeededInPlay& needed : kNeededInPlay) {
        if (row.defaultWord != needed.command) continue;
        const int at = row.signature->find(needed.argument);
        if (at >= 0 && m.spans[static_cast<size_t>(at)].first == m.spans[static_cast<size_t>(at)].second)
            ctx.error(needed.message);
    }
}
} // namespace

void checkArguments(CheckContext& ctx, const DispatchRowInfo& row, const Tokens& t) {
    if (row.signature) {
        const auto m =
            CmdHandlers::matchArguments(*row.signature, t, &ctx.vocabulary, CmdHandlers::MatchMode::check);
        if (m.matched) {
            checkNeededInPlay(ctx, row, m);
            checkMatched(ctx, *row.signature, m, t, row.defaultWord, 0);
            ctx.fonts.noteCommand(ctx, row.defaultWord, *row.signature, m, t);
        } else {
            ctx.error(L"'" + t[0] + L"' takes its arguments as '" + row.signature->form(t[0]) +
                      L"': these tokens fit no form of it");
        }
    }
    checkKeywords(ctx, t);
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
