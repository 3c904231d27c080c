#pragma once
// The novel state: the system variables of a running game followed by its scene. The editor keeps
// a copy while it test-plays from a line and reverts to it afterwards.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <SFML/Graphics/Color.hpp>

#include "services/Characters.h"
#include "services/LineMap.h"
#include "services/Scene.h"

namespace qle {

class NEntity;
class Parser;

enum WindowMode : uint8_t { WINDOWMODE_FULLSCREEN = 0, WINDOWMODE_WINDOW = 1, WINDOWMODE_FULLWINDOW = 2 };

// How the story advances: on the reader's click, by itself after each page, or skipping on. The numbers are
// the script's (textProgress n, a textProgress button's value).
enum class ReadMethod : int32_t { manual = 0, automatic = 1, skip = 2 };

// The script's number for a reading method; false for a number that names none.
inline bool readMethodFromNumber(int32_t number, ReadMethod& out) {
    if (number < 0 || number > 2) return false;
    out = static_cast<ReadMethod>(number);
    return true;
}
inline int32_t readMethodNumber(ReadMethod method) {
    return static_cast<int32_t>(method);
}

// What the save slots are doing: reading and input wait while a slot is written or read, and the
// screenshot is drawn without the overlays.
enum class SaveLoadStatus : uint8_t { idle = 0, saving = 1, screenshot = 2, loading = 3 };

// The question a message box asks. Each has its text in the command file's DisplayStrings under the key
// messageBoxTextKey gives, except a dialog's, which the script writes.
enum class MessageBoxKind : uint8_t { none, endGame, saveOverwrite, saveDelete, loadConfirm, dialog };

inline const wchar_t* messageBoxTextKey(MessageBoxKind kind) {
    switch (kind) {
    case MessageBoxKind::endGame:
        return L"Msg_endGame";
    case MessageBoxKind::saveOverwrite:
        return L"Msg_saveOverwrite";
    case MessageBoxKind::saveDelete:
        return L"Msg_saveDelete";
    case MessageBoxKind::loadConfirm:
        return L"Msg_loadConfirm";
    case MessageBoxKind::dialog:
        return L"Msg_userDefined";
    case MessageBoxKind::none:
        break;
    }
    return L"";
}

enum class MessageBoxAnswer : uint8_t { none, yes, no };

// The open message box: what it asks, the reader's answer once given, and what acts on a yes. kind none: no
// box is open. Scripts see the question as the variable vn_msg_str.
struct MessageBoxState {
    MessageBoxKind kind = MessageBoxKind::none;
    MessageBoxAnswer answer = MessageBoxAnswer::none;
    std::wstring question;
    std::wstring askingButton; // the save-slot button a confirmation answers
    std::wstring command;      // a dialog's command line, run on yes

