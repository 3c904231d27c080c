// The editor's placement of a new image (AddCG) and its information poll (getDLLInformation): the mouse, the
// frame counts, the main parser's state and the report of the placement.
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Mouse.hpp>

#include <algorithm>
#include <cwchar>
#include <memory>

#include "entities/Sprite.h"
#include "host/HostState.h"
#include "quillane/Engine.h"
#include "resources/ResourcePool.h"
#include "script/NParser.h"
#include "script/Parser.h"
#include "host/Games.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace NHelper = qle::NHelper;
using qle::currentGame;
using qle::Severity;

namespace {

QlInformation g_lastInformation{}; // returned while no window exists

// Copies the placed image's name; the host's buffer size is unknown, so at most kQlNameChars characters.
void copyName(wchar_t* buffer, const std::wstring& name) {
    if (!buffer) return;
    // The buffer must hold kQlNameChars + 1 characters, since the terminator follows the last
    // copied one.
    const size_t length = std::min<size_t>(name.size(), kQlNameChars);
    std::wmemcpy(buffer, name.c_str(), length);
    buffer[length] = L'\0';
    if (length < name.size())
        NHelper::OutputDebugStringN(Severity::warning,
                                    L"WARNING: (getDLLInformation) image name cut to %i characters: %s \n",
                                    static_cast<int>(kQlNameChars), name.c_str());
}

void fillSelection(wchar_t* nameBuffer, QlSelection& out) {
    qle::EntitySelection& report = currentGame().SysVars()->entitySelection;
    // State 0 means no placement report waits; nothing else in the output is filled.
    if (report.state == 0) {
        out.state = 0;
        return;
    }
    copyName(nameBuffer, report.fileName);
    out.state = report.state;
    out.kind = report.kind;
    // Only kind 2 reports an image size. Other kinds copy the name, state and kind and keep the
    // report.
    if (report.kind != 2) return;
    std::shared_ptr<qle::Texture> texture;
    if (!qle::ResourcePool::getResource(texture, L"Images/" + report.fileName) || !texture) {
        // The state is reported as 0 while the texture cannot be loaded.
        out.state = 0; // the report stays for the next poll
        return;
    }
    out.width = static_cast<int32_t>(texture->getSize().x);
    out.height = static_cast<int32_t>(texture->getSize().y);
    out.value = report.value;
    // The report is cleared only after a kind 2 report was delivered in full.
    report = qle::EntitySelection{};
}

} // namespace

QL_EXPORT void AddCG(const wchar_t* fileName) {
    qle::Game& game = qle::currentGame();
    if (qle::WarnWithoutNovelState(L"AddCG") || !game.pRenderWindow) return;
    const std::wstring name = fileName ? fileName : L"";
    game.pRenderWindow->requestFocus();
    NHelper::OutputDebugStringN(Severity::info, L"\nAddCG. filename:%s \n", name.c_str());
    qle::ActivateRenderWindow(game);
    // The sprite is not registered as a scene entity. It is kept only as the system variables'
    // editorCG, set at the end.
    auto sprite = std::make_shared<qle::NSprite>(game, qle::NTYPE_CG, L"EDITOR_INTERACTABLE", 0);
    qle::sSprite* state = sprite->pushNewState(-1);
    // A failed load returns before editorCG is set, so the earlier placed image stays.
    if (!state || !state->loadTexture(game, name)) return;
    state = sprite->getCurrentSprite();
    if (!state) return;
    const sf::IntRect rect = state->getTextureRect();
    // Centres the origin on the texture rectangle, so a 200 x 100 image gets origin (100, 50).
    state->setOrigin(static_cast<float>(rect.width) / 2.f, static_cast<float>(rect.height) / 2.f);
    game.SysVars()->editorCG = sprite;
}

QL_EXPORT QlInformation getDLLInformation(int32_t* outState, wchar_t* nameBuffer, QlSelection* selection,
                                          uint8_t withSelection) {
    qle::Game& game = qle::currentGame();
    // Without a window or system variables, the last answer is returned again and outState is left
    // untouched.
    if (!game.pRenderWindow || !game.SysVars()) return g_lastInformation;
    QlInformation info{};
    const sf::Vector2f mouse =
        game.pRenderWindow->mapPixelToCoords(sf::Mouse::getPosition(*game.pRenderWindow));
    info.mouseX = static_cast<int32_t>(mouse.x);
    info.mouseY = static_cast<int32_t>(mouse.y);
    info.updatesLastSecond = game.SysVars()->updatesLastSecond;
    info.framesLastSecond = game.SysVars()->framesLastSecond;
    // parserState stays 0 from the value-initialised info when no main parser exists.
    if (game.PeekParserStack() && game.PeekParserStack()->size() > 0)
        info.parserState = game.MainParser()->getState();
    if (outState) *outState = info.parserState;
    // Remembered for polls made while no window exists.
    g_lastInformation = info;
    // The placement report is only read and possibly cleared when the caller asks for it and
    // passes a selection.
    if (withSelection && selection) fillSelection(nameBuffer, *selection);
    return info;
}
