#include "app/script.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "host/engine/engine.h"
#include "host/core/json_read.h"
#include "host/ui/ui.h"

namespace sc::app {

namespace {

// Does no checking of its own: the words it gets have passed checkCommand.
float toFloat(const std::string& s) { return std::strtof(s.c_str(), nullptr); }

// Enough digits that a float read back is the float written: a replay runs on the same numbers.
std::string exact(float v) {
    char buf[32];
    // Nine significant digits are enough to tell any two floats apart. A sixtieth of a second is
    // written as 0.0166666675 and reads back as the same float.
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

// A value as the script reader takes it back: inside [lo, hi], and a number. A normalised stick
// direction comes out a float step past 1 now and then, and one such line used to make the whole
// recording unreadable; what the game made of the extra step is nothing it can tell apart.
float within(float v, float lo, float hi) { return std::isnan(v) ? 0.0f : std::clamp(v, lo, hi); }

}  // namespace

bool Script::load(const std::string& path, std::string& error) {
    std::string text, why;
    // Never a FIFO or a device that would hold the start up, never a file past reason.
    if (!host::readRegularFile(path, text, why, host::kMaxContentFileBytes)) {
        error = path + ":0: expected a file of scripted input (" + why + ")";
        return false;
    }
    return parse(text, path, error);
}

namespace {

bool number(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a leftover error
    // would make a good number look bad.
    errno = 0;
    out = std::strtod(text.c_str(), &end);
    // The whole text must be one finite number: "2.5x" stops at the "x", "1e999" sets errno, and
    // "nan" fails isfinite.
    return end && *end == '\0' && errno == 0 && std::isfinite(out);
}

bool wholeNumber(const std::string& text, long& out) {
    // Fifteen digits fit easily in a 64-bit long, so strtol needs no overflow check.
    if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::strtol(text.c_str(), nullptr, 10);
    return true;
}

// Why a command's words are wrong ("expected ..."), or empty when they make a command.
std::string checkCommand(const std::vector<std::string>& w) {
    // The 2 stands for the frame and the verb: "40 axis Horizontal 1" has four words, two of them
    // arguments. Each branch calls this before it looks at w[2] and beyond, because the count is
    // what guarantees that those words exist.
    auto form = [&](std::size_t args, const std::string& f) { return w.size() == args + 2 ? "" : "expected \"" + f + "\""; };
    auto inRange = [](const std::string& t, double lo, double hi) {
        double v = 0;
        return number(t, v) && v >= lo && v <= hi;
    };
    // The caller has made sure that there are at least two words.
    const std::string& verb = w[1];
    if (verb == "axis") {
        if (auto e = form(2, "axis <name> <value from -1 to 1>"); !e.empty()) return e;
        if (!inRange(w[3], -1, 1)) return "expected an axis value from -1 to 1 (not \"" + w[3] + "\")";
    } else if (verb == "key") {
        if (auto e = form(2, "key <name> down|up"); !e.empty()) return e;
        if (w[3] != "down" && w[3] != "up") return "expected down or up (not \"" + w[3] + "\")";
    } else if (verb == "click" || verb == "touch") {
        if (auto e = form(1, verb + " <scene path>"); !e.empty()) return e;
        // Words come from splitting at white space and are never empty, so front() has a character
        // to return.
        if (w[2].front() != '/') return "expected a scene path such as /Canvas/PauseButton (not \"" + w[2] + "\")";
    } else if (verb == "pointer") {
        if (auto e = form(3, "pointer <x> <y> down|up|move"); !e.empty()) return e;
        if (!inRange(w[2], -1e6, 1e6) || !inRange(w[3], -1e6, 1e6)) return "expected the pointer's x and y in screen pixels";
        if (w[4] != "down" && w[4] != "up" && w[4] != "move") return "expected down, up or move (not \"" + w[4] + "\")";
    } else if (verb == "zoom") {
        if (auto e = form(1, "zoom <notches, forward positive>"); !e.empty()) return e;
        if (!inRange(w[2], -100, 100)) return "expected zoom notches from -100 to 100 (not \"" + w[2] + "\")";
    } else if (verb == "screen") {
        if (auto e = form(2, "screen <width> <height>"); !e.empty()) return e;
        if (!inRange(w[2], 1, 16384) || !inRange(w[3], 1, 16384)) return "expected a screen width and height from 1 to 16384 pixels";
    } else if (verb == "dt") {
        if (auto e = form(1, "dt <seconds>"); !e.empty()) return e;
        double v = 0;
        if (!number(w[2], v) || v <= 0 || v > 1) return "expected seconds per frame above 0 and at most 1 (not \"" + w[2] + "\")";
    } else if (verb == "shot") {
        if (auto e = form(1, "shot <file.png>"); !e.empty()) return e;
    } else {
        return "expected one of axis, key, click, touch, pointer, zoom, screen, dt, shot (not \"" + verb + "\")";
    }
    return "";
}

}  // namespace

// Every line is checked as the file is read, so that a mistake stops the run before its first
// frame with "FILE:LINE: expected ...", never half-way through or silently. A comment runs from
// a "#" at the start of a line or after a space to its end.
bool Script::parse(const std::string& text, const std::string& name, std::string& error) {
    std::istringstream in(text);
    std::string row;
    int n = 0;
    while (std::getline(in, row)) {
        ++n;
        if (!row.empty() && row.back() == '\r') row.pop_back();
        // isspace is defined only for EOF and values an unsigned char can hold, hence the cast for
        // bytes above 127.
        if (auto hash = row.find('#'); hash != std::string::npos && (hash == 0 || std::isspace(static_cast<unsigned char>(row[hash - 1]))))
            row.resize(hash);
        std::istringstream s(row);
        std::vector<std::string> w;
        for (std::string word; s >> word;) w.push_back(word);
        // Blank and comment lines are dropped after n has counted them, so the line numbers in
        // messages match the file.
        if (w.empty()) continue;
        auto fail = [&](const std::string& what) {
            error = name + ":" + std::to_string(n) + ": " + what;
            return false;
        };
        if (w.size() < 2) return fail("expected \"<frame> <command> ...\"");
        Line l;
        const std::string& when = w[0];
        // A line is timed either by seconds in l.at or by a frame in l.frame: "2.5s" loses its
        // last letter and is stored as 2.5. apply takes l.at >= 0 as the mark of a timed line, so
        // a negative time cannot be let through.
        if (when.back() == 's') {
            if (!number(when.substr(0, when.size() - 1), l.at) || l.at < 0)
                return fail("expected a time of at least 0 seconds such as 2.5s (not \"" + when + "\")");
        } else if (!wholeNumber(when, l.frame)) {
            return fail("expected a frame number of at least 0, or seconds such as 2.5s (not \"" + when + "\")");
        }
        if (std::string why = checkCommand(w); !why.empty()) return fail(why);
        l.verb = w[1];
        if (w.size() > 2) l.a = w[2];
        if (w.size() > 3) l.b = w[3];
        if (w.size() > 4) l.c = w[4];
        lines_.push_back(l);
    }
    return true;
}

void Script::apply(host::Engine& e, long frame) {
    const double now = e.world().now();
    host::InputState& in = e.input();
    // Lines need not be in order of time, so the scan skips those not yet due instead of stopping
    // at them. Lines due in the same frame run in file order. next_ only saves going over the
    // finished lines at the front again.
    for (std::size_t i = next_; i < lines_.size(); ++i) {
        Line& l = lines_[i];
        if (l.done) continue;
        // The small allowance lets a "2.5s" line run when rounding leaves the clock a hair short
        // of 2.5, instead of a frame later. Frame lines run at the first call whose number has
        // reached theirs, so one for a frame already past still runs.
        if (l.at >= 0 ? l.at > now + 1e-9 : l.frame > frame) continue;
        l.done = true;
        if (l.verb == "axis") in.setAxis(l.a, toFloat(l.b));
        else if (l.verb == "key") in.setKey(l.a, l.b != "up");
        else if (l.verb == "click") e.click(l.a);
        else if (l.verb == "touch") e.touch(l.a);
        else if (l.verb == "pointer") {
            // The position is set before the button, so that a press lands on the new point.
            // "move" leaves the button as it is.
            in.setPointer({toFloat(l.a), toFloat(l.b), 0});
            if (l.c != "move") in.setPointerButton(0, l.c != "up");
        } else if (l.verb == "zoom") {
            in.addZoom(toFloat(l.a));
        } else if (l.verb == "screen") {
            // Without current screen controls the line has no effect, and it is not tried again.
            if (auto* controls = host::ScreenControls::current()) controls->setScreenSize(toFloat(l.a), toFloat(l.b));
        } else if (l.verb == "dt") {
            const float dt = toFloat(l.a);
            // A value such as 1e-60 passes the check as a double but becomes 0 as a float, so it
            // is tested again after the conversion.
            if (dt > 0 && std::isfinite(dt)) frameTime_ = dt;
        } else if (l.verb == "shot") {
            // The name is only noted here; no picture is taken in this step.
            shots_.push_back(l.a);
        } else e.warn("input script: unknown command " + l.verb);
    }
    while (next_ < lines_.size() && lines_[next_].done) ++next_;
}

// ------------------------------------------------------------------------------ recording

bool InputRecording::open(const std::string& path, const std::string& header) {
    if (!out_.open(path)) return false;
    out_.write("# " + header + "\n");
    return true;
}

bool InputRecording::close() { return out_.close(); }

void InputRecording::line(long frame, const std::string& text) { out_.write(std::to_string(frame) + " " + text + "\n"); }

void InputRecording::capture(host::Engine& e, long frame, float frameTime) {
    if (!out_.isOpen()) return;
    if (auto* controls = host::ScreenControls::current();
        controls && (controls->screenWidth() != width_ || controls->screenHeight() != height_)) {
        width_ = controls->screenWidth();
        height_ = controls->screenHeight();
        line(frame, "screen " + exact(within(width_, 1, 16384)) + " " + exact(within(height_, 1, 16384)));
    }
    if (frameTime != frameTime_) {
        frameTime_ = frameTime;
        // The reader wants a frame time above 0 and at most a second.
        line(frame, "dt " + exact(within(frameTime, std::numeric_limits<float>::denorm_min(), 1)));
    }
    const host::InputState& in = e.input();
    for (auto& [name, value] : in.axes()) {
        auto it = axes_.find(name);
        if (it != axes_.end() ? it->second == value : value == 0) continue;
        axes_[name] = value;
        line(frame, "axis " + name + " " + exact(within(value, -1, 1)));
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
        line(frame, "pointer " + exact(within(p.x, -1e6f, 1e6f)) + " " + exact(within(p.y, -1e6f, 1e6f)) +
                        (held == held_[0] ? " move" : held ? " down" : " up"));
        pointer_ = p;
        held_[0] = held;
    }
    // A line holds at most 100 notches; a wilder wheel is written as several lines of one frame,
    // which the replay adds up again.
    for (float zoom = within(in.zoom(), -1000, 1000); zoom != 0;) {
        const float part = within(zoom, -100, 100);
        line(frame, "zoom " + exact(part));
        zoom = std::abs(zoom - part) < 1e-6f ? 0.0f : zoom - part;
    }
    for (auto& q : in.queued)
        if (q.kind == host::InputState::Press::Click) line(frame, "click " + q.path);
        else if (q.kind == host::InputState::Press::Touch) line(frame, "touch " + q.path);
}

}  // namespace sc::app
