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

#include "services/LineMap.h"
#include "services/Scene.h"

namespace qle {

class NEntity;
class Parser;

enum WindowMode : uint8_t { WINDOWMODE_FULLSCREEN = 0, WINDOWMODE_WINDOW = 1, WINDOWMODE_FULLWINDOW = 2 };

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
    uint8_t saveLoadStatus = 0;
    float windowProportion = 1.0f;
    bool isApplication = false;
    bool gameOver = false;
    bool gameMode = false;
    bool loggingEnabled = false;
    std::wstring msgboxScript;
    std::wstring sysWaitInputIcon;
    int32_t textReadMethod = 0;
    int32_t sysTextSkipMethod = 1;
    int32_t sysMasterVolume = 100;
    int32_t sysBgmVolume = 100;
    int32_t sysSfxVolume = 100;
    int32_t sysVoiceVolume = 100;
    int32_t sysTextSpeed = 0;
    int32_t sysAutoSpeed = 0;
    int32_t sysAutoWait = 0;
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
    std::wstring curMsgboxType;
    std::vector<std::wstring> buttonRegions; // scripts that restricted button input to themselves
    std::wstring recentVoiceName;            // the voice entity most recently replayed from the backlog
    std::map<std::wstring, std::wstring> variables;
    // The global ('*') variables' values as last read from or written to global0.xml: what this process
    // changed since is what it merges into the file, so another copy's changes are kept.
    std::map<std::wstring, std::wstring> globalsInFile;

    Scene entities; // the entities of this state and their indexes
};

} // namespace qle
