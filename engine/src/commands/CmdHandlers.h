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

namespace qle::CmdHandlers {

using Tokens = std::vector<std::wstring>;

// Flow
int ExecuteWait(const Tokens& tokens); // milliseconds, or -1 when no timed wait
int ExecuteJump(const Tokens& tokens); // bookmark line in the same script, 0 otherwise
void ExecuteScript(const Tokens& tokens, uint8_t parserType);
void ExecuteKeyTrigger(const Tokens& tokens);
void ExecuteTimer(const Tokens& tokens);
void ExecuteTimerEnd(const Tokens& tokens);

// Variables
void ExecuteVar(const Tokens& tokens);
void ExecuteVarIf(const Tokens& tokens);
// Lookups live in the variable store below the entities; the commands use them under these names.
using variables::ExpandVariables;
using variables::getVariableValue;
// Hands the store the sources it cannot reach itself (script variables, textbox texts).
void installVariableSources();

// System
void ExecuteEndGame(const Tokens& tokens);
void ExecuteQuickSave(const Tokens& tokens);
void ExecuteQuickLoad(const Tokens& tokens);
void ExecuteSavedataPage(const Tokens& tokens);
void ExecuteOpen(const Tokens& tokens);
// rollback [pages]: steps back pages, scene and all (the play layer does it).
void ExecuteRollback(const Tokens& tokens);
void ExecuteDialog(const Tokens& tokens);
// Runs the message-box script asking box's question (for every kind but a dialog, the command file's text
// for it); nothing while the script already runs. Scripts read the question as vn_msg_str.
void openMessageBox(MessageBoxState box);
inline void openMessageBox(MessageBoxKind kind, const std::wstring& askingButton = L"") {
    MessageBoxState box;
    box.kind = kind;
    box.askingButton = askingButton;
    openMessageBox(box);
}
void ExecuteMouseCursor(const Tokens& tokens);
void ExecuteClearRGB(const Tokens& tokens);
void ExecuteCreateDummyCG(const Tokens& tokens);
// The player's self-voicing switch (key V, the selfVoicing command): kept in Config.xml as GameSettings
// selfVoicing="on" or "off"; switched on, it says so.
void switchSelfVoicing(bool on);

// Images and entities
void ExecuteBg(const Tokens& tokens);
void ExecuteCG(const Tokens& tokens);
void ExecuteRemove(const Tokens& tokens);
void ExecuteClear(const Tokens& tokens);
void ExecuteLayer(const Tokens& tokens, int previousLayer);
void ExecuteImage(const Tokens& tokens);
void ExecuteInverse(const Tokens& tokens);

// Text
void ExecuteLine(const Tokens& tokens, const std::wstring& line, bool newLine);
void ExecuteTilde(const std::wstring& line);
void ExecuteTextarea(const Tokens& tokens);
void ExecuteUseTextbox(const Tokens& tokens);
void ExecuteTextFont(const Tokens& tokens);
void ExecuteTextSize(const Tokens& tokens);
void ExecuteTextLineSize(const Tokens& tokens);
void ExecuteTextColour(const Tokens& tokens);
void ExecuteTextSpeed(const Tokens& tokens);
void ExecuteTextBold(const Tokens& tokens);
void ExecuteTextShadow(const Tokens& tokens);
void ExecuteTextWordWrap(const Tokens& tokens);
void ExecuteTextDir(const Tokens& tokens);
void ExecuteTextAlignment(const Tokens& tokens);
void ExecuteTextboxSkin(const Tokens& tokens);
void ExecuteTextWaitIcon(const Tokens& tokens);
void ExecuteTextAutoWait(const Tokens& tokens);
void ExecuteTextProgress(const Tokens& tokens);
void ExecuteBacklogConfig(const Tokens& tokens);
void ExecuteBacklogReset(const Tokens& tokens);
// Creates or re-uses a textbox from the 15 strings of the inline text command.
void InitTextarea(const Tokens& arguments, bool camera);
// Limits how many characters the named textbox's current text shows (-1 = all).
void SetTextboxMaxChars(const std::wstring& name, int maxChars);

// Buttons and trackbars
void ExecuteButton(const Tokens& tokens, bool isSysButton, const std::wstring& srcScriptName);
void ExecuteBtnText(const Tokens& tokens);
void ExecuteButtonBasicRes(const Tokens& tokens);
void ExecuteOnBtnTouch(const Tokens& tokens);
void ExecuteOnBtnNotTouch(const Tokens& tokens);
void ExecuteBtnAliveRegion(const Tokens& tokens);
void ExecuteTrackbar(const Tokens& tokens);

// Audio and movies
void ExecuteMusic(const Tokens& tokens);
void ExecuteSoundEffect(const Tokens& tokens);
void ExecuteVoice(const Tokens& tokens, bool recordInBacklog);
void ExecuteBgVoice(const Tokens& tokens);
void ExecuteVolume(const Tokens& tokens);
void ExecuteMovie(const Tokens& tokens);

// Animation (tweens, loops, shaders). Those returning int give the tween's duration in milliseconds.
void ExecuteAnimation(const Tokens& tokens);
void ExecuteLoop(const Tokens& tokens);
void ExecuteLoopEnd(const Tokens& tokens);
int ExecuteMove(const Tokens& tokens, bool sync);
int ExecuteFadein(const Tokens& tokens, bool sync);
int ExecuteFadeout(const Tokens& tokens, bool sync);
int ExecuteRotate(const Tokens& tokens, bool sync);
int ExecuteZoom(const Tokens& tokens, bool sync);
int ExecuteAlphaFade(const Tokens& tokens, bool sync, bool fadeIn);
int ExecuteAlpha(const Tokens& tokens, bool sync);
int ExecuteRGB(const Tokens& tokens, bool sync);
int ExecuteShaderEffect(const Tokens& tokens, bool sync);
void ExecuteCameraReset(const Tokens& tokens);

// Logs once per command that its handler is not available in this build yet (entities/EntityOps.h).
using qle::logNotImplemented;

} // namespace qle::CmdHandlers
