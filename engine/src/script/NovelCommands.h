#pragma once
// The command vocabulary: every command with its default word and token limits, the per-game renames from
// the command file, and the keyword texts (type words, option words, display texts) handlers compare with.
#include <map>
#include <memory>
#include <string>

#include "script/NovelCommand.h"

namespace qle {

// Registration order, default word, member name, token limits (minimum, maximum; see NovelCommand), exact.
#define QLE_NOVEL_COMMANDS(X)                                                                                \
    X(wait, L"wait", 1, -1, true)                                                                            \
    X(bookmark, L"bookmark", -1, -1, true)                                                                   \
    X(jump, L"jump", 2, -1, true)                                                                            \
    X(script, L"script", 2, -1, true)                                                                        \
    X(keyTrigger, L"keyTrigger", 2, -1, true)                                                                \
    X(remove, L"remove", 1, -1, true)                                                                        \
    X(clear, L"clear", 1, 0, true)                                                                           \
    X(bg, L"bg", 2, 4, true)                                                                                 \
    X(cg, L"cg", 6, 8, true)                                                                                 \
    X(button, L"button", 5, -1, true)                                                                        \
    X(sysButton, L"sysButton", 5, -1, true)                                                                  \
    X(btnText, L"btnText", 5, -1, true)                                                                      \
    X(btnBasicRes, L"btnBasicRes", 4, -1, true)                                                              \
    X(onBtnTouch, L"onBtnTouch", 3, -1, true)                                                                \
    X(onBtnNotTouch, L"onBtnNotTouch", 3, -1, true)                                                          \
    X(btnAliveRegion, L"btnAliveRegion", 1, 0, true)                                                         \
    X(textLine, L"\"", -1, -1, false)                                                                        \
    X(textLineContinued, L"-\"", -1, -1, false)                                                              \
    X(tilde, L"~", -1, -1, false)                                                                            \
    X(textbox, L"textbox", 9, 10, true)                                                                      \
    X(useTextbox, L"useTextbox", 2, 0, true)                                                                 \
    X(textFont, L"textFont", 2, 3, true)                                                                     \
    X(textSize, L"textSize", 2, 3, true)                                                                     \
    X(textLineSize, L"textLineSize", 2, 3, true)                                                             \
    X(textColour, L"textColour", 2, 5, true)                                                                 \
    X(textSpeed, L"textSpeed", 2, 3, true)                                                                   \
    X(textBold, L"textBold", 2, 3, true)                                                                     \
    X(textShadow, L"textShadow", 2, 6, true)                                                                 \
    X(textWordWrap, L"textWordWrap", 2, 3, true)                                                             \
    X(textDir, L"textDir", 2, 3, true)                                                                       \
    X(textAlignment, L"textAlignment", 2, 3, true)                                                           \
    X(textboxSkin, L"textboxSkin", 2, 5, true)                                                               \
    X(textWaitIcon, L"textWaitIcon", 2, 3, true)                                                             \
    X(textAutoWait, L"textAutoWait", 2, 0, true)                                                             \
    X(textProgress, L"textProgress", 2, 0, true)                                                             \
    X(text, L"text", 8, -1, true)                                                                            \
    X(backlogConfig, L"backlogConfig", 6, -1, true)                                                          \
    X(backlogReset, L"backlogReset", 1, 0, true)                                                             \
    X(animation, L"animation", 5, -1, true)                                                                  \
    X(loop, L"loop", 3, -1, true)                                                                            \
    X(loopEnd, L"loopEnd", 2, -1, true)                                                                      \
    X(move, L"move", 4, -1, false)                                                                           \
    X(fadein, L"fadein", 2, -1, true)                                                                        \
    X(fadeout, L"fadeout", 2, -1, true)                                                                      \
    X(rotate, L"rotate", 3, -1, false)                                                                       \
    X(zoom, L"zoom", 3, -1, false)                                                                           \
    X(alpha, L"alpha", 3, -1, false)                                                                         \
    X(cameraReset, L"cameraReset", 1, 0, true)                                                               \
    X(layer, L"layer", 3, 0, true)                                                                           \
    X(image, L"image", 3, 0, true)                                                                           \
    X(rgb, L"rgb", 3, -1, false)                                                                             \
    X(inverse, L"inverse", 3, 0, true)                                                                       \
    X(alphaFadein, L"alphaFadein", 2, 3, true)                                                               \
    X(alphaFadeout, L"alphaFadeout", 2, 3, true)                                                             \
    X(shaderEffect, L"shaderEffect", 3, 5, true)                                                             \
    X(bgm, L"bgm", 2, 3, true)                                                                               \
    X(soundEffect, L"soundEffect", 3, 4, true)                                                               \
    X(voice, L"voice", 2, 4, true)                                                                           \
    X(bgvoice, L"bgvoice", 3, -1, true)                                                                      \
    X(volume, L"volume", 3, 0, true)                                                                         \
    X(movie, L"movie", 8, -1, true)                                                                          \
    X(var, L"var", 4, -1, true)                                                                              \
    X(ifCmd, L"if", 6, 9, true)                                                                              \
    X(open, L"open", 2, 0, true)                                                                             \
    X(endGame, L"endGame", -1, -1, true)                                                                     \
    X(continue_game, L"continue_game", -1, -1, true)                                                         \
    X(quickSave, L"quickSave", 1, 0, true)                                                                   \
    X(quickLoad, L"quickLoad", 1, 0, true)                                                                   \
    X(savedataPage, L"savedataPage", 2, 0, true)                                                             \
    X(mouseCursor, L"mouseCursor", 2, 0, true)                                                               \
    X(clearRGB, L"clearRGB", 2, 4, true)                                                                     \
    X(trackbar, L"trackbar", 8, -1, true)                                                                    \
    X(dialog, L"dialog", 3, -1, true)                                                                        \
    X(timer, L"timer", 4, -1, true)                                                                          \
    X(timerEnd, L"timerEnd", 2, -1, true)                                                                    \
    X(createDummyCG, L"createDummyCG", 6, -1, true)

class NovelCommands {
public:
    using CommandPtr = std::shared_ptr<NovelCommand>;

    // Builds the table and applies the game's command file (named in Config/Config.xml).
    NovelCommands();
    ~NovelCommands();
    NovelCommands(const NovelCommands&) = delete;
    NovelCommands& operator=(const NovelCommands&) = delete;

    // Keyword or display text for key; an unknown key is added with an empty text, which no token equals.
    const std::wstring& getScriptString(const std::wstring& key);
    // The script words of the entity types that commands can name (type byte -> word).
    std::map<uint8_t, std::wstring> typeWords();
    // Command by its default word; an unknown word yields (and adds) an empty entry.
    CommandPtr& getCommand(const std::wstring& defaultName);

    const std::map<std::wstring, std::wstring>& scriptStrings() const { return m_scriptStrings; }
    const std::map<std::wstring, CommandPtr>& commands() const { return m_commands; }

#define QLE_DECLARE_COMMAND(member, word, minimum, maximum, exact) CommandPtr member;
    QLE_NOVEL_COMMANDS(QLE_DECLARE_COMMAND)
#undef QLE_DECLARE_COMMAND

private:
    void registerCommands();
    void readCommandFile();

    std::map<std::wstring, std::wstring> m_scriptStrings;
    std::map<std::wstring, CommandPtr> m_commands; // keyed by default word; keys never change
};

} // namespace qle
