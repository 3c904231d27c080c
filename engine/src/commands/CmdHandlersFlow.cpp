// Flow commands: waiting, jumping to bookmarks and scripts, calling scripts, key triggers and timers.
#include <algorithm>

#include "commands/CmdHandlers.h"
#include "commands/CommandTable.h"
#include "platform/Clock.h"
#include "resources/NStream.h"
#include "script/NParser.h"
#include "script/NovelCommands.h"
#include "entities/EntityRegistry.h"
#include "services/KeyNames.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle::CmdHandlers {

namespace {
const std::wstring& keyword(Game& game, const wchar_t* key) {
    return game.pNCommands->getScriptString(key);
}

// Parser state for a wait option word, or PARSE_CONT when the word names no option.
uint8_t waitOptionState(Game& game, const Tokens& tokens) {
    const size_t n = tokens.size();
    const std::wstring& option = tokens[1];
    if (n == 2 && option == keyword(game, L"CmdOptions_buttonSelect")) return WAIT_BUTTON_SELECT;
    if (n == 2 && option == keyword(game, L"CmdOptions_msgboxSelect")) return WAIT_MSGBOX_SELECT;
    if ((n == 2 || n == 3) && option == keyword(game, L"CmdOptions_movieFin"))
        return n == 3 && tokens[2] == keyword(game, L"CmdOptions_userCanEnd") ? WAIT_MOVIE_FIN_USER_CAN_END
                                                                              : WAIT_MOVIE_FIN;
    if (n == 2 && option == L"textInput") return WAIT_TEXT_INPUT;
    return PARSE_CONT;
}
} // namespace

int ExecuteWait(Game& game, const Tokens& tokens) {
    NovelState* vars = game.SysVars();
    if (!vars || !vars->gameMode || vars->saveLoadStatus == SaveLoadStatus::loading) return -1;
    const std::shared_ptr<Parser> parser = game.CurParser();
    if (!parser) return -1;
    if (tokens.size() >= 2 && tokens.size() <= 3) {
        const uint8_t state = waitOptionState(game, tokens);
        if ((state == WAIT_MOVIE_FIN || state == WAIT_MOVIE_FIN_USER_CAN_END) && !movieEntityPresent(game)) {
            // Nothing could ever end this wait (the movie failed to load): the script goes on.
            NHelper::OutputDebugStringN(Severity::warning,
                                        L"[ExecuteWait] WARNING: no movie to wait for. continue \n");
            return -1;
        }
        if (state != PARSE_CONT) {
            NHelper::OutputDebugStringN(Severity::info, L"[ExecuteWait] WAIT for: %s \n", tokens[1].c_str());
            parser->setState(state);
            return -1;
        }
        int32_t ms = 0;
        if (tokens.size() == 2 && NHelper::isNumber({tokens[1]}, true) && NHelper::toInt(tokens[1], ms))
            return ms;
    }
    parser->setState(PARSE_FIN);
    return -1;
}

int ExecuteJump(Game& game, const Tokens& tokens) {
    const NovelState* vars = game.SysVars();
    if (!vars || vars->saveLoadStatus == SaveLoadStatus::loading || tokens.size() < 2) return 0;
    if (!vars->gameMode) {
        NHelper::OutputDebugStringN(Severity::info,
                                    L"[ExecuteJump] (gameplaymode: %s) PROHIBIT SCRIPT JUMP \n", L"false");
        return 0;
    }
    qle::NParser* stack = game.NParser();
    if (!stack || stack->size() == 0) return 0;
    std::wstring target = tokens[1];
    if (target.find(L".txt") != std::wstring::npos) {
        std::shared_ptr<Parser> parser = stack->back();
        if (!target.empty() && target[0] == L'*') {
            target.erase(0, 1);
            stack->finishCalledParsers();
            parser = stack->front();
        }
        parser->GoToScript(target, tokens.size() == 3 ? tokens[2] : std::wstring());
        parser->setState(PARSE_CONT);
        return 0;
    }
    const std::shared_ptr<Parser> parser = stack->back();
    const int r = parser->GotoBookmark(target);
    if (r == -1) {
        NHelper::OutputDebugStringN(
            Severity::warning, L"[ExecuteJump] searched bookmark: '%s' does not exist. restored script. \n",
            target.c_str());
        return 0;
    }
    NHelper::OutputDebugStringN(Severity::info, L"[ExecuteJump] searched bookmark: '%s' found at line: %i \n",
                                target.c_str(), r);
    parser->setState(PARSE_CONT);
    return r;
}

