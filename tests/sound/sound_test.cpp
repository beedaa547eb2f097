// Sound on the headless engine: clips from recipes and WAV files, one-shots that overlap, the
// music source, the listener pause and the player's master mute.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "frame/frame.h"
#include "host/engine/engine.h"
#include "host/sound/sound.h"

using namespace sc;
namespace fs = std::filesystem;

namespace {

// The folder name joins the process id with the running test's name, so test processes running
// side by side and different tests of one process get folders of their own. It must be made inside
// a test, since current_test_info() is null outside one. Two of them in the same test would share
// one folder, and the first to go would delete the other's files.
struct TempDir {
    fs::path dir = fs::temp_directory_path() / ("sc-sound-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempDir() { fs::create_directories(dir); }
    ~TempDir() { fs::remove_all(dir); }
};

// Runs a recipe through the synthesiser under the fixed file name sounds/x.json and hands back
// what it complained about. The text must be well-formed JSON, because a parse error throws before
// the synthesiser sees it.
std::vector<std::string> recipeProblems(const std::string& text) {
    std::vector<std::string> problems;
    auto clip = host::synthesiseClip("x", nlohmann::json::parse(text), "sounds/x.json", problems);
    // A clip comes back exactly when there are no problems, so both a silent refusal and a
    // complaint beside a finished clip fail here. EXPECT is used because ASSERT returns from the
    // function without a value, which a function returning a list cannot do.
    EXPECT_EQ(clip == nullptr, !problems.empty());
    return problems;
}

// A scene with a sound player: a source on its own object, and a music object that starts
// switched off, as the audio manager's scenes have them.
constexpr const char* kScene = R"({"objects": [
    {"name": "Sounds", "components": [{"kind": "AudioSource"}]},
    {"name": "Music", "active": false, "components": [
        {"kind": "AudioSource", "clip": "music", "playOnEnable": true, "loop": true}]}
]})";

// Loads the scene above afresh for each test. The two source pointers belong to that first load,
// so a test that loads the scene again looks its objects up by path instead of using them, while
// the sound system is kept across loads. A failed ASSERT in SetUp keeps the test body from running
// on null pointers.
struct SoundScene : ::testing::Test {
    host::Engine engine;
    AudioSource* sounds = nullptr;
    AudioSource* music = nullptr;
    host::SoundSystem* system = nullptr;
    void SetUp() override {
        ASSERT_TRUE(engine.loadSceneText(kScene));
        sounds = scene::findByPath("/Sounds")->getComponent<AudioSource>();
        // The lookup by path also finds objects that are switched off, which the music object is
        // at this point.
        music = scene::findByPath("/Music")->getComponent<AudioSource>();
        system = host::SoundSystem::current();
        ASSERT_NE(system, nullptr);
    }
    // Gives the latest request told to the recorder, heard or not. At least one must have been
    // told, since back() on an empty list is undefined.
    const host::Recorder::Sound& last() { return engine.recorder().sounds.back(); }
};

}  // namespace

TEST(SoundRecipes, BrokenRecipesSayWhereAndWhat) {
    struct Case {
        const char* recipe;
        const char* expected;  // part of the first problem
    };
    // The first case spells out the whole message with its file name, the others only the path
    // inside the recipe and the start of the complaint. List positions count from zero, so the bad
    // note H2, second in its list, is reported at /layers/0/notes/1.
    const Case cases[] = {
        {R"({"layers": []})", "sounds/x.json: /layers: expected a list of at least one layer"},
        {R"({"layers": [{"wave": "hum", "length": 1}]})", "/layers/0/wave: expected one of sine"},
        {R"({"layers": [{"wave": "sine"}]})", "/layers/0/length: expected a length in seconds"},
        {R"({"layers": [{"wave": "sine", "length": "long"}]})", "/layers/0/length: expected a number"},
        {R"({"layers": [{"wave": "sine", "length": 0.1, "from": -5}]})", "/layers/0/from: expected a number from 1 to 20000"},
        {R"({"layers": [{"wave": "sine", "length": 0.1, "pitch": 3}]})", "/layers/0/pitch: unknown setting"},
        {R"({"volume": 1, "layers": [{"wave": "sine", "length": 0.1}]})", "/volume: unknown setting"},
        {R"({"layers": [{"wave": "square", "notes": ["C5", "H2"]}]})", "/layers/0/notes/1: expected a note"},
        {R"({"layers": [{"wave": "square", "notes": ["C9"]}]})", "/layers/0/notes/0: expected an octave"},
        {R"({"layers": [{"wave": "square", "notes": ["C5:0"]}]})", "/layers/0/notes/0: expected a beat count"},
    };
    for (auto& c : cases) {
        auto problems = recipeProblems(c.recipe);
        // ASSERT rather than EXPECT, because the next line takes the front of the list, which must
        // not be empty.
        ASSERT_FALSE(problems.empty()) << c.recipe;
        EXPECT_NE(problems.front().find(c.expected), std::string::npos) << c.recipe << "\n  gave: " << problems.front();
    }
}

