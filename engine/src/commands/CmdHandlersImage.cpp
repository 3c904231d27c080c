// Image and entity commands: backgrounds, CGs, removal, layers, image changes, mirroring.
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>

#include "commands/CmdHandlers.h"
#include "commands/CommandTable.h"
#include "commands/CmdHandlersImage.h"
#include "entities/EntityOps.h"
#include "entities/EntityRegistry.h"
#include "entities/Sprite.h"
#include "platform/Clock.h"
#include "script/NovelCommands.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace qle {

namespace {

// Returns the script's word for key, or an empty string when no command vocabulary is loaded.
std::wstring keyword(Game& game, const wchar_t* key) {
    return game.pNCommands ? game.pNCommands->getScriptString(key) : std::wstring();
}

bool isWord(Game& game, const std::wstring& token, const wchar_t* key) {
    const std::wstring word = keyword(game, key);
    // An empty word never matches, so a missing vocabulary entry cannot match an empty option
    // token.
    return !word.empty() && token == word;
}

// Entities whose states are image states; image and inverse leave every other entity alone.
bool hasImageStates(const EntityPtr& e, const wchar_t* command) {
    // Only these seven entity types pass; any other type is logged with the calling command's name
    // and refused.
    switch (e->getNType()) {
    case NTYPE_CG:
    case NTYPE_BG:
    case NTYPE_BUTTON:
    case NTYPE_SYSBUTTON:
    case NTYPE_TRACKBAR:
    case NTYPE_WAIT_ICON:
    case NTYPE_MOUSE_CURSOR:
        return true;
    default:
        NHelper::OutputDebugStringN(Severity::error,
                                    L"ERROR. [%s] entity:%s has no image to change (ntype:%i). ignored \n",
                                    command, e->getName().c_str(), static_cast<int>(e->getNType()));
        return false;
    }
}

const sf::View* sceneView(Game& game) {
    // The render window's view wins; the render texture's view is used only when there is no
    // window.
    if (game.pRenderWindow) return &game.pRenderWindow->getView();
    if (game.pRenderTexture) return &game.pRenderTexture->getView();
    return nullptr;
}

// Backgrounds fill the view whatever the picture's size.
void fitBackground(Game& game, sSprite& state) {
    const sf::View* view = sceneView(game);
    const sf::IntRect rect = state.getTextureRect();
    // A texture rect of zero width or height would divide by zero, so the sprite keeps its scale.
    if (!view || rect.width == 0 || rect.height == 0) return;
    // Example: a 1280x720 view over a 640x360 picture gives sx = sy = 2, stretching it to fill the
    // view; differing ratios stretch unevenly.
    const float sx = view->getSize().x / static_cast<float>(rect.width);
    const float sy = view->getSize().y / static_cast<float>(rect.height);
    // At exactly 1 the scale is left as it is; reuseSprite has already reset it to 1.
    if (sx != 1.f || sy != 1.f) state.setScale(sx, sy);
}

// A new sprite whose first state shows imageFile; null (nothing registered) when the image cannot be loaded.
std::shared_ptr<NSprite> createSprite(Game& game, NType type, const std::wstring& entityName,
                                      const std::wstring& imageFile, int32_t entityLayer) {
    // The texture is loaded before InsNovelEntity, so a failed load leaves no entity registered
    // under entityName.
    auto sprite = std::make_shared<NSprite>(game, type, entityName, entityLayer);
    sSprite* first = sprite->m_SpriteStates.latest();
    if (!first || !first->loadTexture(game, imageFile)) return nullptr;
    // A load can succeed and still leave no current sprite; that case is refused too.
    if (!sprite->getCurrentSprite()) return nullptr;
    if (!InsNovelEntity(game, sprite, entityLayer, entityName)) return nullptr;
    return sprite;
}

// Re-uses an existing cg or bg: a new state with the new image, shown at once; null when that fails.
sSprite* reuseSprite(const EntityPtr& e, const std::wstring& imageFile, int32_t entityLayer, int32_t line) {
    Game& game = e->game;
    // The new image goes on a new state tied to the script line, so the earlier state stays in the
    // history.
    sSprite* state = e->pushNewState(line);
    if (!state) return nullptr;
    // Tweens still running on the old image are dropped, so they cannot act on the new one.
    e->tweens.clear();
    e->setHidden(false);
    // The origin goes to the top-left while keeping the on-screen place; HandleCG_InsRm centres it
    // again after positioning.
    setOriginKeepPlace(*state, sf::Vector2f(0, 0));
    if (!state->loadTexture(game, imageFile)) return nullptr;
    const sf::Color c = state->getColor();
    // Alpha is forced to 255 so a reused image is fully visible at once, unlike a new one, which
    // fades in.
    e->setColour(e->isHidden() ? sf::Color::White : sf::Color(c.r, c.g, c.b, 255));
    // Scale and rotation are reset so a fitted or turned previous picture does not carry over.
    state->setScale(1.f, 1.f);
    state->setRotation(0.f);
    // The registry's layer order and the entity's own layer field are both updated, keeping the
    // two in step.
    setEntityLayer(game, e->getName(), entityLayer, -1);
    e->setLayer(entityLayer);
    return state;
}

// New images fade in from alpha 1: the colour tween below lands on full alpha at the next tween update.
void startFadeIn(const EntityPtr& e, sSprite& state) {
    const sf::Color c = state.getColor();
    // Alpha starts at 1 rather than 0 until the tween takes over.
    e->setColour(sf::Color(c.r, c.g, c.b, 1));
    // The tween starts at the current clock time, so the fade is measured from the moment the
    // command runs.
    Tween fade(TWEEN_COLOUR, 0, static_cast<double>(platform::nowMs()), 0, false);
    fade.setInitVals({float(c.r), float(c.g), float(c.b), 0.f}, true);
    fade.setDestVals({float(c.r), float(c.g), float(c.b), 255.f});
    e->addTween(fade);
}

} // namespace

