#include "services/Services.h"

#include <cassert>

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include "script/NParser.h"
#include "script/NovelCommands.h"
#include "support/NHelper.h"

namespace qle {

std::unique_ptr<sf::RenderWindow> Services::pRenderWindow;
std::unique_ptr<sf::RenderTexture> Services::pRenderTexture;
std::unique_ptr<NovelCommands> Services::pNCommands;
std::wstring Services::pathPrefix;
bool Services::isApplication = false;
unsigned long Services::nativeWindow = 0;
std::wstring Services::windowTitle;
std::unique_ptr<NParser> Services::s_parserStack;
std::vector<std::shared_ptr<NovelState>> Services::m_NovelStates;

NovelState::NovelState() = default;

NovelState* Services::SysVars() { return m_NovelStates.empty() ? nullptr : m_NovelStates.back().get(); }
NovelState* Services::FirstNovelState() { return m_NovelStates.empty() ? nullptr : m_NovelStates.front().get(); }

qle::Entities& Services::Entities() {
    assert(m_NovelStates.empty() == false);
    return m_NovelStates.back()->entities;
}

qle::NParser* Services::NParser() {
    if (!s_parserStack) NHelper::OutputDebugStringN(L"\nWARNING!!!! NPARSER NULLPTR!!! \n\n");
    return s_parserStack.get();
}

std::shared_ptr<Parser> Services::CurParser() {
    qle::NParser* stack = NParser();
    if (!stack || stack->m_parserDeque.empty()) return nullptr;
    return stack->m_parserDeque.back();
}

std::shared_ptr<Parser> Services::MainParser() {
    qle::NParser* stack = NParser();
    if (!stack || stack->m_parserDeque.empty()) return nullptr;
    return stack->m_parserDeque.front();
}

void Services::SetParserStack(std::unique_ptr<qle::NParser> stack) { s_parserStack = std::move(stack); }

void Services::InitNovelState(bool isApp) {
    m_NovelStates.push_back(std::make_shared<NovelState>());
    m_NovelStates.back()->gameMode = isApp;
}

void Services::PushNovelStateCopy() {
    assert(m_NovelStates.empty() == false);
    m_NovelStates.push_back(std::make_shared<NovelState>(*m_NovelStates.back()));
}

void Services::RevertNovelState() {
    assert(m_NovelStates.empty() == false);
    m_NovelStates.pop_back();
}

void Services::RemoveEntitiesFromLine(int32_t) {}
void Services::ClearNovelStates() { m_NovelStates.clear(); }
std::vector<std::shared_ptr<NovelState>>& Services::NovelStates() { return m_NovelStates; }

void RemoveEntities() {}

namespace linemap {
bool editMode() {
    const NovelState* state = Services::SysVars();
    return state && !state->gameMode;
}
bool hasMainParser() { return Services::MainParser() != nullptr; }
int32_t mainParserLine() {
    auto parser = Services::MainParser();
    return parser ? parser->readlineno : -1;
}
int32_t gameModeLine() {
    const NovelState* state = Services::SysVars();
    return state ? state->gameModeLine : 0;
}
} // namespace linemap

} // namespace qle
