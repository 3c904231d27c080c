// Audio and movie commands: each turns its tokens into a typed operation of entities/AudioOps.h.
#include <optional>

#include "commands/CmdHandlers.h"
#include "commands/CommandTable.h"
#include "entities/AudioOps.h"
#include "entities/EntityRegistry.h"
#include "script/NovelCommands.h"
#include "services/Services.h"
#include "support/NHelper.h"

namespace qle::CmdHandlers {

namespace {
std::wstring repeatWord() {
    return Services::pNCommands ? Services::pNCommands->getScriptString(L"CmdOptions_repeat")
                                : std::wstring();
}

// The optional repeat token at index: absent is false; present must be the repeat word (ok false otherwise,
// logged).
bool repeatOption(const Tokens& tokens, size_t index, bool& ok) {
    ok = true;
    if (tokens.size() <= index) return false;
    if (tokens[index] == repeatWord()) return true;
    NHelper::OutputDebugStringN(Severity::error, L"\nERROR. (ExecuteMusic) INVALID PARAMETER:'%s' \n",
                                tokens[index].c_str());
    ok = false;
    return false;
}

std::optional<std::wstring> tokenAt(const Tokens& tokens, size_t index) {
    if (tokens.size() <= index) return std::nullopt;
    return tokens[index];
}
} // namespace

void ExecuteMusic(const Tokens& tokens) {
    bool ok = true;
    const bool repeat = repeatOption(tokens, 2, ok);
    if (ok) playMusic(tokens[1], repeat);
}

void ExecuteSoundEffect(const Tokens& tokens) {
    if (!inGameMode()) return;
    const EntityPtr found = getEntityWithName(tokens[1], true);
    if (found && found->getNType() != NTYPE_SFX) {
        NHelper::OutputDebugStringN(Severity::error, L"ERROR. name:%s already exists but not a sfx file \n",
                                    tokens[1].c_str());
        return;
    }
    bool ok = true;
    const bool repeat = repeatOption(tokens, 3, ok);
    if (ok) playSoundEffect(tokens[1], tokens[2], repeat);
}

void ExecuteVoice(const Tokens& tokens, bool recordInBacklog) {
    if (!inGameMode()) return;
    if (tokens.size() < 3) {
        // A name without a file: nothing to play, and no token beyond the line is read.
        NHelper::OutputDebugStringN(Severity::error, L"ERROR. (ExecuteVoice) no voice file given. name:%s \n",
                                    tokens.size() > 1 ? tokens[1].c_str() : L"");
        return;
    }
    playVoice(tokens[1], tokens[2], tokenAt(tokens, 3), recordInBacklog);
}

void ExecuteBgVoice(const Tokens& tokens) {
    std::optional<std::wstring> volumeVar = tokenAt(tokens, 3);
    if (volumeVar && *volumeVar == L"none") volumeVar.reset();
    playBgVoice(tokens[1], tokens[2], volumeVar, tokenAt(tokens, 4));
}

void ExecuteVolume(const Tokens& tokens) {
    const std::wstring& amount = tokens[2];
    if (amount.size() < 2 || amount.back() != L'%') return;
    const std::wstring number = amount.substr(0, amount.size() - 1);
    int32_t v = 0;
    if (!NHelper::toInt(number, v)) return;
    const NovelState* vars = Services::SysVars();
    if (vars) {
        const auto word = vars->typeWords.find(NTYPE_BGM);
        if (word != vars->typeWords.end() && !word->second.empty() && tokens[1] == word->second) {
            if (!setMusicVolume(v)) return; // no music: the sound-effect step is skipped too
        }
    }
    setSoundEffectVolume(tokens[1], static_cast<float>(v));
}

void ExecuteMovie(const Tokens& tokens) {
    const Tokens numbers(tokens.begin() + 3, tokens.begin() + 8);
    if (!NHelper::isNumber(numbers, true)) return;
    if (!inGameMode()) return;
    int32_t v[5] = {};
    for (size_t i = 0; i < 5; ++i)
        NHelper::toInt(numbers[i], v[i]);
    playMovie(tokens[1], tokens[2], static_cast<float>(v[0]), static_cast<float>(v[1]), v[2],
              static_cast<float>(v[3]), static_cast<float>(v[4]));
}

void registerAudioCommands(CommandTable& table) {
    table.insert(
        table.end(),
        {
            {{L"bgm", 2, 3, Match::exact}, 550, [](CommandContext& c) { ExecuteMusic(c.tokens); }},
            {{L"soundEffect", 3, 4, Match::exact},
             560,
             [](CommandContext& c) { ExecuteSoundEffect(c.tokens); }},
            {{L"voice", 2, 4, Match::exact}, 570, [](CommandContext& c) { ExecuteVoice(c.tokens, true); }},
            {{L"bgvoice", 3, -1, Match::exact}, 580, [](CommandContext& c) { ExecuteBgVoice(c.tokens); }},
            {{L"volume", 3, 0, Match::exact}, 590, [](CommandContext& c) { ExecuteVolume(c.tokens); }},
            {{L"movie", 8, -1, Match::exact},
             600,
             [](CommandContext& c) { ExecuteMovie(c.tokens); },
             L"w w n n n n n"},
        });
}

} // namespace qle::CmdHandlers
