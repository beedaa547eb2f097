/*
 * Starts an engine on the given content folder, bakes into the folder that engine settled on,
 * prints the lines the bake returns, and lets the problem text alone decide the exit code.
 */
#include "app/tools/bake_navigation.h"

#include <ostream>

#include "host/engine/engine.h"
#include "host/navigation/navmesh.h"
#include "host/scene/content.h"

namespace sc::app {

int bakeNavigation(const std::string& contentDir, std::ostream& out, std::ostream& err) {
    host::EngineOptions o;
    o.contentDir = contentDir;
    host::Engine engine(o);  // for the templates the scenes name
    std::string problem;
    for (const std::string& line : host::bakeNavMeshes(engine.content().dir(), "", problem)) out << line << '\n';
    if (!problem.empty()) err << problem << '\n';
    return problem.empty() ? 0 : 1;
}

}  // namespace sc::app
