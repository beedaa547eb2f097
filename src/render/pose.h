// Poses of figures: clips of joint keyframes, and the per-character tracker that plays them from
// the animator's state.
//
// A clip file, content/animators/poses/NAME.json, lists clips by name and maps animator states
// onto them (a state without an alias plays the clip of its own name, and one with neither
// plays "Idle"):
//
//   {
//     "aliases": {"GotHit": "Hit", "Attack1": "Magic"},
//     "clips": {
//       "Run": {"loop": true, "stride": 2.6,
//               "joints": {"upperLegL": [[0, -35, 0, 0], [0.5, 30, 0, 0], [1, -35, 0, 0]]},
//               "root": [[0, 0, 0.05, 0, 8, 0, 0], [0.25, 0, -0.02, 0, 8, 0, 0]]}
//     }
//   }
//
// A joint key is [phase, x, y, z]: the joint's turn in degrees (Euler, as placements take them)
// at that phase of the clip, 0 its start and 1 its end. A root key is [phase, dx, dy, dz, x, y, z]:
// how far the whole body is shifted (metres, in the figure's frame, before it is fitted to its
// character's size) and turned. Between keys the values ease smoothly.
//
// A clip's phase runs with the state's time over the state's length; a clip with a `stride`
// (metres of ground covered by one cycle) runs with the distance the character moves instead,
// so feet do not slide. A `rolling` clip (wheels) keeps an even pace between its keys instead of
// easing, and runs backwards while the body moves against its facing: keys from 0 to 360
// degrees over one cycle, with the stride the wheel's girth, roll it over the ground.
// Non-looping clips hold their last key: a death ends lying down.
// Entering a new state crossfades from the old pose over `kBlendSeconds`.
//
// A clip may name others that stand in for it by how the character moves, for a state that
// covers several ways of moving (flight: climbing, diving, hanging still in the air):
//
//     "moves": {"Fly": {"climb": "FlyClimb", "dive": "FlyDive", "hover": "Hover"}}
//
// The tracker measures the body's rise and fall and its ground speed and crossfades between
// them, with a margin either side of each change so that a wobble does not flicker the pose.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frame/math.h"
#include "render/figure.h"

namespace sc::render {

constexpr float kBlendSeconds = 0.15f;
// The longest ground a clip's cycle may cover, in metres (a bus wheel's girth is a few).
constexpr float kMaxStride = 100;

struct PoseKey {
    float phase = 0;
    Vec3 value{};
};

struct PoseClip {
    std::string name;
    bool loop = false;
    float stride = 0;  // metres per cycle; 0: the cycle follows the state's time
    bool rolling = false;
    std::map<std::string, std::vector<PoseKey>, std::less<>> joints;
    std::vector<PoseKey> rootShift, rootTurn;
};

// How a character is moving, for the clips that stand in for another by motion.
enum class Motion { Cruise, Climb, Dive, Hover };

struct ClipSet {
    std::map<std::string, PoseClip, std::less<>> clips;
    std::map<std::string, std::string, std::less<>> aliases;
    struct Moves {
        const PoseClip* climb = nullptr;
        const PoseClip* dive = nullptr;
        const PoseClip* hover = nullptr;
    };
    std::map<std::string, Moves, std::less<>> moves;  // by the name of the clip they stand in for
    // The clip that plays for `base` while the character moves so; `base` when none is named.
    const PoseClip* forMotion(const PoseClip* base, Motion m) const;
    // The clip a state plays: its alias, its own name, else "Idle"; nullptr when none exists.
    const PoseClip* forState(std::string_view state) const;
};

// Parses a clip file; false with the reason in `error` when it is not usable.
bool parseClipSet(const std::string& text, const std::string& name, ClipSet& out, std::string& error);

// Loads clip files from a content folder once each; nullptr when missing or broken.
class ClipLibrary {
public:
    explicit ClipLibrary(std::string contentDir) : dir_(std::move(contentDir)) {}
    std::shared_ptr<const ClipSet> get(const std::string& name);
    const std::vector<std::string>& problems() const { return problems_; }

private:
    std::string dir_;
    std::map<std::string, std::shared_ptr<const ClipSet>, std::less<>> sets_;
    std::vector<std::string> problems_;
};

// A posed figure: one turn per part, and the body's shift and turn.
struct Pose {
    std::vector<Quat> joints;
    Vec3 rootShift{};
    Quat rootTurn = Quat::identity();
};

// The pose of `clip` at `phase` (looping clips wrap, others clamp to [0, 1]).
Pose samplePose(const Figure& fig, const PoseClip* clip, float phase);
// `a` turned towards `b` by `t` in [0, 1].
Pose blendPoses(const Pose& a, const Pose& b, float t);

// Where each part's joint ends up, in the figure's frame (feet on the ground at the origin).
struct PartPlacement {
    Vec3 position{};
    Quat rotation = Quat::identity();
};
std::vector<PartPlacement> placeParts(const Figure& fig, const Pose& pose);

// One character's playback, kept by the renderer from frame to frame. It reads what the animator
// says (state, the state's serial number, its time and length) and where the character stands.
class PoseTracker {
public:
    struct Input {
        std::string_view state;
        unsigned serial = 0;
        float stateTime = 0;    // seconds into the state
        float stateLength = 1;  // seconds of one pass
        Vec3 position{};        // the character's world position, for stride matching
        float dt = 0;           // seconds since the last update (scaled game time)
        float scale = 1;        // world metres per figure metre, so a giant's strides are long
        Vec3 facing{};          // its forward axis, which way a rolling clip turns (zero: ahead)
    };
    void update(const ClipSet& clips, const Input& in);
    Pose pose(const Figure& fig) const;
    // Ground speed as last measured, metres per second.
    float groundSpeed() const { return speed_; }
    // The rise (positive) or fall of the body, metres per second, smoothed.
    float climbRate() const { return climb_; }
    Motion motion() const { return motion_; }
    const PoseClip* clip() const { return current_.clip; }
    float phase() const { return current_.phase; }
    float blend() const { return blend_; }

private:
    struct Playing {
        const PoseClip* clip = nullptr;
        float phase = 0;
    };
    Playing current_, previous_;
    float blend_ = 1;  // weight of the current pose
    unsigned serial_ = 0;
    bool started_ = false;
    Vec3 lastPosition_{};
    float speed_ = 0;
    float climb_ = 0;
    Motion motion_ = Motion::Cruise;
    float heading_ = 1;  // +1 while the last move went along the facing, -1 against it
};

}  // namespace sc::render
