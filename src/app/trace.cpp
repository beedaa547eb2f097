/*
 * Turns engine events into text by two routes, each a listener added to the engine. The trace
 * route writes each event it receives to a file as one JSON object; finish then builds a closing
 * event itself, sends it through the same formatter and closes the file. The story route picks out
 * a few kinds of event and prints them as short phrases.
 */
#include "app/trace.h"

#include <cmath>
#include <cstdio>
#include <ostream>

#include <nlohmann/json.hpp>

#include "host/engine/engine.h"

namespace sc::app {

namespace {

nlohmann::json toJson(const host::GameEvent::Value& v) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* b = std::get_if<bool>(&v)) return *b;
    // Anything but text or a bool must hold a double here; std::get throws otherwise.
    return std::get<double>(v);
}

std::string seconds(double t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", t);
    return buf;
}

}  // namespace

std::string traceLine(const host::GameEvent& e) {
    // The ordered variant keeps insertion order, so frame, time and event lead each line.
    nlohmann::ordered_json j;
    j["frame"] = e.frame;
    // Four decimals are kept: 1.23456 becomes 12346 / 1e4 = 1.2346.
    j["time"] = std::round(e.time * 1e4) / 1e4;
    j["event"] = e.kind;
    // A field named like one of the three keys above would overwrite it.
    for (auto& f : e.fields) j[f.name] = toJson(f.value);
    return j.dump();
}

bool Trace::open(host::Engine& engine, const std::string& path) {
    if (!out_->open(path)) return false;
    // Line by line, unbuffered: a run that ends badly still leaves what it got to. The listener
    // shares the file, since the engine may still tell of events after the trace is gone.
    engine.addEventListener([out = out_](const host::GameEvent& e) { out->write(traceLine(e) + "\n"); });
    return true;
}

bool Trace::finish(host::Engine& engine) {
    if (!out_->isOpen()) return !out_->failed();
    std::vector<host::GameEvent::Field> fields{{"scene", engine.world().sceneName}};
    // Without a hero the closing line carries the scene but no position.
    if (auto* hero = engine.world().findWithTag("Player")) {
        const Vec3 p = hero->transform().position();
        fields.push_back({"heroX", static_cast<double>(p.x)});
        fields.push_back({"heroY", static_cast<double>(p.y)});
        fields.push_back({"heroZ", static_cast<double>(p.z)});
    }
    host::GameEvent end{"end", std::move(fields), engine.world().frameCount(), engine.world().now()};
    out_->write(traceLine(end) + "\n");
    return out_->close();
}

void tellStory(host::Engine& engine, std::ostream& out, Story story) {
    // The stream is held by reference, so it must outlive the listener; the mode is copied.
    engine.addEventListener([&out, whole = story == Story::Whole](const host::GameEvent& e) {
        if (!whole && e.kind != "pref") return;
        if (e.kind == "scene") out << "entered " << e.text("name") << '\n';
        else if (e.kind == "won" || e.kind == "lost") {
            const auto* t = e.find("levelTime");
            // A missing levelTime prints as 0.0.
            out << e.kind << ' ' << e.text("scene") << " after " << seconds(t ? std::get<double>(*t) : 0)
                << " s of game time\n";
        } else if (e.kind == "pref" && e.text("key") == "savedlevel")
            out << "progress stored: " << e.text("value") << " is open\n";
    });
}

}  // namespace sc::app
