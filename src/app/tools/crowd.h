// The crowd workload: a street full of civilians on character controllers, brawlers watching for
// the hero through wide detection volumes, the hero standing among them and a GameManager
// counting the brawlers' markers every frame. The crowd benchmark and `spinnercity dev bench crowd` both build
// it, so their figures describe the same scene.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sc {
class GameObject;
}
namespace sc::host {
class Engine;
}

namespace sc::app {

struct CrowdOptions {
    int civilians = 2000;  // brawlers: one for every ten civilians
    int warmupFrames = 60;
    int frames = 600;
    int threads = 0;  // physics workers; 0: the physics' default (one fewer than the cores, at most 8)
    bool phases = false;  // also print where the frame's time went
};

struct CrowdScene {
    int civilians = 0;
    int brawlers = 0;
    std::vector<GameObject*> walkers;  // the civilians, in the order they were made
};

// A hash of where every civilian stands, bit for bit: two builds or thread counts that print the
// same one walked the crowd the same way.
std::uint64_t crowdState(const CrowdScene& scene);

// Builds the crowd into the engine's running world (which should be empty).
CrowdScene buildCrowd(host::Engine& engine, int civilians);

struct FrameTimes {
    std::vector<double> ms;  // one per measured frame
    double mean() const;
    double percentile(double p) const;  // p in [0, 1]
};

// Runs the warm-up frames, then times each of the measured frames on the wall clock.
FrameTimes timeFrames(host::Engine& engine, int warmupFrames, int frames);

// `spinnercity dev bench crowd`: builds the crowd, times it and prints one line of figures.
int runCrowdBench(const CrowdOptions& options);

}  // namespace sc::app
