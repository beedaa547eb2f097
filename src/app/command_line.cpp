/*
 * Turns argv into a CommandLine by binding CLI11 options straight to its fields, so parsing itself
 * does the assigning. Validators refuse a bad value before it is stored, while the flags and
 * sub-commands that choose a mode set one shared `action` through callbacks. Each section's helper
 * adds its options to the same parser, and the sub-commands of `dev` hand options they don't know
 * up to it. A window size given in one piece is split last, after parsing has succeeded.
 */
#include "app/command_line.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sc::app {

namespace {

// Counts are plain digits: no sign, no fraction, nothing the parser would quietly wrap.
CLI::Validator wholeNumber(std::string what) {
    // CLI11 shows the text the lambda returns as the reason for refusal. The lambda holds `what`
    // by copy because the validator outlives this call.
    return CLI::Validator(
        [what](std::string& text) -> std::string {
            // At most 17 digits pass, well under the signed 64-bit limit of about 9.2e18. So "600"
            // and "007" pass, while "-1" and "1.5" fail on the sign and the point.
            return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos && text.size() < 18
                       ? ""
                       : "expected " + what + ", 0 or more (not \"" + text + "\")";
        },
        "N");
}

// A frame of no time, of negative time or of no number at all has no meaning to the simulation;
// more than a second a frame is not a frame rate.
const CLI::Validator kFrameTime(
    [](std::string& text) -> std::string {
        // strtod stops at the first character it can't use, so `end` must be at the terminator:
        // "0.016" passes and "0.016s" doesn't. It also reads "nan" and "inf" as numbers, and NaN
        // would slip through both range comparisons, hence the isfinite test.
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0' || !std::isfinite(v) || v <= 0 || v > 1)
            return "expected seconds per frame above 0 and at most 1 (not \"" + text + "\")";
        return "";
    },
    "SECONDS in (0, 1]");

bool readWindowSize(const std::string& v, int& w, int& h) {
    // The second %c is there to catch trailing text: "1280x720" fills three fields, "1280x720p"
    // four and "1280x" two, so only exactly three is a size. w and h may already be written when
    // this returns false.
    char x = 0, extra = 0;
    return std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &extra) == 3 && (x == 'x' || x == 'X');
}

void addPlaying(CLI::App& cli, CommandLine& c) {
    RunOptions& run = c.run;
    cli.add_option("--scene", run.scene, "the scene to start in")->capture_default_str()->group(kPlayingOptions);
    cli.add_flag("--headless", run.headless, "run without a window (the default where there is no display)")
        ->group(kPlayingOptions);
    cli.add_option("--frames", run.frames, "how many frames to run (headless default 600; 0: until the game quits)")
        ->check(wholeNumber("a number of frames"))
        ->group(kPlayingOptions);
    cli.add_option("--dt", run.frameTime, "headless: seconds per frame")->capture_default_str()->check(kFrameTime)->group(kPlayingOptions);
    cli.add_option("--seed", run.seed, "seed of the random source")->capture_default_str()->check(wholeNumber("a seed"))
        ->group(kPlayingOptions);
    cli.add_option("--input", run.inputFile, "play a file of scripted input (see README)")->group(kPlayingOptions);
    cli.add_option("--record", run.recordFile, "write what the player does to this file, for --input to replay")
        ->group(kPlayingOptions);
    cli.add_option("--trace", run.traceFile, "write one JSON line per game event to this file")->group(kPlayingOptions);
    cli.add_option("--mixdown", run.mixdownFile, "headless: write the sound, mixed as the window would play it, to this WAV file")
        ->group(kPlayingOptions);
    cli.add_flag("--autoplay", run.autoplay, "let the bot play")->group(kPlayingOptions);
    cli.add_flag("--verbose", run.verbose, "also print the game's own log lines on stderr (warnings always go there)")
        ->group(kPlayingOptions);
}

