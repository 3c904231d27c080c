// System commands: game end, quick save and load, save pages, desktop open, dialogs and
// message boxes, mouse cursor, clear colour, placeholder pictures.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Text.hpp>

#include "commands/CmdHandlers.h"
#include "commands/CommandTable.h"
#include "commands/TextCommands.h"
#include "entities/Button.h"
#include "entities/Sprite.h"
#include "resources/ResourcePool.h"
#include "script/NParser.h"
#include "script/NovelCommands.h"
#include "services/ConfigStore.h"
#include "services/Game.h"
#include "support/GamePath.h"
#include "speech/SelfVoicing.h"
#include "support/NHelper.h"

namespace qle::CmdHandlers {

namespace {

bool gameMode(Game& game) {
    const NovelState* vars = game.SysVars();
    // Without a state object this answers false, so commands gated on it do nothing.
    return vars && vars->gameMode;
}

// A picture name from a script (perhaps from variables) must stay a file name inside Images/.
bool safePictureName(const std::wstring& name) {
    // Empty names, any "..", and forward or back slashes are refused; "a/b" and "a..b" both fail,
    // "title_card" passes.
    return !name.empty() && name.find(L"..") == std::wstring::npos &&
           name.find_first_of(L"/\\") == std::wstring::npos;
}

sf::Text dummyText(const FontPtr& font, const std::wstring& text, unsigned size, float y, float width) {
    sf::Text t;
    // Without a font the text gets no font and the raw string is used unchanged.
    if (font) t.setFont(*font);
    t.setString(font ? font->drawableText(sf::String(text)) : sf::String(text));
    t.setCharacterSize(size);
    t.setFillColor(sf::Color::White);
    // The text is centred in width; text wider than the picture is pinned to x = 0 instead of a
    // negative offset.
    t.setPosition(std::max(0.f, (width - t.getLocalBounds().width) / 2), y);
    return t;
}

} // namespace

void ExecuteEndGame(Game& game, const Tokens&) {
    // Outside the application build the command is only logged.
    if (!game.isApplication) {
        NHelper::OutputDebugStringN(Severity::info,
                                    L"[ExecuteEndGame] EDITOR MODE) IGNORING CMD: endGame. \n");
        return;
    }
    NHelper::OutputDebugStringN(Severity::info, L"[ExecuteEndGame] APPLICATION MODE) endGame. \n");
    // SysVars is not checked for null here, unlike in gameMode.
    game.SysVars()->gameOver = true;
    // Only the first parser on the stack is set to stop.
    if (qle::NParser* stack = game.NParser(); stack && stack->size() > 0)
        stack->front()->setState(PARSE_STOP);
}

void ExecuteQuickSave(Game& game, const Tokens&) {
    NHelper::OutputDebugStringN(Severity::info, L"[Execute] TRIGGER_QUICKSAVE \n");
    // Quick save and quick load both use the fixed slot file saveslot-quick in the save folder.
    game.saveSaveData(game.SysVars()->saveFolder + L"saveslot-quick");
}

void ExecuteQuickLoad(Game& game, const Tokens&) {
    NHelper::OutputDebugStringN(Severity::info, L"[Execute] TRIGGER_QUICKLOAD \n");
    game.loadSaveData(game.SysVars()->saveFolder + L"saveslot-quick");
}

void ExecuteSavedataPage(Game& game, const Tokens& t) {
    const Args args(game, L"savedataPage", t);
    if (!args.ok()) return;
    const std::wstring& page = args.str(L"page");
    NovelState& vars = *game.SysVars();
    int32_t m = 0, n = 0;
    // vn_slotPageMax must be present, numeric and non-zero; zero would make the modulo below
    // divide by zero.
    const auto max = vars.variables.find(L"vn_slotPageMax");
    if (max == vars.variables.end() || !NHelper::isNumber({max->second}, true) ||
        !NHelper::toInt(max->second, m) || m == 0)
        return;
    // Pages are kept zero-based, while a numeric argument counts from 1.
    int32_t p = vars.saveSlotPage;
    if (page == L"+")
        p = (p + 1) % m;
    else if (page == L"-")
        p = (p - 1) % m;
    else if (NHelper::isNumber({page}, true) && NHelper::toInt(page, n))
        p = (n - 1) % m;
    // Negative results wrap to the end: -1 with m = 5 becomes 4; a numeric page 7 with m = 5 gives
    // 6 % 5 = 1.
    if (p < 0) p = m + p;
    vars.saveSlotPage = p;
}

void ExecuteOpen(Game& game, const Tokens& t) {
    const Args args(game, L"open", t);
    if (!gameMode(game) || !args.ok()) return;
    openDesktopTarget(args.str(L"target"));
    // The counter records that something outside the game has happened.
    ++game.SysVars()->outsideEffects; // a rollback cannot take back what the desktop opened
}

void ExecuteRollback(Game& game, const Tokens& t) {
    const Args args(game, L"rollback", t);
    int32_t pages = 1;
    // A pages value that is present but not a number stops the command; when absent, one page is
    // rolled back.
    if (args.has(L"pages") && !args.number(L"pages", pages)) return;
    if (!game.hooks.rollback) {
        NHelper::OutputDebugStringN(Severity::warning,
                                    L"WARNING: [ExecuteRollback] rollback not available \n");
        return;
    }
    // The page count is clamped, so 0 becomes 1 and 5000 becomes 1000.
    game.rollback(std::clamp(pages, 1, 1000));
}

void ExecuteDialog(Game& game, const Tokens& t) {
    const Args args(game, L"dialog", t);
    if (!gameMode(game) || !args.ok()) return;
    const std::wstring command = NHelper::joinTokens(args.list(L"command"));
    std::wstring text = args.str(L"question");
    // One leading and one trailing single quote are stripped from the question, so 'Quit?' becomes
    // Quit?.
    if (!text.empty() && text.front() == L'\'') text.erase(0, 1);
    if (!text.empty() && text.back() == L'\'') text.pop_back();
    // The box opens later as a posted task; command and text are captured by value so they do not
    // depend on the tokens.
    game.PostTask([&game, command, text] {
        MessageBoxState box;
        box.kind = MessageBoxKind::dialog;
        box.question = text;
        box.command = command;
        openMessageBox(game, box);
    });
}

void openMessageBox(Game& game, MessageBoxState box) {
    NovelState* vars = game.SysVars();
    qle::NParser* stack = game.NParser();
    // Nothing opens without state, a running parser, or a real box kind.
    if (!vars || !stack || stack->size() == 0 || box.kind == MessageBoxKind::none) return;
    // If the message-box script is already the innermost running script, a second box is refused,
    // so boxes never nest.
    if (stack->back()->scriptName == vars->msgboxScript) {
        NHelper::OutputDebugStringN(
            Severity::info, L"[CmdHandlers::ExecuteMessageBox] MSGBOX SCRIPT ALREADY RUNNING. return. \n");
        return;
    }
    // Only dialogs keep their own question; every other kind takes its text from the script
    // vocabulary.
    if (box.kind != MessageBoxKind::dialog && game.pNCommands)
        box.question = game.pNCommands->getScriptString(messageBoxTextKey(box.kind));
    // The answer is reset so a previous box's answer is not read as this one's.
    box.answer = MessageBoxAnswer::none;
    // The question is exposed to the message-box script as vn_msg_str and spoken before that
    // script runs.
    vars->variables[L"vn_msg_str"] = box.question;
    speech::speakMessage(box.question);
    vars->messageBox = std::move(box);
    ExecuteScript(game, {L"script", vars->msgboxScript}, MSGBOX_SCRIPT);
}

void ExecuteMouseCursor(Game& game, const Tokens& t) {
    const Args args(game, L"mouseCursor", t);
    const std::wstring& image = args.str(L"image");
    if (image.empty()) return;
    NovelState& vars = *game.SysVars();
    NSprite* cursor = vars.entities.pMouseCursor.get();
    if (!cursor) return;
    // The texture is loaded into a copy of the current state, so a failed load changes nothing.
    sSprite loaded = cursor->m_SpriteStates.current();
    if (!loaded.loadTexture(game, image)) return; // the loader logged it; cursor and history stay
    if (sSprite* s = cursor->pushNewState(mainLine(game))) *s = loaded;
    // The image name is recorded separately from the sprite states.
    vars.mouseCursorImage.set(image, false);
}

void ExecuteClearRGB(Game& game, const Tokens& t) {
    const Tokens colour = Args(game, L"clearRGB", t).list(L"colour"); // r g b, or one token (#RRGGBB)
    if (colour.empty()) return;
    // A single token, such as a hex colour, is padded with two empty words so parseRGB always gets
    // three.
    const Tokens words = colour.size() == 3 ? colour : Tokens{colour[0], L"", L""};
    const std::array<int, 3> rgb = NHelper::parseRGB(words);
    // Each channel keeps only its low eight bits, so 300 becomes 44 and 256 becomes 0.
    const auto low = [](int v) { return static_cast<sf::Uint8>(v & 0xFF); };
    game.SysVars()->clearColour.set(sf::Color(low(rgb[0]), low(rgb[1]), low(rgb[2]), 255), false);
}

void ExecuteCreateDummyCG(Game& game, const Tokens& t) {
    const Args args(game, L"createDummyCG", t);
    int32_t width = 0, height = 0;
    // Outside game mode, or with a non-numeric or non-positive size, no picture is made.
    if (!gameMode(game) || !args.number(L"width", width) || !args.number(L"height", height) || width <= 0 ||
        height <= 0)
        return;
    const std::wstring& name = args.str(L"name");
    if (!safePictureName(name)) {
        NHelper::OutputDebugStringN(
            Severity::error,
            L"\n[ExecuteCreateDummyCG] ERROR. picture name '%s' refused: it must be a "
            L"plain file name \n",
            name.c_str());
        return;
    }
    if (game.pRenderWindow) ActivateRenderWindow(game);
    sf::RenderTexture target;
    if (!target.create(static_cast<unsigned>(width), static_cast<unsigned>(height))) return;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // The picture is a solid background with a centred circle of one third the shorter side.
    target.clear(sf::Color(150, 50, 250, 255));
    sf::CircleShape circle(std::min(w, h) / 3);
    circle.setOrigin(circle.getRadius(), circle.getRadius());
    circle.setPosition(w / 2, h / 2);
    circle.setFillColor(sf::Color(120, 30, 220, 255));
    target.draw(circle);
    // The frame sits 10 pixels in from each edge; the negative outline thickness draws its 4-pixel
    // border inward.
    sf::RectangleShape frame(sf::Vector2f(w - 20, h - 20));
    frame.setPosition(10, 10);
    frame.setFillColor(sf::Color::Transparent);
    frame.setOutlineColor(sf::Color(255, 255, 255, 160));
    frame.setOutlineThickness(-4);
    target.draw(frame);
    const FontPtr font = loadFont(game, args.str(L"font"));
    if (!font)
        NHelper::OutputDebugStringN(Severity::error,
                                    L"\n[ExecuteCreateDummyCG] ERROR. Font failed to load. \n\n");
    sf::Text title = dummyText(font, args.str(L"title"), 24, 20, w);
    title.setStyle(sf::Text::Bold);
    float y = 20;
    if (font) target.draw(title);
    // The subtitle sits 35 below the title, at y = 55, and moves y there, so later lines shift
    // down with it.
    if (args.has(L"subtitle") && font) target.draw(dummyText(font, args.str(L"subtitle"), 40, y += 35, w));
    for (const std::wstring& line : args.list(L"lines")) {
        // Each line is drawn 45 below the running y, which then grows by 35: without a subtitle
        // lines land at 65, 100, 135; with one at 100, 135, 170.
        if (font) target.draw(dummyText(font, line, 24, y + 45, w));
        y += 35;
    }
    // display() finishes drawing to the texture before its pixels are copied out below.
    target.display();
    // Written beside the target and renamed into place, so a reader never sees half a picture.
    const std::string path = NHelper::ws2s(GamePath::prefix + L"Images/" + name + L".png");
    // The temporary name starts with a dot and carries the process id.
    const std::string temp = NHelper::ws2s(GamePath::prefix + L"Images/.") + NHelper::ws2s(name) + ".tmp-" +
                             std::to_string(getpid()) + ".png";
    std::error_code ec;
    // A failure to create the folder is ignored here; the save or rename below then fails and is
    // reported.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (!target.getTexture().copyToImage().saveToFile(temp) || std::rename(temp.c_str(), path.c_str()) != 0) {
        // On any failure the temporary file is removed.
        std::remove(temp.c_str());
        NHelper::OutputDebugStringN(Severity::error,
                                    L"\n[ExecuteCreateDummyCG] ERROR. Failed to save image \n\n");
    }
}

