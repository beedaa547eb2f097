// The headless front end and the choice between it and the window.
#pragma once

#include <cstdint>
#include <string>

namespace sc::app {

struct RunOptions {
    bool headless = false;
    std::string scene = "MainMenu";
    long frames = 600;
    float frameTime = 1.0f / 60.0f;
    std::uint64_t seed = 1;
    std::string dataDir;
    std::string contentDir;
    std::string inputFile;
    std::string logFile;
    bool autoplay = false;
    bool verbose = false;
};

int run(const RunOptions& options);

}  // namespace sc::app
