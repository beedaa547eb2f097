#include "app/tools/monkey.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <vector>

#include "frame/math.h"

#include "frame/components.h"
#include "frame/frame.h"
#include "host/engine/engine.h"
#include "host/ui/ui.h"

namespace sc::app {

namespace {

const char* const kKeys[] = {"x", "Escape", "space", "w", "a", "s", "d", "left", "right", "up", "down", "left_shift"};

}  // namespace

float Monkey::wild() {
    switch (std::uniform_int_distribution<int>(0, 5)(rng_)) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return std::numeric_limits<float>::infinity();
        case 2: return -std::numeric_limits<float>::infinity();
        case 3: return 1e30f;
        case 4: return -1e-30f;
        default: return std::uniform_real_distribution<float>(-100, 100)(rng_);
    }
}

void Monkey::step(host::Engine& engine) {
    // A quit would end the run: the monkey goes back to the start instead.
    if (engine.quitRequested()) {
        engine.recorder().quitRequested = false;
        scene::load("MainMenu");
    }
    const std::string& name = engine.world().sceneName;
    if (name != lastScene_) {
        lastScene_ = name;
        ++scenes_;
        framesInScene_ = 0;
    }
    ++framesInScene_;
    // What the engine records for tests would grow without end over a long soak.
    if (engine.world().frameCount() % 10000 == 0) engine.recorder().clear();

    host::InputState& in = engine.input();
    // A press of a control now and then, more often the longer a scene has gone on, so that
    // menus and dialogs are left rather than stared at.
    // A tap lasts a frame: the finger comes up on the next.
    if (tapping_) {
        in.setPointerButton(0, false);
        tapping_ = false;
        return;
    }
    // A tap on a control now and then, more often the longer a scene has gone on, so that menus
    // and dialogs are left rather than stared at. Only what a player could tap: a button drawn
    // in front of everything else at its centre (not one under a lock, say), and never in a
    // scene's first frames, before anything has been drawn.
    auto* controls = host::ScreenControls::current();
    if (controls && framesInScene_ > 2 && chance(framesInScene_ > 600 ? 0.05 : 0.01)) {
        std::vector<Vec3> targets;
        for (const host::ControlView& v : controls->layout(engine.world())) {
            auto* b = v.object->getComponent<Button>();
            if (!b || !b->live() || !b->interactable) continue;
            const Vec3 centre{(v.rect.x0 + v.rect.x1) / 2, (v.rect.y0 + v.rect.y1) / 2, 0};
            if (controls->controlAt(engine.world(), centre) == v.object) targets.push_back(centre);
        }
        if (!targets.empty()) {
            in.setPointer(targets[std::uniform_int_distribution<std::size_t>(0, targets.size() - 1)(rng_)]);
            in.setPointerButton(0, true);
            tapping_ = true;
            ++presses_;
            return;
        }
    }
    if (chance(0.05)) {
        const char* axis = chance(0.5) ? "Horizontal" : "Vertical";
        in.setAxis(axis, chance(0.02) ? wild() : std::uniform_real_distribution<float>(-1, 1)(rng_));
    }
    if (chance(0.02)) in.setAxis(chance(0.5) ? "Horizontal" : "Vertical", 0);
    if (chance(0.03)) {
        const char* key = kKeys[std::uniform_int_distribution<std::size_t>(0, std::size(kKeys) - 1)(rng_)];
        in.setKey(key, chance(0.6));
    }
    if (chance(0.02)) {
        float w = 1280, h = 720;
        if (controls) {
            w = controls->screenWidth();
            h = controls->screenHeight();
        }
        const bool wildPoint = chance(0.02);
        in.setPointer({wildPoint ? wild() : std::uniform_real_distribution<float>(0, w)(rng_),
                       wildPoint ? wild() : std::uniform_real_distribution<float>(0, h)(rng_), 0});
        in.setPointerButton(0, !in.pointerHeld(0));
    }
}

double residentMb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

}  // namespace sc::app
