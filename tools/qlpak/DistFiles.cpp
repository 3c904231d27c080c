// The files around the game a player sees: the icon, the desktop entry and the README.
#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "Dist.h"

namespace qlpak {

namespace {

constexpr unsigned kIconSize = 256;

bool writeText(const fs::path& target, const std::string& text) {
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) std::fprintf(stderr, "qlpak: cannot write %s\n", target.c_str());
    return static_cast<bool>(out);
}

// The middle square of the picture, averaged down to kIconSize (or kept when smaller).
sf::Image squareIcon(const sf::Image& picture) {
    const sf::Vector2u size = picture.getSize();
    const unsigned side = std::min(size.x, size.y);
    const unsigned x0 = (size.x - side) / 2, y0 = (size.y - side) / 2;
    const unsigned out = std::min(side, kIconSize);
    sf::Image icon;
    icon.create(out, out);
    for (unsigned y = 0; y < out; ++y)
        for (unsigned x = 0; x < out; ++x) {
            const unsigned sx0 = x0 + x * side / out, sx1 = x0 + (x + 1) * side / out;
            const unsigned sy0 = y0 + y * side / out, sy1 = y0 + (y + 1) * side / out;
            unsigned long sum[4] = {0, 0, 0, 0}, count = 0;
            for (unsigned sy = sy0; sy < sy1; ++sy)
                for (unsigned sx = sx0; sx < sx1; ++sx, ++count) {
                    const sf::Color c = picture.getPixel(sx, sy);
                    sum[0] += c.r, sum[1] += c.g, sum[2] += c.b, sum[3] += c.a;
                }
            count = std::max(count, 1ul);
            icon.setPixel(
                x, y,
                sf::Color(static_cast<sf::Uint8>(sum[0] / count), static_cast<sf::Uint8>(sum[1] / count),
                          static_cast<sf::Uint8>(sum[2] / count), static_cast<sf::Uint8>(sum[3] / count)));
        }
    return icon;
}

// A .desktop value: the specification's escapes for a string.
std::string desktopString(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else if (c != '\r')
            out += c;
    }
    return out;
}

} // namespace

bool writeIcon(const fs::path& gameDir, const std::string& givenIcon, const fs::path& target) {
    fs::path source = givenIcon;
    if (source.empty())
        for (const char* name :
             {"Images/title.png", "Images/title.jpg", "Images/title.jpeg", "Images/title.bmp"})
            if (fs::is_regular_file(gameDir / name)) {
                source = gameDir / name;
                break;
            }
    if (source.empty()) {
        std::fprintf(stderr,
                     "qlpak: no title picture (Images/title.png) to make the icon from: give --icon PNG\n");
        return false;
    }
    sf::Image picture;
    if (!picture.loadFromFile(source.string()) || picture.getSize().x == 0 || picture.getSize().y == 0) {
        std::fprintf(stderr, "qlpak: cannot read the picture %s\n", source.c_str());
        return false;
    }
    // A given icon is taken as drawn when it is square already; the title picture is cut to a square.
    const sf::Vector2u size = picture.getSize();
    const sf::Image icon =
        !givenIcon.empty() && size.x == size.y && size.x <= 512 ? picture : squareIcon(picture);
    if (icon.saveToFile(target.string())) return true;
    std::fprintf(stderr, "qlpak: cannot write %s\n", target.c_str());
    return false;
}

bool writeDesktopEntry(const GameInfo& game, const fs::path& target) {
    // Exec cannot name a folder that is only known once the player unpacks the game: %k is where this file
    // is, and the launcher sits beside it. (Quoting as the desktop entry format wants: the value's "\\"
    // becomes "\" first, then "\"" and "\$" inside the quoted argument become '"' and '$'.)
    return writeText(target, "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=" +
                                 desktopString(game.title) +
                                 "\n"
                                 "Comment=" +
                                 desktopString(game.title) +
                                 "\n"
                                 "Exec=sh -c \"exec \\\\\"\\\\$(dirname \\\\\"\\\\$0\\\\\")/" +
                                 game.name +
                                 "\\\\\"\" %k\n"
                                 "Icon=" +
                                 game.name +
                                 "\n"
                                 "Terminal=false\n"
                                 "Categories=Game;AdventureGame;\n");
}

bool writePlayerReadme(const GameInfo& game, const fs::path& target) {
    const std::string& n = game.name;
    return writeText(
        target,
        game.title + "\n" + std::string(game.title.size(), '=') +
            "\n\n"
            "Starting the game\n"
            "-----------------\n"
            "Double-click " +
            n +
            " in this folder, or run it from a terminal from anywhere:\n\n"
            "    /path/to/this/folder/" +
            n +
            "\n\n"
            "Nothing needs to be installed: the libraries the game uses are in lib/. It needs a 64-bit x86 "
            "Linux\n"
            "desktop (X11, or Wayland with XWayland) with OpenGL.\n\n"
            "To add it to your applications menu, copy " +
            n + ".desktop to ~/.local/share/applications/ and\n" + n +
            ".png to ~/.local/share/icons/hicolor/256x256/apps/, and in the copied " + n +
            ".desktop change\n"
            "the Exec line to the full path of " +
            n + " (Exec=\"/path/to/this/folder/" + n +
            "\").\n\n"
            "Where your saves go\n"
            "-------------------\n"
            "Saves, settings and the log (debug.txt) go to this folder's SaveData/ when you may write here.\n"
            "When the folder is read-only (an installed copy, a read-only disk), they go to a folder of "
            "your\n"
            "own under ~/.local/share (or $XDG_DATA_HOME) named after the game; the game says which on the\n"
            "terminal and in that debug.txt when it first starts. Back that folder up to keep your saves.\n\n"
            "Reporting a bug\n"
            "---------------\n"
            "Please send, with a few words on what you did and what you saw:\n"
            "  - debug.txt (in this folder, or in the per-user folder above): the game's log;\n"
            "  - a screen recording or screenshots of the problem, if you can make one;\n"
            "  - the name of your Linux distribution and your graphics card.\n"
            "Start the game from a terminal to see its messages as they come.\n");
}

} // namespace qlpak
