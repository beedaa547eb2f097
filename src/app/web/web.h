// The page's side of the game: what the browser front end keeps beside the engine.
#pragma once

namespace sc::host {
class Engine;
}

namespace sc::web {

// The stores are files under /data, which the page keeps in IndexedDB: after a frame that wrote
// one, the folder is copied there (the copy runs in the background). A copy that fails is told
// on screen once, until one succeeds again, and is tried again at the next change.
class StoreSync {
public:
    void watch(host::Engine& engine);
    // Reads how the last copy went, and starts one when the frame wrote a store.
    void afterFrame(host::Engine& engine);
    // Starts a copy now (the page is being hidden, perhaps for good).
    void flush();

private:
    bool changed_ = false;
    bool told_ = false;
    bool failed_ = false;
    int seenDone_ = 0;
};

}  // namespace sc::web
