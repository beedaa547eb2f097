// spinnercity: the game. With a display it opens the window; without one (or with --headless) it
// runs the headless front end on a scene for a number of frames, optionally with scripted input
// or the autoplay bot; --check validates every scene and template and exits.
#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/crowd.h"
#include "app/paths.h"
#include "app/runner.h"
#include "host/scene/content.h"
#include "frame/schema.h"
#include "host/animation/animation.h"
#include "host/engine/engine.h"
#include "host/navigation/navmesh.h"
#include "host/physics/physics.h"
#include "host/sound/sound.h"
#include "render/figure.h"

int main(int argc, char** argv) {
    CLI::App cli{"Spinner City: a superhero action game in an open city."};
    cli.set_version_flag("--version", std::string("spinnercity ") + SC_VERSION, "print the version and exit");
    sc::app::RunOptions run;
    bool check = false;
    cli.add_flag("--headless", run.headless, "run without a window (the default where there is no display)");
    cli.add_option("--scene", run.scene, "the scene to start in")->capture_default_str();
    // Counts are plain digits: no sign, no fraction, nothing the parser would quietly wrap.
    auto wholeNumber = [](std::string what) {
        return CLI::Validator(
            [what](std::string& text) -> std::string {
                return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos && text.size() < 18
                           ? ""
                           : "expected " + what + ", 0 or more (not \"" + text + "\")";
            },
            "N");
    };
    cli.add_option("--frames", run.frames, "how many frames to run (headless default 600; 0: until the game quits)")
        ->check(wholeNumber("a number of frames"));
    // A frame of no time, of negative time or of no number at all has no meaning to the
    // simulation; more than a second a frame is not a frame rate.
    const CLI::Validator frameTime(
        [](std::string& text) -> std::string {
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0' || !std::isfinite(v) || v <= 0 || v > 1)
                return "expected seconds per frame above 0 and at most 1 (not \"" + text + "\")";
            return "";
        },
        "SECONDS in (0, 1]");
    cli.add_option("--dt", run.frameTime, "headless: seconds per frame")->capture_default_str()->check(frameTime);
    cli.add_option("--seed", run.seed, "seed of the random source")->capture_default_str()->check(wholeNumber("a seed"));
    cli.add_option("--data-dir", run.dataDir, "where preferences and saves live (default: $SPINNERCITY_DATA_DIR, else the XDG data dir)");
    cli.add_option("--content", run.contentDir, "the content folder (default: the installed one, else the source tree's)");
    cli.add_option("--input", run.inputFile, "play a file of scripted input (see README)");
    cli.add_option("--record", run.recordFile, "write what the player does to this file, for --input to replay");
    cli.add_option("--trace", run.traceFile, "write one JSON line per game event to this file");
    cli.add_option("--log-file", run.logFile, "append the whole log, with timestamps, to this file (a window otherwise writes "
                   "$XDG_STATE_HOME/spinnercity/spinnercity.log, keeping the last three runs)");
    cli.add_flag("--autoplay", run.autoplay, "headless: let the bot play");
    cli.add_option("--mixdown", run.mixdownFile, "headless: write the sound, mixed as the window would play it, to this WAV file");
    cli.add_option("--monkey", run.monkeySeed, "headless: a random player with this seed presses whatever it finds (soak runs)")
        ->check(wholeNumber("a seed"))
        ->each([&run](const std::string&) { run.monkey = true; });
    cli.add_flag("--verbose", run.verbose, "also print the game's own log lines on stderr (warnings always go there)");
    cli.add_option("--screenshot", run.screenshot, "window: write a PNG of the last frame to this file");
    std::string windowSize;
    cli.add_option("--window", windowSize, "window: open at this size, WIDTHxHEIGHT (default: as last left)")
        ->check([](const std::string& v) {
            int w = 0, h = 0;
            char x = 0, extra = 0;
            return std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &extra) == 3 && (x == 'x' || x == 'X') && w >= 320 &&
                           h >= 240 && w <= 16384 && h <= 16384
                       ? std::string()
                       : std::string("expected WIDTHxHEIGHT, at least 320x240");
        });
    cli.add_flag("--fullscreen", run.fullscreen, "window: start fullscreen (F11 or Alt+Enter toggles)");
    cli.add_flag("--fixed-frames", run.fixedFrames, "window: use --dt per frame instead of the clock");
    cli.add_option("--window-width", run.windowWidth, "window: width in pixels (as --window)")->check(CLI::Range(200, 8192));
    cli.add_option("--window-height", run.windowHeight, "window: height in pixels (as --window)")->check(CLI::Range(200, 8192));
    cli.add_flag("--check", check, "check every scene and template, then exit");
    bool bakeNavigation = false;
    cli.add_flag("--bake-navigation", bakeNavigation,
                 "build every scene's navigation mesh into the content folder's navmesh/, then exit");
    std::string bench;
    sc::app::CrowdOptions crowd;
    cli.add_option("--bench", bench, "time a workload instead of playing: crowd")->check(CLI::IsMember({"crowd"}));
    cli.add_option("--n", crowd.civilians, "bench: civilians in the crowd (a brawler for every ten)")->capture_default_str();
    cli.add_option("--warmup", crowd.warmupFrames, "bench: frames run before timing starts")->capture_default_str();
    cli.add_option("--threads", crowd.threads, "bench: physics worker threads (0: one fewer than the cores, at most 8)")->capture_default_str();
    cli.add_flag("--phases", crowd.phases, "bench: also print the mean milliseconds a frame of each phase");
    bool describe = false;
    cli.add_flag("--classes", describe, "list every behaviour class with the fields scenes set and its methods");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int rc = cli.exit(e);  // prints help, or what was wrong
        return rc == 0 ? 0 : 2;
    }

    if (!windowSize.empty()) std::sscanf(windowSize.c_str(), "%dx%d", &run.windowWidth, &run.windowHeight);
    if (!windowSize.empty() && !run.windowHeight) std::sscanf(windowSize.c_str(), "%dX%d", &run.windowWidth, &run.windowHeight);
    run.contentDir = sc::app::findContentDir(run.contentDir);
    if (run.contentDir.empty()) {
        std::cerr << "spinnercity: no content folder found beside the game; give one with --content\n";
        return 1;
    }

    if (describe) {
        for (auto& [name, cls] : sc::ClassRegistry::instance().all()) {
            std::cout << name << (cls.isStateHook ? " (state hook)" : "") << '\n';
            for (auto& f : cls.fields)
                if (f.sceneSet) std::cout << "  field " << f.name << (f.refKind.empty() ? "" : " -> " + f.refKind) << '\n';
            for (auto& m : cls.methods)
                std::cout << "  method " << m.name << (m.arg == sc::ArgType::Int ? "(int)" : m.arg == sc::ArgType::Placement ? "(placement)" : "()") << '\n';
        }
        return 0;
    }
    if (check) {
        sc::host::EngineOptions o;
        o.contentDir = run.contentDir;
        sc::host::Engine engine(o);
        auto problems = engine.content().checkAll();
        for (auto& p : sc::host::checkControllers(engine.content().dir())) problems.push_back(p);
        for (auto& p : sc::host::checkLayerFile(engine.content().dir() + "/layers.json")) problems.push_back(p);
        for (auto& p : sc::host::ClipLibrary::shared().checkAll(engine.content().dir())) problems.push_back(p);
        for (auto& p : sc::render::checkFigures(engine.content().dir())) problems.push_back(p);
        for (auto& p : problems) std::cerr << p << '\n';
        std::cout << (problems.empty() ? "content is sound" : std::to_string(problems.size()) + " problems") << " in "
                  << engine.content().dir() << '\n';
        return problems.empty() ? 0 : 1;
    }
    if (bakeNavigation) {
        sc::host::EngineOptions o;
        o.contentDir = run.contentDir;
        sc::host::Engine engine(o);  // for the templates the scenes name
        std::string problem;
        for (const std::string& line : sc::host::bakeNavMeshes(engine.content().dir(), "", problem)) std::cout << line << '\n';
        if (!problem.empty()) std::cerr << problem << '\n';
        return problem.empty() ? 0 : 1;
    }
    if (bench == "crowd") {
        if (run.frames > 0) crowd.frames = static_cast<int>(run.frames);
        return sc::app::runCrowdBench(crowd);
    }
    return sc::app::run(run);
}
