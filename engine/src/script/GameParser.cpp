// The game's parser-stack and vocabulary slots. They hold script-layer types, so the script layer defines
// them, their accessors and the game's construction and destruction; the game itself only declares them.
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include "script/NParser.h"
#include "script/NovelCommands.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle {

Game::Game() = default;

Game::~Game() {
    if (keyingGame() == this) setKeyingGame(nullptr);
    // The parser stack's parsers and the scene's entities refer to the game: they go before its other parts.
    m_parserStack.reset();
    m_lines = nullptr;
    m_NovelStates.clear();
    m_parts.clear();
}

qle::NParser* Game::NParser() {
    if (!m_parserStack)
        NHelper::OutputDebugStringN(Severity::warning, L"\nWARNING!!!! NPARSER NULLPTR!!! \n\n");
    return m_parserStack.get();
}

qle::NParser* Game::PeekParserStack() {
    return m_parserStack.get();
}

std::shared_ptr<Parser> Game::CurParser() {
    qle::NParser* stack = NParser();
    if (!stack || stack->m_parserDeque.empty()) return nullptr;
    return stack->m_parserDeque.back();
}

std::shared_ptr<Parser> Game::MainParser() {
    qle::NParser* stack = NParser();
    if (!stack || stack->m_parserDeque.empty()) return nullptr;
    return stack->m_parserDeque.front();
}

void Game::SetParserStack(std::unique_ptr<qle::NParser> stack) {
    m_lines = stack.get();
    m_parserStack = std::move(stack);
}

} // namespace qle
