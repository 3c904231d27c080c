/*
 * Parses command declarations such as "name:var op:w value:w [bound:w]" into a Signature, and
 * matches a script line's tokens against one. parseSignature splits the declaration on spaces, and
 * parseArgument and parseKind turn each word into an ArgSpec with its kind, group, repetition and
 * keywords; any error clears the arguments. matchArguments runs a backtracking Matcher that gives
 * each argument a half-open token span, starting after the command word at index 0. It checks
 * numbers strictly first, then lets any token fill a number slot. Args wraps one match for
 * handlers, and lineOf works the other way, building a token line from named values.
 */
#include "commands/CommandSignature.h"

#include <cstring>
#include <cwchar>

#include "script/NovelCommands.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle::CmdHandlers {

namespace {

// Maps a kind word of the declaration to its ArgKind; parseKind scans the table in order and takes
// the first equal text.
struct KindName {
    const wchar_t* text;
    ArgKind kind;
};

constexpr KindName kKinds[] = {{L"n", ArgKind::number},           {L"w", ArgKind::word},
                               {L"names", ArgKind::names},        {L"colour", ArgKind::colour},
                               {L"text", ArgKind::text},          {L"action", ArgKind::action},
                               {L"script", ArgKind::script},      {L"bookmark", ArgKind::bookmark},
                               {L"goto", ArgKind::jumpTarget},    {L"var", ArgKind::setsVariable},
                               {L"read", ArgKind::readsVariable}, {L"compare", ArgKind::comparison},
                               {L"times", ArgKind::times},        {L"percent", ArgKind::percent}};

// Text and action arguments take every token up to the end of the line, so the matcher gives them
// the rest and parseArgument refuses any argument after them.
bool takesRest(ArgKind kind) {
    return kind == ArgKind::text || kind == ArgKind::action;
}

// Empty pieces are dropped, so runs of separators collapse: "a||b" on '|' gives {"a","b"}, and ""
// gives nothing. The loop runs up to at == size so that the last piece is flushed.
std::vector<std::wstring> split(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (size_t at = 0; at <= text.size(); ++at) {
        if (at < text.size() && text[at] != separator) continue;
        if (at > start) parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    return parts;
}

// The kind part of "name:kind" into spec; the reason when it is not one.
std::wstring parseKind(std::wstring kind, ArgSpec& spec) {
    // The "..." suffix needs a kind before it; a bare "..." stays as it is and then fails as an
    // unknown kind.
    if (kind.size() > 3 && kind.compare(kind.size() - 3, 3, L"...") == 0) {
        spec.repeated = true;
        kind.erase(kind.size() - 3);
    }
    // "=fast|slow" declares a keyword argument with the entries fast and slow; "=" or "=|" leaves
    // no entry and is an error.
    if (!kind.empty() && kind[0] == L'=') {
        spec.kind = ArgKind::keyword;
        spec.keywords = split(kind.substr(1), L'|');
        return spec.keywords.empty() ? L"keyword argument '" + spec.name + L"' names no keyword" : L"";
    }
    // A slash after the first character makes a file argument, and folder keeps the slash ("bg/"
    // from "bg/|none"). Only an empty rest or exactly "|none" is accepted.
    const size_t slash = kind.find(L'/');
    if (slash != std::wstring::npos && slash > 0) {
        spec.kind = ArgKind::file;
        spec.folder = kind.substr(0, slash + 1);
        const std::wstring rest = kind.substr(slash + 1);
        spec.noneAllowed = rest == L"|none";
        return rest.empty() || spec.noneAllowed ? L"" : L"unknown file option '" + rest + L"'";
    }
    for (const KindName& k : kKinds)
        if (kind == k.text) {
            spec.kind = k.kind;
            // Only one-token kinds may repeat, since names, colour, text and action already span
            // several tokens. Keyword and file kinds return earlier and are never refused here.
            const bool oneToken = k.kind != ArgKind::names && k.kind != ArgKind::colour && !takesRest(k.kind);
            return spec.repeated && !oneToken ? L"'" + kind + L"' cannot be repeated" : L"";
        }
    return L"unknown kind '" + kind + L"' of argument '" + spec.name + L"'";
}

// One "name:kind" word with its group brackets; the reason when it is not one.
std::wstring parseArgument(std::wstring word, Signature& s, bool& open, int& groups) {
    // split never yields an empty word, so word[0] exists. A lone "[" leaves an empty word, which
    // then fails the name:kind test.
    const bool opens = word[0] == L'[';
    if (opens) {
        if (open) return L"optional groups do not nest";
        open = true;
        ++groups;
        word.erase(0, 1);
    }
    const bool closes = !word.empty() && word.back() == L']';
    if (closes) word.pop_back();
    const size_t colon = word.find(L':');
    if (colon == std::wstring::npos || colon == 0 || colon + 1 == word.size())
        return L"'" + word + L"' is not name:kind";
    ArgSpec spec;
    spec.name = word.substr(0, colon);
    // The check runs against arguments already pushed, so the second of two equal names is the one
    // reported.
    if (s.find(spec.name.c_str()) >= 0) return L"argument '" + spec.name + L"' is declared twice";
    if (!s.args.empty() && takesRest(s.args.back().kind))
        return L"'" + s.args.back().name + L"' takes the rest of the line, so it must be last";
    const std::wstring kindError = parseKind(word.substr(colon + 1), spec);
    if (!kindError.empty()) return kindError;
    // Arguments inside brackets share the group index groups-1, so "[a:w b:w] [c:w]" puts a and b
    // in group 0 and c in group 1; -1 marks a required argument.
    spec.group = open ? groups - 1 : -1;
    s.args.push_back(std::move(spec));
    if (closes) {
        // The argument is pushed before this check, but any error makes parseSignature clear all
        // arguments.
        if (!open) return L"']' without '['";
        open = false;
    }
    return L"";
}

// A token holding "{{" counts as a variable reference whose value is unknown at match time, so it
// passes as a number or a percentage.
bool variable(const std::wstring& token) {
    return token.find(L"{{") != std::wstring::npos;
}

// Walks the declaration against the tokens: optional groups are tried present first, repeated arguments
// as short as fit; the first assignment that uses every token wins.
class Matcher {
public:
    // When numbersFit is set, number arguments accept any token that is not a keyword of the
    // command. m_spans holds one [from, to) token range per argument.
    Matcher(const Signature& s, const Tokens& t, NovelCommands* words, MatchMode mode, bool numbersFit)
        : m_s(s), m_t(t), m_words(words), m_mode(mode), m_anyNumber(numbersFit), m_spans(s.args.size()) {}

    // Token 0 is the command word, so matching starts at the first argument and token 1.
    bool run() { return next(0, 1); }
    std::vector<std::pair<size_t, size_t>>& spans() { return m_spans; }

private:
    bool next(size_t a, size_t at) {
        // A path succeeds only when every argument is placed and every token is used; leftover
        // tokens make it fail.
        if (a == m_s.args.size()) return at == m_t.size();
        const int group = m_s.args[a].group;
        // Only the first member of a group decides whether the group is present. It is tried
        // present first; if that path fails, the whole group gets empty spans at the current
        // position and matching goes on after it. Later members are taken like required ones, so a
        // group is all or nothing.
        if (group < 0 || (a > 0 && m_s.args[a - 1].group == group)) return take(a, at);
        if (take(a, at)) return true;
        size_t end = a;
        for (; end < m_s.args.size() && m_s.args[end].group == group; ++end)
            m_spans[end] = {at, at};
        return next(end, at);
    }

    // The span is recorded before recursing; a failed path leaves stale spans, which a later
    // successful path overwrites.
    bool span(size_t a, size_t from, size_t to) {
        m_spans[a] = {from, to};
        return next(a + 1, to);
    }

    bool take(size_t a, size_t at) {
        const ArgSpec& spec = m_s.args[a];
        // With no token left, a required or present argument cannot be placed.
        if (at >= m_t.size()) return false;
        switch (spec.kind) {
        case ArgKind::text:
        case ArgKind::action:
            return span(a, at, m_t.size());
        case ArgKind::names: {
            size_t end = at;
            // A names list goes on while a token ends in a comma: "a," "b," "c" gives a span of
            // three. Only its first token is tested by fits.
            while (end + 1 < m_t.size() && !m_t[end].empty() && m_t[end].back() == L',')
                ++end;
            return fits(spec, m_t[at]) && span(a, at, end + 1);
        }
        case ArgKind::colour:
            // Three numbers form a colour first, so "255 0 0" spans three tokens; otherwise a
            // single token such as a name is tried.
            if (at + 3 <= m_t.size() && isNumber(m_t[at]) && isNumber(m_t[at + 1]) && isNumber(m_t[at + 2]) &&
                span(a, at, at + 3))
                return true;
            return fits(spec, m_t[at]) && span(a, at, at + 1);
        default:
            break;
        }
        // A repeated argument grows one token at a time, shortest first, and stops at the first
        // token that does not fit. A plain argument tries only one token.
        for (size_t end = at; end < m_t.size() && fits(spec, m_t[end]); ++end) {
            if (span(a, at, end + 1)) return true;
            if (!spec.repeated) break;
        }
        return false;
    }

    bool isNumber(const std::wstring& token) const { return variable(token) || looksLikeNumber(token); }

    // Whole numbers only, in both passes: a token that is no percentage is left to the arguments after it
    // (zoom a 150% 1000: 1000 is the duration, not y).
    static bool isPercent(const std::wstring& token) {
        if (token.size() < 2 || token.back() != L'%') return false;
        const std::wstring number = token.substr(0, token.size() - 1);
        return variable(number) || (looksLikeNumber(number) && number.find(L'.') == std::wstring::npos);
    }

    // The game's word for a keyword entry; in the check, the entry's own name when the game has none.
    bool keywordIs(const std::wstring& entry, const std::wstring& token) const {
        // "#" matches any number and "*" any token. An entry starting with a quote matches its own
        // text after the quote, so "'auto" matches the token auto.
        if (entry == L"#") return isNumber(token);
        if (entry == L"*") return true;
        if (entry[0] == L'\'') return token.compare(0, std::wstring::npos, entry, 1, std::wstring::npos) == 0;
        const std::wstring word = m_words ? m_words->getScriptString(L"CmdOptions_" + entry) : std::wstring();
        if (!word.empty()) return token == word;
        // Without a game word, the entry's own name is accepted only when checking, so in play
        // such a keyword matches nothing.
        return m_mode == MatchMode::check && token == entry;
    }

    // A keyword of the command never stands for another of its arguments ("bg room.png noCamera").
    bool isKeywordOfCommand(const std::wstring& token) const {
        for (const ArgSpec& other : m_s.args)
            for (const std::wstring& entry : other.keywords)
                if (entry != L"#" && entry != L"*" && keywordIs(entry, token)) return true;
        return false;
    }

    bool fits(const ArgSpec& spec, const std::wstring& token) const {
        if (spec.kind == ArgKind::keyword) {
            for (const std::wstring& entry : spec.keywords)
                if (keywordIs(entry, token)) return true;
            return false;
        }
        // Keyword tokens are refused for every other kind, so noCamera cannot fill a file or word
        // slot.
        if (isKeywordOfCommand(token)) return false;
        if (spec.kind == ArgKind::number) return m_anyNumber || isNumber(token);
        if (spec.kind == ArgKind::times)
            return token.size() > 1 && token[0] == L'x' && looksLikeNumber(token.substr(1));
        if (spec.kind == ArgKind::percent) return isPercent(token);
        return true;
    }

    const Signature& m_s;
    const Tokens& m_t;
    NovelCommands* m_words;
    MatchMode m_mode;
    bool m_anyNumber;
    std::vector<std::pair<size_t, size_t>> m_spans;
};

} // namespace

// The count is the command word plus one token per required argument, since optional groups may be
// absent. For "name:var op:w value:w [bound:w]" this gives 4.
size_t Signature::minimumTokens() const {
    size_t n = 1;
    for (const ArgSpec& a : args)
        if (a.group < 0) ++n;
    return n;
}

// The count is unbounded once an argument can take a variable number of tokens; otherwise a colour
// counts three. The var declaration gives 5, and the if declaration gives 9.
size_t Signature::maximumTokens() const {
    size_t n = 1;
    for (const ArgSpec& a : args) {
        if (a.repeated || a.kind == ArgKind::names || takesRest(a.kind)) return SIZE_MAX;
        n += a.kind == ArgKind::colour ? 3 : 1;
    }
    return n;
}

// Builds a usage line for messages, such as "if name op value script bookmark [else elseScript
// elseBookmark]"; kinds are left out.
std::wstring Signature::form(const std::wstring& word) const {
    std::wstring text = word;
    for (size_t a = 0; a < args.size(); ++a) {
        const ArgSpec& spec = args[a];
        const bool opens = spec.group >= 0 && (a == 0 || args[a - 1].group != spec.group);
        const bool closes = spec.group >= 0 && (a + 1 == args.size() || args[a + 1].group != spec.group);
        text += L" " + std::wstring(opens ? L"[" : L"") + spec.name + (spec.repeated ? L"..." : L"") +
                (closes ? L"]" : L"");
    }
    return text;
}

int Signature::find(const wchar_t* name) const {
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i].name == name) return static_cast<int>(i);
    return -1;
}

