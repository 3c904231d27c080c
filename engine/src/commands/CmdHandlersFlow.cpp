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

// Parser state for the line's wait option, or PARSE_CONT when it names none. An option stands alone on its
// line, except movieFin, which may carry one more word: userCanEnd, or any other, which it ignores.
uint8_t waitOptionState(Game& game, const Args& args) {
    const std::wstring& option = args.str(L"until");
    if (option.empty()) return PARSE_CONT;
    const int more = static_cast<int>(args.has(L"ms")) + static_cast<int>(args.has(L"end"));
    if (more == 0 && option == keyword(game, L"CmdOptions_buttonSelect")) return WAIT_BUTTON_SELECT;
    if (more == 0 && option == keyword(game, L"CmdOptions_msgboxSelect")) return WAIT_MSGBOX_SELECT;
    if (more <= 1 && option == keyword(game, L"CmdOptions_movieFin"))
        return args.has(L"end") ? WAIT_MOVIE_FIN_USER_CAN_END : WAIT_MOVIE_FIN;
    if (more == 0 && option == L"textInput") return WAIT_TEXT_INPUT;
    return PARSE_CONT;
}
} // namespace

int ExecuteWait(Game& game, const Tokens& tokens) {
    NovelState* vars = game.SysVars();
    if (!vars || !vars->gameMode || vars->saveLoadStatus == SaveLoadStatus::loading) return -1;
    const std::shared_ptr<Parser> parser = game.CurParser();
    if (!parser) return -1;
    const Args args(game, L"wait", tokens);
    if (!args.ok()) return -1;
    const uint8_t state = waitOptionState(game, args);
    if ((state == WAIT_MOVIE_FIN || state == WAIT_MOVIE_FIN_USER_CAN_END) && !movieEntityPresent(game)) {
        // Nothing could ever end this wait (the movie failed to load): the script goes on.
        NHelper::OutputDebugStringN(Severity::warning,
                                    L"[ExecuteWait] WARNING: no movie to wait for. continue \n");
        return -1;
    }
    if (state != PARSE_CONT) {
        NHelper::OutputDebugStringN(Severity::info, L"[ExecuteWait] WAIT for: %s \n",
                                    args.str(L"until").c_str());
        parser->setState(state);
        return -1;
    }
    // A word that names no option of this game takes the number's place: its read fails (and says so), and
    // the line waits for the player like a plain wait.
    int32_t ms = 0;
    if (!args.has(L"until") && !args.has(L"end") && args.number(L"ms", ms)) return ms;
    parser->setState(PARSE_FIN);
    return -1;
}

int ExecuteJump(Game& game, const Tokens& tokens) {
    const NovelState* vars = game.SysVars();
    if (!vars || vars->saveLoadStatus == SaveLoadStatus::loading) return 0;
    const Args args(game, L"jump", tokens);
    if (!args.ok()) return 0;
    if (!vars->gameMode) {
        NHelper::OutputDebugStringN(Severity::info,
                                    L"[ExecuteJump] (gameplaymode: %s) PROHIBIT SCRIPT JUMP \n", L"false");
        return 0;
    }
    qle::NParser* stack = game.NParser();
    if (!stack || stack->size() == 0) return 0;
    std::wstring target = args.str(L"target");
    if (target.find(L".txt") != std::wstring::npos) {
        std::shared_ptr<Parser> parser = stack->back();
        if (!target.empty() && target[0] == L'*') {
            target.erase(0, 1);
            stack->finishCalledParsers();
            parser = stack->front();
        }
        // A jump passes no values; a line that adds some starts the file from its top, bookmark or not.
        parser->GoToScript(target, args.has(L"values") ? std::wstring() : args.str(L"bookmark"));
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
    const Args args(game, L"script", tokens);
    if (!stack || !args.ok()) return;
    const std::wstring& file = args.str(L"file");
    if (stack->full()) {
        // A script calling itself (or a ring of scripts) ends here: the call is skipped and the caller
        // reads on, so each level returns in turn.
        const std::shared_ptr<Parser> caller = stack->back();
        NHelper::OutputDebugStringN(
            Severity::error,
            L"ERROR [ExecuteScript] scripts called %i deep, the limit: the call of %s "
            L"in %s line %i is skipped \n",
            static_cast<int>(NParser::kMaxDepth), file.c_str(), caller->scriptName.c_str(),
            caller->readlineno);
        return;
    }
    std::wstring path = L"Scripts/" + file;
    std::replace(path.begin(), path.end(), L'\\', L'/');
    std::string text;
    if (!NStream::ReadTxtFileUtf8(NHelper::ws2s(path), text)) {
        NHelper::OutputDebugStringN(Severity::error,
                                    L"ERROR [Parser::ExecuteScript] FAILED! dest-script:%s \n", file.c_str());
        text.clear();
    }
    const auto called = std::make_shared<Parser>(game, file, std::move(text), parserType);
    called->refline = stack->size() > 0 ? stack->front()->readlineno : 0;
    stack->push(called);
    NHelper::OutputDebugStringN(Severity::info, L"[ExecuteScript] LOADING NEW SCRIPT:%s \n", file.c_str());
    if (args.has(L"bookmark")) {
        const int r = called->GotoBookmark(args.str(L"bookmark"));
        if (r == -1) {
            NHelper::OutputDebugStringN(Severity::error,
                                        L"\nERROR: (ExecuteScript) TRIED TO JUMP TO INVALID BOOKMARK \n");
            stack->pop();
            return;
        }
        called->readlineno = r;
        if (args.has(L"values")) called->PushScriptVarNames(args.list(L"values"));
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
    if (!vars || !vars->gameMode) return;
    const Args args(game, L"timer", tokens);
    NovelTimer timer;
    if (!args.number(L"ms", timer.duration)) return;
    timer.repeat = args.has(L"repeat");
    Tokens command = args.list(L"command");
    // "timer t 100 repeat" fits the declaration only with the word as its command, but it is the repeat
    // option with nothing to run after it.
    const std::wstring& repeatWord = keyword(game, L"CmdOptions_repeat");
    if (!timer.repeat && command.size() == 1 && !repeatWord.empty() && command[0] == repeatWord)
        command.clear();
    timer.name = args.str(L"name");
    if (command.empty()) {
        NHelper::OutputDebugStringN(Severity::warning,
                                    L"WARNING. [ExecuteTimer] timer:'%s' has no command. ignored \n",
                                    timer.name.c_str());
        return;
    }
    timer.start = platform::nowMs();
    timer.command = NHelper::joinTokens(command);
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
             // A word that names no option takes the number's place, so it is read (and refused) as one.
             L"[until:=buttonSelect|msgboxSelect|movieFin|'textInput] [ms:n] [end:=userCanEnd]"},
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
