#pragma once
// A small game made by the test, with the engine started on it in the test's own process, as qlplay does.
#include <SFML/Graphics/RenderWindow.hpp>

#include <cstdlib>
#include <string>

#include "TestSupport.h"
#include "quillane/Engine.h"
#include "services/Game.h"

namespace qltest {

inline std::string configXml(const std::string& settings, const std::string& gameSettings = "") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tessary>\n\t<Settings " + settings +
           " />\n\t<GameSettings " + gameSettings + " />\n</Tessary>\n";
}

class GameFixture {
public:
    // Message boxes go to standard error: a modal box would wait for a player.
    explicit GameFixture(const std::string& extraSettings = "")
        : m_cwd((setenv("QUILLANE_MSGBOX", "stderr", 1), writeGame(m_dir.path(), extraSettings),
                 m_dir.path())) {}

    // Creates the window and the novel state in application usage.
    void start(uint8_t windowMode = 1, int width = 320, int height = 240) {
        CreateRenderWindow(nullptr, 0, width, height, L"Frame test", L"start.txt", L"", L"application",
                           windowMode);
    }
    // Shuts the engine down like a host (a no-op when the test already did).
    ~GameFixture() { DestroyRenderWindow(); }
    GameFixture(const GameFixture&) = delete;
    GameFixture& operator=(const GameFixture&) = delete;

    const fs::path& dir() const { return m_dir.path(); }

private:
    static void writeGame(const fs::path& dir, const std::string& extraSettings) {
        writeFile(
            dir / "Config/Config.xml",
            configXml("NovelTitle=\"Frame test\" InitialScript=\"start.txt\" Width=\"320\" Height=\"240\" "
                      "ApplicationSize=\"Window\" " +
                      extraSettings));
        writeFile(dir / "Scripts/start.txt", "\n");
    }

    TempDir m_dir;
    ScopedCwd m_cwd;
};

} // namespace qltest
