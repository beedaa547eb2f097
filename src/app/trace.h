// What a run shows a tester: the trace file (--trace, one JSON object a line) and the short
// story the headless demo tells on standard output.
#pragma once

#include <cstdio>
#include <iosfwd>
#include <string>

namespace sc::host {
class Engine;
struct GameEvent;
}  // namespace sc::host

namespace sc::app {

// {"frame":12,"time":0.2,"event":"sound","clip":"click","audible":true}
std::string traceLine(const host::GameEvent& event);

class Trace {
public:
    // Starts writing every event of the engine to the file; false when it cannot be written.
    bool open(host::Engine& engine, const std::string& path);
    // The last line: where the run ended (frame, game time, scene, the hero's position).
    void finish(host::Engine& engine);
    ~Trace();

private:
    std::FILE* out_ = nullptr;
};

// Scenes entered, levels won or lost with their game time, progress stored: one line each.
enum class Story { Whole, ProgressOnly };
void tellStory(host::Engine& engine, std::ostream& out, Story story = Story::Whole);

}  // namespace sc::app
