// SaveData/global0.xml: loaded into a novel state's global variables and read tracker, changed by script
// lines and written back (both writers), then loaded again.
#include <cstddef>
#include <cstdint>
#include <memory>

#include <pugixml.hpp>

#include "host/Games.h"
#include "FuzzGame.h"
#include "host/Wiring.h"
#include "script/GlobalData.h"
#include "script/NParser.h"
#include "script/NovelCommands.h"
#include "services/Game.h"

namespace {
const wchar_t* kLines =
    L"var *plays += 1\nvar *name = 'fuzz'\nvar local = *plays\n\"Read this line.\n~var *b = 2\n";
}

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
    qlfuzz::writeGameFile("SaveData/global0.xml", qlfuzz::bytes(data, size));
    qlfuzz::removeGameFile("SaveData/global0.xml.bad");
    qle::currentGame().SetParserStack(
        std::make_unique<qle::NParser>(qle::currentGame(), L"start.txt", kLines));
    qle::startNovelState(true);
    qle::currentGame().SysVars()->loggingEnabled = true;
    if (auto parser = qle::currentGame().CurParser()) {
        parser->ReadScript(-1);
        parser->ReadScript(-1);
    }
    qle::currentGame().ClearNovelStates();
    qle::currentGame().SetParserStack(nullptr);
    qle::currentGame().pNCommands.reset();
    pugi::xml_document doc;
    qle::GlobalData::load(doc);
    qlfuzz::trimLog();
    return 0;
}
