// The trace and the recordings as a tester uses them: a run through the shipped scenes writes
// its events, and a recorded session replays to the same end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/runner.h"
#include "app/script.h"
#include "host/engine/engine.h"

namespace fs = std::filesystem;

namespace {

// The folder name joins the process id and the running test's name, so two tests, or two runs at
// once, do not write over each other's files. Build it only inside a test body:
// current_test_info() is null outside one. The destructor deletes the folder with its contents, so
// read the trace and recording files while the Scratch is alive.
struct Scratch {
    fs::path dir = fs::temp_directory_path() / ("sc-trace-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Scratch() { fs::create_directories(dir); }
    ~Scratch() { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // The ofstream is a temporary that dies at the end of its statement, which flushes and closes
    // the file before its path is returned. A reader given that path therefore finds the whole
    // text.
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name) << text;
        return path(name);
    }
};

// Parses one JSON object per line, in file order, which the tests rely on when they compare
// sequences. A malformed or blank line makes parse throw and fails the test; a file that cannot be
// opened just gives an empty list, so callers have to check for events themselves.
std::vector<nlohmann::json> readTrace(const std::string& path) {
    std::vector<nlohmann::json> events;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) events.push_back(nlohmann::json::parse(line));
    return events;
}

// A missing file gives an empty string and no error, so a search in the result fails instead.
std::string readFile(const std::string& path) {
    std::stringstream s;
    s << std::ifstream(path).rdbuf();
    return s.str();
}

// Runs the headless front end as the command line would, quietly.
int runHeadless(sc::app::RunOptions o) {
    // The options are a copy, so the caller's own set stays as it was and can be reused for a
    // second run.
    o.headless = true;
    // Each capture needs its matching GetCapturedStdout, as gtest allows only one at a time; the
    // captured text is thrown away.
    testing::internal::CaptureStdout();
    const int rc = sc::app::run(o);
    testing::internal::GetCapturedStdout();
    return rc;
}

}  // namespace

// Four clicks at frames 5, 10, 20 and 80 drive the menus, then a single pass over the trace
// gathers what they caused. The scene names are compared as a whole list, so an extra, missing or
// reordered load fails; the flags only ask that an event occurred at some point.
TEST(Trace, MenuFlowShowsScenesSoundsAddressesTextsAndStoreWrites) {
    Scratch s;
    sc::app::RunOptions o;
    o.scene = "MainMenu";
    o.frames = 120;
    o.dataDir = s.path("data");
    o.traceFile = s.path("trace.jsonl");
    o.inputFile = s.write("input.txt",
                          "5 click /Canvas/PrivacyPanel/Accept\n"
                          "10 click /Canvas/PlayButton\n"
                          "20 click /Canvas/PlayNow\n"
                          "80 click /Canvas/Levels/Level1/Button\n");
    ASSERT_EQ(runHeadless(o), 0);
    auto events = readTrace(o.traceFile);
    ASSERT_FALSE(events.empty());

    std::vector<std::string> scenes;
    bool clicked = false, storeOpened = false, titleShown = false, consentSaved = false, levelStored = false;
    for (auto& e : events) {
        ASSERT_TRUE(e.contains("frame") && e.contains("time") && e.contains("event")) << e.dump();
        const std::string kind = e["event"];
        if (kind == "scene") scenes.push_back(e["name"]);
        if (kind == "sound" && e["clip"] == "click") clicked = true;
        if (kind == "url" && e["address"].get<std::string>().find("com.Brambleton.Vaxnor") != std::string::npos)
            storeOpened = true;
        // Despite the flag's name, a text event on whatever object below /Canvas/ is enough.
        if (kind == "text" && e["path"].get<std::string>().rfind("/Canvas/", 0) == 0) titleShown = true;
        // The consent must go to the store called "save", while the level key below is accepted
        // from whichever store reports it.
        if (kind == "pref" && e["store"] == "save" && e["key"] == "OkPrivacy") consentSaved = true;
        if (kind == "pref" && e["key"] == "leveltoloadz" && e["value"] == "Level1") levelStored = true;
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"MainMenu", "GamePromo", "Level_selection"}));
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(storeOpened);
    EXPECT_TRUE(titleShown);
    EXPECT_TRUE(consentSaved);
    EXPECT_TRUE(levelStored);
    // The last line says where the run ended.
    EXPECT_EQ(events.back()["event"], "end");
    // The click on Level1 at frame 80 stores the choice but loads nothing by frame 120, so the run
    // still ends in the selection.
    EXPECT_EQ(events.back()["scene"], "Level_selection");
    EXPECT_EQ(events.back()["frame"], 120);
}

