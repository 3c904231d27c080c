#include "play/AutoRead.h"

#include "entities/AudioOps.h"
#include "entities/Entity.h"
#include "play/Play.h"
#include "platform/Clock.h"
#include "script/NParser.h"
#include "services/Services.h"
#include "entities/TextboxAccess.h"
#include "support/NHelper.h"

namespace qle::play {

namespace {
int64_t g_timerStart = 0;
bool g_restart = true;
AutoAdvanceHook g_hook = nullptr;

// True when nothing is flowing: no current textbox, or one whose flow has finished.
bool textFinished(NovelState& state) {
    const auto found = state.entities.m_nameReferences.find(state.curUseTextareaName.current());
    if (found == state.entities.m_nameReferences.end() || !found->second ||
        found->second->getNType() != NTYPE_TEXTBOX)
        return true;
    return !textboxIsFlowing(*found->second);
}
} // namespace

AutoAdvanceHook autoAdvanceHook() {
    return g_hook;
}

void setAutoAdvanceHook(AutoAdvanceHook hook) {
    g_hook = hook;
}

void applyAutoRead(NovelState& state) {
    qle::NParser* stack = Services::PeekParserStack();
    if (!stack || stack->size() == 0) return;
    const std::shared_ptr<Parser> parser = stack->back();
    const bool stopped = parser->getState() == PARSE_FIN;
    if (!textFinished(state) || !stopped) {
        g_restart = true; // every stop gets the whole wait, even when the reader moved on by hand
        return;
    }
    const int64_t now = platform::nowMs();
    if (g_restart) g_timerStart = now;
    const int64_t passed = now - g_timerStart;
    if (passed < state.sysAutoWait) {
        g_restart = false;
        return;
    }
    if (voicePlaying()) return; // the line is still being spoken
    if (g_hook) g_hook();
    NHelper::OutputDebugStringN(Severity::info, L"TEXT AUTO. PARSE CONT. TIME PASSED:%fms \n",
                                static_cast<double>(passed));
    parser->setState(PARSE_CONT);
    g_restart = true;
}

} // namespace qle::play
