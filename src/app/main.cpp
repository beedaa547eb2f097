// spinnercity: the game. With a display it opens the window; without one (or with --headless) it
// runs the headless front end on a scene for a number of frames, optionally with scripted input
// or the autoplay bot; --check validates every scene and template and exits. The developer tools
// (`spinnercity dev ...`) come from the tools library.
#include <iostream>

#include "app/command_line.h"
#include "app/paths.h"
#include "app/runner.h"
#include "app/tools/bake_navigation.h"
#include "app/tools/classes.h"
#include "app/tools/crowd.h"
#include "app/check.h"

int main(int argc, char** argv) {
    sc::app::CommandLine cl;
    if (auto exit = sc::app::parseCommandLine(argc, argv, cl)) return *exit;
    sc::app::RunOptions& run = cl.run;
    run.contentDir = sc::app::findContentDir(run.contentDir);
    if (run.contentDir.empty()) {
        std::cerr << "spinnercity: no content folder found beside the game; give one with --content\n";
        return 1;
    }
    switch (cl.action) {
    case sc::app::CommandLine::Action::Classes:
        sc::app::listClasses(std::cout);
        return 0;
    case sc::app::CommandLine::Action::Check:
        return sc::app::checkContent(run.contentDir, std::cout, std::cerr);
    case sc::app::CommandLine::Action::BakeNavigation:
        return sc::app::bakeNavigation(run.contentDir, std::cout, std::cerr);
    case sc::app::CommandLine::Action::BenchCrowd:
        if (run.frames > 0) cl.crowd.frames = static_cast<int>(run.frames);
        return sc::app::runCrowdBench(cl.crowd);
    case sc::app::CommandLine::Action::Play:
        break;
    }
    return sc::app::run(run);
}
