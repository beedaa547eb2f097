// Scripted input: what a player does, one command per line, at a frame number or (written
// "2.5s") at a game time in seconds. Read by --input, written by --record.
//
//   <when> axis <name> <value>          an axis of the on-screen stick or a controller
//   <when> key <name> down|up           a key or controller button ("x", "space", "pad a")
//   <when> click <path>                 a screen control, by scene path
//   <when> touch <path>                 a touch of an object's collider
//   <when> pointer <x> <y> down|up|move the pointer, in screen pixels from the bottom left
//   <when> screen <width> <height>      the size of the screen from then on
//   <when> dt <seconds>                 the real time of each frame from then on
//   <when> shot <file.png>              the window: a PNG of that frame (headless runs skip it)
//
// Lines starting with # are comments.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "frame/math.h"
#include "host/core/output_file.h"

namespace sc::host {
class Engine;
}

namespace sc::app {

class Script {
public:
    bool load(const std::string& path, std::string& error);
    bool parse(const std::string& text, const std::string& name, std::string& error);
    // Applies every command due by this frame (or by the game time now), once each.
    void apply(host::Engine& engine, long frame);
    // The real time of the next frame when the script has set one, else `fallback`.
    float frameTime(float fallback) const { return frameTime_ > 0 ? frameTime_ : fallback; }
    bool empty() const { return lines_.empty(); }
    // The screenshots asked for by the commands applied so far, once each.
    std::vector<std::string> takeShots() { return std::exchange(shots_, {}); }

private:
    struct Line {
        long frame = -1;
        double at = -1;  // game seconds, when given that way
        std::string verb, a, b, c;
        bool done = false;
    };
    std::vector<Line> lines_;
    std::size_t next_ = 0;  // lines before this are all done
    float frameTime_ = 0;
    std::vector<std::string> shots_;
};

// Writes what reaches the engine's input each frame as a script that --input replays: only
// what changed since the frame before, so an idle player costs nothing.
class InputRecording {
public:
    // Opens the file and writes a header naming how the session began. False when the file
    // cannot be written.
    bool open(const std::string& path, const std::string& header);
    bool isOpen() const { return out_.isOpen(); }
    // Ends the file; false when a line of it did not reach it (told once on standard error).
    bool close();
    const std::string& error() const { return out_.error(); }
    // Called before a frame runs, with the frame's real time.
    void capture(host::Engine& engine, long frame, float frameTime);

private:
    void line(long frame, const std::string& text);
    host::OutputFile out_;
    std::map<std::string, float, std::less<>> axes_;
    std::map<std::string, bool, std::less<>> keys_;
    Vec3 pointer_{};
    bool held_[3] = {};
    float width_ = 0, height_ = 0;
    float frameTime_ = 0;
};

}  // namespace sc::app
