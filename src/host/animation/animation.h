// Room animation: animator controllers, character motion (the control set-up that carries
// characters by their state's root motion) and the follow camera. Uses frame/, core/, physics/
// and ui/ (the camera's casts and drags) and, for now, engine/ (options and log).
//
// Animation controllers: the assets in content/animators/ and the playback behind `Animator`.
//
// A controller file lists parameters, states and transitions:
//
//   {
//     "parameters": [ {"name": "Run", "type": "bool"}, {"name": "Punch", "type": "trigger"},
//                     {"name": "Speed", "type": "float", "default": 0} ],
//     "defaultState": "Idle",
//     "states": [
//       {"name": "Idle", "length": 2, "loop": true, "speed": 1,
//        "rootMotion": {"forward": 0, "turn": 0},
//        "events": [ {"time": 0.3, "method": "CollisionOn"} ],
//        "hooks": [ {"class": "DiraBehaviourScript", "fields": {"states": 0}} ]} ],
//     "transitions": [
//       {"from": "Idle", "to": "Run", "when": [ {"parameter": "Run", "equals": true} ]},
//       {"from": "*", "to": "Death", "when": [ {"parameter": "Death", "equals": true} ]},
//       {"from": "Punch", "to": "Idle", "exitTime": 1} ]
//   }
//
// `length` is the clip's length in seconds, `speed` its playback rate, `rootMotion` the forward
// speed (units per second) and turn rate (degrees per second) that the character's control set-up
// reads, with three optional parts: `lift`, an upward speed (units per second) the character
// takes off with when it enters the state standing; `steer`, true where the stick turns the
// character towards where it points, seen from the camera; `throttle`, true where the forward
// speed follows how far the stick is pushed. A condition is `equals` for a bool, nothing for a trigger (it must be set), `greater` or
// `less` for a float. `exitTime` is the normalised time (1 = one pass of the clip) the state must
// have reached. Transitions from "*" are tried first, then those of the current state, each in
// file order; the first whose conditions all hold is taken, one per frame, and consumes the
// triggers it tested. A transition from "*" never re-enters the state already playing.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "frame/behaviour.h"
#include "frame/components.h"
#include "host/core/subsystem.h"

namespace sc::host {

enum class ParamKind { Bool, Trigger, Float };

struct ControllerAsset {
    struct Param {
        std::string name;
        ParamKind kind = ParamKind::Bool;
        float initial = 0;
    };
    struct Event {
        float time = 0;
        std::string method;
    };
    struct Hook {
        const ClassInfo* cls = nullptr;
        std::vector<std::pair<const FieldInfo*, FieldValue>> fields;
    };
    struct State {
        std::string name;
        float length = 1;
        bool loop = false;
        float speed = 1;
        float forward = 0, turn = 0;
        float lift = 0;
        bool steer = false, throttle = false;
        std::vector<Event> events;  // by time
        std::vector<Hook> hooks;
        std::vector<int> transitions;  // indices into `transitions`, in file order
    };
    struct Condition {
        int param = -1;
        enum Op { Equals, IsSet, Greater, Less } op = IsSet;
        float value = 0;
    };
    struct Transition {
        int from = -1;  // -1: from any state
        int to = 0;
        float exitTime = -1;  // < 0: none
        std::vector<Condition> when;
    };

    std::string name;
    std::vector<Param> params;
    std::vector<State> states;
    std::vector<Transition> transitions;
    std::vector<int> anyState;  // transitions from "*", in file order
    int defaultState = 0;
    bool hasHooks = false;

    int param(std::string_view n) const;
    int state(std::string_view n) const;
    // Logs the first time a name is asked for that this controller lacks.
    void warnMissing(std::string_view what, std::string_view n) const;

    mutable std::set<std::string, std::less<>> warned;
};

// Reads and checks one controller description. Problems are reported as
// "FILE: /json/pointer: expected ..."; any problem leaves the result empty.
std::shared_ptr<const ControllerAsset> parseController(const nlohmann::json& j, const std::string& name,
                                                       const std::string& file,
                                                       std::vector<std::string>& problems);
// Checks every controller in `contentDir`/animators/.
std::vector<std::string> checkControllers(const std::string& contentDir);

class Animation : public Subsystem {
public:
    Animation();
    ~Animation() override;
    void update(World& world, float dt) override;
    void sceneStarted(World&, std::any&) override {}
    int order() const override { return 0; }

    // The controller of that name, loaded once; nullptr (and one log line) when missing or broken.
    std::shared_ptr<const ControllerAsset> controller(const std::string& name);
    // Where controllers are read from; defaults to the running engine's content folder.
    void setContentDir(std::string dir) { contentDir_ = std::move(dir); }

    void add(Animator* a);
    void remove(Animator* a);
    std::size_t liveAnimators() const { return live_.size() - holes_; }
    // The live animators in the order they went live; removed ones leave nullptr holes.
    const std::vector<Animator*>& liveList() const { return live_; }

private:
    void advance(World& world, Animator& a, float dt);

    std::string contentDir_;
    std::map<std::string, std::shared_ptr<const ControllerAsset>, std::less<>> controllers_;
    std::vector<Animator*> live_;
    std::size_t holes_ = 0;
    int walking_ = 0;
};

}  // namespace sc::host

namespace sc {

// Playback state of one Animator.
struct AnimatorState {
    std::shared_ptr<const host::ControllerAsset> asset;  // nullptr: a plain parameter store
    std::string loadedFor;                               // the controller name it was made for
    bool ready = false;
    std::vector<float> values;                           // one per parameter
    int current = -1;
    double time = 0;         // seconds into the current state's clip, counting every loop
    unsigned serial = 0;     // bumped on every state entry
    bool entryPending = false;  // the default state's hooks run on the first update
    std::vector<std::vector<std::unique_ptr<StateHook>>> hooks;  // per state
    int enterDepth = 0;

    // Without a controller, any name is accepted and simply kept.
    std::map<std::string, float, std::less<>> loose;
    std::string looseState;

    // The character's control set-up: the state entry it last took off from, and the
    // horizontal velocity it carries into the air.
    unsigned liftedSerial = 0;
    Vec3 carried{};

    host::Animation* owner = nullptr;
    std::size_t slot = static_cast<std::size_t>(-1);

    static AnimatorState& ensure(const Animator& a);
    // Switches to a state at once and tells its hooks.
    static void enter(Animator& a, int stateIndex);
    static void runHooks(Animator& a, int stateIndex);
};

}  // namespace sc