TEST(SoundRecipes, LengthComesFromLayersNotesOrTheGivenSeconds) {
    struct Case {
        const char* recipe;
        float seconds;
    };
    // The first clip ends with its latest layer: 0.2 + 0.3 = 0.5 s, past the other layer's 0.1 s.
    // In the second a note or rest without a count lasts one beat, so 1 + 1 + 2 = 4 beats of 0.25
    // s make 1 s. In the third the given 2 s win over a layer of only 0.5 s, so the clip is longer
    // than its sound.
    const Case cases[] = {
        {R"({"layers": [{"wave": "sine", "length": 0.1}, {"wave": "noise", "start": 0.2, "length": 0.3}]})", 0.5f},
        {R"({"layers": [{"wave": "square", "notes": ["C5", "-", "E5:2"], "beat": 0.25}]})", 1.0f},
        {R"({"seconds": 2, "layers": [{"wave": "triangle", "length": 0.5}]})", 2.0f},
    };
    for (auto& c : cases) {
        std::vector<std::string> problems;
        auto clip = host::synthesiseClip("x", nlohmann::json::parse(c.recipe), "x.json", problems);
        ASSERT_NE(clip, nullptr) << c.recipe << (problems.empty() ? "" : problems.front());
        EXPECT_NEAR(clip->seconds(), c.seconds, 1e-3) << c.recipe;
    }
}

// The layers ask for far more than full level with a gain of 4 each, and have no attack or
// release, so that no ramp rounds off the edges of the square and nearly every sample of the note
// should sit at the ceiling.
TEST(SoundRecipes, LoudLayersAreScaledToTheCeilingNotClippedAndARestIsSilent) {
    std::vector<std::string> problems;
    // Two full square waves in phase would sum to 2: the clip keeps the square's shape at -1 dBFS.
    auto clip = host::synthesiseClip(
        "x", nlohmann::json::parse(R"({"gain": 1, "layers": [
            {"wave": "square", "notes": ["A4", "-"], "beat": 0.5, "gain": 4, "attack": 0, "release": 0},
            {"wave": "square", "notes": ["A4", "-"], "beat": 0.5, "gain": 4, "attack": 0, "release": 0}]})"),
        "x.json", problems);
    ASSERT_NE(clip, nullptr);
    const auto& s = clip->samples();
    float restLoudest = 0;
    int atCeiling = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The small allowance covers float rounding in the scaling and nothing more.
        ASSERT_LE(std::abs(s[i]), host::kPeakCeiling + 1e-6f);
        // Two entries of half a second each split the clip evenly: the note A4 fills the first
        // half of the samples and the rest fills the second. The comparison adds 1 for each sample
        // within 0.0001 of the ceiling, on either side of zero.
        if (i < s.size() / 2) atCeiling += std::abs(std::abs(s[i]) - host::kPeakCeiling) < 1e-4f;
        else restLoudest = std::max(restLoudest, std::abs(s[i]));
    }
    // More than half the samples less 4 means that at most three samples of the note may miss the
    // ceiling, which leaves room for its edges but not for a changed waveform.
    EXPECT_GT(atCeiling, static_cast<int>(s.size() / 2) - 4) << "a square stays square";
    EXPECT_EQ(restLoudest, 0.0f);
    // Half the gain, half the peak.
    auto quiet = host::synthesiseClip(
        "q", nlohmann::json::parse(R"({"gain": 0.5, "layers": [{"wave": "sine", "length": 0.2, "gain": 3}]})"), "q.json", problems);
    ASSERT_NE(quiet, nullptr);
    // The layer's gain of 3 does not show in the result: the layers are brought to the ceiling
    // first and the recipe's own gain of 0.5 then sets the peak at half of it.
    EXPECT_NEAR(host::peakOf(quiet->samples()), host::kPeakCeiling * 0.5f, 1e-4f);
}

