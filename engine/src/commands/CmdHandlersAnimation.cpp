// Animation commands: the tween building blocks, loop blocks, frame animations, the camera reset, screen
// transitions, and the command rows of the whole family (the tween commands are in CmdHandlersTween.cpp,
// the shader effect in CmdHandlersShader.cpp).
#include <SFML/Graphics/Transformable.hpp>

#include "commands/CmdHandlers.h"
#include "commands/CommandTable.h"
#include "commands/TweenCommands.h"
#include "entities/Camera.h"
#include "entities/EntityRegistry.h"
#include "platform/Clock.h"
#include "script/Parser.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle::CmdHandlers {

LoopSettings& loopSettings(Game& game) {
    return game.part<LoopSettings>();
}

std::vector<float> getInitVals(NEntity* e, uint8_t tweenType) {
    if (e && tweenType <= TWEEN_ZOOM) {
        for (const auto& [line, tween] : e->tweens)
            if (tween.tweenType == tweenType) return tween.destVals;
        if (tweenType == TWEEN_COLOUR) {
            const sf::Color c = e->getColour();
            return {float(c.r), float(c.g), float(c.b), float(c.a)};
        }
        if (const sf::Transformable* t = getTransformable(e)) {
            switch (tweenType) {
            case TWEEN_MOVE:
                return {t->getPosition().x, t->getPosition().y};
            case TWEEN_ROTATE:
                return {t->getRotation()};
            default:
                return {t->getScale().x * 100.f, t->getScale().y * 100.f};
            }
        }
    }
    NHelper::OutputDebugStringN(Severity::error,
                                L"\nERROR. (CmdHandlerTween:getInitVals) SHOULD NOT HAVE BEEN REACHED! \n\n");
    return {};
}

uint8_t getTweenMethodFromToken(const std::wstring& token) {
    // Digits only and small enough for a method byte: "t" followed by anything else is not a method.
    bool proper = token.size() >= 2 && token.size() <= 4 && token[0] == L't';
    for (size_t i = 1; proper && i < token.size(); ++i)
        proper = token[i] >= L'0' && token[i] <= L'9';
    const int value = proper ? std::stoi(token.substr(1)) : 256;
    if (value <= 255) return static_cast<uint8_t>(value);
    NHelper::OutputDebugStringN(
        Severity::error, L"ERROR. [getTweenMethodFromToken] not a proper tween token:%s \n", token.c_str());
    return 4;
}

TweenLine::TweenLine(Game& game) {
    const auto parser = game.PeekParserStack() ? game.CurParser() : nullptr;
    if (!parser) return;
    const Tokens& t = parser->curlineTokens;
    // The list follows the command word; it goes on while a name ends with a comma.
    size_t end = 1;
    while (end < t.size() && !t[end].empty() && t[end].back() == L',')
        ++end;
    if (t.size() < 3 || end == 1 || end >= t.size()) {
        m_whole = NHelper::joinTokens(t);
        return;
    }
    for (size_t i = 1; i <= end; ++i)
        m_names.push_back(t[i].back() == L',' ? t[i].substr(0, t[i].size() - 1) : t[i]);
    m_head = t[0] + L" ";
    m_tail = L" " + NHelper::joinTokens(Tokens(t.begin() + static_cast<std::ptrdiff_t>(end) + 1, t.end()));
}

std::wstring TweenLine::forTarget(size_t index) const {
    if (index >= m_names.size()) return m_whole;
    return m_head + m_names[index] + m_tail;
}

Tween makeTween(Game& game, uint8_t type, uint8_t method, int32_t duration, bool removeWhenFaded,
                const std::vector<float>& init, const std::vector<float>& dest, std::wstring command) {
    Tween tween(type, method, static_cast<double>(platform::nowMs()), duration < 0 ? 0 : duration,
                removeWhenFaded);
    tween.setInitVals(init, true);
    tween.setDestVals(dest);
    tween.setLoopMode(loopSettings(game).mode);
    tween.setLoopCount(loopSettings(game).count);
    tween.cmd = std::move(command);
    return tween;
}

