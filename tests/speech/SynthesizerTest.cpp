// The speech plug-in as the engine loads it, and the text it is given.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TestSupport.h"
#include "platform/Plugin.h"
#include "speech/SpeechText.h"
#include "speech/SynthPlugin.h"
#include "support/NHelper.h"

namespace {

using qle::speech::Synthesizer;

// Collected is the user data handed to collect: every sample received, how many pieces arrived,
// and when to ask the synthesizer to stop.
struct Collected {
    std::vector<int16_t> samples;
    size_t pieces = 0;
    // With stopAfter 2, collect returns true after the first piece (1 < 2) and false after the
    // second (2 < 2 fails).
    size_t stopAfter = 0; // 0: never
};

// collect is the sink passed to speak. Its return value tells the synthesizer whether to go on
// producing sound.
bool collect(void* user, const int16_t* samples, size_t count) {
    Collected& c = *static_cast<Collected*>(user);
    c.samples.insert(c.samples.end(), samples, samples + count);
    ++c.pieces;
    return c.stopAfter == 0 || c.pieces < c.stopAfter;
}

double rms(const std::vector<int16_t>& samples) {
    double sum = 0;
    for (const int16_t s : samples)
        sum += static_cast<double>(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size())) / 32768.0;
}

} // namespace

TEST(Synthesizer, SpeaksEnglishAndJapaneseInPiecesAndStopsWhenTheSinkSaysSo) {
    std::string error;
    const std::unique_ptr<Synthesizer> synth = qle::speech::createSynthesizer(error);
    ASSERT_TRUE(synth) << error;
    ASSERT_GE(synth->sampleRate(), 8000u);
    // The rate is held as a double so that samples.size() / second gives a length in seconds
    // rather than a truncated integer.
    const double second = synth->sampleRate();

    Collected english;
    ASSERT_TRUE(synth->speak("Good morning, this is a test.", "en", collect, &english, error)) << error;
    EXPECT_GT(english.samples.size() / second, 1.0) << "a sentence lasts more than a second";
    EXPECT_GT(english.pieces, 5u) << "handed over in pieces while made, not at the end";
    EXPECT_GT(rms(english.samples), 0.02);

    Collected japanese;
    // speakableText turns the wide Japanese line into the narrow string that speak takes.
    ASSERT_TRUE(synth->speak(qle::speech::speakableText(L"おはようございます。きょうはいいてんきですね。"),
                             "ja", collect, &japanese, error))
        << error;
    EXPECT_GT(japanese.samples.size() / second, 1.0);
    EXPECT_GT(rms(japanese.samples), 0.02);

    Collected cut;
    cut.stopAfter = 2;
    ASSERT_TRUE(
        synth->speak("A long line that is cut off after its second piece of sound, long before its end.",
                     "en", collect, &cut, error));
    EXPECT_EQ(cut.pieces, 2u) << "no piece after the sink said stop";

    Collected none;
    // An unknown language fails and names itself in error. The next call shows that the voice set
    // before the failure still speaks.
    EXPECT_FALSE(synth->speak("Hello.", "xx-no-such-voice", collect, &none, error));
    EXPECT_NE(error.find("no voice for 'xx-no-such-voice'"), std::string::npos) << error;
    ASSERT_TRUE(synth->speak("Hello.", "en", collect, &none, error)) << "the old voice is kept: " << error;
}

// espeak_Initialize, the library's older entry, ends the whole process when its voice data are missing.
TEST(Synthesizer, VoiceDataThatAreMissingOrEmptyAreAnErrorNotAnExit) {
    // dir starts empty, giving one folder that does not exist (dir / "none") and one that exists
    // but holds no voice data.
    qltest::TempDir dir;
    using Create = qle::speech::CreateSynthesizerFn;
    std::string failure;
    // The entry point itself, to hand it a data folder.
    const auto create = reinterpret_cast<Create>(qle::platform::openPlugin(
        qle::speech::kSpeechPluginName, qle::speech::kCreateSynthesizerSymbol, failure));
    ASSERT_TRUE(create) << failure;
    const std::pair<std::string, const char*> folders[] = {
        {(dir / "none").string(), "no voice data folder"},
        {dir.path().string(), "the voice data cannot be read"}};
    for (const auto& [folder, reason] : folders) {
        std::string error;
        std::unique_ptr<Synthesizer> synth(create(folder.c_str(), &error));
        EXPECT_FALSE(synth) << folder;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
    std::string error;
    // nullptr asks for the system's voice data.
    std::unique_ptr<Synthesizer> synth(create(nullptr, &error));
    EXPECT_TRUE(synth) << "the system's data still work after a failed start: " << error;
}

TEST(SpeechText, LanguageAndSpeakableText) {
    using qle::speech::languageOf;
    // "de" is the fallback passed in. Text with kana, kanji or half-width katakana is judged "ja",
    // even when Latin letters come first. Accented Latin text and empty text get the fallback.
    const struct {
        const wchar_t* text;
        const char* language;
    } languages[] = {
        {L"Hello there.", "de"}, {L"ひらがな", "ja"},         {L"カタカナ", "ja"},       {L"漢字", "ja"},
        {L"ﾊﾝｶｸ", "ja"},         {L"Mina. こんにちは", "ja"}, {L"Ça va? Ünïcödé", "de"}, {L"", "de"},
    };
    for (const auto& c : languages)
        EXPECT_EQ(languageOf(c.text, "de"), c.language) << qle::NHelper::ws2s(c.text);

    EXPECT_EQ(qle::speech::speakableText(L"  One\nline\t\tand\r\n\x3000 more  "), "One line and more");
    // A 100000-character line is cut to exactly kMaxSpokenChars.
    EXPECT_EQ(qle::speech::speakableText(std::wstring(100000, L'a')).size(), qle::speech::kMaxSpokenChars);
    for (const char* name : {"en", "en-gb", "pt_br", "ja"})
        EXPECT_TRUE(qle::speech::validLanguageName(name)) << name;
    // Each rejected name breaks a different rule: it is empty, a single letter, a path, contains a
    // space, or is too long.
    for (const char* name : {"", "e", "../../etc/passwd", "en gb", "a-very-long-language-name"})
        EXPECT_FALSE(qle::speech::validLanguageName(name)) << name;
}