void switchSelfVoicing(bool on) {
    speech::setSelfVoicing(on);
    // The choice is written to the game settings as on or off.
    config::writeGameSettingText("selfVoicing", on ? "on" : "off");
    // Only switching on is announced by speech.
    if (on) speech::speakMessage(L"Self-voicing on");
}

void ExecuteSelfVoicing(Game& game, const Tokens& t) {
    const Args args(game, L"selfVoicing", t);
    // Any state word other than on switches self-voicing off.
    if (gameMode(game) && args.ok()) switchSelfVoicing(args.str(L"state") == L"on");
}

void registerSystemCommands(CommandTable& table) {
    // Each entry pairs a command word with its handler and the argument pattern that Args parses
    // for it.
    table.insert(table.end(), {
                                  {{L"dialog", 3, -1, Match::exact},
                                   630,
                                   [](CommandContext& c) { ExecuteDialog(c.game, c.tokens); },
                                   L"question:w command:text"},
                                  {{L"open", 2, 0, Match::exact},
                                   660,
                                   [](CommandContext& c) { ExecuteOpen(c.game, c.tokens); },
                                   L"target:w"},
                                  {{L"endGame", -1, -1, Match::exact},
                                   670,
                                   [](CommandContext& c) { ExecuteEndGame(c.game, c.tokens); }},
                                  {{L"clearRGB", 2, 4, Match::exact},
                                   680,
                                   [](CommandContext& c) { ExecuteClearRGB(c.game, c.tokens); },
                                   L"colour:colour"},
                                  {{L"quickSave", 1, 0, Match::exact},
                                   690,
                                   [](CommandContext& c) { ExecuteQuickSave(c.game, c.tokens); },
                                   L""},
                                  {{L"quickLoad", 1, 0, Match::exact},
                                   700,
                                   [](CommandContext& c) { ExecuteQuickLoad(c.game, c.tokens); },
                                   L""},
                                  {{L"savedataPage", 2, 0, Match::exact},
                                   710,
                                   [](CommandContext& c) { ExecuteSavedataPage(c.game, c.tokens); },
                                   L"page:w"},
                                  {{L"mouseCursor", 2, 0, Match::exact},
                                   720,
                                   [](CommandContext& c) { ExecuteMouseCursor(c.game, c.tokens); },
                                   L"image:Images/"},
                                  {{L"rollback", 1, 2, Match::exact},
                                   760,
                                   [](CommandContext& c) { ExecuteRollback(c.game, c.tokens); },
                                   L"[pages:n]"},
                                  {{L"createDummyCG", 6, -1, Match::exact},
                                   740,
                                   [](CommandContext& c) { ExecuteCreateDummyCG(c.game, c.tokens); },
                                   L"name:w font:Fonts/ width:n height:n title:w [subtitle:w] [lines:w...]"},
                                  {{L"selfVoicing", 2, 0, Match::exact},
                                   770,
                                   [](CommandContext& c) { ExecuteSelfVoicing(c.game, c.tokens); },
                                   L"state:='on|'off"},
                                  // Named in the vocabulary (a c.game may rename it) but never run from a
                                  // script line: the continue action is the input layer's.
                                  {{L"continue_game", -1, -1, Match::exact}, 0, nullptr},
                              });
}

} // namespace qle::CmdHandlers