void ExecuteScript(Game& game, const Tokens& tokens, uint8_t parserType) {
    qle::NParser* stack = game.NParser();
    if (!stack || tokens.size() < 2) return;
    if (stack->full()) {
        // A script calling itself (or a ring of scripts) ends here: the call is skipped and the caller
        // reads on, so each level returns in turn.
        const std::shared_ptr<Parser> caller = stack->back();
        NHelper::OutputDebugStringN(
            Severity::error,
            L"ERROR [ExecuteScript] scripts called %i deep, the limit: the call of %s "
            L"in %s line %i is skipped \n",
            static_cast<int>(NParser::kMaxDepth), tokens[1].c_str(), caller->scriptName.c_str(),
            caller->readlineno);
        return;
    }
    std::wstring path = L"Scripts/" + tokens[1];
    std::replace(path.begin(), path.end(), L'\\', L'/');
    std::string text;
    if (!NStream::ReadTxtFileUtf8(NHelper::ws2s(path), text)) {
        NHelper::OutputDebugStringN(
            Severity::error, L"ERROR [Parser::ExecuteScript] FAILED! dest-script:%s \n", tokens[1].c_str());
        text.clear();
    }
    const auto called = std::make_shared<Parser>(game, tokens[1], std::move(text), parserType);
    called->refline = stack->size() > 0 ? stack->front()->readlineno : 0;
    stack->push(called);
    NHelper::OutputDebugStringN(Severity::info, L"[ExecuteScript] LOADING NEW SCRIPT:%s \n",
                                tokens[1].c_str());
    if (tokens.size() > 2) {
        const int r = called->GotoBookmark(tokens[2]);
        if (r == -1) {
            NHelper::OutputDebugStringN(Severity::error,
                                        L"\nERROR: (ExecuteScript) TRIED TO JUMP TO INVALID BOOKMARK \n");
            stack->pop();
            return;
        }
        called->readlineno = r;
        if (tokens.size() > 3) called->PushScriptVarNames(Tokens(tokens.begin() + 3, tokens.end()));
    }
    called->setState(PARSE_CONT);
    called->ReadScript(-1);
    // A line it read may have loaded a save slot, which replaces the whole stack: stack is gone then.
    if (game.PeekParserStack() != stack) return;
    // A finished called script returns at once, so the caller goes on with its next line.
    if (stack->size() > 0 && stack->back() == called &&
        (called->getState() == PARSE_SCRIPT_FIN || called->isAtEnd()))
        stack->pop();
}

void ExecuteKeyTrigger(Game& game, const Tokens& tokens) {
    NovelState* vars = game.SysVars();
    const Args args(game, L"keyTrigger", tokens);
    if (!vars || !args.ok()) return;
    const std::wstring& key = args.str(L"key");
    Trigger record;
    const std::shared_ptr<Parser> main = game.MainParser();
    record.line = main ? main->readlineno : 0;
    record.command = NHelper::joinTokens(args.list(L"command"));
    std::map<int32_t, Trigger>* table = nullptr;
    int32_t code = keyboardKeyCode(key);
    if (code != -1) {
        table = &vars->keyTriggers;
    } else if ((code = mouseKeyCode(key)) != -1) {
        table = &vars->mouseTriggers;
    } else {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"\nERROR: (ExecuteKeyTrigger) INVALID TRIGGER KEY:%s \n", key.c_str());
        return;
    }
    if (record.command.empty())
        table->erase(code);
    else
        (*table)[code] = record;
    NHelper::OutputDebugStringN(Severity::info,
                                L"[ExecuteKeyTrigger] TRIGGER SAVED. key:%s trigger_func:%s \n", key.c_str(),
                                record.command.c_str());
}

void ExecuteTimer(Game& game, const Tokens& tokens) {
    NovelState* vars = game.SysVars();
    if (!vars || !vars->gameMode || tokens.size() < 3) return;
    NovelTimer timer;
    if (!NHelper::isNumber({tokens[2]}, true) || !NHelper::toInt(tokens[2], timer.duration)) return;
    timer.repeat = tokens.size() > 3 && tokens[3] == keyword(game, L"CmdOptions_repeat");
    const size_t first = timer.repeat ? 4 : 3;
    if (first >= tokens.size()) {
        NHelper::OutputDebugStringN(Severity::warning,
                                    L"WARNING. [ExecuteTimer] timer:'%s' has no command. ignored \n",
                                    tokens[1].c_str());
        return;
    }
    timer.name = tokens[1];
    timer.start = platform::nowMs();
    timer.command =
        NHelper::joinTokens(Tokens(tokens.begin() + static_cast<std::ptrdiff_t>(first), tokens.end()));
    auto& timers = vars->timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [&](const NovelTimer& t) { return t.name == timer.name; }),
                 timers.end());
    timers.push_back(timer);
}

void ExecuteTimerEnd(Game& game, const Tokens& tokens) {
    NovelState* vars = game.SysVars();
    const Args args(game, L"timerEnd", tokens);
    if (!vars || !vars->gameMode || !args.ok()) return;
    const Tokens names = args.list(L"names");
    auto& timers = vars->timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [&](const NovelTimer& t) {
                                    return std::find(names.begin(), names.end(), t.name) != names.end();
                                }),
                 timers.end());
}

void registerFlowCommands(CommandTable& table) {
    table.insert(
        table.end(),
        {
            {{L"jump", 2, -1, Match::exact},
             340,
             [](CommandContext& c) { c.result.jumpLine = ExecuteJump(c.game, c.tokens); },
             L"target:goto [bookmark:bookmark] [values:w...]"},
            {{L"script", 2, -1, Match::exact},
             350,
             [](CommandContext& c) { ExecuteScript(c.game, c.tokens, CALLED_SCRIPT); },
             L"file:script [bookmark:bookmark] [values:w...]"},
            {{L"keyTrigger", 2, -1, Match::exact},
             360,
             [](CommandContext& c) { ExecuteKeyTrigger(c.game, c.tokens); },
             L"key:w [command:text]"},
            {{L"wait", 1, -1, Match::exact},
             370,
             [](CommandContext& c) {
                 c.result.duration = ExecuteWait(c.game, c.tokens);
                 if (c.result.duration != -1) c.result.sync = true;
             },
             L"[until:=buttonSelect|msgboxSelect|movieFin|#] [end:=userCanEnd]"},
            {{L"timer", 4, -1, Match::exact},
             640,
             [](CommandContext& c) { ExecuteTimer(c.game, c.tokens); },
             L"name:w ms:n [repeat:=repeat] command:text"},
            {{L"timerEnd", 2, -1, Match::exact},
             650,
             [](CommandContext& c) { ExecuteTimerEnd(c.game, c.tokens); },
             L"names:w..."},
            // A bookmark only marks a jump target; it is asked last so that it never hides another command.
            {bookmarkCommand, 750, [](CommandContext&) {}},
        });
}

} // namespace qle::CmdHandlers
