#include "app/runner.h"

#include "app/tools/monkey.h"

#include "app/script.h"
#include "app/tools/autoplay.h"
#include "app/trace.h"
#include "host/core/output_file.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "frame/vocabulary.h"
#include "host/scene/content.h"
#include "host/engine/engine.h"
#include "host/stores/stores.h"

#ifdef SC_HAVE_DESKTOP
#include "app/desktop/desktop.h"
#include "app/desktop/mixer.h"
#endif

namespace sc::app {

namespace {

std::string dataDirFor(const RunOptions& o) {
    if (!o.dataDir.empty()) return o.dataDir;
    // A variable that is set but empty counts as not set.
    if (const char* d = std::getenv("SPINNERCITY_DATA_DIR"); d && *d) return d;
    return host::defaultDataDir();
}

// The player's own folders, unless a data folder was named: then everything stays in it.
bool playersOwnFolders(const RunOptions& o) {
    const char* d = std::getenv("SPINNERCITY_DATA_DIR");
    return o.dataDir.empty() && !(d && *d) && !o.monkey;
}

}  // namespace

void rotateLogs(const std::string& path, int keep) {
    namespace fs = std::filesystem;
    std::error_code ec;
    auto older = [&](int n) { return n == 0 ? path : path + "." + std::to_string(n); };
    fs::remove(older(keep - 1), ec);
    for (int n = keep - 2; n >= 0; --n)
        if (fs::exists(older(n), ec)) fs::rename(older(n), older(n + 1), ec);
    fs::create_directories(fs::path(path).parent_path(), ec);
}

namespace {

// How a recording began, so that its replay can begin the same way.
std::string recordingHeader(const RunOptions& o) {
    return std::string("spinnercity ") + SC_VERSION + " recording; replay with: --headless --scene " + o.scene +
           " --seed " + std::to_string(o.seed) + " --input FILE (from the same preferences)";
}

}  // namespace

int run(const RunOptions& o) {
    host::EngineOptions eo;
    eo.frameTime = o.frameTime;
    eo.seed = o.seed;
    // The monkey never plays with the player's own progress: it gets a folder of its own.
    eo.dataDir = o.monkey && o.dataDir.empty() ? std::string() : dataDirFor(o);
    eo.logFile = o.logFile;
    if (playersOwnFolders(o)) eo.configDir = host::defaultConfigDir();
    eo.logToStderr = o.verbose;
    eo.warnToStderr = true;
    if (!o.contentDir.empty()) eo.contentDir = o.contentDir;
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    eo.headless = o.headless || !display;
    // A game started from the desktop leaves its log for a bug report, the last three runs.
    if (eo.logFile.empty() && !eo.headless && playersOwnFolders(o)) {
        eo.logFile = host::defaultStateDir() + "/spinnercity.log";
        rotateLogs(eo.logFile, 3);
    }

    // The script is read whole before anything runs: a mistake in it stops the run here.
    Script script;
    if (!o.inputFile.empty()) {
        std::string error;
        if (!script.load(o.inputFile, error)) {
            std::cerr << error << '\n';
            return 2;
        }
    }
    host::Engine engine(eo);
    if (!o.logFile.empty() && engine.logFileFailed()) return 1;  // told on stderr by the engine
    if (eo.logFile != o.logFile) engine.log(std::string("spinnercity ") + SC_VERSION + " started, data in " + dataDirFor(o));
    Trace trace;
    if (!o.traceFile.empty() && !trace.open(engine, o.traceFile)) {
        std::cerr << "spinnercity: " << o.traceFile << ": cannot be written (" << trace.error() << ")\n";
        return 1;
    }
    InputRecording recording;
    if (!o.recordFile.empty() && !recording.open(o.recordFile, recordingHeader(o))) {
        std::cerr << "spinnercity: " << o.recordFile << ": cannot be written (" << recording.error() << ")\n";
        return 1;
    }
    if (std::string why; !o.screenshot.empty() && !host::outputPathUsable(o.screenshot, why)) {
        std::cerr << "spinnercity: " << o.screenshot << ": cannot be written (" << why << ")\n";
        return 1;
    }
    // A file asked for that did not get all it should have is a failed run, told once already.
    auto outputsHeld = [&] {
        const bool traced = trace.finish(engine), recorded = recording.close();
        return traced && recorded && !engine.logFileFailed();
    };
    // The bot tells of the scenes and levels itself.
    if (eo.headless) tellStory(engine, std::cout, o.autoplay || o.monkey ? Story::ProgressOnly : Story::Whole);
    if (!engine.content().sceneExists(o.scene)) {
        std::cerr << "there is no scene \"" << o.scene << "\"\n";
        return 1;
    }
    if (!engine.loadScene(o.scene)) {
        return 1;  // the problems are on stderr already
    }
#ifdef SC_HAVE_DESKTOP
    if (!eo.headless) {
        const int rc = runDesktop(engine, o, script, recording);
        return outputsHeld() ? rc : (rc ? rc : 1);
    }
#endif
    const long frames = o.frames < 0 ? 600 : o.frames;
#ifdef SC_HAVE_DESKTOP
    desktop::MixdownFile mixdown;
    if (!o.mixdownFile.empty() && !mixdown.open(o.mixdownFile)) {
        std::cerr << o.mixdownFile << ": cannot be written\n";
        return 1;
    }
#endif
    Autoplay bot(&std::cout);
    Monkey monkey(o.monkeySeed);
    const double startMb = residentMb();
    for (long f = 0; frames == 0 || f < frames; ++f) {
        const long frame = engine.world().frameCount();
        script.apply(engine, frame);
        if (o.autoplay) bot.step(engine);
        if (o.monkey) {
            monkey.step(engine);
            if (f > 0 && f % 100000 == 0) {
                // What a leak would show first: objects kept across loads pile up as roots.
                std::printf("monkey: frame %ld in %s, %zu root objects, %zu objects, %zu calls waiting, resident memory %.1f MB\n", f,
                            engine.world().sceneName.c_str(), engine.world().roots().size(), engine.world().objectCount(),
                            engine.world().pendingCalls(), residentMb());
                std::fflush(stdout);
            }
        }
        const float dt = script.frameTime(o.frameTime);
        recording.capture(engine, frame, dt);
        engine.frame(dt);
#ifdef SC_HAVE_DESKTOP
        if (!o.mixdownFile.empty()) mixdown.frame(engine, dt);
#endif
        if (engine.quitRequested() && !o.monkey) break;
        // The last level won: the bot's game is over.
        if (o.autoplay && !bot.outcomes().empty() && bot.outcomes().back().won &&
            bot.outcomes().back().level == scenes::Levels.back()) {
            std::cout << "the bot won the last level\n";
            break;
        }
    }
    const bool held = outputsHeld();
#ifdef SC_HAVE_DESKTOP
    if (!o.mixdownFile.empty()) mixdown.finish(std::cout);
#endif
    if (o.monkey)
        std::printf("monkey %llu: %ld presses, %ld scenes, resident memory %.1f MB at the start, %.1f MB at the end\n",
                    static_cast<unsigned long long>(o.monkeySeed), monkey.presses(), monkey.scenesSeen(), startMb, residentMb());
    std::cout << "ran " << engine.world().frameCount() << " frames, ended in scene " << engine.world().sceneName << '\n';
    return held ? 0 : 1;
}

}  // namespace sc::app
