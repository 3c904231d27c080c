// Every script example of docs/scripting.md (its fenced blocks without a language name) is checked with
// qlplay --check in a game of its own that has the demo's command file: an example must hold no error
// other than a file it names that the small game does not ship, and use no keyword the file lacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

struct Example {
    int line; // where the block starts in the page
    std::string text;
};

std::vector<Example> scriptExamples(const std::string& page) {
    std::vector<Example> out;
    std::istringstream in(page);
    std::string line;
    bool inside = false, script = false;
    int number = 0;
    for (; std::getline(in, line);) {
        ++number;
        if (line.rfind("```", 0) == 0) {
            if (!inside) {
                script = line == "```";
                if (script) out.push_back({number, ""});
            }
            inside = !inside;
            continue;
        }
        if (inside && script) out.back().text += line + "\n";
    }
    return out;
}

// Findings an example may have in a game without its pictures, sounds and other scripts.
bool acceptable(const std::string& finding) {
    if (finding.find(": warning: ") != std::string::npos)
        return finding.find("is a keyword") == std::string::npos;
    return finding.find("exists in no folder or package") != std::string::npos ||
           finding.find("' does not exist") != std::string::npos;
}

} // namespace

TEST(ScriptingDoc, EveryExamplePassesTheCheck) {
    const fs::path source = QUILLANE_SOURCE_DIR;
    const std::vector<Example> examples = scriptExamples(qltest::readFile(source / "docs/scripting.md"));
    ASSERT_GE(examples.size(), 5u) << "the page's examples were not found";
    for (const Example& example : examples) {
        qltest::TempDir tmp;
        const fs::path game = tmp / "game";
        qltest::writeFile(
            game / "Config/Config.xml",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tessary><Settings NovelTitle=\"Doc\" "
            "InitialScript=\"start.txt\" Width=\"800\" Height=\"600\" CommandFile=\"commands.xml\" "
            "/></Tessary>\n");
        fs::create_directories(game / "Config");
        fs::copy_file(source / "examples/demo/Config/commands.xml", game / "Config/commands.xml");
        qltest::writeFile(game / "Scripts/start.txt", example.text);
        const qltest::ProcessResult r =
            qltest::runProcess({qltest::binPath("qlplay").string(), "--game", game.string(), "--check"},
                               tmp.path(), {"ALSOFT_DRIVERS=null"}, 60000);
        std::istringstream out(r.out);
        for (std::string finding; std::getline(out, finding);) {
            if (finding.rfind("Scripts/", 0) != 0) continue;
            EXPECT_TRUE(acceptable(finding)) << "docs/scripting.md:" << example.line << ": " << finding;
        }
    }
}
