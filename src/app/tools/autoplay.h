// The autoplay bot: it walks the menus the way a player would, then plays each level through the
// same input a player has (stick, keys, screen buttons), finding its way over the level's
// navigation mesh, and moves on to the next level when it wins.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "frame/math.h"

namespace sc {
class GameObject;
class Vehicle;
}

namespace sc::host {
class Engine;
}

namespace sc::app {

// What the bot plays with: the screen (its controls pressed by path, the stick's axes set, the
// key "x" held), or only a keyboard or only a controller. With a device it works nothing itself:
// it says which keys or buttons it holds and where it pushes the left stick, and whoever runs
// it turns that into the device's own events, so the run goes through the player's bindings and
// the focus on every screen.
enum class Hands { Screen, Keyboard, Pad };

class Autoplay {
public:
    // `out`, when given, receives one line per scene entered and one per level won or lost.
    explicit Autoplay(std::ostream* out = nullptr, Hands hands = Hands::Screen) : out_(out), hands_(hands) {}

    // With a device: the keys (or "pad_..." buttons) to hold for the coming frame, by the names
    // the bindings use, and the left stick's push in [-1, 1].
    struct Held {
        std::set<std::string> keys;
        float stickX = 0, stickY = 0;
    };
    const Held& held() const { return held_; }

    // One step of play, before each frame.
    void step(host::Engine& e);

    struct Outcome {
        std::string level;
        bool won = false;
        double seconds = 0;    // game time spent in the level
        double countdown = 0;  // the level's countdown when it began
        int lowestHealth = -1; // the least health the hero had in it; -1 driving the bus
    };
    const std::vector<Outcome>& outcomes() const { return outcomes_; }

private:
    void enterScene(host::Engine& e);
    void menus(host::Engine& e);
    void level(host::Engine& e);
    void watchOutcome(host::Engine& e);
    // Chooses what to go for next: a waiting mission point, else the nearest standing enemy.
    GameObject* chooseTarget(host::Engine& e, GameObject& hero, float& reach);
    // Pushes the stick so that the hero follows the planned path towards `goal`; true once
    // within `reach` of it.
    bool walkTo(host::Engine& e, GameObject& hero, Vec3 goal, float reach);
    void steer(host::Engine& e, GameObject& hero, Vec3 towards, bool run);
    // Magic: every enemy standing where an effect would reach falls to one attack.
    void castOnEnemies(host::Engine& e, GameObject& hero);
    // The bus route: drives to the stop the pointer shows and waits there while it is served.
    void driveRoute(host::Engine& e, GameObject& bus, Vehicle& vehicle);
    void idle(host::Engine& e);
    // The player's input, through whichever hands the bot has.
    bool press(host::Engine& e, std::string_view path);
    void stick(host::Engine& e, float h, float v);
    void punchKey(host::Engine& e, bool held);
    void tap(const std::string& key);
    // With a device, menus are walked with the focus: towards `path`, pressed once there.
    bool reach(host::Engine& e, std::string_view path);
    void deviceMenus(host::Engine& e);
    // A fixed sequence of draws in [0, 1): the bot plays the same way every run.
    double nextUnit();

    std::ostream* out_;
    Hands hands_;
    Held held_;
    std::set<std::string> holds_, taps_;  // held until let go; held for the coming frame only
    std::set<std::string> tappedBefore_;  // tapped last step: let go for a frame before again
    int menuStep_ = 0;
    std::vector<Outcome> outcomes_;

    std::string scene_;
    long generation_ = -1;  // a restart loads the same scene again
    long sceneFrame_ = 0;
    double sceneStart_ = 0;
    double countdown_ = 0;
    bool decided_ = false;
    int lowestHealth_ = -1;
    // The human form's last punch, and the wait before the next.
    double punchedAt_ = -1e9;
    double punchWait_ = 0;
    std::uint32_t draws_ = 1;

    // The path being followed.
    std::vector<Vec3> path_;
    std::size_t corner_ = 0;
    Vec3 pathGoal_{};
    double plannedAt_ = -1;
    // Getting unstuck: where the hero was when last checked, and a sidestep in progress.
    Vec3 lastPos_{};
    double lastCheck_ = 0;
    double unstickUntil_ = 0;
    int unsticks_ = 0;
    Vec3 unstickDir_{};
    // Driving: the stop being driven to, and the end of the wait in the last one's bay.
    std::uint64_t lastGoal_ = 0;
    double dwellUntil_ = 0;
};

}  // namespace sc::app
