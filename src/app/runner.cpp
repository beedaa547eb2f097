#include "app/runner.h"

#include "app/script.h"
#include "app/autoplay.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "frame/vocabulary.h"
#include "host/scene/content.h"
#include "host/core/engine.h"
#include "host/stores/stores.h"

#ifdef SC_HAVE_DESKTOP
#include "app/desktop/desktop.h"
#endif

namespace sc::app {

namespace {

std::string dataDirFor(const RunOptions& o) {
    if (!o.dataDir.empty()) return o.dataDir;
    if (const char* d = std::getenv("SPINNERCITY_DATA_DIR"); d && *d) return d;
    return host::defaultDataDir();
}

}  // namespace

int run(const RunOptions& o) {
    host::EngineOptions eo;
    eo.frameTime = o.frameTime;
    eo.seed = o.seed;
    eo.dataDir = dataDirFor(o);
    eo.logFile = o.logFile;
    eo.logToStderr = o.verbose;
    eo.warnToStderr = true;
    if (!o.contentDir.empty()) eo.contentDir = o.contentDir;
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    eo.headless = o.headless || !display;

    host::Engine engine(eo);
    if (!engine.content().sceneExists(o.scene)) {
        std::cerr << "there is no scene \"" << o.scene << "\"\n";
        return 1;
    }
    if (!engine.loadScene(o.scene)) {
        return 1;  // the problems are on stderr already
    }
    Script script;
    if (!o.inputFile.empty()) {
        std::string error;
        if (!script.load(o.inputFile, error)) {
            std::cerr << error << '\n';
            return 1;
        }
    }
#ifdef SC_HAVE_DESKTOP
    if (!eo.headless) return runDesktop(engine, o, script);
#endif
    const long frames = o.frames < 0 ? 600 : o.frames;
    Autoplay bot(&std::cout);
    for (long f = 0; frames == 0 || f < frames; ++f) {
        script.apply(engine, f);
        if (o.autoplay) bot.step(engine);
        engine.frame(script.frameTime(o.frameTime));
        if (engine.quitRequested()) break;
        // The last level won: the bot's game is over.
        if (o.autoplay && !bot.outcomes().empty() && bot.outcomes().back().won &&
            bot.outcomes().back().level == scenes::Levels.back()) {
            std::cout << "the bot won the last level\n";
            break;
        }
    }
    std::cout << "ran " << engine.world().frameCount() << " frames, ended in scene " << engine.world().sceneName << '\n';
    return 0;
}

}  // namespace sc::app
