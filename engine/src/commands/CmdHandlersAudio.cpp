// Audio and movie commands: each turns its tokens into a typed operation of entities/AudioOps.h.
#include <optional>

#include "commands/CharacterCommands.h"
#include "commands/CmdHandlers.h"
#include "commands/CommandTable.h"
#include "entities/AudioOps.h"
#include "entities/EntityRegistry.h"
#include "script/NovelCommands.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle::CmdHandlers {

namespace {
// Returns the game's repeat word from its script strings, or an empty string when no command set
// is loaded.
std::wstring repeatWord(Game& game) {
    return game.pNCommands ? game.pNCommands->getScriptString(L"CmdOptions_repeat") : std::wstring();
}

// The optional repeat token at index: absent is false; present must be the repeat word (ok false otherwise,
// logged).
bool repeatOption(Game& game, const Tokens& tokens, size_t index, bool& ok) {
    ok = true;
    // An index at or past the end means the token is absent, which is allowed, so ok stays true.
    // When tokens is empty, a caller passing tokens.size() - 1 wraps to the largest size_t and
    // lands here.
    if (tokens.size() <= index) return false;
    if (tokens[index] == repeatWord(game)) return true;
    NHelper::OutputDebugStringN(Severity::error, L"\nERROR. (ExecuteMusic) INVALID PARAMETER:'%s' \n",
                                tokens[index].c_str());
    ok = false;
    return false;
}

} // namespace

// Args matches the tokens against the "bgm" declaration given in registerAudioCommands. The music
// only plays when that match succeeds.
void ExecuteMusic(Game& game, const Tokens& tokens) {
    const Args args(game, L"bgm", tokens);
    bool ok = args.ok();
    // The check only logs. The parse result alone decides at the next line whether the music
    // plays.
    if (!ok) repeatOption(game, tokens, tokens.size() - 1, ok); // logs the token that is no repeat word
    if (args.ok()) playMusic(game, args.str(L"music"), args.has(L"repeat"));
}

void ExecuteSoundEffect(Game& game, const Tokens& tokens) {
    if (!inGameMode(game)) return;
    const Args args(game, L"soundEffect", tokens);
    bool ok = args.ok();
    if (!ok) repeatOption(game, tokens, tokens.size() - 1, ok); // logs the token that is no repeat word
    if (!args.ok()) return;
    const std::wstring& name = args.str(L"name");
    // An entity that already holds this name decides below whether the sound may take it.
    const EntityPtr found = getEntityWithName(game, name, true);
    // Only a name that belongs to something other than a sound effect blocks the call. A free
    // name, or one that is already a sound effect, goes on to playSoundEffect.
    if (found && found->getNType() != NTYPE_SFX) {
        NHelper::OutputDebugStringN(Severity::error, L"ERROR. name:%s already exists but not a sfx file \n",
                                    name.c_str());
        return;
    }
    playSoundEffect(game, name, args.str(L"sound"), args.has(L"repeat"));
}

// Unlike the other audio handlers, this one does not require a full match. It only needs a voice
// file, so a partly matched line still plays when the file was read.
void ExecuteVoice(Game& game, const Tokens& tokens, bool recordInBacklog) {
    if (!inGameMode(game)) return;
    const Args args(game, L"voice", tokens);
    if (!args.has(L"voice")) {
        // A name without a file: nothing to play, and no token beyond the line is read. The vocabulary takes
        // the line (two tokens), so the script check names it (ScriptCheckRules.cpp).
        NHelper::OutputDebugStringN(Severity::error, L"ERROR. (ExecuteVoice) no voice file given. name:%s \n",
                                    args.str(L"name").c_str());
        return;
    }
    std::optional<std::wstring> volumeVar;
    // The volume stays empty unless its token is given, and playVoice receives that absence as
    // std::nullopt.
    if (args.has(L"volume")) volumeVar = args.str(L"volume");
    // A voice named by a character's key plays the file after the character's voice prefix.
    playVoice(game, args.str(L"name"), voiceFileOf(game, args.str(L"name"), args.str(L"voice")), volumeVar,
              recordInBacklog);
}

