// Key and mouse names, triggers, the continue action and the text-flow completion.
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

#include "entities/Entity.h"
#include "platform/Clock.h"
#include "script/NParser.h"
#include "services/Input.h"
#include "services/Services.h"
#include "services/TextboxAccess.h"
#include "support/NHelper.h"

namespace qle {

namespace {

// A script key name paired with its code; the tables below are searched front to back, so the
// first entry for a code is the name keyNameOf returns.
struct KeyName {
    const wchar_t* name;
    int32_t code;
};

constexpr KeyName kMouseNames[] = {{L"l.click", 0}, {L"r.click", 1}, {L"wheel.up", 2}, {L"wheel.down", 3}};

// Letters, digits and F-keys are generated; the rest are listed.
constexpr KeyName kKeyboardNames[] = {
    {L"esc", sf::Keyboard::Escape},     {L"ctrl", sf::Keyboard::LControl}, {L"shift.l", sf::Keyboard::LShift},
    {L"shift.r", sf::Keyboard::RShift}, {L"space", sf::Keyboard::Space},   {L"+", sf::Keyboard::Add},
    {L"-", sf::Keyboard::Subtract},     {L"*", sf::Keyboard::Multiply},    {L"/", sf::Keyboard::Divide},
    {L"left", sf::Keyboard::Left},      {L"right", sf::Keyboard::Right},   {L"up", sf::Keyboard::Up},
    {L"down", sf::Keyboard::Down},
};
// The letter, digit and F-key arithmetic in keyboardKeyCode and keyNameOf depends on these
// positions: 'a' is 0, '0' is 26 and F1 is 85, so "f3" becomes 85 + 2 = 87.
static_assert(sf::Keyboard::A == 0 && sf::Keyboard::Num0 == 26 && sf::Keyboard::Escape == 36 &&
                  sf::Keyboard::RShift == 42 && sf::Keyboard::Space == 57 && sf::Keyboard::Enter == 58 &&
                  sf::Keyboard::Add == 67 && sf::Keyboard::Down == 74 && sf::Keyboard::F1 == 85,
              "script key codes are the window library's key numbers");

// Null without a novel state, so callers must check before using it; otherwise it points into the
// current state's map, and edits there change that state's triggers.
std::map<int32_t, Trigger>* triggerTable(bool isMouse) {
    NovelState* vars = Services::SysVars();
    if (!vars) return nullptr;
    return isMouse ? &vars->mouseTriggers : &vars->keyTriggers;
}

// The current textbox, or null (with the caller's warning) when the name is no textbox.
EntityPtr currentTextbox(const wchar_t* warning) {
    // Without a novel state the name stays empty and no lookup is made, so the warning prints an
    // empty name.
    NovelState* vars = Services::SysVars();
    const std::wstring name = vars ? vars->curUseTextareaName.current() : std::wstring();
    EntityPtr box;
    if (vars) {
        const auto found = vars->entities.m_nameReferences.find(name);
        if (found != vars->entities.m_nameReferences.end()) box = found->second;
    }
    // A name bound to an entity of another type is treated like a missing one: warned and null.
    if (!box || box->getNType() != NTYPE_TEXTBOX) {
        NHelper::OutputDebugStringN(warning, name.c_str());
        return nullptr;
    }
    return box;
}

// A non-empty mask image counts as a running screen fade; execTrigger ignores every trigger while
// one is set.
bool screenFadeRunning(const NovelState& vars) {
    return !vars.maskImage.empty();
}

} // namespace

int32_t keyboardKeyCode(const std::wstring& name) {
    // A single lowercase letter maps straight to 0..25 ('c' is 2), a single digit to 26..35 ('7'
    // is 33).
    if (name.size() == 1 && name[0] >= L'a' && name[0] <= L'z') return name[0] - L'a';
    if (name.size() == 1 && name[0] >= L'0' && name[0] <= L'9') return 26 + (name[0] - L'0');
    if ((name.size() == 2 || name.size() == 3) && name[0] == L'f') {
        int32_t n = 0;
        for (size_t i = 1; i < name.size(); ++i) {
            if (name[i] < L'0' || name[i] > L'9') return -1;
            n = n * 10 + (name[i] - L'0');
        }
        // Only f1..f12 without a leading zero pass: "f12" gives F1 + 11, while "f0", "f13" and
        // "f01" give -1; a lone "f" skips this branch and, being in no table, also gives -1.
        if (n >= 1 && n <= 12 && name[1] != L'0') return sf::Keyboard::F1 + n - 1;
        return -1;
    }
    for (const KeyName& key : kKeyboardNames)
        if (name == key.name) return key.code;
    return -1;
}

int32_t mouseKeyCode(const std::wstring& name) {
    for (const KeyName& key : kMouseNames)
        if (name == key.name) return key.code;
    return -1;
}

std::wstring keyNameOf(int32_t code, bool isMouse) {
    if (isMouse) {
        for (const KeyName& key : kMouseNames)
            if (key.code == code) return key.name;
        return L"";
    }
    // The inverse of keyboardKeyCode's arithmetic; F-keys subtract 84 because F1 is 85, so 85
    // gives "f1".
    if (code >= 0 && code <= 25) return std::wstring(1, static_cast<wchar_t>(L'a' + code));
    if (code >= 26 && code <= 35) return std::wstring(1, static_cast<wchar_t>(L'0' + code - 26));
    if (code >= sf::Keyboard::F1 && code <= sf::Keyboard::F12) return L"f" + std::to_wstring(code - 84);
    for (const KeyName& key : kKeyboardNames)
        if (key.code == code) return key.name;
    return L"";
}

bool hasTrigger(int32_t code, bool isMouse) {
    const auto* table = triggerTable(isMouse);
    if (!table) return false;
    const auto found = table->find(code);
    // An entry whose command is empty counts as no trigger.
    return found != table->end() && !found->second.command.empty();
}

bool hasTriggerForKeyName(const std::wstring& name, bool isMouse) {
    // An unknown name gives -1 and is never looked up, so no trigger can be bound to it.
    const int32_t code = isMouse ? mouseKeyCode(name) : keyboardKeyCode(name);
    return code != -1 && hasTrigger(code, isMouse);
}

bool execTrigger(int32_t code, bool isMouse) {
    NovelState* vars = Services::SysVars();
    // Triggers are ignored during a screen fade and while the current parser waits for a
    // message-box choice, so a key cannot act behind the question.
    if (!vars || screenFadeRunning(*vars)) return false;
    const std::shared_ptr<Parser> parser = Services::PeekParserStack() ? Services::CurParser() : nullptr;
    if (parser && parser->getState() == WAIT_MSGBOX_SELECT) return false;
    auto& table = isMouse ? vars->mouseTriggers : vars->keyTriggers;
    const auto found = table.find(code);
    if (found == table.end()) {
        NHelper::OutputDebugStringN(L"WARNING. TRIGGER NOT FOUND. key:%i, type:%s \n", code,
                                    isMouse ? L"mouse" : L"keyboard");
        return false;
    }
    const std::wstring name = keyNameOf(code, isMouse);
    const std::shared_ptr<Parser> main = Services::PeekParserStack() ? Services::MainParser() : nullptr;
    const int32_t mainLine = main ? main->readlineno : 0;
    if (vars->gameMode || mainLine >= found->second.line) {
        NHelper::OutputDebugStringN(L"trigger:'%s' exists. trigger-line:%i execute. \n", name.c_str(),
                                    found->second.line);
        // The command is only queued here; it runs at the next task step, after this input
        // handling returns.
        Services::TriggerParseExec(found->second.command);
        return true;
    }
    NHelper::OutputDebugStringN(L"trigger:'%s' trigger-line:%i > cur-readlinno:%i. remove \n", name.c_str(),
                                found->second.line, mainLine);
    table.erase(found);
    return false;
}

void Services::TriggerParseExec(const std::wstring& line) {
    PostTask([line] {
        NHelper::OutputDebugStringN(L"\nServices::TriggerParseExec:%s \n\n", line.c_str());
        // The stack is checked again when the task runs, since it may have been emptied between
        // posting and running.
        if (!PeekParserStack() || PeekParserStack()->size() == 0) return;
        CurParser()->RunTriggeredLine(line);
    });
}

bool Services::StopCurTextboxTextFlow() {
    const EntityPtr box = currentTextbox(
        L"\nWARNING. (Services::StopCurTextboxTextFlow) entity:'%s' does not exist or not a textarea  \n");
    if (!box || !textboxIsFlowing(*box)) return false;
    const TextboxOps& ops = textboxOps();
    // Without the elapsed-time hook the elapsed time is 0, so the input is handled as if it came
    // in the first 200 ms.
    const float elapsed = ops.flowElapsedMs ? ops.flowElapsedMs(*box) : 0.0f;
    const bool completable = ops.isFlowTimerRunning && ops.isFlowTimerRunning(*box);
    // The whole text is shown only after 200 ms, with a running flow timer and an installed stop
    // hook. If the timer is not running after 200 ms, nothing happens and nothing is logged, yet
    // the input is still used.
    if (elapsed > 200.0f && completable && ops.stopFlow) {
        NHelper::OutputDebugStringN(L"TEXT CUR FLOWING: TRIGGER DISPLAY ENTIRE TEXT. passedTime:%fms \n",
                                    static_cast<double>(elapsed));
        ops.stopFlow(*box);
    } else if (elapsed <= 200.0f) {
        NHelper::OutputDebugStringN(
            L"TEXT CUR FLOWING: input within the first 200ms ignored. passedTime:%fms \n",
            static_cast<double>(elapsed));
    }
    return true; // a click in the first 200 ms of a flow is swallowed
}

bool ExecuteContinueGame() {
    // A flowing text always takes the input first, so one click completes the text and a later
    // click moves the story on.
    if (Services::StopCurTextboxTextFlow()) return true;
    NovelState* vars = Services::SysVars();
    if (!vars || vars->backlogShown.current()) return false;
    const EntityPtr box =
        currentTextbox(L"\nWARNING. (ExecuteContinueGame) entity:'%s' does not exist or not a textarea  \n");
    // A missing textbox only warns and lets the read go on; a fully transparent one blocks the
    // continue.
    if (box && box->getColour().a == 0) {
        NHelper::OutputDebugStringN(
            L"(ExecuteContinueGame) main-textbox:'%s' currently transparent. preventing continue  \n",
            box->getName().c_str());
        return false;
    }
    if (!Services::PeekParserStack() || Services::PeekParserStack()->size() == 0) return false;
    NHelper::OutputDebugStringN(L"ExecuteContinueGame::TRIGGER READSCRIPT:-1 \n");
    // The task holds only a weak reference, so a parser dropped before the task step is skipped
    // instead of kept alive.
    const std::weak_ptr<Parser> target = Services::CurParser();
    Services::PostTask([target] {
        if (const std::shared_ptr<Parser> parser = target.lock()) parser->ReadScript(-1);
    });
    return true;
}

bool checkButtonsAtMouse(int kind, const std::wstring& label) {
    // Without an installed handler no button can take the hover or click, so this is false.
    const ButtonHandler handler = buttonHandler();
    return handler && handler(kind, label);
}

} // namespace qle
