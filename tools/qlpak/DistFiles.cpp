// The files around the game a player sees: the icon, the desktop entry and the README.
#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "Dist.h"

namespace qlpak {

namespace {

// Matches the hicolor/256x256 folder that add-to-menu.sh installs the icon into.
constexpr unsigned kIconSize = 256;

// Binary mode writes the text byte for byte. The stream is closed before it is tested, so a failed
// final flush also counts as a failure.
bool writeText(const fs::path& target, const std::string& text) {
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) std::fprintf(stderr, "qlpak: cannot write %s\n", target.c_str());
    return static_cast<bool>(out);
}

// The middle square of the picture, averaged down to kIconSize (or kept when smaller).
sf::Image squareIcon(const sf::Image& picture) {
    // Example: a 1920x1080 picture gives side 1080, x0 420 and y0 0, and an out of 256.
    const sf::Vector2u size = picture.getSize();
    const unsigned side = std::min(size.x, size.y);
    const unsigned x0 = (size.x - side) / 2, y0 = (size.y - side) / 2;
    // A picture whose shorter side is below 256 keeps that side. Each output pixel then covers
    // exactly one source pixel, so the middle square is copied as it is.
    const unsigned out = std::min(side, kIconSize);
    sf::Image icon;
    icon.create(out, out);
    for (unsigned y = 0; y < out; ++y)
        for (unsigned x = 0; x < out; ++x) {
            // Output pixel x averages source columns from x0 + x*side/out up to, but not
            // including, x0 + (x+1)*side/out. With side 1080 and out 256, pixel 0 covers columns
            // 420 to 423 and pixel 1 covers 424 to 428, so boxes are four or five pixels wide.
            const unsigned sx0 = x0 + x * side / out, sx1 = x0 + (x + 1) * side / out;
            const unsigned sy0 = y0 + y * side / out, sy1 = y0 + (y + 1) * side / out;
            unsigned long sum[4] = {0, 0, 0, 0}, count = 0;
            for (unsigned sy = sy0; sy < sy1; ++sy)
                for (unsigned sx = sx0; sx < sx1; ++sx, ++count) {
                    const sf::Color c = picture.getPixel(sx, sy);
                    // Sums are kept per channel, alpha included, so transparent edges are averaged
                    // like colour.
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

// A .desktop value: the desktop entry format's escapes for a string.
std::string desktopString(const std::string& text) {
    // A newline becomes \n and a backslash becomes \\. Carriage returns are dropped, and
    // everything else passes as it is. Example: a title A\B is written as A\\B.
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
    // A given path is taken from the current folder, not from gameDir. Without one, the title
    // pictures are tried in the order png, jpg, jpeg, bmp, and the first regular file found is
    // used.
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
    // A given icon that is not square, or is wider than 512, is cut and shrunk like a title
    // picture.
    const sf::Image icon =
        !givenIcon.empty() && size.x == size.y && size.x <= 512 ? picture : squareIcon(picture);
    // SFML picks the format from the target's extension, so a JPEG or BMP source is written in the
    // format that extension names.
    if (icon.saveToFile(target.string())) return true;
    std::fprintf(stderr, "qlpak: cannot write %s\n", target.c_str());
    return false;
}

// The Exec value written is sh -c "exec \\"\\$(dirname \\"\\$0\\")/NAME\\"" %k. Unescaping the
// value gives sh -c "exec \"\$(dirname \"\$0\")/NAME\"" %k, and unquoting the argument gives exec
// "$(dirname "$0")/NAME". The shell gets the path of the .desktop file as $0 and starts the
// launcher beside it. NAME is not escaped; validName limits it to characters that need no escape.
bool writeDesktopEntry(const GameInfo& game, const fs::path& target) {
    // Exec cannot name a folder that is only known once the player unpacks the game. %k is where this file
    // is, for the desktops that pass it (the launcher sits beside it); add-to-menu.sh writes a copy with the
    // full path for every desktop. (Quoting as the desktop entry format wants: the value's "\\" becomes
    // "\" first, then "\"" and "\$" inside the quoted argument become '"' and '$'.)
    return writeText(target, "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=" +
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

bool writeMenuScript(const GameInfo& game, const fs::path& target) {
    // set -e makes the script stop at the first step that fails.
    const std::string& n = game.name; // letters, digits and . _ + - only: safe in the script as it is
    // The shell's sed doubles each backslash twice over, then puts two backslashes before each " `
    // $. The doubling must come first, or the backslashes added for " ` $ would be doubled again.
    // Example: a path a$b\c is written as a\\$b\\\\c, and the desktop's two unescaping passes turn
    // it back into a$b\c. The shipped Exec line is dropped by grep, and the entry is written to
    // .tmp and then moved, so it is replaced whole.
    return writeText(target,
                     "#!/bin/sh\n"
                     "# Adds " +
                         n + " to your applications menu (for you only): " + n +
                         ".desktop with this\n"
                         "# folder's full path and " +
                         n +
                         ".png under ${XDG_DATA_HOME:-~/.local/share}. Run it again\n"
                         "# after moving the folder; delete those two files to take the game off the menu.\n"
                         "set -e\n"
                         "here=$(cd \"$(dirname \"$0\")\" && pwd)\n"
                         "data=${XDG_DATA_HOME:-$HOME/.local/share}\n"
                         "mkdir -p \"$data/applications\" \"$data/icons/hicolor/256x256/apps\"\n"
                         "cp \"$here/" +
                         n + ".png\" \"$data/icons/hicolor/256x256/apps/" + n +
                         ".png\"\n"
                         "# In a desktop entry's quoted Exec argument \\ \" ` $ are escaped with \\, and "
                         "each \\ is doubled.\n"
                         "exe=$(printf '%s' \"$here/" +
                         n +
                         "\" | sed -e 's/\\\\/\\\\\\\\\\\\\\\\/g' -e 's/[\"`$]/\\\\\\\\&/g')\n"
                         "entry=\"$data/applications/" +
                         n +
                         ".desktop\"\n"
                         "{ grep -v '^Exec=' \"$here/" +
                         n +
                         ".desktop\"; printf 'Exec=\"%s\"\\n' \"$exe\"; } > \"$entry.tmp\"\n"
                         "mv \"$entry.tmp\" \"$entry\"\n"
                         "echo \"Added: $entry\"\n");
}

bool writePlayerReadme(const GameInfo& game, const fs::path& target) {
    // @TITLE@, @LINE@ and @NAME@ are placeholders filled in below.
    std::string text = R"(@TITLE@
@LINE@

Starting the game
-----------------
Double-click @NAME@ in this folder, or run it from a terminal in any folder:

    /path/to/this/folder/@NAME@

Nothing needs to be installed: the libraries the game uses are in lib/. It needs a 64-bit x86 Linux
desktop (X11, or Wayland with XWayland) with OpenGL. To add the game to your applications menu, run
./add-to-menu.sh in this folder (again after moving the folder).

Playing
-------
Click, Space, Return or the wheel turned down: read on.    Right click or Escape: the game menu (again: close).
H or the middle button: hide the text (any key shows it).  Control held: skip the text you have read.
F11 or Alt+Return: window or full screen.                  F12: a screenshot (the game says where, once).
Tab and the arrow keys: move between buttons.              V: read the text aloud (self-voicing).
A game may change these; its own help comes first.

Where your saves go
-------------------
When you may write in this folder, saves and settings go to its SaveData/ and the game's log to debug.txt
here. When the folder is read-only (an installed copy, a read-only disk), they go to a folder of your own,
~/.local/share/quillane/<the game's title>-<a number>/ (or the same below $XDG_DATA_HOME); the game says
which on the terminal and in its debug.txt. Back that folder up to keep your saves.

Reporting a bug
---------------
Please send, with a few words on what you did and what you saw:
  - debug.txt (in this folder, or in your own folder above when this one is read-only): the game's log;
  - a screen recording or screenshots of the problem, if you can make one;
  - the name of your Linux distribution and of your graphics card.
Started from a terminal, the game also shows its error messages there as they come.
)";
    // @LINE@ becomes one '=' per byte of the title, which underlines it. Each search resumes after
    // the inserted value, so a title or name that itself contains a placeholder is not replaced
    // again.
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"@TITLE@", game.title},
                                     {"@LINE@", std::string(game.title.size(), '=')},
                                     {"@NAME@", game.name}})
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    return writeText(target, text);
}

} // namespace qlpak