void startTween(const EntityPtr& e, const Tween& tween) {
    if (!e) return;
    Game& game = e->game;
    if (tween.duration != 0) {
        e->addTween(tween);
        return;
    }
    Tween once = tween;
    Tween::execTween(e.get(), once, mainLine(game));
}

bool durationToken(const std::wstring& token, int32_t& out) {
    if (!NHelper::isNumber({token}, true)) return false;
    NHelper::toInt(token, out);
    if (out < 0) out = 0; // a negative duration would keep a tween from ever running
    return true;
}

namespace {

// "x" followed by a number (a repeat count).
bool countToken(const std::wstring& token, int32_t& count) {
    return token.size() > 1 && token[0] == L'x' && NHelper::isNumber({token.substr(1)}, true) &&
           NHelper::toInt(token.substr(1), count);
}

} // namespace

void ExecuteAnimation(Game& game, const Tokens& tokens) {
    const Args args(game, L"animation", tokens);
    if (!args.ok()) return;
    int32_t repeat = 0;
    // The sprite reads an "x3" after the mode as the count, so a frame of that form is no frame.
    if (!args.has(L"count") && countToken(args.str(L"frame"), repeat)) return;
    if (!NHelper::isNumber({args.str(L"mode"), args.str(L"time")}, true)) return;
    NovelState* state = game.SysVars();
    if (!state) return;
    // The definition in the order the sprite reads it: name, mode, [count], frames and times.
    const std::wstring& name = args.str(L"name");
    std::vector<std::wstring> definition{name, args.str(L"mode")};
    if (args.has(L"count")) definition.push_back(args.str(L"count"));
    definition.push_back(args.str(L"frame"));
    definition.push_back(args.str(L"time"));
    for (const std::wstring& more : args.list(L"more"))
        definition.push_back(more);
    // Running the same line again (the editor) replaces its definition rather than adding another.
    auto& onLine = state->animations[mainLine(game)];
    for (auto& existing : onLine) {
        if (!existing.empty() && existing[0] == name) {
            existing = std::move(definition);
            return;
        }
    }
    onLine.push_back(std::move(definition));
}

void ExecuteLoop(Game& game, const Tokens& tokens) {
    const Args args(game, L"loop", tokens);
    int32_t mode = 0;
    if (!args.ok() || !args.number(L"mode", mode)) return;
    Tokens embedded = args.list(L"command");
    int32_t count = -1;
    if (args.has(L"count")) {
        if (!countToken(args.str(L"count"), count)) count = -1;
    } else if (countToken(embedded[0], count)) {
        return; // a count with no command after it
    }
    if (!game.PeekParserStack()) return;
    const auto parser = game.CurParser();
    if (!parser) return;
    loopSettings(game) = {mode == 0 ? -1 : mode, count};
    parser->ParseTokens(NHelper::joinTokens(embedded), embedded, true);
    loopSettings(game) = {};
}

// Every name it is given, with or without commas between them ("loopEnd a b", "loopEnd a, b").
void ExecuteLoopEnd(Game& game, const Tokens& tokens) {
    const Args args(game, L"loopEnd", tokens);
    const NovelState* state = game.SysVars();
    if (!args.ok() || !state) return;
    for (std::wstring name : args.list(L"names")) {
        if (!name.empty() && name.back() == L',') name.pop_back();
        if (const EntityPtr e = Tween::namedTarget(game, name)) e->tweens.clear();
    }
}

void ExecuteCameraReset(Game& game, const Tokens&) {
    NovelState* state = game.SysVars();
    if (!state) return;
    state->entities.pCamera = std::make_shared<NCamera>(game);
    centerEntityOrigin(state->entities.pCamera);
}