void ExecuteBgVoice(Game& game, const Tokens& tokens) {
    const Args args(game, L"bgvoice", tokens);
    if (!args.ok()) return;
    std::optional<std::wstring> volumeVar, prefix;
    // The word "none" counts as no volume, the same as leaving it out.
    if (args.has(L"volume") && args.str(L"volume") != L"none") volumeVar = args.str(L"volume");
    if (args.has(L"prefix")) prefix = args.str(L"prefix");
    playBgVoice(game, args.str(L"name"), args.str(L"voice"), volumeVar, prefix);
}

void ExecuteVolume(Game& game, const Tokens& tokens) {
    const Args args(game, L"volume", tokens);
    if (!args.ok()) return;
    const std::wstring& target = args.str(L"target");
    const std::wstring& amount = args.str(L"amount");
    // The amount must be digits followed by '%'. A lone "%" fails the size test, and "80" without
    // the sign is ignored.
    if (amount.size() < 2 || amount.back() != L'%') return;
    // "80%" becomes "80", which toInt reads as 80. Text such as "x%" fails toInt and ends the
    // command.
    const std::wstring number = amount.substr(0, amount.size() - 1);
    int32_t v = 0;
    if (!NHelper::toInt(number, v)) return;
    const NovelState* vars = game.SysVars();
    if (vars) {
        const auto word = vars->typeWords.find(NTYPE_BGM);
        // The target counts as music only when it equals the non-empty word the game gives to the
        // BGM type.
        if (word != vars->typeWords.end() && !word->second.empty() && target == word->second) {
            if (!setMusicVolume(game, v)) return; // no music: the sound-effect step is skipped too
        }
    }
    // This line runs for every target that gets this far, the music word included, and the volume
    // is passed as a float.
    setSoundEffectVolume(game, target, static_cast<float>(v));
}

// The five numbers are read in the order of the names array. The first one that fails ends the
// command before the game-mode check is reached.
void ExecuteMovie(Game& game, const Tokens& tokens) {
    const Args args(game, L"movie", tokens);
    int32_t v[5] = {};
    const wchar_t* const names[] = {L"x", L"y", L"layer", L"width", L"height"};
    for (size_t i = 0; i < 5; ++i)
        if (!args.number(names[i], v[i])) return;
    if (!inGameMode(game)) return;
    // Only layer stays an integer. Position and size are converted to floats.
    playMovie(game, args.str(L"name"), args.str(L"movie"), static_cast<float>(v[0]), static_cast<float>(v[1]),
              v[2], static_cast<float>(v[3]), static_cast<float>(v[4]));
}

// Each entry gives the command word, two token counts, a number, the handler and an argument
// declaration. The names in a declaration are the keys its handler reads through Args.
void registerAudioCommands(CommandTable& table) {
    table.insert(table.end(), {
                                  {{L"bgm", 2, 3, Match::exact},
                                   550,
                                   [](CommandContext& c) { ExecuteMusic(c.game, c.tokens); },
                                   L"music:BGM/ [repeat:=repeat]"},
                                  {{L"soundEffect", 3, 4, Match::exact},
                                   560,
                                   [](CommandContext& c) { ExecuteSoundEffect(c.game, c.tokens); },
                                   L"name:w sound:SFX/ [repeat:=repeat]"},
                                  {{L"voice", 2, 4, Match::exact},
                                   570,
                                   [](CommandContext& c) { ExecuteVoice(c.game, c.tokens, true); },
                                   L"name:w [voice:Voices/] [volume:w]"},
                                  {{L"bgvoice", 3, -1, Match::exact},
                                   580,
                                   [](CommandContext& c) { ExecuteBgVoice(c.game, c.tokens); },
                                   L"name:w voice:Voices/ [volume:w] [prefix:w]"},
                                  {{L"volume", 3, 0, Match::exact},
                                   590,
                                   [](CommandContext& c) { ExecuteVolume(c.game, c.tokens); },
                                   L"target:w amount:w"},
                                  {{L"movie", 8, -1, Match::exact},
                                   600,
                                   [](CommandContext& c) { ExecuteMovie(c.game, c.tokens); },
                                   L"name:w movie:Movies/ x:n y:n layer:n width:n height:n"},
                              });
}

} // namespace qle::CmdHandlers