namespace CmdHandlers {

void HandleCG_InsRm(Game& game, NType type, const std::wstring& entityName, const std::wstring& imageFile,
                    double x, double y, int32_t entityLayer, const std::wstring& option) {
    ActivateRenderWindow(game);
    // The current script line is taken once and used to tag any new state pushed below.
    const int32_t line = mainLine(game);
    EntityPtr e = getEntityWithName(game, entityName, true);
    sSprite* state = nullptr;
    // Only a name with no existing entity takes the create path; an existing name of another type
    // is refused rather than replaced.
    const bool created = !e;
    if (created) {
        e = createSprite(game, type, entityName, imageFile, entityLayer);
        if (!e) return;
        state = e->getCurActiveEntity();
    } else {
        if (e->getNType() != NTYPE_CG && e->getNType() != NTYPE_BG) {
            NHelper::OutputDebugStringN(
                Severity::error,
                L"\nERROR. (HandleCG_InsRm) entity:'%s' is already assigned to an entity not a cg or bg \n",
                entityName.c_str());
            return;
        }
        state = reuseSprite(e, imageFile, entityLayer, line);
    }
    // A failed load on the reuse path leaves the new state pushed but unfilled, and returns here
    // without positioning.
    if (!state) return;
    // The camera is used unless the option is the script's noCamera word.
    e->setInCamera(!isWord(game, option, L"CmdOptions_noCamera"));
    state->setPosition(static_cast<float>(x), static_cast<float>(y));
    // Only freshly created sprites fade in; reused ones were already made opaque.
    if (created) startFadeIn(e, *state);
    // Backgrounds are fitted after positioning and before the origin is centred.
    if (type == NTYPE_BG) fitBackground(game, *state);
    centerEntityOrigin(e);
}

void ExecuteBg(Game& game, const Tokens& tokens) {
    const Args args(game, L"bg", tokens);
    if (!args.ok()) return;
    const std::wstring option = args.str(L"camera");
    if (!args.has(L"name")) {
        // One background at a time: the others are hidden (and buried after the frame in game mode).
        for (auto& bg : getEntitiesWithNType(game, NTYPE_BG, false))
            bg->setHidden(true);
        // The unnamed background always goes to the fixed entity sys_BG at (0, 0) on layer 0, so
        // repeated bare bg lines reuse one entity.
        HandleCG_InsRm(game, NTYPE_BG, L"sys_BG", args.str(L"image"), 0, 0, 0, option);
        return;
    }
    // A named background is not hidden against the others, so several named ones can show
    // together.
    HandleCG_InsRm(game, NTYPE_BG, args.str(L"name"), args.str(L"image"), 0, 0, 0, option);
}

void ExecuteCG(Game& game, const Tokens& tokens) {
    const Args args(game, L"cg", tokens);
    int32_t x = 0, y = 0, entityLayer = 0;
    // A non-numeric x, y or layer stops the command before anything is created.
    if (!args.number(L"x", x) || !args.number(L"y", y) || !args.number(L"layer", entityLayer)) return;
    // When the eighth word is present, the seventh is not taken as an option, so such a cg is
    // always drawn in the camera.
    const std::wstring option = args.has(L"ignored") ? std::wstring() : args.str(L"option");
    HandleCG_InsRm(game, NTYPE_CG, args.str(L"name"), args.str(L"image"), x, y, entityLayer, option);
}

// Accepted for compatibility with older scripts; a single entity is removed by fading it out.
void ExecuteRemove(const Tokens&) {}

void ExecuteClear(Game& game, const Tokens&) {
    const NovelState* state = game.SysVars();
    // Outside game mode the scene is kept, and a missing state counts as not game mode.
    if (!state || !state->gameMode) return; // the editor keeps the scene of the line it shows
    NHelper::OutputDebugStringN(Severity::info, L"\n[ExecuteClear] RemoveEntities - START \n");
    RemoveEntities(game);
}

void ExecuteLayer(Game& game, const Tokens& tokens, int previousLayer) {
    const Args args(game, L"layer", tokens);
    int32_t layer = 0;
    if (!args.number(L"layer", layer)) return;
    // previousLayer is passed through unchanged; the registered handler always gives -1.
    setEntityLayer(game, args.str(L"name"), layer, previousLayer);
}

void ExecuteImage(Game& game, const Tokens& tokens) {
    const Args args(game, L"image", tokens);
    if (!args.ok()) return;
    EntityPtr e = getEntityWithName(game, args.str(L"name"), true);
    if (!e || !hasImageStates(e, L"ExecuteImage")) return;
    // The image change is recorded as a new state on the current line before the load is tried.
    sSprite* state = e->pushNewState(mainLine(game));
    if (!state) return;
    sSprite copy = *state;
    // The load goes into a copy, so a failed load leaves the pushed state untouched.
    if (copy.loadTexture(game, args.str(L"image"))) *state = copy; // geometry and colour stay as they were
}

void ExecuteInverse(Game& game, const Tokens& tokens) {
    const Args args(game, L"inverse", tokens);
    // Args refuses the line when the direction is neither accepted word.
    if (!args.ok()) return; // no direction word: nothing to mirror
    EntityPtr e = getEntityWithName(game, args.str(L"name"), true);
    if (!e) {
        NHelper::OutputDebugStringN(Severity::error, L"ERROR. [ExecuteRGB] ENTITY DOES NOT EXIST:%s \n",
                                    args.str(L"name").c_str());
        return;
    }
    if (!hasImageStates(e, L"ExecuteInverse")) return;
    sSprite* state = e->pushNewState(mainLine(game));
    // Without a texture there are no pixels to mirror, so the state is left as pushed.
    if (!state || !state->getTexture()) return;
    sSprite copy = *state;
    // The texture's pixels are copied into an image so they can be flipped in memory.
    sf::Image image = copy.getTexture()->copyToImage();
    const std::wstring& direction = args.str(L"direction");
    // The pixels are flipped and the state's inverted flag toggled together, so the state records
    // which way the picture now faces.
    if (isWord(game, direction, L"CmdOptions_up.down")) {
        image.flipVertically();
        copy.toggleInvertedVer();
    } else if (isWord(game, direction, L"CmdOptions_left.right")) {
        image.flipHorizontally();
        copy.toggleInvertedHor();
    }
    // Same resource name, so the saved image file name is unchanged and a load can flip it again.
    TexturePtr flipped = makeTextureFromImage(image, textureNameOf(copy.m_pTexture));
    // If the flipped texture cannot be built, the pushed state keeps the unflipped picture.
    if (!flipped) return;
    copy.setTexture(flipped);
    *state = copy;
}

void registerImageCommands(CommandTable& table) {
    // Each entry pairs a command word with its handler and an argument pattern; in bg's pattern
    // name and camera are bracketed, so a bare image line reaches the sys_BG path.
    table.insert(table.end(), {
                                  {{L"bg", 2, 4, Match::exact},
                                   10,
                                   [](CommandContext& c) { ExecuteBg(c.game, c.tokens); },
                                   L"[name:w] image:Images/ [camera:=noCamera]"},
                                  {{L"cg", 6, 8, Match::exact},
                                   20,
                                   [](CommandContext& c) { ExecuteCG(c.game, c.tokens); },
                                   // The option (noCamera) counts only on a 7-token line; older scripts' 8th
                                   // word is ignored with it.
                                   L"name:w image:Images/ x:n y:n layer:n [option:w] [ignored:w]"},
                                  {{L"remove", 1, -1, Match::exact},
                                   30,
                                   [](CommandContext& c) { ExecuteRemove(c.tokens); },
                                   L"[what:w...]"},
                                  {{L"clear", 1, 0, Match::exact},
                                   40,
                                   [](CommandContext& c) { ExecuteClear(c.game, c.tokens); },
                                   L""},
                                  {{L"layer", 3, 0, Match::exact},
                                   500,
                                   [](CommandContext& c) { ExecuteLayer(c.game, c.tokens, -1); },
                                   L"name:w layer:n"},
                                  {{L"image", 3, 0, Match::exact},
                                   510,
                                   [](CommandContext& c) { ExecuteImage(c.game, c.tokens); },
                                   L"name:w image:Images/"},
                                  {{L"inverse", 3, 0, Match::exact},
                                   530,
                                   [](CommandContext& c) { ExecuteInverse(c.game, c.tokens); },
                                   L"name:w direction:=up.down|left.right"},
                              });
}

} // namespace CmdHandlers

} // namespace qle
