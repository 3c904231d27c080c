// Character commands: declaring speakers, the speaker lines themselves and the name box's frame.
#include <cwctype>

#include "commands/CharacterCommands.h"
#include "commands/CmdHandlers.h"
#include "commands/CommandTable.h"
#include "services/Game.h"
#include "speech/SpeechText.h"
#include "support/NHelper.h"

namespace qle::CmdHandlers {

namespace {

bool hexColour(const std::wstring& value, sf::Color& out) {
    // Only '#' followed by exactly six hex digits is accepted. Shorter forms and forms with alpha
    // fail.
    if (value.size() != 7 || value[0] != L'#') return false;
    for (size_t i = 1; i < 7; ++i)
        if (!std::iswxdigit(value[i])) return false;
    const unsigned long rgb = std::wcstoul(value.c_str() + 1, nullptr, 16);
    // "#FF8000" reads as 0xFF8000, and each cast keeps the low byte, giving (255, 128, 0) with
    // full alpha.
    out = sf::Color(static_cast<sf::Uint8>(rgb >> 16), static_cast<sf::Uint8>(rgb >> 8),
                    static_cast<sf::Uint8>(rgb), 255);
    return true;
}

// Each problem is recorded and reading goes on, so one bad option never discards the others.
void readOption(const std::wstring& key, const std::wstring& value, Character& out,
                std::vector<std::wstring>& problems) {
    if (key == L"colour" || key == L"color") {
        if (hexColour(value, out.colour))
            out.hasColour = true;
        else
            problems.push_back(L"colour '" + value + L"' is not a colour (#RRGGBB)");
    } else if (key == L"voice") {
        // A prefix with a slash, a backslash or ".." is refused, because voiceFileOf puts it
        // directly in front of a file name.
        if (value.find_first_of(L"/\\") == std::wstring::npos && value.find(L"..") == std::wstring::npos)
            out.voicePrefix = value;
        else
            problems.push_back(L"voice prefix '" + value + L"' names a folder (a file name's start only)");
    } else if (key == L"language") {
        const std::string language = NHelper::ws2s(value);
        // The language is narrowed to a std::string before validLanguageName checks it.
        if (speech::validLanguageName(language))
            out.language = language;
        else
            problems.push_back(L"language '" + value + L"' is no language name (en, ja, pt-br)");
    } else {
        problems.push_back(L"unknown option '" + key + L"' (colour=, voice= or language=)");
    }
}

void ExecuteCharacter(Game& game, const Tokens& tokens) {
    const Args args(game, L"character", tokens);
    if (!args.ok()) return;
    const std::wstring& key = args.str(L"key");
    const std::wstring problem = characterKeyProblem(key);
    // A bad key ends the declaration. Problems with options only produce warnings, and the
    // character is still declared.
    if (!problem.empty()) {
        NHelper::OutputDebugStringN(Severity::error, L"ERROR. (character) '%s': %s \n", key.c_str(),
                                    problem.c_str());
        return;
    }
    Character c;
    c.name = characterShownName(args.str(L"name"));
    std::vector<std::wstring> problems;
    readCharacterOptions(args.list(L"options"), c, problems);
    for (const std::wstring& p : problems)
        NHelper::OutputDebugStringN(Severity::warning, L"WARNING. (character) %s: %s \n", key.c_str(),
                                    p.c_str());
    // Declaring a key again replaces its earlier character.
    game.SysVars()->characters.declared[key] = std::move(c);
}

void ExecuteNameFrame(Game& game, const Tokens& tokens) {
    const Args args(game, L"nameFrame", tokens);
    if (args.ok()) game.SysVars()->characters.nameFrame = args.str(L"frame");
}

} // namespace

std::wstring characterKeyProblem(const std::wstring& key) {
    if (key.empty()) return L"a key cannot be empty";
    // Beyond the listed characters, a leading '-' is also refused. An empty result means the key
    // is valid.
    if (key.find_first_of(L"\"'~{}/\\=,.") != std::wstring::npos || key[0] == L'-')
        return L"a key is one word without quotes, dots, slashes, braces, '=' or ','";
    return L"";
}

std::wstring characterShownName(const std::wstring& token) {
    std::wstring name = token;
    // Exactly one pair of surrounding apostrophes is removed: "'Old Man'" becomes "Old Man". A
    // lone "'" is kept as it is.
    if (name.size() >= 2 && name.front() == L'\'' && name.back() == L'\'')
        return name.substr(1, name.size() - 2);
    return name;
}

void readCharacterOptions(const Tokens& options, Character& out, std::vector<std::wstring>& problems) {
    for (const std::wstring& option : options) {
        const size_t eq = option.find(L'=');
        // The split is at the first '=', so "voice=a=b" gives the value "a=b". Text without '=',
        // or starting with it, is a problem.
        if (eq == std::wstring::npos || eq == 0) {
            problems.push_back(L"option '" + option + L"' is not written name=value");
            continue;
        }
        readOption(option.substr(0, eq), option.substr(eq + 1), out, problems);
    }
}

bool isSpeakerLine(Game& game, const Tokens& tokens) {
    const NovelState* vars = game.SysVars();
    // For example, alice "Hello" is a speaker line when characters are active and alice is a
    // declared key.
    return vars && vars->characters.active() && tokens.size() >= 2 && !tokens[1].empty() &&
           tokens[1][0] == L'"' && vars->characters.find(tokens[0]);
}

// The caller must have confirmed isSpeakerLine first, because the result of find is used without a
// null check.
void ExecuteSpeakerLine(Game& game, const Tokens& tokens, const std::wstring& line) {
    NovelState& vars = *game.SysVars();
    vars.characters.speaker = tokens[0];
    vars.variables[kSpeakerVariable] = vars.characters.find(tokens[0])->name;
    // The text is taken from the line as written, from its quote on: quotes and apostrophes inside it are
    // text, as in a quote line.
    const size_t quote = line.find(L'"');
    // A line with no double quote is passed on as a lone quote, which is empty text.
    ExecuteLine(game, tokens, quote == std::wstring::npos ? std::wstring(L"\"") : line.substr(quote), true);
}

void startNarration(Game& game) {
    NovelState& vars = *game.SysVars();
    // When characters are not active, the speaker state is left untouched.
    if (!vars.characters.active()) return;
    vars.characters.speaker.clear();
    vars.variables[kSpeakerVariable] = L"";
}

std::wstring voiceFileOf(Game& game, const std::wstring& name, const std::wstring& file) {
    const NovelState* vars = game.SysVars();
    const Character* c = vars ? vars->characters.find(name) : nullptr;
    // Only a declared key gets its prefix. For example, prefix "al_" with "01.ogg" gives
    // "al_01.ogg", while an undeclared name gives the file unchanged.
    return c ? c->voicePrefix + file : file;
}

void registerCharacterCommands(CommandTable& table) {
    table.insert(table.end(), {
                                  {{L"character", 3, -1, Match::exact},
                                   335,
                                   [](CommandContext& c) { ExecuteCharacter(c.game, c.tokens); },
                                   L"key:w name:w [options:w...]"},
                                  {{L"nameFrame", 2, 0, Match::exact},
                                   337,
                                   [](CommandContext& c) { ExecuteNameFrame(c.game, c.tokens); },
                                   L"frame:w"},
                              });
}

} // namespace qle::CmdHandlers
