// The monkey: a seeded random player for soak runs. Each frame it may tap a control of the
// running scene that a player could tap, push the stick anywhere (now and then to values no
// stick gives, NaN and infinity among them), hold and let go of keys, and tap the screen. It
// walks the whole scene flow that way, menus, dialogs and levels; a quit only takes it back to
// the main menu. The same seed gives the same run.
//
//   spinnercity dev monkey 7 --frames 100000
#pragma once

#include <cstdint>
#include <iosfwd>
#include <random>
#include <string>

namespace sc::host {
class Engine;
}

namespace sc::app {

class Monkey {
public:
    explicit Monkey(std::uint64_t seed) : rng_(seed) {}
    // One frame's presses, before the frame runs.
    void step(host::Engine& engine);
    long presses() const { return presses_; }
    long scenesSeen() const { return scenes_; }

private:
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    float wild();
    std::mt19937_64 rng_;
    long presses_ = 0;
    long scenes_ = 0;
    std::string lastScene_;
    long framesInScene_ = 0;
    bool tapping_ = false;
};

// Resident memory of this process in MB (from /proc), for soak reports.
double residentMb();

}  // namespace sc::app
