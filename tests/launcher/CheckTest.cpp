// qlplay --check as an author runs it before shipping: one small game per fault, each reported once with
// its file, line and kind in the form editors read, and the exit code CI acts on; then the demo, which
// must be clean; and a strict autoplay run that fails on a misspelt command.
#include <SFML/Graphics/Image.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// A game whose command file renames wait to pause; Images/room.png (also its wait icon) and Fonts/f.ttf
// exist.
void makeGame(const fs::path& dir, const std::vector<std::pair<std::string, std::string>>& scripts,
              const std::string& waitIcon = "sysWaitInputIcon=\"room.png\"") {
    qltest::writeFile(dir / "Config/Config.xml",
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Tessary><Settings NovelTitle=\"Check\" "
                      "InitialScript=\"start.txt\" Width=\"320\" Height=\"240\" ApplicationSize=\"Window\" "
                      "CommandFile=\"commands.xml\" /><GameSettings sysTextSpeed=\"5\" sysAutoWait=\"50\" " +
                          waitIcon + " /></Tessary>\n");
    qltest::writeFile(
        dir / "Config/commands.xml",
        "<?xml version=\"1.0\"?>\n<ScriptStrings><Commands><command cmd=\"wait\" name=\"pause\" "
        "/></Commands></ScriptStrings>\n");
    for (const auto& [name, text] : scripts)
        qltest::writeFile(dir / "Scripts" / name, text);
    fs::create_directories(dir / "Images");
    sf::Image room;
    room.create(8, 8, sf::Color::Blue);
    ASSERT_TRUE(room.saveToFile((dir / "Images/room.png").string()));
    qltest::writeFile(dir / "Fonts/f.ttf", "not read by the check");
}

