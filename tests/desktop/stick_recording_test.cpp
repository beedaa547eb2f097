// A player swinging the on-screen stick round and round at full deflection: the session is
// recorded and its recording replays headless to the same trace, event for event.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/desktop/events.h"
#include "app/runner.h"
#include "app/script.h"
#include "app/trace.h"
#include "host/engine/engine.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> lines(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

}  // namespace

TEST(StickRecording, FullCirclesAtFullDeflectionReplayToTheSameTrace) {
    const fs::path dir = fs::temp_directory_path() / ("sc-stick-recording-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    constexpr long kFrames = 600;
    {
        sc::host::EngineOptions eo;
        eo.dataDir = (dir / "live").string();
        sc::host::Engine engine(eo);
        sc::app::Trace trace;
        ASSERT_TRUE(trace.open(engine, (dir / "live.jsonl").string()));
        sc::app::InputRecording recording;
        ASSERT_TRUE(recording.open((dir / "recording.txt").string(), "a stick swung in circles"));
        ASSERT_TRUE(engine.loadScene("Level1"));
        sc::desktop::Stick stick;
        stick.centre = {180, 180, 0};
        stick.radius = 90;
        stick.held = true;
        for (long f = 0; f < kFrames; ++f) {
            // The finger runs a circle past the stick's rim, a turn every two seconds: the knob
            // stays at full deflection pointing every way in turn.
            const float a = static_cast<float>(f) * 0.0523599f;
            stick.move(stick.centre + sc::Vec3{std::cos(a), std::sin(a), 0} * 130.0f);
            stick.apply(engine.input());
            recording.capture(engine, engine.world().frameCount(), eo.frameTime);
            engine.frame(eo.frameTime);
        }
        trace.finish(engine);
    }
    sc::app::Script script;
    std::string error;
    ASSERT_TRUE(script.load((dir / "recording.txt").string(), error)) << error;

    sc::app::RunOptions replay;
    replay.headless = true;
    replay.scene = "Level1";
    replay.frames = kFrames;
    replay.dataDir = (dir / "replay").string();
    replay.inputFile = (dir / "recording.txt").string();
    replay.traceFile = (dir / "replay.jsonl").string();
    testing::internal::CaptureStdout();
    const int rc = sc::app::run(replay);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(rc, 0);
    const auto live = lines(dir / "live.jsonl"), replayed = lines(dir / "replay.jsonl");
    ASSERT_FALSE(live.empty());
    EXPECT_EQ(live.back(), replayed.back());
    EXPECT_EQ(live, replayed);
    fs::remove_all(dir);
}