// A recipe with a panned layer is stereo, that layer louder on its side; one without stays mono.
TEST(SoundRecipes, APannedLayerMakesAStereoClipLouderOnItsSide) {
    std::vector<std::string> problems;
    auto stereo = host::synthesiseClip("s", nlohmann::json::parse(R"({"layers": [
        {"wave": "sine", "length": 0.5, "from": 220, "pan": 0.8},
        {"wave": "sine", "length": 0.5, "from": 330, "gain": 0.2}]})"), "s.json", problems);
    ASSERT_NE(stereo, nullptr) << (problems.empty() ? "" : problems.front());
    ASSERT_EQ(stereo->channels(), 2);
    // A stereo clip holds two samples for every moment, so its length must be counted in left and
    // right pairs. Counting single samples would give 1 s here.
    EXPECT_NEAR(stereo->seconds(), 0.5f, 1e-3f);
    double left = 0, right = 0;
    const auto& s = stereo->samples();
    // Samples alternate left and right, so pair f sits at f * 2 and f * 2 + 1. The squares are
    // summed to compare energy, and four times the energy corresponds to twice the amplitude.
    for (std::size_t f = 0; f < s.size() / 2; ++f) left += s[f * 2] * s[f * 2], right += s[f * 2 + 1] * s[f * 2 + 1];
    EXPECT_GT(right, 4 * left);
    EXPECT_GT(left, 0.0) << "the centred layer is in both";
    EXPECT_LE(host::peakOf(s), host::kPeakCeiling + 1e-6f);
    auto mono = host::synthesiseClip("m", nlohmann::json::parse(R"({"layers": [{"wave": "sine", "length": 0.5}]})"),
                                     "m.json", problems);
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(mono->channels(), 1);
    // Both recipes are sound but for one value: a pan outside the accepted range and a group name
    // that is not known. Each must be refused with a problem, not quietly replaced by a default.
    EXPECT_FALSE(recipeProblems(R"({"layers": [{"wave": "sine", "length": 0.1, "pan": 2}]})").empty());
    EXPECT_FALSE(recipeProblems(R"({"group": "noise", "layers": [{"wave": "sine", "length": 0.1}]})").empty());
}

// Every shipped clip, measured: it peaks at -1 dBFS or below, and it is not silent.
TEST(SoundRecipes, EveryShippedClipPeaksAtMinusOneDecibelOrBelow) {
    const std::string dir = SC_CONTENT_DIR;
    int measured = 0;
    for (auto& f : std::filesystem::directory_iterator(dir + "/sounds")) {
        // The library is asked by bare name, so the extension is dropped, and every file in the
        // folder has to load as a clip.
        const std::string name = f.path().stem().string();
        const host::SoundClip* clip = host::ClipLibrary::shared().find(dir, name);
        ASSERT_NE(clip, nullptr) << name;
        const float peak = host::peakOf(clip->samples());
        // The floor of 1e-9 keeps the logarithm away from zero. A wholly silent clip comes out at
        // -180 dBFS and fails the -30 check below, instead of giving minus infinity.
        const float dbfs = 20 * std::log10(std::max(peak, 1e-9f));
        EXPECT_LE(dbfs, -1.0f + 1e-4f) << name << " peaks at " << dbfs << " dBFS";
        EXPECT_GT(dbfs, -30.0f) << name << " is all but silent";
        ++measured;
    }
    // Without this count an empty folder would pass, since the loop would have nothing to check.
    EXPECT_GT(measured, 10);
}