int ExecuteAlphaFade(Game& game, const Tokens& tokens, bool, bool fadeIn) {
    NovelState* state = game.SysVars();
    if (!state || !state->gameMode) return -1;
    const Args args(game, fadeIn ? L"alphaFadein" : L"alphaFadeout", tokens);
    // The duration may be left out of the line, but then there is no transition to draw.
    int32_t duration = 0;
    if (!args.ok() || !args.has(L"ms") || !args.number(L"ms", duration)) return -1;
    state->maskImage = args.str(L"mask");
    state->maskDuration = duration;
    state->maskRestart = true;
    state->maskFadeIn = fadeIn;
    // The frame draws the transition and lets this parser read on at its end.
    if (game.PeekParserStack()) {
        if (const auto parser = game.CurParser()) {
            parser->setState(PARSE_STOP);
            state->maskParser = parser;
        }
    }
    return -1;
}

void registerAnimationCommands(CommandTable& table) {
    table.insert(
        table.end(),
        {
            {{L"animation", 5, -1, Match::exact},
             380,
             [](CommandContext& c) { ExecuteAnimation(c.game, c.tokens); },
             L"name:w mode:n [count:times] frame:w time:n [more:text]"},
            {{L"loop", 3, -1, Match::exact},
             390,
             [](CommandContext& c) { ExecuteLoop(c.game, c.tokens); },
             L"mode:n [count:times] command:text"},
            {{L"loopEnd", 2, -1, Match::exact},
             400,
             [](CommandContext& c) { ExecuteLoopEnd(c.game, c.tokens); },
             L"names:w..."},
            {{L"move", 4, -1, Match::prefix},
             410,
             [](CommandContext& c) { c.result.duration = ExecuteMove(c.game, c.tokens, c.result.sync); },
             L"targets:names x:n y:n [ms:n] [tween:w]"},
            {{L"fadein", 2, -1, Match::exact},
             420,
             [](CommandContext& c) { c.result.duration = ExecuteFadein(c.game, c.tokens, c.result.sync); },
             L"targets:names [ms:n]"},
            {{L"fadeout", 2, -1, Match::exact},
             430,
             [](CommandContext& c) { c.result.duration = ExecuteFadeout(c.game, c.tokens, c.result.sync); },
             L"targets:names [ms:n] [place:='here]"},
            {{L"rotate", 3, -1, Match::prefix},
             440,
             [](CommandContext& c) { c.result.duration = ExecuteRotate(c.game, c.tokens, c.result.sync); },
             L"targets:names angle:n [ms:n] [tween:w]"},
            {{L"zoom", 3, -1, Match::prefix},
             450,
             [](CommandContext& c) { c.result.duration = ExecuteZoom(c.game, c.tokens, c.result.sync); },
             L"targets:names x:w [y:percent] [ms:n] [tween:w]"},
            // Before the prefix command alpha, which would otherwise claim these words.
            {{L"alphaFadein", 2, 3, Match::exact},
             460,
             [](CommandContext& c) {
                 c.result.sync = true;
                 c.result.duration = ExecuteAlphaFade(c.game, c.tokens, true, true);
             },
             L"mask:Images/ [ms:n]"},
            {{L"alphaFadeout", 2, 3, Match::exact},
             470,
             [](CommandContext& c) {
                 c.result.sync = true;
                 c.result.duration = ExecuteAlphaFade(c.game, c.tokens, true, false);
             },
             L"mask:Images/ [ms:n]"},
            {{L"alpha", 3, -1, Match::prefix},
             480,
             [](CommandContext& c) { c.result.duration = ExecuteAlpha(c.game, c.tokens, c.result.sync); },
             L"targets:names value:n [ms:n] [tween:w]"},
            {{L"cameraReset", 1, 0, Match::exact},
             490,
             [](CommandContext& c) { ExecuteCameraReset(c.game, c.tokens); },
             L""},
            {{L"rgb", 3, -1, Match::prefix},
             520,
             [](CommandContext& c) { c.result.duration = ExecuteRGB(c.game, c.tokens, c.result.sync); },
             L"targets:names colour:colour [ms:n] [tween:w]"},
            {{L"shaderEffect", 3, -1, Match::exact},
             540,
             [](CommandContext& c) { ExecuteShaderEffect(c.game, c.tokens, c.result.sync); },
             L"targets:names shader:Shaders/|none [ms:n] [more:w]"},
        });
}

} // namespace qle::CmdHandlers
