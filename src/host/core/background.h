// How work is handed off the game thread (background scene loads, navigation rebuilds). A page
// without shared memory has no threads: there the work runs when its result is first asked for.
// Callers ask at fixed frames, so the game plays the same either way, only the frame that asks
// takes longer.
#pragma once

#include <future>

namespace sc::host {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr std::launch kBackground = std::launch::deferred;
#else
inline constexpr std::launch kBackground = std::launch::async;
#endif

}  // namespace sc::host
