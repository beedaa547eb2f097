// The headless front end and the choice between it and the window.
#pragma once

#include <cstdint>
#include <string>

namespace sc::app {

struct RunOptions {
    bool headless = false;
    std::string scene = "MainMenu";
    long frames = -1;  // headless: 600 unless given; window: until closed
    float frameTime = 1.0f / 60.0f;
    std::uint64_t seed = 1;
    std::string dataDir;
    std::string contentDir;
    std::string inputFile;
    std::string recordFile;  // what the player does, as a script for --input
    std::string traceFile;   // one JSON line per game event
    std::string logFile;
    std::string mixdownFile;  // headless: the mix, rendered offline, as a WAV file
    bool autoplay = false;
    bool monkey = false;  // headless: the seeded random player (app/monkey.h)
    std::uint64_t monkeySeed = 0;
    bool verbose = false;  // the game's own log lines on stderr; warnings go there anyway
    // Window only: a PNG of the last frame, and fixed frame times (for screenshots in tests).
    std::string screenshot;
    int windowWidth = 0, windowHeight = 0;  // --window WxH; 0: as the player left it
    bool fullscreen = false;
    bool fixedFrames = false;
};

int run(const RunOptions& options);

// Before a run writes `path` afresh: the last `keep - 1` runs' logs move one place back
// (path.1, path.2, ...) and the oldest goes.
void rotateLogs(const std::string& path, int keep);

}  // namespace sc::app
