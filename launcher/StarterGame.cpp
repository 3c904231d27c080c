#include "StarterGame.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "StarterTemplates.h"
#include "quillane/Engine.h"

namespace qlplay {

namespace fs = std::filesystem;

bool readGameSize(const char* text, int& width, int& height) {
    char* end = nullptr;
    const long w = std::strtol(text, &end, 10);
    if (end == text || (*end != 'x' && *end != 'X')) return false;
    const char* second = end + 1;
    const long h = std::strtol(second, &end, 10);
    if (end == second || *end != '\0' || w < 320 || h < 240 || w > 8192 || h > 8192) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

namespace {

struct Fonts {
    std::string latin;    // file name in Fonts/
    std::string japanese; // empty when no Japanese font is installed
};

// fc-match's best file for a family, only when fontconfig really has that family (it always answers with
// some font, often another one).
std::string matchFont(const char* family, const char* mustContain) {
    const std::string command = std::string("fc-match -f '%{family}\\t%{file}' '") + family + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    pclose(pipe);
    const size_t tab = out.find('\t');
    if (tab == std::string::npos || out.substr(0, tab).find(mustContain) == std::string::npos) return "";
    return out.substr(tab + 1);
}

bool copyFont(const std::string& from, const fs::path& fonts, const std::string& name) {
    std::error_code ec;
    return fs::copy_file(from, fonts / name, fs::copy_options::overwrite_existing, ec) && !ec;
}

// DejaVu Sans for the text; VL Gothic or Noto Sans CJK as well when installed, for Japanese lines.
bool copyFonts(const fs::path& game, Fonts& fonts) {
    const std::string dejavu = matchFont("DejaVu Sans", "DejaVu Sans");
    if (dejavu.empty()) {
        std::fputs("qlplay: no DejaVu Sans font found by fontconfig (apt-get install fonts-dejavu-core)\n",
                   stderr);
        return false;
    }
    fonts.latin = "DejaVuSans.ttf";
    if (!copyFont(dejavu, game / "Fonts", fonts.latin)) return false;
    std::string japanese = matchFont("VL Gothic", "VL Gothic");
    std::string name = "VL-Gothic-Regular.ttf";
    if (japanese.empty()) {
        japanese = matchFont("Noto Sans CJK JP", "Noto Sans CJK");
        name = fs::path(japanese).filename().string();
    }
    if (!japanese.empty() && copyFont(japanese, game / "Fonts", name)) fonts.japanese = name;
    return true;
}

// The title as one line of text: no line breaks or other control characters.
std::string oneLine(const std::string& text) {
    std::string out;
    for (char c : text)
        out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    return out.empty() ? "My Game" : out;
}

std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

struct Marks {
    double sx, sy;
    std::string title, font;
};

// Replaces the size marks, @TITLE and @FONT (StarterTemplates.h).
std::string fill(const char* text, const Marks& m, bool xml) {
    std::string out;
    for (const char* p = text; *p;) {
        if (*p == '@' && (p[1] == 'X' || p[1] == 'Y' || p[1] == 'S') && p[2] >= '0' && p[2] <= '9') {
            char* end = nullptr;
            const double n = std::strtod(p + 2, &end);
            out += std::to_string(std::lround(n * (p[1] == 'X' ? m.sx : m.sy)));
            p = end;
        } else if (std::strncmp(p, "@TITLE", 6) == 0) {
            out += xml ? xmlEscaped(m.title) : m.title;
            p += 6;
        } else if (std::strncmp(p, "@FONT", 5) == 0) {
            out += m.font;
            p += 5;
        } else {
            out += *p++;
        }
    }
    return out;
}

bool writeText(const fs::path& file, const std::string& text) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary);
    out << text;
    out.close();
    return !ec && out.good();
}

bool folderFreeForGame(const fs::path& dir) {
    std::error_code ec;
    if (!fs::exists(dir, ec)) return true;
    return fs::is_directory(dir, ec) && fs::is_empty(dir, ec);
}

int cannotWrite(const fs::path& dir, const char* what) {
    std::fprintf(stderr, "qlplay: could not write the starter game in %s: %s\n", dir.c_str(), what);
    return kExitError;
}

} // namespace

int runNewGame(const Arguments& args) {
    const fs::path game = args.newDir;
    if (!folderFreeForGame(game)) {
        std::fprintf(stderr, "qlplay: %s exists and is not an empty folder; give a new folder to --new\n",
                     game.c_str());
        return kExitUsage;
    }
    std::error_code ec;
    for (const char* sub : {"Config", "Scripts/system", "Images", "BGM", "SFX", "Fonts", "SaveData"})
        fs::create_directories(game / sub, ec);
    if (ec) return cannotWrite(game, ec.message().c_str());
    Fonts fonts;
    if (!copyFonts(game, fonts)) return cannotWrite(game, "no font");
    const Marks marks{args.newWidth / 1280.0, args.newHeight / 720.0, oneLine(args.newTitle), fonts.latin};
    for (const StarterFile* f = kStarterFiles; f->path; ++f) {
        const bool xml = fs::path(f->path).extension() == ".xml";
        if (!writeText(game / f->path, fill(f->text, marks, xml))) return cannotWrite(game, f->path);
    }
    const std::wstring wide = fs::absolute(game, ec).wstring();
    if (writeStarterMedia(wide.c_str(), args.newWidth, args.newHeight) == 0)
        return cannotWrite(game, "the pictures or sounds");
    std::printf("qlplay: made the starter game %s (%dx%d); play it with qlplay --game %s\n", game.c_str(),
                args.newWidth, args.newHeight, game.c_str());
    std::printf("qlplay: your story goes in %s\n", (game / "Scripts/story.txt").c_str());
    if (!fonts.japanese.empty())
        std::printf("qlplay: for Japanese lines: textFont box %s (in Fonts/)\n", fonts.japanese.c_str());
    else
        std::puts(
            "qlplay: no Japanese font installed (fonts-vlgothic or fonts-noto-cjk): DejaVu Sans has no kana");
    return kExitOk;
}

} // namespace qlplay