// A null declaration yields an empty signature with no error. Parsing stops at the first error,
// and an erroneous signature keeps no arguments, so only the bare command word can match it.
Signature parseSignature(const wchar_t* declaration) {
    Signature s;
    if (!declaration) return s;
    bool open = false;
    int groups = 0;
    for (const std::wstring& word : split(declaration, L' ')) {
        s.error = parseArgument(word, s, open, groups);
        if (!s.error.empty()) break;
    }
    if (s.error.empty() && open) s.error = L"an optional group is not closed";
    if (!s.error.empty()) s.args.clear();
    return s;
}

// Accepts an optional sign, then digits with at most one point, with at least one digit: "-1.5",
// ".5" and "3." pass, while "-", "." and "1.2.3" do not.
bool looksLikeNumber(const std::wstring& token) {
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

ArgumentSpans matchArguments(const Signature& signature, const Tokens& tokens, NovelCommands* words,
                             MatchMode mode) {
    ArgumentSpans result;
    // The strict pass runs first so that number slots prefer numeric tokens. The second pass still
    // matches a line with a non-number in a number slot, leaving the failure to Args::number when
    // the value is read.
    for (const bool anyNumber : {false, true}) {
        Matcher matcher(signature, tokens, words, mode, anyNumber);
        if (matcher.run()) {
            result.matched = true;
            result.spans = std::move(matcher.spans());
            return result;
        }
    }
    return result;
}

namespace {
// Serves words that have no declaration: with no arguments, only a line holding the lone word
// matches.
const Signature& noSignature() {
    static const Signature none;
    return none;
}
} // namespace

// signatureOf is looked up twice with the same word; game.pNCommands supplies the game's words for
// keyword entries.
Args::Args(Game& game, const wchar_t* defaultWord, const Tokens& tokens)
    : Args(signatureOf(defaultWord) ? *signatureOf(defaultWord) : noSignature(), tokens,
           game.pNCommands.get()) {}

Args::Args(const Signature& signature, const Tokens& tokens, NovelCommands* words)
    : m_signature(&signature), m_tokens(tokens),
      m_spans(matchArguments(signature, tokens, words, MatchMode::play)) {
    // A warning, as for a token that is no number: the line is skipped and play goes on without a box.
    if (!m_spans.matched && !tokens.empty())
        NHelper::OutputDebugStringN(
            Severity::warning, L"WARNING. [%s] the tokens fit no form of the command, line skipped: %s \n",
            tokens[0].c_str(), signature.form(tokens[0]).c_str());
}

bool Args::has(const wchar_t* name) const {
    // An argument is present when it is declared, the line matched and its span is non-empty; an
    // absent optional group has spans with from == to.
    const int i = m_spans.matched ? m_signature->find(name) : -1;
    return i >= 0 &&
           m_spans.spans[static_cast<size_t>(i)].first < m_spans.spans[static_cast<size_t>(i)].second;
}

const std::wstring& Args::str(const wchar_t* name) const {
    static const std::wstring empty;
    // Returns the first token of the span, so multi-token arguments need list. Absent arguments
    // and unmatched lines give an empty string.
    if (!has(name)) return empty;
    return m_tokens[m_spans.spans[static_cast<size_t>(m_signature->find(name))].first];
}

bool Args::number(const wchar_t* name, int32_t& out) const {
    const std::wstring& token = str(name);
    return !token.empty() && NHelper::isNumber({token}, true) && NHelper::toInt(token, out);
}

Tokens Args::list(const wchar_t* name) const {
    if (!has(name)) return {};
    const auto [from, to] = m_spans.spans[static_cast<size_t>(m_signature->find(name))];
    return Tokens(m_tokens.begin() + static_cast<std::ptrdiff_t>(from),
                  m_tokens.begin() + static_cast<std::ptrdiff_t>(to));
}

Tokens Args::list(const wchar_t* name, const Tokens& sameLine) const {
    // Applies the spans of this match to another token vector of the same length; when the lengths
    // differ, it falls back to the matched tokens.
    if (sameLine.size() != m_tokens.size()) return list(name);
    if (!has(name)) return {};
    const auto [from, to] = m_spans.spans[static_cast<size_t>(m_signature->find(name))];
    return Tokens(sameLine.begin() + static_cast<std::ptrdiff_t>(from),
                  sameLine.begin() + static_cast<std::ptrdiff_t>(to));
}

// Without a declaration, the line is the bare word.
Tokens lineOf(Game& game, const wchar_t* defaultWord, const NamedValues& values) {
    const Signature* s = signatureOf(defaultWord);
    return s ? lineOf(game, defaultWord, *s, values) : Tokens{defaultWord};
}

Tokens lineOf(Game& game, const wchar_t* word, const Signature& signature, const NamedValues& values) {
    Tokens line{word};
    const Signature* s = &signature;
    // A value under a name the declaration lacks would be dropped without a trace (a renamed argument whose
    // caller was not renamed): the line is still built, and the slip is an error in the log.
    for (const auto& [name, value] : values)
        if (s->find(name) < 0)
            NHelper::OutputDebugStringN(
                Severity::error, L"ERROR: [lineOf] %s declares no argument '%s'; its value is dropped \n",
                word, name);
    auto valueOf = [&](const ArgSpec& a) -> const std::wstring* {
        for (const auto& [name, value] : values)
            if (a.name == name) return &value;
        return nullptr;
    };
    for (size_t i = 0; i < s->args.size(); ++i) {
        const ArgSpec& a = s->args[i];
        if (a.group >= 0) {
            bool given = false; // an optional group is written when one of its arguments has a value
            for (size_t j = i; j < s->args.size() && s->args[j].group == a.group; ++j)
                given = given || (valueOf(s->args[j]) && !valueOf(s->args[j])->empty());
            // An absent group is skipped whole by moving i to its last member.
            if (!given) {
                while (i + 1 < s->args.size() && s->args[i + 1].group == a.group)
                    ++i;
                continue;
            }
        }
        const std::wstring* value = valueOf(a);
        // A required argument without a value still gets an empty token, so later arguments keep
        // their positions.
        std::wstring token = value ? *value : std::wstring();
        // A keyword value is replaced by the game's word for CmdOptions_ plus the value, the
        // reverse of the lookup keywordIs makes.
        if (a.kind == ArgKind::keyword && game.pNCommands)
            token = game.pNCommands->getScriptString(L"CmdOptions_" + token);
        line.push_back(token);
    }
    return line;
}

} // namespace qle::CmdHandlers
