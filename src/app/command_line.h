// The game's command line. `spinnercity --help` is the player's: playing, checking, the window
// and the data folders. The developer tools are sub-commands of `dev`, listed apart
// (`spinnercity dev --help`), and their old spellings (`--bench crowd`, `--monkey SEED`,
// `--classes`, `--bake-navigation`) still run, unlisted, for the scripts and tests that use them.
//
// Options are added by section, each to its group of the help; a new player option goes into the
// section it belongs to.
#pragma once

#include <optional>
#include <string>

#include "app/runner.h"
#include "app/tools/crowd.h"

namespace CLI {
class App;
}

namespace sc::app {

struct CommandLine {
    enum class Action { Play, Check, Classes, BenchCrowd, BakeNavigation };
    Action action = Action::Play;
    RunOptions run;
    CrowdOptions crowd;
    std::string window;  // --window WIDTHxHEIGHT, read into run once all is parsed
};

// The groups of the player's help, in the order it shows them.
inline constexpr const char* kPlayingOptions = "Playing";
inline constexpr const char* kCheckingOptions = "Checking";
inline constexpr const char* kWindowOptions = "Window";
inline constexpr const char* kDataOptions = "Data";

// Every option and sub-command, bound to `into`.
void describeCommandLine(CLI::App& cli, CommandLine& into);

// Reads the command line into `into`. Returns the exit code when the program is to stop at once:
// 0 after --help or --version, 2 for anything it cannot take.
std::optional<int> parseCommandLine(int argc, const char* const* argv, CommandLine& into);

}  // namespace sc::app
