#include "app/runner.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "host/scene/content.h"
#include "host/core/engine.h"
#include "host/stores/stores.h"

#ifdef SC_HAVE_DESKTOP
#include "app/desktop/desktop.h"
#endif

namespace sc::app {

namespace {

// Scripted input, one command per line, each at a frame number or, written "2.5s", at a game
// time in seconds:
//   <frame> axis <name> <value>     <frame> key <name> down|up
//   <frame> click <path>            <frame> touch <path>
//   <frame> pointer <x> <y> down|up
// Lines starting with # are comments.
struct Script {
    struct Line {
        long frame = -1;
        double at = -1;  // game seconds, when given that way
        std::string verb, a, b, c;
    };
    std::vector<Line> lines;

    bool load(const std::string& path, std::string& error) {
        std::ifstream in(path);
        if (!in) {
            error = path + ": cannot be read";
            return false;
        }
        std::string text;
        int n = 0;
        while (std::getline(in, text)) {
            ++n;
            if (text.empty() || text[0] == '#') continue;
            std::istringstream s(text);
            Line l;
            std::string when;
            bool ok = static_cast<bool>(s >> when >> l.verb);
            if (ok && !when.empty() && when.back() == 's') l.at = std::strtod(when.c_str(), nullptr);
            else if (ok) {
                char* end = nullptr;
                l.frame = std::strtol(when.c_str(), &end, 10);
                ok = end && *end == '\0';
            }
            if (!ok) {
                error = path + ":" + std::to_string(n) + ": expected \"<frame> <command> ...\"";
                return false;
            }
            s >> l.a >> l.b >> l.c;
            lines.push_back(l);
        }
        return true;
    }

    void apply(host::Engine& e, long frame) {
        const double now = e.world().now();
        for (auto& l : lines) {
            if (l.verb.empty()) continue;  // done
            if (l.at >= 0 ? l.at > now + 1e-9 : l.frame > frame) continue;
            if (l.verb == "axis") e.input().setAxis(l.a, std::strtof(l.b.c_str(), nullptr));
            else if (l.verb == "key") e.input().setKey(l.a, l.b != "up");
            else if (l.verb == "click") e.click(l.a);
            else if (l.verb == "touch") e.touch(l.a);
            else if (l.verb == "pointer") {
                e.input().setPointer({std::strtof(l.a.c_str(), nullptr), std::strtof(l.b.c_str(), nullptr), 0});
                e.input().setPointerButton(0, l.c != "up");
            } else e.log("input script: unknown command " + l.verb);
            l.verb.clear();
        }
    }
};

std::string dataDirFor(const RunOptions& o) {
    if (!o.dataDir.empty()) return o.dataDir;
    if (const char* d = std::getenv("SPINNERCITY_DATA_DIR"); d && *d) return d;
    return host::defaultDataDir();
}

}  // namespace

// The autoplay bot (autoplay.cpp): one step of play before each frame.
void autoplayStep(host::Engine& engine);

int run(const RunOptions& o) {
    host::EngineOptions eo;
    eo.frameTime = o.frameTime;
    eo.seed = o.seed;
    eo.dataDir = dataDirFor(o);
    eo.logFile = o.logFile;
    eo.logToStderr = true;
    if (!o.contentDir.empty()) eo.contentDir = o.contentDir;
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    eo.headless = o.headless || !display;

    host::Engine engine(eo);
    if (!engine.content().sceneExists(o.scene)) {
        std::cerr << "there is no scene \"" << o.scene << "\"\n";
        return 1;
    }
    if (!engine.loadScene(o.scene)) {
        for (auto& l : engine.recorder().logs) std::cerr << l << '\n';
        return 1;
    }
#ifdef SC_HAVE_DESKTOP
    if (!eo.headless) return runDesktop(engine, o);
#endif
    Script script;
    if (!o.inputFile.empty()) {
        std::string error;
        if (!script.load(o.inputFile, error)) {
            std::cerr << error << '\n';
            return 1;
        }
    }
    const long frames = o.frames < 0 ? 600 : o.frames;
    for (long f = 0; frames == 0 || f < frames; ++f) {
        script.apply(engine, f);
        if (o.autoplay) autoplayStep(engine);
        engine.frame();
        if (engine.quitRequested()) break;
    }
    std::cout << "ran " << engine.world().frameCount() << " frames, ended in scene " << engine.world().sceneName << '\n';
    return 0;
}

}  // namespace sc::app
