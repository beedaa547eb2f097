#include "app/script.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/core/engine.h"
#include "host/ui/ui.h"

namespace sc::app {

namespace {

float toFloat(const std::string& s) { return std::strtof(s.c_str(), nullptr); }

// Enough digits that a float read back is the float written: a replay runs on the same numbers.
std::string exact(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

}  // namespace

bool Script::load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str(), path, error);
}

bool Script::parse(const std::string& text, const std::string& name, std::string& error) {
    std::istringstream in(text);
    std::string row;
    int n = 0;
    while (std::getline(in, row)) {
        ++n;
        if (row.empty() || row[0] == '#') continue;
        std::istringstream s(row);
        Line l;
        std::string when;
        bool ok = static_cast<bool>(s >> when >> l.verb);
        if (ok && when.back() == 's') {
            char* end = nullptr;
            l.at = std::strtod(when.c_str(), &end);
            ok = end && *end == 's' && end[1] == '\0' && l.at >= 0;
        } else if (ok) {
            char* end = nullptr;
            l.frame = std::strtol(when.c_str(), &end, 10);
            ok = end && *end == '\0' && l.frame >= 0;
        }
        if (!ok) {
            error = name + ":" + std::to_string(n) + ": expected \"<frame> <command> ...\"";
            return false;
        }
        s >> l.a >> l.b >> l.c;
        lines_.push_back(l);
    }
    return true;
}

void Script::apply(host::Engine& e, long frame) {
    const double now = e.world().now();
    host::InputState& in = e.input();
    for (std::size_t i = next_; i < lines_.size(); ++i) {
        Line& l = lines_[i];
        if (l.done) continue;
        if (l.at >= 0 ? l.at > now + 1e-9 : l.frame > frame) continue;
        l.done = true;
        if (l.verb == "axis") in.setAxis(l.a, toFloat(l.b));
        else if (l.verb == "key") in.setKey(l.a, l.b != "up");
        else if (l.verb == "click") e.click(l.a);
        else if (l.verb == "touch") e.touch(l.a);
        else if (l.verb == "pointer") {
            in.setPointer({toFloat(l.a), toFloat(l.b), 0});
            if (l.c != "move") in.setPointerButton(0, l.c != "up");
        } else if (l.verb == "screen") {
            if (auto* controls = host::ScreenControls::current()) controls->setScreenSize(toFloat(l.a), toFloat(l.b));
        } else if (l.verb == "dt") {
            const float dt = toFloat(l.a);
            if (dt > 0 && std::isfinite(dt)) frameTime_ = dt;
        } else e.warn("input script: unknown command " + l.verb);
    }
    while (next_ < lines_.size() && lines_[next_].done) ++next_;
}

// ------------------------------------------------------------------------------ recording

bool InputRecording::open(const std::string& path, const std::string& header) {
    out_ = std::fopen(path.c_str(), "w");
    if (!out_) return false;
    std::fprintf(out_, "# %s\n", header.c_str());
    return true;
}

InputRecording::~InputRecording() {
    if (out_) std::fclose(out_);
}

void InputRecording::line(long frame, const std::string& text) {
    std::fprintf(out_, "%ld %s\n", frame, text.c_str());
}

void InputRecording::capture(host::Engine& e, long frame, float frameTime) {
    if (!out_) return;
    if (auto* controls = host::ScreenControls::current();
        controls && (controls->screenWidth() != width_ || controls->screenHeight() != height_)) {
        width_ = controls->screenWidth();
        height_ = controls->screenHeight();
        line(frame, "screen " + exact(width_) + " " + exact(height_));
    }
    if (frameTime != frameTime_) {
        frameTime_ = frameTime;
        line(frame, "dt " + exact(frameTime));
    }
    const host::InputState& in = e.input();
    for (auto& [name, value] : in.axes()) {
        auto it = axes_.find(name);
        if (it != axes_.end() ? it->second == value : value == 0) continue;
        axes_[name] = value;
        line(frame, "axis " + name + " " + exact(value));
    }
    for (auto& [name, held] : in.keys()) {
        auto it = keys_.find(name);
        if (it != keys_.end() ? it->second == held : !held) continue;
        keys_[name] = held;
        // Key names are single words in scripts: "left shift" is written "left_shift".
        std::string word = name;
        for (char& ch : word)
            if (ch == ' ') ch = '_';
        line(frame, "key " + word + (held ? " down" : " up"));
    }
    const Vec3 p = in.pointer();
    const bool held = in.pointerHeld(0);
    if (held != held_[0] || (held && (p.x != pointer_.x || p.y != pointer_.y))) {
        line(frame, "pointer " + exact(p.x) + " " + exact(p.y) + (held == held_[0] ? " move" : held ? " down" : " up"));
        pointer_ = p;
        held_[0] = held;
    }
    for (auto& q : in.queued)
        if (q.kind == host::InputState::Press::Click) line(frame, "click " + q.path);
        else if (q.kind == host::InputState::Press::Touch) line(frame, "touch " + q.path);
    std::fflush(out_);
}

}  // namespace sc::app
