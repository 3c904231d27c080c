// The tiny game the start-up, idle and memory figures are measured on: an 800x600 background, a text box,
// one line of dialogue, then a wait for a click.
#pragma once

#include <filesystem>
#include <fstream>

#include <SFML/Graphics/Image.hpp>

namespace qlbench {

inline const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The tiny game; withIcon adds the system wait icon (which blinks while the game waits).
inline bool makeTinyGame(const std::filesystem::path& dir, bool withIcon) {
    std::filesystem::create_directories(dir / "Config");
    std::filesystem::create_directories(dir / "Scripts");
    std::filesystem::create_directories(dir / "Images");
    std::filesystem::create_directories(dir / "Fonts");
    std::ofstream(dir / "Config/Config.xml")
        << "<Tessary><Settings NovelTitle=\"Bench\" InitialScript=\"start.txt\" Width=\"800\" Height=\"600\" "
           "ApplicationSize=\"Window\"/><GameSettings sysTextSpeed=\"20\" "
        << (withIcon ? "sysWaitInputIcon=\"wait.png\" " : "") << "/></Tessary>";
    std::ofstream(dir / "Scripts/start.txt") << "bg bg.png\n"
                                                "textbox box 50 440 6 700 140 DejaVuSans.ttf 22\n"
                                                "useTextbox box\n"
                                                "textAutoWait on\n"
                                                "\"Good morning. The tea is getting cold.\n"
                                                "\"A second line that the player never asks for.\n";
    sf::Image bg;
    bg.create(800, 600);
    for (unsigned y = 0; y < 600; ++y)
        for (unsigned x = 0; x < 800; ++x)
            bg.setPixel(x, y, sf::Color(static_cast<sf::Uint8>(x / 4), static_cast<sf::Uint8>(y / 3), 120));
    sf::Image icon;
    icon.create(16, 16, sf::Color::White);
    std::error_code error;
    std::filesystem::copy_file(kFont, dir / "Fonts/DejaVuSans.ttf",
                               std::filesystem::copy_options::overwrite_existing, error);
    return !error && bg.saveToFile((dir / "Images/bg.png").string()) &&
           icon.saveToFile((dir / "Images/wait.png").string());
}

} // namespace qlbench