TEST(Trace, LevelLostOnTimeOutWithItsGameTime) {
    Scratch s;
    sc::app::RunOptions o;
    o.scene = "Level1";
    o.frameTime = 0.1f;
    o.frames = 3000;  // 300 s of play: longer than the first level's countdown
    o.dataDir = s.path("data");
    o.traceFile = s.path("trace.jsonl");
    ASSERT_EQ(runHeadless(o), 0);
    int losses = 0;
    // Stays at -1 when no loss is traced, which fails the check for more than 10 seconds below.
    double at = -1;
    bool frozen = false;
    for (auto& e : readTrace(o.traceFile)) {
        if (e["event"] == "lost") ++losses, at = e["levelTime"];
        // Counts only a freeze traced after the loss, since losses is still 0 for earlier events.
        if (e["event"] == "timescale" && e["scale"] == 0.0 && losses == 1) frozen = true;
    }
    EXPECT_EQ(losses, 1);  // once, though the lost level keeps running
    EXPECT_GT(at, 10.0);
    EXPECT_TRUE(frozen);
}

// A session played with keys, the stick and the screen is recorded, and replaying the recording
// (with the same seed and fresh preferences) ends in the same place with the same events.
TEST(Recording, ReplaysToTheSameEnd) {
    Scratch s;
    sc::app::RunOptions play;
    play.scene = "Level1";
    play.frames = 400;
    play.dataDir = s.path("first");
    play.traceFile = s.path("first.jsonl");
    play.recordFile = s.path("recording.txt");
    play.inputFile = s.write("input.txt",
                             "0 axis Vertical 1\n"
                             "30 axis Horizontal 0.5\n"
                             "60 key x down\n"
                             "70 key x up\n"
                             "90 click /Canvas/Controls/JumpButton\n"
                             "120 axis Horizontal -1\n"
                             "150 pointer 640 360 down\n"
                             "152 pointer 700 380 move\n"
                             "155 pointer 700 380 up\n"
                             "160 zoom 1\n"
                             "3.5s dt 0.02\n"
                             "200 axis Vertical 0\n"
                             "220 click /Canvas/Controls/SpinnerButton\n");
    ASSERT_EQ(runHeadless(play), 0);

    // Scene, frame count and the other options carry over from the first run; just the files below
    // change.
    sc::app::RunOptions replay = play;
    // A fresh folder keeps preferences saved by the first run from steering the second.
    replay.dataDir = s.path("second");
    replay.traceFile = s.path("second.jsonl");
    // Without this the replay would record into the very file it reads its input from.
    replay.recordFile.clear();
    replay.inputFile = play.recordFile;
    ASSERT_EQ(runHeadless(replay), 0);

    const std::string recording = readFile(play.recordFile);
    EXPECT_NE(recording.find("key x down"), std::string::npos);
    EXPECT_NE(recording.find("160 zoom 1"), std::string::npos);
    // The float nearest 0.02 is about 0.01999999955, which nine significant digits write as
    // 0.0199999996. Nine digits are enough for a float to read back as exactly the same value; the
    // shorter 0.02 would show that digits had been dropped.
    EXPECT_NE(recording.find("dt 0.0199999996"), std::string::npos);
    const auto first = readTrace(play.traceFile), second = readTrace(replay.traceFile);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.back(), second.back());
    // Two runs in which the input did nothing would also match, so the hero must end at a place
    // where |x| + |z| exceeds 1.
    EXPECT_GT(std::abs(first.back()["heroZ"].get<double>()) + std::abs(first.back()["heroX"].get<double>()), 1.0)
        << "the hero should have walked somewhere";
    EXPECT_EQ(first, second);
}

