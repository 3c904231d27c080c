// Config/Config.xml: every reader of it in one pass: the vocabulary (which names the command file), the
// novel state's settings, the game settings sliders read and write, and the settings the launcher reads
// before a play starts.
#include <cstddef>
#include <cstdint>
#include <memory>

#include <pugixml.hpp>

#include "host/Games.h"
#include "FuzzGame.h"
#include "host/HostState.h"
#include "host/Wiring.h"
#include "script/NParser.h"
#include "script/NovelCommands.h"
#include "services/ConfigFile.h"
#include "services/ConfigStore.h"
#include "services/Game.h"

// The novel state loads the system entities' textures (the wait icon Config.xml names): SFML needs a
// display for them.
extern "C" bool qlfuzzNeedsDisplay() {
    return true;
}

// The graphics driver starts before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qlfuzz::gameDir();
    qlfuzz::warmUpGraphics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qlfuzz::gameDir();
    qle::wireEngine();
    qlfuzz::writeGameFile("Config/Config.xml", qlfuzz::bytes(data, size));
    qle::config::forgetConfigCache();
    pugi::xml_document doc;
    qle::LoadConfigFile(doc);
    qle::currentGame().SetParserStack(
        std::make_unique<qle::NParser>(qle::currentGame(), L"start.txt", L"var x = 1\n"));
    qle::startNovelState(true);
    qle::ReadGameplaySettings();
    int32_t speed = 0;
    if (qle::config::readGameSetting("textSpeed", speed))
        qle::config::writeGameSetting("textSpeed", speed / 2 + 1);
    qle::currentGame().ClearNovelStates();
    qle::currentGame().SetParserStack(nullptr);
    qle::currentGame().pNCommands.reset();
    qlfuzz::trimLog();
    return 0;
}
