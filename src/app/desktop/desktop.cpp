// Placeholder until the window lands: without it the game plays headless.
#include "app/desktop/desktop.h"

#include <iostream>

#include "host/engine.h"

namespace sc::app {
int runDesktop(sc::host::Engine& engine, const RunOptions& options) {
    std::cout << "The window is coming; running " << options.scene << " headless for 10 seconds instead.\n";
    engine.runFor(10.0f);
    return 0;
}
}  // namespace sc::app