void addChecking(CLI::App& cli, CommandLine& c) {
    // `action` is a single field shared with the developer tools, so when several modes are asked
    // for, the callback that runs last decides.
    cli.add_flag_callback("--check", [&c] { c.action = CommandLine::Action::Check; }, "check every scene and template, then exit")
        ->group(kCheckingOptions);
}

void addWindow(CLI::App& cli, CommandLine& c) {
    RunOptions& run = c.run;
    // The text is stored as given and split after parsing, so it overrides --window-width and
    // --window-height wherever they stand: "--window 1280x720 --window-width 800" opens 1280 wide.
    cli.add_option("--window", c.window, "open at this size, WIDTHxHEIGHT (default: as last left)")
        ->check([](const std::string& v) {
            // These two are scratch values for the check and are dropped afterwards. "1280x720"
            // passes, "300x240" is too narrow, and either side above 16384 is refused.
            int w = 0, h = 0;
            return readWindowSize(v, w, h) && w >= 320 && h >= 240 && w <= 16384 && h <= 16384
                       ? std::string()
                       : std::string("expected WIDTHxHEIGHT, at least 320x240");
        })
        ->type_name("WxH")
        ->group(kWindowOptions);
    cli.add_flag("--fullscreen", run.fullscreen, "start fullscreen (F11 or Alt+Enter toggles)")->group(kWindowOptions);
    cli.add_option("--screenshot", run.screenshot, "write a PNG of the last frame to this file")->group(kWindowOptions);
    cli.add_flag("--fixed-frames", run.fixedFrames, "use --dt per frame instead of the clock")->group(kWindowOptions);
    cli.add_option("--window-width", run.windowWidth, "width in pixels (as --window)")->check(CLI::Range(200, 8192))
        ->group(kWindowOptions);
    cli.add_option("--window-height", run.windowHeight, "height in pixels (as --window)")->check(CLI::Range(200, 8192))
        ->group(kWindowOptions);
}

void addData(CLI::App& cli, CommandLine& c) {
    RunOptions& run = c.run;
    cli.add_option("--data-dir", run.dataDir, "keep progress, saves and settings in this folder (default: $SPINNERCITY_DATA_DIR, else "
                   "progress and saves in the XDG data dir, settings in the XDG config dir)")
        ->group(kDataOptions);
    cli.add_option("--content", run.contentDir, "the content folder (default: the installed one, else the source tree's)")
        ->group(kDataOptions);
    cli.add_option("--log-file", run.logFile,
                   "append the whole log, with timestamps, to this file (a window otherwise writes "
                   "$XDG_STATE_HOME/spinnercity/spinnercity.log, keeping the last three runs)")
        ->group(kDataOptions);
}

// Called twice, for `dev bench crowd` and for the top-level parser, both times bound to the same
// c.crowd, so either spelling fills the same fields.
void addCrowdOptions(CLI::App& cmd, CommandLine& c, const std::string& group) {
    CrowdOptions& crowd = c.crowd;
    cmd.add_option("--n", crowd.civilians, "civilians in the crowd (a brawler for every ten)")->capture_default_str()->group(group);
    cmd.add_option("--warmup", crowd.warmupFrames, "frames run before timing starts")->capture_default_str()->group(group);
    cmd.add_option("--threads", crowd.threads, "physics worker threads (0: one fewer than the cores, at most 8)")->capture_default_str()->group(group);
    cmd.add_flag("--phases", crowd.phases, "also print the mean milliseconds a frame of each phase")->group(group);
}

