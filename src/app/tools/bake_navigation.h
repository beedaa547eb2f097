// `spinnercity dev bake-navigation`: every scene's navigation mesh built into the content
// folder's navmesh/, so that levels load them rather than running the build.
#pragma once

#include <iosfwd>
#include <string>

namespace sc::app {
// Tells each file written on `out` and a problem on `err`; 0 when all went well, else 1.
int bakeNavigation(const std::string& contentDir, std::ostream& out, std::ostream& err);
}  // namespace sc::app
