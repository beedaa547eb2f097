/*
 * Turns the engine's sound events into caption lines and hands back those still fresh. The first
 * deliverInput that finds the setting on registers a listener, which looks up the clip's words and
 * appends them to the shared deque. shown then picks from that deque by age.
 */
#include "host/ui/captions.h"

#include <map>

#include "frame/services.h"
#include "host/engine/engine.h"
#include "host/core/world.h"

namespace sc::host {

namespace {

const bool kRegistered [[maybe_unused]] = registerSubsystem([] { return std::make_unique<Captions>(); });

constexpr double kShownFor = 3.0;  // seconds a caption stays
constexpr std::size_t kLines = 3;

}  // namespace

Captions* Captions::current() {
    auto* e = Engine::currentOrNull();
    return e ? e->world().subsystem<Captions>() : nullptr;
}

std::string Captions::wordsFor(std::string_view clip) {
    static const std::map<std::string, std::string, std::less<>> words = {
        {"punch", "[punch]"},          {"hit", "[blow lands]"},        {"hurt", "[hero hurt]"},
        {"death", "[enemy falls]"},    {"explosion", "[explosion]"},   {"shot", "[gunshot]"},
        {"whirr", "[spinner whirrs]"}, {"fanfare", "[victory fanfare]"}, {"fail", "[level failed]"},
        {"tick", "[clock ticking]"},   {"music", "[music]"},           {"menu_theme", "[music]"}};
    auto it = words.find(clip);
    return it == words.end() ? std::string() : it->second;
}

std::vector<std::string> Captions::shown(double now) const {
    std::vector<std::string> out;
    // Expired lines are skipped, not erased: one stamped 10.0 shows at 12.9 and is out at 13.0.
    for (auto& l : *lines_)
        if (now - l.at < kShownFor) out.push_back(l.text);
    return out;
}

void Captions::deliverInput(World& world) {
    if (listening_) return;
    auto* e = Engine::currentOrNull();
    // Listening costs the engine its event bookkeeping, so only once a player asks for captions.
    if (!e || prefs::getFloat(settings::kCaptions, 0) == 0) return;
    listening_ = true;
    // A local copy of the pointer, because capturing lines_ itself would capture this.
    auto lines = lines_;
    World* w = &world;
    e->addEventListener([lines, w](const GameEvent& ev) {
        // Read again on each event, since the listener stays registered after captions are
        // switched off.
        if (ev.kind != "sound" || prefs::getFloat(settings::kCaptions, 0) == 0) return;
        const auto* audible = ev.find("audible");
        // Only an explicit false silences the caption; a missing or non-bool field lets it
        // through.
        if (audible && std::holds_alternative<bool>(*audible) && !std::get<bool>(*audible)) return;
        const std::string words = wordsFor(ev.text("clip"));
        if (words.empty()) return;
        const double now = w->unscaledTime();
        // The same sound again refreshes its line rather than stacking another.
        for (auto it = lines->begin(); it != lines->end(); ++it)
            if (it->text == words) {
                // The erase invalidates the iterator, so the loop must stop here.
                lines->erase(it);
                break;
            }
        lines->push_back({words, now});
        while (lines->size() > kLines) lines->pop_front();
    });
}

}  // namespace sc::host
