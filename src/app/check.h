// `spinnercity --check`: every scene, template, animator, sound, figure and the layer table of a
// content folder, held to the limits the game loads them under.
#pragma once

#include <iosfwd>
#include <string>

namespace sc::app {
// Tells each problem on `err` and a summary on `out`; 0 when the content is sound, else 1.
int checkContent(const std::string& contentDir, std::ostream& out, std::ostream& err);
}  // namespace sc::app
