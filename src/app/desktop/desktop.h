// The desktop front end: an SDL2 window with an OpenGL renderer, input and sound.
#pragma once

#include <string>

namespace sc::host {
class Engine;
}

namespace sc::app {
// Runs the game in a window until the player closes it; the exit code of the program.
int runDesktop(sc::host::Engine& engine, const std::string& scene);
}  // namespace sc::app
