#include "StarterGame.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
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
    // The largest game: a 4K screen (either way up). A game's scene texture, window and their copies in the
    // graphics driver grow with its pixels; 3840x2160 already peaks near 320 MB, and 8192x8192 needed 2 GB.
    if (end == second || *end != '\0' || w < 320 || h < 240 || w > kMaxGameSide || h > kMaxGameSide ||
        w * h > kMaxGamePixels)
        return false;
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

// errno of the last failed write of a starter file (0: none known).
int g_writeError = 0;

bool writeText(const fs::path& file, const std::string& text) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    errno = 0;
    std::ofstream out(file, std::ios::binary);
    out << text;
    out.close();
    if (!ec && out.good()) return true;
    g_writeError = ec ? ec.value() : errno;
    return false;
}

bool folderFreeForGame(const fs::path& dir) {
    std::error_code ec;
    if (!fs::exists(dir, ec)) return true;
    return fs::is_directory(dir, ec) && fs::is_empty(dir, ec);
}

// Why a file could not be written, in the author's words: the disk, the folder, or the system's reason.
std::string whyNotWritten(const fs::path& folder) {
    struct statvfs disk {};
    if (statvfs(folder.c_str(), &disk) == 0 && disk.f_bavail == 0) return "the disk is full";
    if (g_writeError == ENOSPC || g_writeError == EDQUOT) return "the disk is full";
    if (access(folder.c_str(), W_OK | X_OK) != 0 || g_writeError == EACCES || g_writeError == EROFS)
        return "the folder " + folder.string() + " cannot be written";
    return g_writeError ? std::strerror(g_writeError) : "a file could not be written";
}

int cannotWrite(const fs::path& dir, const std::string& what, const fs::path& folder) {
    std::fprintf(stderr, "qlplay: could not write the starter game in %s: %s (%s); nothing was left there\n",
                 dir.c_str(), what.c_str(), whyNotWritten(folder).c_str());
    return kExitError;
}

// Writes the whole starter game into dir; on failure says why and returns kExitError.
int writeStarterGame(const fs::path& dir, const fs::path& shownAs, const Arguments& args, Fonts& fonts) {
    std::error_code ec;
    for (const char* sub : {"Config", "Scripts/system", "Images", "BGM", "SFX", "Fonts", "SaveData"})
        if (!fs::create_directories(dir / sub, ec) && ec) {
            g_writeError = ec.value();
            return cannotWrite(shownAs, "its folders", dir.parent_path());
        }
    if (!copyFonts(dir, fonts))
        return cannotWrite(shownAs, fonts.latin.empty() ? "no font" : "the fonts", dir);
    const Marks marks{args.newWidth / 1280.0, args.newHeight / 720.0, oneLine(args.newTitle), fonts.latin};
    for (const StarterFile* f = kStarterFiles; f->path; ++f) {
        const bool xml = fs::path(f->path).extension() == ".xml";
        if (!writeText(dir / f->path, fill(f->text, marks, xml))) return cannotWrite(shownAs, f->path, dir);
    }
    const std::wstring wide = fs::absolute(dir, ec).wstring();
    if (writeStarterMedia(wide.c_str(), args.newWidth, args.newHeight) == 0)
        return cannotWrite(shownAs, "the pictures or sounds", dir);
    return kExitOk;
}

} // namespace

int runNewGame(const Arguments& args) {
    std::string name = args.newDir;
    while (name.size() > 1 && name.back() == '/') // "mygame/" is the folder mygame
        name.pop_back();
    const fs::path game = name;
    if (!folderFreeForGame(game)) {
        std::fprintf(stderr, "qlplay: %s exists and is not an empty folder; give a new folder to --new\n",
                     game.c_str());
        return kExitUsage;
    }
    // Written into a folder of its own beside the game's and renamed into place at the end: a failure (a
    // full disk) leaves no half-made game that a second try would refuse as a folder in use.
    std::error_code ec;
    const fs::path parent = fs::absolute(game, ec).parent_path();
    const fs::path building = parent / ("." + game.filename().string() + ".new-" + std::to_string(getpid()));
    fs::create_directories(parent, ec);
    Fonts fonts;
    int code = writeStarterGame(building, game, args, fonts);
    if (code == kExitOk) {
        fs::rename(building, game, ec);
        if (ec) {
            g_writeError = ec.value();
            code = cannotWrite(game, "the finished folder could not be put in place", parent);
        }
    }
    if (code != kExitOk) {
        fs::remove_all(building, ec);
        return code;
    }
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