TEST(SoundRecipes, EveryShippedClipIsMadeAndTheGameFindsItsSounds) {
    const std::string dir = SC_CONTENT_DIR;
    auto problems = host::ClipLibrary::shared().checkAll(dir);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    // The one-shots the scenes and the behaviours name: a name played but missing is silence.
    for (const char* name : {"click", "click2", "punch", "hurt", "shot", "death", "fanfare", "fail", "tick", "jump",
                             "land", "takeoff", "landing", "swing", "swing_kick", "throw", "rage", "prop_hit",
                             "car_hit", "crate_break", "bus_doors", "ui_press", "ui_focus", "magic1", "magic6", "magic12",
                             "magic16"}) {
        const host::SoundClip* clip = host::ClipLibrary::shared().find(dir, name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_GT(clip->seconds(), 0.01f) << name;
        // Bounds for one-shots: long enough to be heard at all, short enough not to hang on after
        // the event that set them off. Longer pieces belong in the music list below.
        EXPECT_LT(clip->seconds(), 3.0f) << name;
    }
    for (int n = 1; n <= 12; ++n) EXPECT_NE(host::ClipLibrary::shared().find(dir, "magic" + std::to_string(n)), nullptr) << n;
    // The music: a minute and more before it comes round, in stereo, in the music group.
    for (const char* name : {"menu_theme", "music", "music_streets", "music_giant"}) {
        const host::SoundClip* clip = host::ClipLibrary::shared().find(dir, name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_GE(clip->seconds(), 60.0f) << name;
        EXPECT_EQ(clip->channels(), 2) << name;
        EXPECT_EQ(clip->group, host::SoundGroup::Music) << name;
    }
}

TEST(SoundRecipes, ClipNamesStayInsideTheSoundsFolder) {
    host::Engine engine;
    // A name that yields no clip gives null, not an error, and playOneShot takes null and does
    // nothing, so a missing sound does not stop the game.
    EXPECT_EQ(audio::clip("../scenes/MainMenu"), nullptr);
    EXPECT_EQ(audio::clip(""), nullptr);
    EXPECT_EQ(audio::clip("no-such-sound"), nullptr);
    // This compares pointers: the second request must return the very same clip object, not an
    // equal copy.
    EXPECT_EQ(audio::clip("click"), audio::clip("click")) << "a clip is made once and shared";
}

TEST(SoundWav, StereoSixteenBitIsMixedToMono) {
    TempDir tmp;
    fs::create_directories(tmp.dir / "sounds");
    // 4 frames, left/right: (+max, +max) (-max, -max) (+max, -max) (0, 0) at 8000 Hz.
    const std::int16_t frames[] = {32767, 32767, -32768, -32768, 32767, -32768, 0, 0};
    // These two copy a number's bytes as they lie in memory, which is the order a WAV file needs
    // on a little-endian machine.
    auto put32 = [](std::ofstream& f, std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [](std::ofstream& f, std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    {
        // The braces around this stream close the file before the library reads it. Without them
        // the last bytes could still be sitting in the buffer.
        std::ofstream f(tmp.dir / "sounds" / "beep.wav", std::ios::binary);
        f.write("RIFF", 4);
        // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
        // the data header make 36, and the 16 bytes of samples bring it to 52.
        put32(f, 36 + sizeof frames);
        f.write("WAVEfmt ", 8);
        put32(f, 16);
        // The format fields in order: PCM, 2 channels, 8000 frames a second, 32000 bytes a second,
        // 4 bytes a frame, 16 bits a sample. The rates and sizes must agree with one another.
        put16(f, 1);
        put16(f, 2);
        put32(f, 8000);
        put32(f, 8000 * 4);
        put16(f, 4);
        put16(f, 16);
        f.write("data", 4);
        put32(f, sizeof frames);
        f.write(reinterpret_cast<const char*>(frames), sizeof frames);
    }
    const host::SoundClip* clip = host::ClipLibrary::shared().find(tmp.dir.string(), "beep");
    ASSERT_NE(clip, nullptr);
    // The clip keeps the file's own rate and is not resampled on loading.
    EXPECT_EQ(clip->sampleRate(), 8000);
    ASSERT_EQ(clip->samples().size(), 4u);
    EXPECT_NEAR(clip->samples()[0], 1.0f, 1e-3);
    EXPECT_NEAR(clip->samples()[1], -1.0f, 1e-3);
    // Opposite sides cancel: the mean of 32767 and -32768 is -0.5, next to nothing on a scale of
    // 32768.
    EXPECT_NEAR(clip->samples()[2], 0.0f, 1e-3);
    EXPECT_NEAR(clip->seconds(), 4.0f / 8000, 1e-6);

    std::ofstream(tmp.dir / "sounds" / "junk.wav") << "not a wave";
    // A lookup gives only null for a broken file. The reason comes from checkAll, which reads the
    // whole folder and reports junk.wav alone, beep.wav being good.
    EXPECT_EQ(host::ClipLibrary::shared().find(tmp.dir.string(), "junk"), nullptr);
    auto problems = host::ClipLibrary::shared().checkAll(tmp.dir.string());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("junk.wav: /: expected a RIFF WAVE file"), std::string::npos);
}

namespace {
// Writes the low byte first whatever the machine: 8000 is 0x1F40, so 4 bytes give 40 1F 00 00. The
// count must not exceed 4, because shifting a 32-bit number by 32 or more is undefined.
std::string le(std::uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}
// The size written is separate from the body, which lets a test declare a length the file does not
// hold. No padding byte is added after an odd body.
std::string chunk(const std::string& id, const std::string& body, std::uint32_t size) { return id + le(size, 4) + body; }
std::string chunk(const std::string& id, const std::string& body) { return chunk(id, body, static_cast<std::uint32_t>(body.size())); }
// Builds a format chunk with its derived fields worked out from the others. A rate of -1 turns
// into 0xFFFFFFFF when written, about 4.29 GHz, which is how the impossible rate below is made.
std::string fmt(int format, int channels, int rate, int bits) {
    return chunk("fmt ", le(format, 2) + le(channels, 2) + le(rate, 4) + le(rate * channels * bits / 8, 4) +
                             le(channels * bits / 8, 2) + le(bits, 2));
}
// The outer size is honest here, covering WAVE and the chunks, so the lies are all in the chunks
// themselves.
std::string riff(const std::string& chunks) { return "RIFF" + le(static_cast<std::uint32_t>(4 + chunks.size()), 4) + "WAVE" + chunks; }
}  // namespace

// Whatever a WAV file holds, the reader loads it or tells one line naming the chunk at fault, and
// always comes back: chunk sizes are the file's to lie about.
TEST(SoundWav, BadFilesTellOneLineAndNeverHang) {
    const std::string tone = std::string(400, '\x40');
    // Sizes near 2^32 are there for the arithmetic: 0xFFFFFFF8 plus the 8 bytes of a chunk header
    // is 0 in 32 bits, and 0xFFFFFFFF rounded up to an even size is 0 too, so a reader that let
    // them wrap could stand on the same chunk for ever. In the last case 121000 one-byte samples
    // at 1000 Hz last 121 s, one more than allowed.
    const struct Case {
        const char* what;
        std::string bytes;
        std::string problem;  // after "PATH: "; empty when the clip loads
    } cases[] = {
        {"too short for a header", "RIFF\x04\0\0\0WAV", "/: expected a RIFF WAVE file"},
        {"a chunk a few bytes short of 4 GiB", riff(chunk("LIST", "", 0xFFFFFFF8u) + fmt(1, 1, 8000, 8) + chunk("data", tone)),
         "/fmt : expected PCM samples"},
        {"odd sizes near the top wrap nothing", riff(fmt(1, 1, 8000, 8) + chunk("junk", "", 0xFFFFFFFFu)), "/data: expected a data chunk"},
        {"a data chunk claiming more than is there", riff(fmt(1, 1, 8000, 8) + chunk("data", tone, 0xFFFFFFF8u)), ""},
        {"12-bit samples", riff(fmt(1, 1, 8000, 12) + chunk("data", tone)), "/fmt : expected PCM samples"},
        {"no channels", riff(fmt(1, 0, 8000, 8) + chunk("data", tone)), "/fmt : expected 1 to 8 channels"},
        {"a rate of 4 GHz", riff(fmt(1, 1, -1, 8) + chunk("data", tone)), "/fmt : expected 1 to 8 channels"},
        {"no data chunk", riff(fmt(1, 1, 8000, 8)), "/data: expected a data chunk"},
        {"longer than a clip may last", riff(fmt(1, 1, 1000, 8) + chunk("data", std::string(121000, '\x40'))),
         "/data: expected a clip of at most 120 seconds"},
    };
    TempDir tmp;
    for (const Case& c : cases) {
        const fs::path file = tmp.dir / "x.wav";
        // One path is emptied and rewritten for every case. The stream is a temporary that closes
        // at the end of this statement, so the loader sees the whole file.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        std::vector<std::string> problems;
        auto clip = host::loadWavClip("x", file.string(), problems);
        if (c.problem.empty()) {
            ASSERT_NE(clip, nullptr) << c.what << ": " << ::testing::PrintToString(problems);
            // At one byte a sample in one channel, samples and bytes match: the false length is
            // cut down to the 400 bytes that are really there.
            EXPECT_EQ(clip->samples().size(), tone.size()) << c.what;
            continue;
        }
        EXPECT_EQ(clip, nullptr) << c.what;
        ASSERT_EQ(problems.size(), 1u) << c.what << ": " << ::testing::PrintToString(problems);
        // Searching backwards from position 0 can only match at the very start, so this asks
        // whether the problem begins with the file's path and the expected text.
        EXPECT_EQ(problems[0].rfind(file.string() + ": " + c.problem, 0), 0u) << c.what << ": " << problems[0];
    }
    // A FIFO under the name would block a plain open for ever.
    const fs::path fifo = tmp.dir / "fifo.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> problems;
    EXPECT_EQ(host::loadWavClip("fifo", fifo.string(), problems), nullptr);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], fifo.string() + ": /: expected a WAV file (it is not a regular file)");
}

TEST_F(SoundScene, TheSameClipTwiceInAFrameIsOneVoiceAndTheCapStealsTheOldest) {
    ClipRef death = audio::clip("death");
    sounds->playOneShot(death);
    sounds->playOneShot(death);
    // The recorder counts requests and the sound system counts voices, so two requests in one
    // frame are told twice but sound once.
    EXPECT_EQ(engine.recorder().countSound("death"), 2) << "every request is still told";
    ASSERT_EQ(system->voices().size(), 1u) << "one frame, one voice: a doubled sum would clip";
    const int first = system->voices().front().id;
    engine.frames(3);
    sounds->playOneShot(death);  // a later frame overlaps the first
    ASSERT_EQ(system->voices().size(), 2u);
    // Voices are listed oldest first, and the older one is further into the clip.
    EXPECT_GT(system->voices()[0].position, system->voices()[1].position);
    // Nothing has been stopped up to here, so the list taken after the loop holds stolen voices
    // alone.
    EXPECT_TRUE(system->takeStopped().empty());

    const int cap = dynamic_cast<const host::SoundClip*>(death)->voiceCap;
    // Each sound needs a frame of its own, or the requests would merge into one voice. Two voices
    // are playing already, so cap more make cap + 2 and two must go. That count relies on the
    // death clip outlasting all these frames, so that no voice ends by itself.
    for (int i = 0; i < cap; ++i) {
        engine.frame();
        sounds->playOneShot(death);
    }
    EXPECT_EQ(static_cast<int>(system->voices().size()), cap);
    const std::vector<int> stolen = system->takeStopped();
    ASSERT_EQ(stolen.size(), 2u);
    EXPECT_EQ(stolen.front(), first) << "the oldest goes first";
    EXPECT_TRUE(last().audible);
}

TEST_F(SoundScene, AOneShotEndsAfterItsLengthOfRealTimeEvenWhileTheGameIsPaused) {
    time::setScale(0);
    const float length = audio::clip("click")->seconds();
    sounds->playOneShot(audio::clip("click"));
    engine.frame();
    EXPECT_TRUE(sounds->isPlaying());
    // The extra 0.05 s carries the run past the end of the clip instead of stopping right on it.
    // With the time scale at 0 only real time can bring the clip to its end.
    engine.runFor(length + 0.05f);
    EXPECT_FALSE(sounds->isPlaying());
    EXPECT_TRUE(system->voices().empty());
}

TEST_F(SoundScene, AClipShorterThanAFrameIsStillThereWhenTheFrameEnds) {
    // The window mixes what plays after each frame; a tick must not come and go unseen.
    ASSERT_LT(audio::clip("tick")->seconds(), engine.options().frameTime);
    engine.frame();
    sounds->playOneShot(audio::clip("tick"));
    // By the end of this frame the clip has run its length, yet the voice is still listed, and
    // only the next frame drops it. Removing it as soon as its time was up would leave nothing to
    // mix.
    engine.frame();
    EXPECT_TRUE(sounds->isPlaying());
    engine.frame();
    EXPECT_FALSE(sounds->isPlaying());
}

TEST_F(SoundScene, NothingPlaysWithoutAClipOrOnASwitchedOffSource) {
    sounds->playOneShot(nullptr);
    sounds->setEnabled(false);
    sounds->playOneShot(audio::clip("shot"));
    // These requests are not even told to the recorder, unlike sounds made under a pause or a
    // mute, which are told as inaudible.
    EXPECT_TRUE(engine.recorder().sounds.empty());
    EXPECT_TRUE(system->voices().empty());
}

TEST_F(SoundScene, MusicStartsOnActivationAndStopsOnDeactivation) {
    EXPECT_FALSE(music->isPlaying());
    // Switching the object on starts its source at once, with no frame needed in between.
    music->gameObject().setActive(true);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(engine.recorder().countSound("music"), 1);
    // One second more than the clip's length takes the loop past its end and round again. The
    // count of 2 further down also shows that coming round is not told as a new start.
    engine.runFor(audio::clip("music")->seconds() + 1);  // a loop does not run out
    EXPECT_TRUE(music->isPlaying());
    music->gameObject().setActive(false);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(system->voices().empty());
    music->gameObject().setActive(true);
    EXPECT_EQ(engine.recorder().countSound("music"), 2) << "each activation starts the music again";
}

TEST_F(SoundScene, PlayRestartsTheSourcesOwnClipWhileOneShotsGoOn) {
    music->gameObject().setActive(true);
    sounds->clip = audio::clip("fanfare");
    sounds->play();
    sounds->playOneShot(audio::clip("death"));
    engine.frames(5);
    sounds->play();
    ASSERT_EQ(system->voices().size(), 3u);  // the music, the death and the restarted fanfare
    // The five frames before the second play() moved the first fanfare on, so a position of zero
    // on the newest voice means it was replaced and begun again.
    EXPECT_EQ(system->voices().back().position, 0.0);
    sounds->stop();
    // isPlaying() covers a source's one-shots as well as its own clip, so stop() has ended the
    // death sound along with the fanfare.
    EXPECT_FALSE(sounds->isPlaying());
    EXPECT_TRUE(music->isPlaying()) << "stopping one source leaves the others";
}

TEST_F(SoundScene, ListenerPauseSilencesHoldsPlaybackAndOutlivesASceneLoad) {
    music->gameObject().setActive(true);
    engine.frames(10);
    const double heldAt = system->voices().front().position;
    audio::setListenerPaused(true);
    sounds->playOneShot(audio::clip("punch"));
    sounds->playOneShot(audio::clip("punch"));
    EXPECT_EQ(engine.recorder().countSound("punch"), 2);
    EXPECT_FALSE(last().audible);
    engine.frames(30);
    ASSERT_EQ(system->voices().size(), 1u) << "one-shots during the pause are silence, not queued";
    // The comparison is exact on purpose: a held voice does not advance at all over the 30 frames.
    EXPECT_EQ(system->voices().front().position, heldAt);

    // The pause belongs to the listener and not to the scene, so a load leaves it on. The
    // fixture's source pointers are from the old scene, which is why the new one is found by path.
    ASSERT_TRUE(engine.loadSceneText(kScene));
    EXPECT_TRUE(audio::listenerPaused());
    scene::findByPath("/Sounds")->getComponent<AudioSource>()->playOneShot(audio::clip("shot"));
    EXPECT_FALSE(last().audible);

    audio::setListenerPaused(false);
    scene::findByPath("/Sounds")->getComponent<AudioSource>()->playOneShot(audio::clip("shot"));
    EXPECT_TRUE(last().audible);
}

// The next scene's music, when it is the same piece, goes on from where the last one was.
TEST_F(SoundScene, TheSamePieceInTheNextSceneGoesOnWhereItWas) {
    music->gameObject().setActive(true);
    engine.runFor(2);
    const double was = system->voices().front().position;
    ASSERT_GT(was, 1.5);
    ASSERT_TRUE(engine.loadSceneText(kScene));
    // No frame runs between the load and this start, so the piece is picked up where it stopped.
    // After the 2 s gap further down it counts as a new start, at zero.
    scene::findByPath("/Music")->setActive(true);
    ASSERT_EQ(system->voices().size(), 1u);
    EXPECT_NEAR(system->voices().front().position, was, 0.1);
    // Another piece, or the same one long after, starts from its top.
    ASSERT_TRUE(engine.loadSceneText(kScene));
    engine.runFor(2);
    scene::findByPath("/Music")->setActive(true);
    EXPECT_EQ(system->voices().front().position, 0.0);
}

TEST_F(SoundScene, MusicStartedDuringThePauseWaitsAndPlaysWhenItEnds) {
    audio::setListenerPaused(true);
    music->gameObject().setActive(true);
    engine.frames(10);
    // Music is treated differently from one-shots here: it gets a voice that waits at zero, where
    // a one-shot asked for during the pause gets none.
    ASSERT_TRUE(music->isPlaying());
    EXPECT_EQ(system->voices().front().position, 0.0);
    audio::setListenerPaused(false);
    engine.frames(10);
    EXPECT_GT(system->voices().front().position, 0.0);
}

TEST(SoundMute, TheSavedSettingMutesAndThePauseDoesNotUnmute) {
    // Declared before the engines so that it is destroyed after them, and the saved settings stay
    // on disk for as long as either engine lives.
    TempDir data;
    host::EngineOptions o;
    o.dataDir = data.dir.string();
    {
        // The inner scope ends the first engine before the second is built on the same folder, so
        // the mute found there has come from the saved settings.
        host::Engine first(o);
        EXPECT_FALSE(audio::masterMuted()) << "a new player hears sound";
        prefs::setInt("sound", 0);
    }
    host::Engine engine(o);
    EXPECT_TRUE(audio::masterMuted());
    ASSERT_TRUE(engine.loadSceneText(kScene));
    auto* src = scene::findByPath("/Sounds")->getComponent<AudioSource>();
    audio::setListenerPaused(true);
    // Pause and mute are separate switches: ending the pause must leave the player's mute as it
    // was.
    audio::setListenerPaused(false);
    EXPECT_TRUE(audio::masterMuted());
    src->playOneShot(audio::clip("click"));
    EXPECT_FALSE(engine.recorder().sounds.back().audible);
    EXPECT_TRUE(src->isPlaying()) << "muted sounds still run their course, unheard";

    audio::setMasterMuted(false);
    src->playOneShot(audio::clip("click"));
    EXPECT_TRUE(engine.recorder().sounds.back().audible);
}
