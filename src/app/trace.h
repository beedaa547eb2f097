// What a run shows a tester: the trace file (--trace, one JSON object a line) and the short
// story the headless demo tells on standard output.
#pragma once

#include <cstdio>
#include <iosfwd>
#include <memory>
#include <string>

#include "host/core/output_file.h"

namespace sc::host {
class Engine;
struct GameEvent;
}  // namespace sc::host

namespace sc::app {

// {"frame":12,"time":0.2,"event":"sound","clip":"click","audible":true}
std::string traceLine(const host::GameEvent& event);

class Trace {
public:
    // Starts writing every event of the engine to the file; false when it cannot be opened
    // (a FIFO, a device, a folder, a place that cannot be written), with the reason in error().
    bool open(host::Engine& engine, const std::string& path);
    // The last line: where the run ended (frame, game time, scene, the hero's position). Closes
    // the file; false when any line of it failed to reach it (told once on standard error).
    bool finish(host::Engine& engine);
    const std::string& error() const { return out_->error(); }

private:
    std::shared_ptr<host::OutputFile> out_ = std::make_shared<host::OutputFile>();
};

// Scenes entered, levels won or lost with their game time, progress stored: one line each.
enum class Story { Whole, ProgressOnly };
void tellStory(host::Engine& engine, std::ostream& out, Story story = Story::Whole);

}  // namespace sc::app