// The developer's tools, under `dev`. Options of the game itself (--frames, --seed, ...) may
// follow a tool's name: they fall through to the game's.
void addDeveloperTools(CLI::App& cli, CommandLine& c) {
    CLI::App* dev = cli.add_subcommand("dev", "developer tools: benchmarks, the monkey, baking navigation, the class list (dev --help)");
    // Exactly one tool must follow, so a bare `dev` is an error. An option climbs one level at a
    // time, so each level needs its own fallthrough: in `dev bench crowd --seed 7`, --seed passes
    // crowd, bench and dev before the game's parser takes it.
    dev->fallthrough()->require_subcommand(1);
    CLI::App* bench = dev->add_subcommand("bench", "time a workload instead of playing");
    bench->fallthrough()->require_subcommand(1);
    CLI::App* crowd = bench->add_subcommand(
        "crowd", "civilians on character controllers, brawlers and the hero; prints the mean and 95th percentile frame time");
    crowd->fallthrough()->callback([&c] { c.action = CommandLine::Action::BenchCrowd; });
    addCrowdOptions(*crowd, c, "Options");
    CLI::App* monkey = dev->add_subcommand("monkey", "a seeded random player presses whatever it finds, headless (soak runs)");
    monkey->fallthrough();
    // With no dashes in its name this is a positional argument, as in `dev monkey 42`.
    monkey->add_option("seed", c.run.monkeySeed, "its seed")->required()->check(wholeNumber("a seed"));
    // Runs only when the sub-command was given. The seed alone doesn't start the monkey; this flag
    // does.
    monkey->callback([&c] {
        c.run.monkey = true;
        c.run.headless = true;
    });
    CLI::App* bake = dev->add_subcommand("bake-navigation", "build every scene's navigation mesh into the content folder's navmesh/");
    bake->fallthrough()->callback([&c] { c.action = CommandLine::Action::BakeNavigation; });
    CLI::App* classes = dev->add_subcommand("classes", "list every behaviour class with the fields scenes set and its methods");
    classes->fallthrough()->callback([&c] { c.action = CommandLine::Action::Classes; });

    // The old spellings, kept for the scripts and tests that use them; not in the help.
    const std::string hidden;
    // The value is ignored because the IsMember check lets nothing but "crowd" through.
    cli.add_option_function<std::string>(
           "--bench", [&c](const std::string&) { c.action = CommandLine::Action::BenchCrowd; }, "as `dev bench crowd`")
        ->check(CLI::IsMember({"crowd"}))
        ->group(hidden);
    addCrowdOptions(cli, c, hidden);
    // Writes the same seed field as the sub-command. The flag is raised for a given value, and
    // headless is left as it was.
    cli.add_option("--monkey", c.run.monkeySeed, "as `dev monkey SEED`")
        ->check(wholeNumber("a seed"))
        ->each([&c](const std::string&) { c.run.monkey = true; })
        ->group(hidden);
    cli.add_flag_callback("--bake-navigation", [&c] { c.action = CommandLine::Action::BakeNavigation; },
                          "as `dev bake-navigation`")
        ->group(hidden);
    cli.add_flag_callback("--classes", [&c] { c.action = CommandLine::Action::Classes; }, "as `dev classes`")->group(hidden);
}

}  // namespace

// Options and callbacks keep references into `into`, so it must stay alive and in place until
// `cli` has finished parsing.
void describeCommandLine(CLI::App& cli, CommandLine& into) {
    cli.set_version_flag("--version", std::string("spinnercity ") + SC_VERSION, "print the version and exit");
    addPlaying(cli, into);
    addChecking(cli, into);
    addWindow(cli, into);
    addData(cli, into);
    addDeveloperTools(cli, into);
}

std::optional<int> parseCommandLine(int argc, const char* const* argv, CommandLine& into) {
    CLI::App cli{"Spinner City: a superhero action game in an open city."};
    describeCommandLine(cli, into);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version also arrive here as exceptions, for which exit() returns 0. Its
        // various non-zero codes are folded into 2, so callers see one code for a bad command
        // line.
        const int rc = cli.exit(e);  // prints the help, or what was wrong
        return rc == 0 ? 0 : 2;
    }
    // The size in one goes over the size in two.
    if (!into.window.empty()) readWindowSize(into.window, into.run.windowWidth, into.run.windowHeight);
    // No value means carry on and run `action`, which is not the same as an exit code of 0.
    return std::nullopt;
}

}  // namespace sc::app
