#pragma once
// The engine's static service registry: the render window and texture, the command vocabulary, the parser
// stack and the sequence of novel states. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "services/NovelState.h"

namespace sf {
class RenderWindow;
class RenderTexture;
} // namespace sf

namespace qle {

class NovelCommands;
class NParser;
class Parser;

class Services {
public:
    static std::unique_ptr<sf::RenderWindow> pRenderWindow;
    static std::unique_ptr<sf::RenderTexture> pRenderTexture;
    static std::unique_ptr<NovelCommands> pNCommands;
    static std::wstring pathPrefix; // "" or "../" when the current directory contains "Dlls"
    static bool isApplication;
    static unsigned long nativeWindow;
    static std::wstring windowTitle;

    // Current novel state, or null before InitNovelState.
    static NovelState* SysVars();
    static NovelState* FirstNovelState();
    static qle::Entities& Entities();// asserts a novel state exists

    // Parser stack; null (with a warning) when it does not exist.
    static qle::NParser* NParser();
    static std::shared_ptr<Parser> CurParser();
    static std::shared_ptr<Parser> MainParser();
    static void SetParserStack(std::unique_ptr<qle::NParser> stack);

    static void InitNovelState(bool isApplication);
    static void PushNovelStateCopy();
    static void RevertNovelState();
    static void RemoveEntitiesFromLine(int32_t line);

    // Drops every novel state (engine shutdown and tests).
    static void ClearNovelStates();
    static std::vector<std::shared_ptr<NovelState>>& NovelStates();

private:
    static std::unique_ptr<qle::NParser> s_parserStack;
    static std::vector<std::shared_ptr<NovelState>> m_NovelStates;
};

void RemoveEntities();

} // namespace qle
