#pragma once
// Command handlers. The dispatcher (commands/CommandTable.h) calls one per script line with the line's
// processed token list, token 0 being the command word. Handlers that can make the script wait return
// milliseconds. One source file per command family: flow, variables, system, image, text, button, audio,
// animation.
#include <cstdint>
#include <string>
#include <vector>

#include "entities/EntityOps.h"
#include "services/NovelState.h"
#include "services/VariablesStore.h"

namespace qle {
class Game;
}

namespace qle::CmdHandlers {

using Tokens = std::vector<std::wstring>;

// Flow
int ExecuteWait(Game& game, const Tokens& tokens); // milliseconds, or -1 when no timed wait
int ExecuteJump(Game& game, const Tokens& tokens); // bookmark line in the same script, 0 otherwise
void ExecuteScript(Game& game, const Tokens& tokens, uint8_t parserType);
void ExecuteKeyTrigger(Game& game, const Tokens& tokens);
void ExecuteTimer(Game& game, const Tokens& tokens);
void ExecuteTimerEnd(Game& game, const Tokens& tokens);

// Variables
void ExecuteVar(Game& game, const Tokens& tokens);
void ExecuteVarIf(Game& game, const Tokens& tokens);
// Lookups live in the variable store below the entities; the commands use them under these names.
using variables::ExpandVariables;
using variables::getVariableValue;
// Hands the store the sources it cannot reach itself (script variables, textbox texts).
void installVariableSources();

// System
void ExecuteEndGame(Game& game, const Tokens& tokens);
void ExecuteQuickSave(Game& game, const Tokens& tokens);
void ExecuteQuickLoad(Game& game, const Tokens& tokens);
void ExecuteSavedataPage(Game& game, const Tokens& tokens);
void ExecuteOpen(Game& game, const Tokens& tokens);
// rollback [pages]: steps back pages, scene and all (the play layer does it).
void ExecuteRollback(Game& game, const Tokens& tokens);
void ExecuteDialog(Game& game, const Tokens& tokens);
// Runs the message-box script asking box's question (for every kind but a dialog, the command file's text
// for it); nothing while the script already runs. Scripts read the question as vn_msg_str.
void openMessageBox(Game& game, MessageBoxState box);
inline void openMessageBox(Game& game, MessageBoxKind kind, const std::wstring& askingButton = L"") {
    MessageBoxState box;
    box.kind = kind;
    box.askingButton = askingButton;
    openMessageBox(game, box);
}
void ExecuteMouseCursor(Game& game, const Tokens& tokens);
void ExecuteClearRGB(Game& game, const Tokens& tokens);
void ExecuteCreateDummyCG(Game& game, const Tokens& tokens);
// The player's self-voicing switch (key V, the selfVoicing command): kept in Config.xml as GameSettings
// selfVoicing="on" or "off"; switched on, it says so.
void switchSelfVoicing(bool on);

// Images and entities
void ExecuteBg(Game& game, const Tokens& tokens);
void ExecuteCG(Game& game, const Tokens& tokens);
void ExecuteRemove(const Tokens& tokens);
void ExecuteClear(Game& game, const Tokens& tokens);
void ExecuteLayer(Game& game, const Tokens& tokens, int previousLayer);
void ExecuteImage(Game& game, const Tokens& tokens);
void ExecuteInverse(Game& game, const Tokens& tokens);

// Text
void ExecuteLine(Game& game, const Tokens& tokens, const std::wstring& line, bool newLine);
void ExecuteTilde(Game& game, const std::wstring& line);
void ExecuteTextarea(Game& game, const Tokens& tokens);
void ExecuteUseTextbox(Game& game, const Tokens& tokens);
void ExecuteTextFont(Game& game, const Tokens& tokens);
void ExecuteTextSize(Game& game, const Tokens& tokens);
void ExecuteTextLineSize(Game& game, const Tokens& tokens);
void ExecuteTextColour(Game& game, const Tokens& tokens);
void ExecuteTextSpeed(Game& game, const Tokens& tokens);
void ExecuteTextBold(Game& game, const Tokens& tokens);
void ExecuteTextShadow(Game& game, const Tokens& tokens);
void ExecuteTextWordWrap(Game& game, const Tokens& tokens);
void ExecuteTextDir(Game& game, const Tokens& tokens);
void ExecuteTextAlignment(Game& game, const Tokens& tokens);
void ExecuteTextboxSkin(Game& game, const Tokens& tokens);
void ExecuteTextWaitIcon(Game& game, const Tokens& tokens);
void ExecuteTextAutoWait(Game& game, const Tokens& tokens);
void ExecuteTextProgress(Game& game, const Tokens& tokens);
void ExecuteBacklogConfig(Game& game, const Tokens& tokens);
void ExecuteBacklogReset(Game& game, const Tokens& tokens);
// A text box as the inline text command makes it (a label: no wrap width, no height limit) and as the save
// replay restores it.
struct TextareaRecord {
    std::wstring name;
    int32_t x = 0, y = 0, layer = 0;
    int32_t width = 0, height = 0; // 0: no wrap width, no height limit
    std::wstring font;
    int32_t size = 0;
    int32_t speed = 0;  // text speed; 0 shows the text at once
    bool bold = true;   // the label's style
    int32_t shadow = 1; // shadow offset
    bool vertical = false;
    std::wstring text;
    bool inCamera = true;
};
// Creates or re-uses the text box the record names.
void InitTextarea(Game& game, const TextareaRecord& box);
// Limits how many characters the named textbox's current text shows (-1 = all).
void SetTextboxMaxChars(Game& game, const std::wstring& name, int maxChars);

// Buttons and trackbars
void ExecuteButton(Game& game, const Tokens& tokens, bool isSysButton, const std::wstring& srcScriptName);
void ExecuteBtnText(Game& game, const Tokens& tokens);
void ExecuteButtonBasicRes(Game& game, const Tokens& tokens);
void ExecuteOnBtnTouch(Game& game, const Tokens& tokens);
void ExecuteOnBtnNotTouch(Game& game, const Tokens& tokens);
void ExecuteBtnAliveRegion(Game& game, const Tokens& tokens);
void ExecuteTrackbar(Game& game, const Tokens& tokens);

// Audio and movies
void ExecuteMusic(Game& game, const Tokens& tokens);
void ExecuteSoundEffect(Game& game, const Tokens& tokens);
void ExecuteVoice(Game& game, const Tokens& tokens, bool recordInBacklog);
void ExecuteBgVoice(Game& game, const Tokens& tokens);
void ExecuteVolume(Game& game, const Tokens& tokens);
void ExecuteMovie(Game& game, const Tokens& tokens);

// Animation (tweens, loops, shaders). Those returning int give the tween's duration in milliseconds.
void ExecuteAnimation(Game& game, const Tokens& tokens);
void ExecuteLoop(Game& game, const Tokens& tokens);
void ExecuteLoopEnd(Game& game, const Tokens& tokens);
int ExecuteMove(Game& game, const Tokens& tokens, bool sync);
int ExecuteFadein(Game& game, const Tokens& tokens, bool sync);
int ExecuteFadeout(Game& game, const Tokens& tokens, bool sync);
int ExecuteRotate(Game& game, const Tokens& tokens, bool sync);
int ExecuteZoom(Game& game, const Tokens& tokens, bool sync);
int ExecuteAlphaFade(Game& game, const Tokens& tokens, bool sync, bool fadeIn);
int ExecuteAlpha(Game& game, const Tokens& tokens, bool sync);
int ExecuteRGB(Game& game, const Tokens& tokens, bool sync);
int ExecuteShaderEffect(Game& game, const Tokens& tokens, bool sync);
void ExecuteCameraReset(Game& game, const Tokens& tokens);

// Logs once per command that its handler is not available in this build yet (entities/EntityOps.h).
using qle::logNotImplemented;

} // namespace qle::CmdHandlers