// Whatever reached the game's input is written as a line the strict reader takes back, and
// reads back as the same float wherever the reader's range allows it.
TEST(Recording, WritesOnlyValuesTheReaderAccepts) {
    // The nearest floats just outside the range, about 1.00000012 and -1.00000012: the smallest
    // overshoot that must still come back as 1 or -1.
    const float up = std::nextafter(1.0f, 2.0f), down = std::nextafter(-1.0f, -2.0f);
    // About 0.7071, a value with no short decimal form, so it tests the digits written.
    const float diagonal = sc::Vec3{1, 1, 0}.normalized().x;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Values within -1 to 1 must return bit for bit, tiny ones and negative zero included. Those
    // outside return as the nearer limit, so 1e30 gives 1 and minus infinity gives -1, while NaN
    // gives 0.
    struct Case {
        float value, readBack;
    } cases[] = {
        {1, 1}, {-1, -1}, {up, 1}, {down, -1},
        {std::nextafter(1.0f, 0.0f), std::nextafter(1.0f, 0.0f)},
        {std::nextafter(-1.0f, 0.0f), std::nextafter(-1.0f, 0.0f)},
        {diagonal, diagonal}, {-diagonal, -diagonal},
        {1e-45f, 1e-45f}, {-1e-38f, -1e-38f}, {-0.0f, -0.0f},
        {1e30f, 1}, {nan, 0}, {-inf, -1},
    };
    Scratch s;
    for (const Case& c : cases) {
        const std::string file = s.path("recording.txt");
        {
            // The inner block destroys the recording and its engine before the script loads the
            // file, so reading never overlaps writing.
            sc::host::Engine live;
            sc::app::InputRecording recording;
            ASSERT_TRUE(recording.open(file, "values at the limits"));
            // A first value, so that every case (zero among them) is a change worth a line.
            live.input().setAxis("Horizontal", 0.25f);
            recording.capture(live, 0, 1.0f / 60);
            live.input().setAxis("Horizontal", c.value);
            // One recorded line cannot carry 250 notches, so the amount has to be split over
            // several lines that add up again when frame 1 is replayed.
            live.input().addZoom(250);
            recording.capture(live, 1, 1.0f / 60);
        }
        sc::app::Script script;
        std::string error;
        ASSERT_TRUE(script.load(file, error)) << c.value << ": " << error;
        sc::host::Engine replay;
        script.apply(replay, 1);
        const float got = replay.input().axis("Horizontal");
        EXPECT_EQ(got, c.readBack) << c.value;
        // Equality treats -0.0 and 0.0 as the same, so the sign needs its own check. It also
        // demands that NaN comes back as positive zero.
        EXPECT_EQ(std::signbit(got), std::signbit(c.readBack)) << c.value;
        EXPECT_EQ(replay.input().zoom(), 250) << "a wheel of more than one line's notches";
    }
}

TEST(Script, RejectsMalformedLinesWithTheirNumber) {
    // The expected error doubles as the verdict: an empty one means the text must parse. Otherwise
    // it names the file and the line counted from 1, so the bad second line of a two-line text
    // gives "t.txt:2:".
    struct Case {
        const char* text;
        const char* error;  // empty: accepted
    } cases[] = {
        {"# only a comment\n\n10 key x down\n", ""},
        {"2.5s axis Horizontal 1\n", ""},
        {"10\n", "t.txt:1:"},
        {"0 key x down\nten key x up\n", "t.txt:2:"},
        {"-3 key x down\n", "t.txt:1:"},
        {"1.5x key x down\n", "t.txt:1:"},
    };
    for (auto& c : cases) {
        sc::app::Script script;
        std::string error;
        const bool ok = script.parse(c.text, "t.txt", error);
        EXPECT_EQ(ok, std::string(c.error).empty()) << c.text;
        // Tests for a prefix only, leaving the wording after the line number free. An empty prefix
        // matches everything, so accepted texts put no condition on the error string.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
    }
}
