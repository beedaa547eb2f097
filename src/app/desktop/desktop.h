// The desktop front end: an SDL2 window with an OpenGL renderer, input and sound.
#pragma once

#include "app/runner.h"

namespace sc::host {
class Engine;
}

namespace sc::app {
class Script;
class InputRecording;
// Runs the game in a window until the player closes it (or for `options.frames` frames when
// that is set), playing the scripted input and recording what the player does as it goes; the exit code of the program.
int runDesktop(sc::host::Engine& engine, const RunOptions& options, Script& script, InputRecording& recording);
}  // namespace sc::app