qltest::ProcessResult qlplay(const fs::path& game, const std::vector<std::string>& options) {
    std::vector<std::string> argv = {qltest::binPath("qlplay").string(), "--game", game.string()};
    argv.insert(argv.end(), options.begin(), options.end());
    return qltest::runProcess(argv, game.parent_path(), {}, 60000);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

struct FaultCase {
    const char* name;
    std::string start; // Scripts/start.txt
    std::vector<std::pair<std::string, std::string>> others;
    std::string expected; // the one finding's line, up to its message's start
    std::string detail;   // a part of the message
};

const std::vector<FaultCase>& faultCases() {
    static const std::vector<FaultCase> cases = {
        {"UnknownCommand",
         "bg room.png\nbgg room.png\n",
         {},
         "Scripts/start.txt:2: error: unknown command 'bgg'",
         "did you mean 'bg'?"},
        {"RenamedWord",
         "bg room.png\n\nwait\n",
         {},
         "Scripts/start.txt:3: error: unknown command 'wait'",
         "renames it to 'pause'"},
        {"TokenCount",
         "bg room.png a b c\n",
         {},
         "Scripts/start.txt:1: error: 'bg' takes 2 to 4 tokens",
         "not 5"},
        {"JumpToMissingBookmark",
         "bookmark top\njump bottom\n",
         {},
         "Scripts/start.txt:2: error: bookmark 'bottom'",
         "does not exist in Scripts/start.txt"},
        {"ScriptFileMissing",
         "script other.txt\n",
         {},
         "Scripts/start.txt:1: error: script file 'Scripts/other.txt'",
         "does not exist"},
        {"IfTargetsMissingBookmark",
         "var x = 1\nif x == 1 second.txt there\n",
         {{"second.txt", "bookmark here\n"}},
         "Scripts/start.txt:2: error: bookmark 'there'",
         "does not exist in Scripts/second.txt"},
        {"ImageMissing",
         "bg sky.png\n",
         {},
         "Scripts/start.txt:1: error: image 'Images/sky.png'",
         "exists in no folder or package"},
        {"ImageLetterCase",
         "// comment\ncg a Room.png 0 0 1\n",
         {},
         "Scripts/start.txt:2: error: image 'Images/Room.png'",
         "exists only as 'Images/room.png'"},
        {"FontMissing",
         "textbox box 10 10 0 300 200 g.ttf 20\n",
         {},
         "Scripts/start.txt:1: error: font 'Fonts/g.ttf'",
         "exists in no folder or package"},
        {"TextBlockLeftOpen",
         "bg room.png\n\"Hello.\nbg sky.png // text, not a command\n",
         {},
         "Scripts/start.txt:2: error: text block opened here",
         "still open"},
        {"CommentInTextBlock",
         "\"Hello.\n-\" Still hello.\n// scene two\n// more notes\n~bg room.png\n",
         {},
         "Scripts/start.txt:3: warning: comment inside the text block opened at line 1",
         "until a line starting with '~'"},
        {"BlankLineInTextBlock",
         "\"Hello.\n\n\n~bg room.png\n",
         {},
         "Scripts/start.txt:2: warning: blank line inside the text block opened at line 1",
         "still dialogue"},
        {"IfWithAnOperatorThatDoesNotExist",
         "var route = beach\nif route = 'beach' here b\nbookmark b\n",
         {},
         "Scripts/start.txt:2: error: '=' is not a comparison of if",
         "('=' sets a variable, with var)"},
        {"ButtonActionThatIsNoWordNorCommand",
         "button go room.png 10 10 5 jmp b\nbookmark b\n",
         {},
         "Scripts/start.txt:1: error: button action 'jmp b' is neither an action word",
         "saveslot, loadslot"},
        {"LeadingDotsInDialogue",
         "\"Hello.\n...Okay\n-\"\\...escaped\n\"\\n breaks as marks\n~bg room.png\n",
         {},
         "Scripts/start.txt:2: warning: note: the 3 leading dot(s) of this dialogue line are line breaks",
         "write '\\...' to show them"},
        {"KeywordWithoutItsEntry",
         "bg room.png\npause buttonSelect\npause buttonSelect\n",
         {},
         "Scripts/start.txt:2: warning: 'buttonSelect' is a keyword, but the game's command file has no "
         "Keywords",
         "<option name=\"buttonSelect\" custom=\"buttonSelect\" />"},
        {"NotANumber",
         "cg a room.png 0 ten 1\n",
         {},
         "Scripts/start.txt:1: error: 'ten' is not a number",
         "token 5 of cg"},
        {"NotANumberInAMove",
         "cg yuki room.png 0 0 1\nmove yuki 100 abc 500\n",
         {},
         "Scripts/start.txt:2: error: 'abc' is not a number",
         "token 4 of move"},
        {"AnimationModeThatIsNoNumber",
         "animation blink loop red.png 100\n",
         {},
         "Scripts/start.txt:1: error: 'loop' is not a number",
         "token 3 of animation"},
        {"NotANumberAfterATargetList",
         "cg a room.png 0 0 1\ncg b room.png 0 0 1\nfadeout a, b soon\n",
         {},
         "Scripts/start.txt:3: error: 'soon' is not a number",
         "token 4 of fadeout"},
        // textInput is a wait option of its own; a word that is no option stands where a number would.
        {"WaitWithAWordThatIsNoOption",
         "pause textInput\npause soon\n",
         {},
         "Scripts/start.txt:2: error: 'soon' is not a number",
         "token 2 of wait"},
        {"WordsThatFitNoFormOfTheCommand",
         "cg a room.png 0 0 1\ninverse a sideways\n",
         {},
         "Scripts/start.txt:2: error: 'inverse' takes its arguments as 'inverse name direction'",
         "fit no form"},
        {"NotAColour",
         "clearRGB #12345G\n",
         {},
         "Scripts/start.txt:1: error: '#12345G' is not a colour",
         "#RRGGBB or three numbers"},
        {"ButtonActionLineNamesAMissingImage",
         "button go room.png 10 10 5 cg a sky.png 0 0 1\n",
         {},
         "Scripts/start.txt:1: error: image 'Images/sky.png'",
         "exists in no folder or package"},
        {"BookmarkDefinedTwice",
         "bookmark a\njump a\nbookmark a\n",
         {},
         "Scripts/start.txt:3: warning: bookmark 'a'",
         "line 1"},
        {"VariableNeverSet",
         "var y = {{nope}}\n",
         {},
         "Scripts/start.txt:1: warning: variable 'nope'",
         "set nowhere"},
        {"ButtonJumpsToMissingBookmark",
         "button go room.png room.png 10 10 5 jump nowhere\nbookmark somewhere\n",
         {},
         "Scripts/start.txt:1: error: bookmark 'nowhere'",
         "does not exist"},
        {"ButtonImageMissing",
         "sysButton go room.png sky.png 10 10 5 script menu.txt\n",
         {{"menu.txt", "bg room.png\n"}},
         "Scripts/start.txt:1: error: image 'Images/sky.png'",
         "exists in no folder or package"},
        {"VoiceWithoutAFile", // the name is a picture's: play says no voice file was given
         "cg mina room.png 0 0 1\nvoice mina\n",
         {},
         "Scripts/start.txt:2: error: a voice line needs its file",
         "in play this line is an error"},
        // Speaker lines: a word before a quote is a character's key or a mistake; characters declared twice
        // or never speaking are warned about; options are checked as play reads them.
        {"UnknownSpeaker",
         "character Mina 'Mina'\nMina \"Hi\n~Mnia \"Hello\n",
         {},
         "Scripts/start.txt:3: error: 'Mnia' before a quote is neither a command nor a declared character",
         "(did you mean 'Mina'?)"},
        {"SpeakerWithoutCharacters",
         "Ren \"Hello\n",
         {},
         "Scripts/start.txt:1: error: 'Ren' before a quote is neither a command nor a declared character",
         "declare a speaker with: character Ren 'Name'"},
        {"SpeakerDeclaredInAnotherScript",
         "script names.txt\nMina \"Hi\n~// end\n",
         {{"names.txt", "character Mina 'Mina'\nnameFrame frame\nRen \"Oops\n"}},
         "Scripts/names.txt:3: error: 'Ren' before a quote",
         "neither a command nor a declared character"},
        {"CharacterDeclaredTwice",
         "character Mina 'Mina'\ncharacter Mina 'Mina Sato'\nMina \"Hi\n~// end\n",
         {},
         "Scripts/start.txt:2: warning: character 'Mina' is declared again",
         "first at Scripts/start.txt:1"},
        {"CharacterNeverSpeaks",
         "character Mina 'Mina'\ncharacter Ren 'Ren'\nMina \"Hi\n~// end\n",
         {},
         "Scripts/start.txt:2: warning: character 'Ren' is declared but no line speaks it",
         "Ren \"text"},
        {"CharacterOption",
         "character Mina 'Mina' colour=pink\nMina \"Hi\n~// end\n",
         {},
         "Scripts/start.txt:1: error: character 'Mina': colour 'pink' is not a colour",
         "#RRGGBB"},
        {"CharacterKey",
         "character Mi.na 'Mina'\n",
         {},
         "Scripts/start.txt:1: error: character 'Mi.na'",
         "without quotes, dots"},
        {"CharacterVoiceFile",
         "character Mina 'Mina' voice=mina_\nvoice Mina 001.ogg\nMina \"Hi\n~// end\n",
         {},
         "Scripts/start.txt:2: error: voice 'Voices/mina_001.ogg'",
         "exists in no folder or package"},
        {"UnreachedScript",
         "bg room.png\n",
         {{"lonely.txt", "bg room.png\n"}},
         "Scripts/lonely.txt:1: warning: nothing reaches this script",
         "start.txt"},
    };
    return cases;
}

class CheckFault : public ::testing::TestWithParam<size_t> {};

TEST_P(CheckFault, IsReportedOnceWithFileLineAndKind) {
    const FaultCase& c = faultCases()[GetParam()];
    qltest::TempDir tmp;
    std::vector<std::pair<std::string, std::string>> scripts = c.others;
    scripts.emplace_back("start.txt", c.start);
    makeGame(tmp / "game", scripts);
    const qltest::ProcessResult r = qlplay(tmp / "game", {"--check"});
    const std::vector<std::string> found = lines(r.out);
    ASSERT_EQ(found.size(), 1u) << c.name << "\n" << r.out;
    EXPECT_EQ(found[0].rfind(c.expected, 0), 0u) << found[0];
    EXPECT_NE(found[0].find(c.detail), std::string::npos) << found[0];
    const bool error = c.expected.find(": error: ") != std::string::npos;
    EXPECT_EQ(r.exitCode, error ? 1 : 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Games, CheckFault, ::testing::Range<size_t>(0, faultCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& param) {
                             return std::string(faultCases()[param.param].name);
                         });

struct WaitIconCase {
    const char* name;
    std::string setting; // in GameSettings
    std::string script;
    std::string expected; // the finding's start; empty: none
};

class CheckWaitIcon : public ::testing::TestWithParam<WaitIconCase> {};

// Every line that waits for a click draws the wait icon: a game without one played its first line only to
// stop on an error box, and the check said nothing.
TEST_P(CheckWaitIcon, IsFoundOrReported) {
    const WaitIconCase& c = GetParam();
    qltest::TempDir tmp;
    makeGame(tmp / "game", {{"start.txt", c.script}}, c.setting);
    const qltest::ProcessResult r = qlplay(tmp / "game", {"--check"});
    if (c.expected.empty()) {
        EXPECT_EQ(r.out, "") << r.out;
        EXPECT_EQ(r.exitCode, 0);
        return;
    }
    const std::vector<std::string> found = lines(r.out);
    ASSERT_EQ(found.size(), 1u) << r.out;
    EXPECT_EQ(found[0].rfind(c.expected, 0), 0u) << found[0];
    EXPECT_EQ(r.exitCode, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Games, CheckWaitIcon,
    ::testing::Values(
        WaitIconCase{"None", "", "\"Hello.\n~bg room.png\n",
                     "Config/Config.xml:0: error: no wait icon: GameSettings has no sysWaitInputIcon"},
        WaitIconCase{"Missing", "sysWaitInputIcon=\"wait.png\"", "\"Hello.\n~bg room.png\n",
                     "Config/Config.xml:0: error: image 'Images/wait.png' (GameSettings sysWaitInputIcon) "
                     "exists in no folder or package"},
        WaitIconCase{"TheBoxHasItsOwn", "", "textWaitIcon box room.png\n\"Hello.\n~bg room.png\n", ""},
        WaitIconCase{"Present", "sysWaitInputIcon=\"room.png\"", "\"Hello.\n~bg room.png\n", ""}),
    [](const ::testing::TestParamInfo<WaitIconCase>& param) { return std::string(param.param.name); });

// Audio files are probed by their first bytes: what the player cannot decode (neither the audio library nor
// the decoder plug-in: these MP3 and Opus files hold no sound) is an error at the line that plays it, named
// by its format; Ogg Vorbis, WAV and FLAC pass.
TEST(Check, AudioThePlayerCannotDecodeIsAnError) {
    qltest::TempDir tmp;
    makeGame(tmp / "game", {{"start.txt", "bgm theme.mp3\nbgm theme.ogg\nsoundEffect s chime.opus\n"
                                          "soundEffect s chime.wav\nvoice v line.flac\nbgm theme.mp3\n"}});
    const std::string ogg =
        std::string("OggS") + std::string(24, '\0') + "\x01vorbis" + std::string(20, '\0');
    const std::string opus = std::string("OggS") + std::string(24, '\0') + "OpusHead" + std::string(20, '\0');
    qltest::writeFile(tmp / "game/BGM/theme.mp3", std::string("ID3\x04") + std::string(60, '\0'));
    qltest::writeFile(tmp / "game/BGM/theme.ogg", ogg);
    qltest::writeFile(tmp / "game/SFX/chime.opus", opus);
    qltest::writeFile(tmp / "game/SFX/chime.wav",
                      std::string("RIFF") + std::string(4, '\0') + "WAVEfmt " + std::string(40, '\0'));
    qltest::writeFile(tmp / "game/Voices/line.flac", std::string("fLaC") + std::string(40, '\0'));
    const qltest::ProcessResult r = qlplay(tmp / "game", {"--check"});
    EXPECT_EQ(r.exitCode, 1);
    const std::vector<std::string> found = lines(r.out);
    ASSERT_EQ(found.size(), 3u) << r.out;
    EXPECT_EQ(found[0],
              "Scripts/start.txt:1: error: music 'BGM/theme.mp3' is MP3 audio, which the player cannot "
              "decode: convert it to Ogg Vorbis (.ogg), WAV or FLAC");
    EXPECT_EQ(found[1].rfind("Scripts/start.txt:3: error: sound 'SFX/chime.opus' is Ogg Opus audio", 0), 0u)
        << found[1];
    EXPECT_EQ(found[2].rfind("Scripts/start.txt:6: error: music 'BGM/theme.mp3' is MP3", 0), 0u) << found[2];
}

// MP3, Opus and AAC/M4A files that the decoder plug-in plays are no error, loose or in a package.
TEST(Check, AudioTheDecoderPlugInPlaysIsNoError) {
    qltest::TempDir tmp;
    const fs::path game = tmp / "game";
    makeGame(game, {{"start.txt", "bgm theme.mp3\nsoundEffect s chime.opus\nvoice v line.m4a\n"}});
    const std::vector<std::pair<std::string, std::string>> files = {
        {"BGM/theme.mp3", "libmp3lame"}, {"SFX/chime.opus", "libopus"}, {"Voices/line.m4a", "aac"}};
    for (const auto& [file, codec] : files) {
        fs::create_directories((game / file).parent_path());
        const qltest::ProcessResult made =
            qltest::runProcess({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                "sine=duration=0.3", "-c:a", codec, (game / file).string()},
                               game);
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    const qltest::ProcessResult zipped = qltest::runProcess(
        {"/usr/bin/zip", "-q", "-r", "-P", QUILLANE_DEFAULT_PACKAGE_PASSWORD, "Voices.qlpak", "Voices"},
        game);
    ASSERT_EQ(zipped.exitCode, 0) << zipped.err;
    fs::remove_all(game / "Voices");
    const qltest::ProcessResult r = qlplay(game, {"--check"});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out, "");
}

// Letters a font has no glyph for are found at the line that shows them with that font: the box's font
// follows textbox, textFont and useTextbox as the script reads; each font is reported once.
TEST(Check, LettersTheFontLacksAreFoundWithTheFontThatDrawsThem) {
    const fs::path latin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const fs::path japanese = "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf";
    if (!fs::exists(latin) || !fs::exists(japanese)) GTEST_SKIP() << "needs DejaVu Sans and VL Gothic";
    qltest::TempDir tmp;
    makeGame(tmp / "game", {{"start.txt", "textbox box 10 10 0 300 200 latin.ttf 20\n"
                                          "useTextbox box\n"
                                          "\"Hello, caf\u00e9.\n"
                                          "\"\u3053\u3093\u306b\u3061\u306f {{name}}\n"
                                          "~textFont box jp.ttf\n"
                                          "\"\u3053\u3093\u306b\u3061\u306f\n"
                                          "~text who 10 10 1 latin.ttf 20 \u30df\u30ca\n"
                                          "var name = 1\n"}});
    fs::copy_file(latin, tmp / "game/Fonts/latin.ttf");
    fs::copy_file(japanese, tmp / "game/Fonts/jp.ttf");
    const qltest::ProcessResult r = qlplay(tmp / "game", {"--check"});
    const std::vector<std::string> found = lines(r.out);
    ASSERT_EQ(found.size(), 1u) << r.out;
    EXPECT_EQ(
        found[0].rfind("Scripts/start.txt:4: error: font 'Fonts/latin.ttf' has no glyph for letters this "
                       "line shows (\u3053 \u3093 \u306b \u3061 \u306f)",
                       0),
        0u)
        << found[0];
    EXPECT_EQ(r.exitCode, 1);
}

TEST(Check, JsonLinesCarryTheSameFinding) {
    qltest::TempDir tmp;
    makeGame(tmp / "game", {{"start.txt", "bg room.png\nbgg \"a \\\"b\"\n"}});
    qltest::writeFile(tmp / "game/debug.txt", "the log of the last play\n");
    const qltest::ProcessResult r = qlplay(tmp / "game", {"--check", "--format", "json"});
    // The author reads the last play's log after a problem: a check does not replace it.
    EXPECT_EQ(qltest::readFile(tmp / "game/debug.txt"), "the log of the last play\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out,
              "{\"file\":\"Scripts/start.txt\",\"line\":2,\"severity\":\"error\",\"message\":\"'bgg' "
              "before a quote is neither a command nor a declared character (did you mean 'bg'?); declare a "
              "speaker with: character bgg 'Name'\"}\n");
}

TEST(Check, TheDemoHasNoErrorAndItsCommandsAreListed) {
    qltest::TempDir tmp;
    const fs::path game = tmp / "demo";
    const qltest::ProcessResult prepared = qltest::runProcess(
        {"/bin/bash", std::string(QUILLANE_SOURCE_DIR) + "/examples/demo/prepare.sh", game.string()},
        tmp.path());
    ASSERT_EQ(prepared.exitCode, 0) << prepared.err;
    const qltest::ProcessResult r = qlplay(game, {"--check"});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out.find(": error: "), std::string::npos) << r.out;

    // The vocabulary as this game's command file leaves it; a listing writes nothing into the game.
    makeGame(tmp / "renamed", {{"start.txt", "pause\n"}});
    const auto files = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(tmp / "renamed"))
            names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = files();
    const qltest::ProcessResult list = qlplay(tmp / "renamed", {"--commands"});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_EQ(files(), before);
    EXPECT_NE(list.out.find("\npause\t1+\t(renamed from wait)\n"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("bg\t2-4\n"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("\nscript_fin\t1\t"), std::string::npos) << list.out;
}

const char* const kGoodShader = "uniform sampler2D texture;\n"
                                "void main() { gl_FragColor = texture2D(texture, gl_TexCoord[0].xy); }\n";
const char* const kBadShader = "void main() { gl_FragColor = vec4(1.0) }\n"; // no semicolon

// A game using a shader that does not compile (line 2 and 4) and one that does (line 3).
void makeShaderGame(const fs::path& dir) {
    makeGame(dir,
             {{"start.txt", "cg a room.png 0 0 1\nshaderEffect a bad.frag 100\nshaderEffect a good.frag\n"
                            "shaderEffect a bad.frag\n"}});
    qltest::writeFile(dir / "Shaders/good.frag", kGoodShader);
    qltest::writeFile(dir / "Shaders/bad.frag", kBadShader);
}

// The check compiles the shaders the scripts use, as play would: a shader that does not compile is an error
// with the compiler's own message, once, at the first line that uses it. Without a display it says once
// that shaders were not compiled (a warning: the exit code stays 0).
TEST(Check, ShadersAreCompiledWithTheCompilersMessage) {
    qltest::TempDir tmp;
    makeShaderGame(tmp / "game");
    const qltest::ProcessResult r = qlplay(tmp / "game", {"--check"});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    std::vector<std::string> found = lines(r.out);
    ASSERT_EQ(found.size(), 1u) << r.out;
    const std::string head = "Scripts/start.txt:2: error: shader 'Shaders/bad.frag' does not compile: ";
    EXPECT_EQ(found[0].rfind(head, 0), 0u) << found[0];
    EXPECT_NE(found[0].find("error", head.size()), std::string::npos)
        << "the compiler's message: " << found[0];

    const qltest::ProcessResult blind =
        qltest::runProcess({"/usr/bin/env", "-u", "DISPLAY", qltest::binPath("qlplay").string(), "--game",
                            (tmp / "game").string(), "--check"},
                           tmp.path(), {}, 60000);
    EXPECT_EQ(blind.exitCode, 0) << blind.out << blind.err;
    found = lines(blind.out);
    ASSERT_EQ(found.size(), 1u) << blind.out;
    EXPECT_EQ(found[0].rfind("Scripts/start.txt:2: warning: shaders were not compiled (no display", 0), 0u)
        << found[0];
}

// In play the compiler's message is the error, with the script line (it was once reported as a file that
// could not be opened, the compiler's words only in a later line of the log).
TEST(StrictAutoplay, AShaderThatDoesNotCompileIsReportedWithTheCompilersMessage) {
    qltest::TempDir tmp;
    makeShaderGame(tmp / "game");
    const qltest::ProcessResult r = qlplay(tmp / "game", {"--autoplay", "--max-seconds", "30"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const std::string head = "script start.txt, line 2: ERROR. [ExecuteShaderEffect] the shader "
                             "Shaders/bad.frag does not compile: ";
    const size_t at = r.err.find(head);
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_NE(r.err.find("error", at + head.size()), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("could not be opened"), std::string::npos) << r.err;
}

TEST(StrictAutoplay, AMisspeltCommandFailsWithItsFileAndLine) {
    qltest::TempDir tmp;
    makeGame(tmp / "game", {{"start.txt", "bg room.png\nbgg room.png\n"}});
    const qltest::ProcessResult lenient = qlplay(tmp / "game", {"--autoplay", "--max-seconds", "30"});
    EXPECT_EQ(lenient.exitCode, 0) << lenient.err;
    const qltest::ProcessResult strict =
        qlplay(tmp / "game", {"--autoplay", "--strict", "--max-seconds", "30"});
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_NE(
        strict.err.find("script start.txt, line 2: WARNING. [ParseTokens] UNKNOWN or INVALID COMMAND:'bgg'"),
        std::string::npos)
        << strict.err;
}

} // namespace