    bool isOpen() const { return kind != MessageBoxKind::none; }
    bool isOpen(MessageBoxKind asked) const { return kind == asked; }
    bool answeredYes(MessageBoxKind asked) const { return kind == asked && answer == MessageBoxAnswer::yes; }
    void close() { *this = MessageBoxState(); }
};

struct EntitySelection {
    uint8_t state = 0;
    int32_t kind = 0;
    std::wstring fileName;
    int32_t value = 0;
};

// A key or mouse-button binding: the main-script line of the keyTrigger command and the command line it
// runs (empty = no binding).
struct Trigger {
    int32_t line = 0;
    std::wstring command;
};

// A timer command: runs its command line once (or every duration when repeating) after duration ms.
struct NovelTimer {
    std::wstring name;
    int64_t start = 0; // steady milliseconds
    int32_t duration = 0;
    std::wstring command;
    bool repeat = false;
    bool fired = false;
};

struct NovelState {
    std::wstring configFolder = L"Config/";
    std::array<std::pair<std::wstring, std::wstring>, 9> resourceFolders{{
        {L"Fonts/", L"Fonts.qlpak"},
        {L"Images/", L"Images.qlpak"},
        {L"Scripts/", L"Scripts.qlpak"},
        {L"BGM/", L"BGM.qlpak"},
        {L"SFX/", L"SFX.qlpak"},
        {L"Voices/", L"Voices.qlpak"},
        {L"Movies/", L"Movies.qlpak"},
        {L"Particles/", L"Particles.qlpak"},
        {L"Shaders/", L"Shaders.qlpak"},
    }};
    std::wstring saveFolder = L"SaveData/";
    std::map<uint8_t, std::wstring> typeWords; // entity type -> script word (from the vocabulary)
    EntityPtr editorCG;
    EntitySelection entitySelection;
    std::map<int32_t, Trigger> keyTriggers;   // by keyboard key code
    std::map<int32_t, Trigger> mouseTriggers; // by mouse code (0 left, 1 right, 2 wheel up, 3 wheel down)
    std::vector<NovelTimer> timers;           // in creation order
    unsigned long parentWindow = 0;
    unsigned long nativeWindow = 0;
    void* instanceHandle = nullptr;
    int32_t updatesLastSecond = 0;
    int32_t framesLastSecond = 0;
    std::wstring windowTitle;
    uint8_t windowMode = WINDOWMODE_WINDOW;
    SaveLoadStatus saveLoadStatus = SaveLoadStatus::idle;
    float windowProportion = 1.0f;
    bool gameOver = false;
    bool gameMode = false;
    bool loggingEnabled = false;
    std::wstring msgboxScript;
    std::wstring sysWaitInputIcon;
    ReadMethod textReadMethod = ReadMethod::manual;
    int32_t sysTextSkipMethod = 1;
    int32_t sysMasterVolume = 100;
    int32_t sysBgmVolume = 100;
    int32_t sysSfxVolume = 100;
    int32_t sysVoiceVolume = 100;
    int32_t sysTextSpeed = 0;
    int32_t sysAutoSpeed = 0;
    int32_t sysAutoWait = 0;
    // Pages kept for rolling back (GameSettings rollbackDepth; 0: none).
    int32_t rollbackDepth = 100;
    // Counts commands that acted outside the game (opened a file or a web page): no rollback goes back
    // past a page that did so.
    uint32_t outsideEffects = 0;
    std::wstring maskImage;
    int32_t maskDuration = 0;
    bool maskRestart = false;
    bool maskFadeIn = false;
    std::weak_ptr<Parser> maskParser; // the parser a screen transition stopped
    int32_t gameModeLine = 0;
    uint8_t gameModeParserState = 0;
    std::wstring gameModeScript;
    bool tweenAnimationDisplay = true;
    bool playMusicDuringEdit = true;
    bool boundingBoxDisplay = false;
    // Animation definitions by main-script line; the animation commands own the definition type.
    std::map<int32_t, std::vector<std::vector<std::wstring>>> animations;
    LineMap<std::vector<std::wstring>> buttonBasicResources{{L"none", L"none", L"none", L"", L""}};
    LineMap<std::wstring> mouseCursorImage;
    LineMap<bool> backlogShown{false};
    LineMap<sf::Color> clearColour{sf::Color(0, 0, 0, 255)};
    LineMap<std::wstring> backlogTextareaName;
    LineMap<std::wstring> curUseTextareaName;
    LineMap<bool> textAutoWait{false};
    int32_t saveSlotPage = 0;
    MessageBoxState messageBox;
    std::vector<std::wstring> buttonRegions; // scripts that restricted button input to themselves
    std::wstring recentVoiceName;            // the voice entity most recently replayed from the backlog
    std::map<std::wstring, std::wstring> variables;
    Characters characters; // the declared speakers and the one speaking
    // The global ('*') variables' values as last read from or written to global0.xml: what this process
    // changed since is what it merges into the file, so another copy's changes are kept.
    std::map<std::wstring, std::wstring> globalsInFile;

    Scene entities; // the entities of this state and their indexes
};

} // namespace qle
