/*
 * Reads pose clips from JSON and plays them on figures. ClipLibrary loads a ClipSet once per name;
 * PoseTracker::update then picks a clip from the character's state and movement and advances its
 * phase, a position in the cycle from 0 to 1. PoseTracker::pose samples that clip into joint
 * turns, mixed with the clip before it during a change, and placeParts walks the part tree to turn
 * the pose into positions and rotations. The tracker holds pointers into the ClipSet, so the set
 * must stay alive and unchanged between updates. Call update before pose in each step.
 */
#include "render/pose.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "host/core/json_read.h"

namespace sc::render {

using json = nlohmann::json;

// An alias wins over a clip that bears the state's own name, and "Idle" serves states that have
// neither. The result is null only when there is no Idle either, and points into this set.
const PoseClip* ClipSet::forState(std::string_view state) const {
    if (auto a = aliases.find(state); a != aliases.end())
        if (auto c = clips.find(a->second); c != clips.end()) return &c->second;
    if (auto c = clips.find(state); c != clips.end()) return &c->second;
    if (auto c = clips.find("Idle"); c != clips.end()) return &c->second;
    return nullptr;
}

const PoseClip* ClipSet::forMotion(const PoseClip* base, Motion m) const {
    if (!base || m == Motion::Cruise) return base;
    auto it = moves.find(base->name);
    if (it == moves.end()) return base;
    const PoseClip* stand = m == Motion::Climb ? it->second.climb : m == Motion::Dive ? it->second.dive : it->second.hover;
    return stand ? stand : base;
}

namespace {

// Keys [phase, a, b, c] (joints) or [phase, a, b, c, d, e, f] (root, split into two tracks).
// `at` is the file and the JSON pointer of the list, "FILE: /clips/Run/root".
bool readKeys(const json& j, std::vector<PoseKey>& first, std::vector<PoseKey>* second, const std::string& at,
              std::string& error) {
    // Asking for a second track is what makes a key seven numbers wide: the phase and two triples.
    const std::size_t width = second ? 7 : 4;
    if (!j.is_array() || j.empty()) {
        error = at + ": expected a list of keys";
        return false;
    }
    // Below any valid phase, so a first key at 0 passes. Equal phases pass too, which lets a track
    // jump: with two keys at 0.5, phase 0.5 takes the first one's value and anything later starts
    // from the second's.
    float last = -1;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const json& k = j[i];
        bool ok = k.is_array() && k.size() == width;
        // Each element is checked before get<float> below, which would throw on a string or null.
        for (std::size_t e = 0; ok && e < width; ++e) ok = host::fitsFloat(k[e]);
        if (!ok) {
            error = at + "/" + std::to_string(i) + ": expected " + std::to_string(width) + " numbers";
            return false;
        }
        const float phase = k[0].get<float>();
        if (phase < last || phase < 0 || phase > 1) {
            error = at + "/" + std::to_string(i) + ": expected a phase in [0, 1], in order";
            return false;
        }
        last = phase;
        first.push_back({phase, {k[1].get<float>(), k[2].get<float>(), k[3].get<float>()}});
        if (second) second->push_back({phase, {k[4].get<float>(), k[5].get<float>(), k[6].get<float>()}});
    }
    return true;
}

// The track's value at `phase`, eased between the keys around it (or at an even pace, `linear`).
// A looping track wraps from its last key back to its first.
Vec3 evaluate(const std::vector<PoseKey>& keys, float phase, bool loop, bool linear) {
    // Slow at both ends, so joints come to rest at each key: t = 0.25 gives 0.156 and t = 0.5
    // gives 0.5.
    auto ease = [linear](float t) { return linear ? t : t * t * (3 - 2 * t); };
    if (keys.empty()) return {};
    if (keys.size() == 1 || phase <= keys.front().phase) {
        if (!loop || keys.size() == 1) return keys.front().value;
        // Before the first key a loop is still on its way from the last one, over the end of the
        // cycle. With keys at 0.2 and 0.8, phase 0.1 lies (0.1 + 1 - 0.8) / 0.4 = 0.75 of the way.
        const PoseKey& a = keys.back();
        const PoseKey& b = keys.front();
        const float span = 1 - a.phase + b.phase;
        // Keys at exactly 0 and 1 leave no gap to cross; the test avoids dividing by zero and
        // gives the last key's value.
        float t = span > 1e-6f ? (phase + 1 - a.phase) / span : 0;
        t = ease(t);
        return lerp(a.value, b.value, t);
    }
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (phase <= keys[i].phase) {
            const PoseKey& a = keys[i - 1];
            const PoseKey& b = keys[i];
            const float span = b.phase - a.phase;
            float t = span > 1e-6f ? (phase - a.phase) / span : 1;
            t = ease(t);
            return lerp(a.value, b.value, t);
        }
    }
    // Past the last key a single run holds its value, while a loop sets out for the first key.
    // With keys at 0.2 and 0.8, phase 0.9 is 0.25 of the way, and the branch for early phases
    // carries on from there after the wrap.
    if (!loop) return keys.back().value;
    const PoseKey& a = keys.back();
    const PoseKey& b = keys.front();
    const float span = 1 - a.phase + b.phase;
    float t = span > 1e-6f ? (phase - a.phase) / span : 1;
    t = ease(t);
    return lerp(a.value, b.value, t);
}

Quat nlerp(Quat a, Quat b, float t) {
    // The shorter way round.
    const float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation, so flipping b's sign when the dot product is negative
    // changes the path and not the end.
    const float s = d < 0 ? -1.0f : 1.0f;
    Quat q{a.x + (b.x * s - a.x) * t, a.y + (b.y * s - a.y) * t, a.z + (b.z * s - a.z) * t, a.w + (b.w * s - a.w) * t};
    // A straight mix of two unit quaternions is shorter than one and must be normalized to be a
    // rotation again.
    return q.normalized();
}

float wrapPhase(float p) {
    // fmod keeps the sign of its input: 2.25 gives 0.25, but -0.25 stays -0.25 and needs the 1
    // added below to become 0.75. Wheels rolling backwards rely on this.
    p = std::fmod(p, 1.0f);
    return p < 0 ? p + 1 : p;
}

}  // namespace

bool parseClipSet(const std::string& text, const std::string& name, ClipSet& out, std::string& error) {
    const std::string file = "animators/poses/" + name + ".json";
    std::vector<std::string> problems;
    const auto parsed = host::parseJson(text, file, problems);
    if (!parsed) {
        error = problems.front();
        return false;
    }
    const json& j = *parsed;
    if (!j.is_object() || !j.contains("clips") || !j["clips"].is_object()) {
        error = file + ": /: expected an object with \"clips\"";
        return false;
    }
    if (!onlyKeys(j, {"clips", "aliases", "moves"}, file + ": ", error)) return false;
    // From here on a failure leaves `out` partly filled, so a caller must drop it when this
    // returns false, as ClipLibrary::get does. Clips are read before aliases and moves because
    // both look their targets up in out.clips.
    out = ClipSet{};
    for (auto& [cn, cj] : j["clips"].items()) {
        const std::string at = file + ": /clips/" + host::pointerKey(cn);
        if (!cj.is_object()) {
            error = at + ": expected a clip object";
            return false;
        }
        if (!onlyKeys(cj, {"loop", "stride", "rolling", "joints", "root"}, at, error)) return false;
        PoseClip clip;
        clip.name = cn;
        for (auto [key, field] : {std::pair{"loop", &clip.loop}, {"rolling", &clip.rolling}})
            if (auto it = cj.find(key); it != cj.end()) {
                if (!it->is_boolean()) {
                    error = at + "/" + key + ": expected true or false";
                    return false;
                }
                *field = it->get<bool>();
            }
        if (auto it = cj.find("stride"); it != cj.end()) {
            // Metres of ground a cycle covers: a body's stride, a wheel's girth.
            if (!host::fitsFloat(*it) || it->get<float>() < 0 || it->get<float>() > kMaxStride) {
                error = at + "/stride: expected metres from 0 to " + std::to_string(static_cast<int>(kMaxStride));
                return false;
            }
            clip.stride = it->get<float>();
        }
        if (auto it = cj.find("joints"); it != cj.end()) {
            if (!it->is_object()) {
                error = at + "/joints: expected joint names with their keys";
                return false;
            }
            // A joint name is not checked against a figure, as none is known here; samplePose
            // passes over names that match no part.
            for (auto& [jn, keys] : it->items())
                if (!readKeys(keys, clip.joints[jn], nullptr, at + "/joints/" + host::pointerKey(jn), error)) return false;
        }
        if (auto it = cj.find("root"); it != cj.end())
            if (!readKeys(*it, clip.rootShift, &clip.rootTurn, at + "/root", error)) return false;
        // Stored only once wholly read, so a clip that fails halfway never enters the set.
        out.clips[cn] = std::move(clip);
    }
    if (auto it = j.find("aliases"); it != j.end()) {
        if (!it->is_object()) {
            error = file + ": /aliases: expected state names with clip names";
            return false;
        }
        for (auto& [state, cj] : it->items()) {
            if (!cj.is_string() || !out.clips.count(cj.get<std::string>())) {
                error = file + ": /aliases/" + host::pointerKey(state) + ": expected the name of a clip in this file";
                return false;
            }
            // Resolved once only: the value is a clip name, never another alias.
            out.aliases[state] = cj.get<std::string>();
        }
    }
    if (auto it = j.find("moves"); it != j.end()) {
        if (!it->is_object()) {
            error = file + ": /moves: expected clip names with the clips that stand in for them";
            return false;
        }
        for (auto& [cn, mj] : it->items()) {
            const std::string at = file + ": /moves/" + host::pointerKey(cn);
            if (!out.clips.count(cn) || !mj.is_object()) {
                error = at + ": expected a clip of this file with its climb, dive and hover clips";
                return false;
            }
            // Slots not named in the file stay null, which forMotion reads as "keep the base
            // clip".
            ClipSet::Moves m;
            for (auto& [kind, nj] : mj.items()) {
                // An unknown kind gives a null slot, and a value that is no string gives end(), so
                // the one test below catches both along with unknown clip names.
                const PoseClip** slot = kind == "climb" ? &m.climb : kind == "dive" ? &m.dive : kind == "hover" ? &m.hover : nullptr;
                auto c = nj.is_string() ? out.clips.find(nj.get<std::string>()) : out.clips.end();
                if (!slot || c == out.clips.end()) {
                    error = at + "/" + kind + ": expected climb, dive or hover, naming a clip of this file";
                    return false;
                }
                *slot = &c->second;
            }
            // The slots point at entries of out.clips, which is complete by now. They hold only as
            // long as those entries stay in place, so clips must not be replaced or removed later.
            out.moves[cn] = m;
        }
    }
    return true;
}

std::shared_ptr<const ClipSet> ClipLibrary::get(const std::string& name) {
    if (auto it = sets_.find(name); it != sets_.end()) return it->second;
    std::shared_ptr<ClipSet> set;
    const std::string file = "animators/poses/" + name + ".json";
    std::string text, why;
    // Checked before the name becomes part of a path that is opened.
    if (!plainName(name)) {
        problems_.push_back(file + ": /: expected a pose clip file with a plain name");
    } else if (!host::readRegularFile(dir_ + "/" + file, text, why, host::kMaxContentFileBytes)) {
        problems_.push_back(file + ": /: expected a pose clip file (" + why + ")");
    } else {
        set = std::make_shared<ClipSet>();
        std::string error;
        if (!parseClipSet(text, name, *set, error)) {
            problems_.push_back(error);
            // Drops the half-read set, so callers get either a whole one or nullptr.
            set.reset();
        }
    }
    // Failures are stored as well: a later call finds the nullptr and returns it without reading
    // the file or adding the problem again.
    sets_[name] = set;
    return set;
}

Pose samplePose(const Figure& fig, const PoseClip* clip, float phase) {
    Pose p;
    // One turn per part, at the same index as in fig.parts. Parts the clip has no track for keep
    // the identity, and without a clip the whole figure stands at rest.
    p.joints.assign(fig.parts.size(), Quat::identity());
    if (!clip) return p;
    phase = clip->loop ? wrapPhase(phase) : clamp(phase, 0, 1);
    // Angles are interpolated first and made a quaternion afterwards, so a track may run through a
    // full turn, where blending the end quaternions would see no movement. Rolling clips go at an
    // even pace, since easing would slow a wheel at each key.
    for (std::size_t i = 0; i < fig.parts.size(); ++i)
        if (auto it = clip->joints.find(fig.parts[i].name); it != clip->joints.end())
            p.joints[i] = Quat::euler(evaluate(it->second, phase, clip->loop, clip->rolling));
    p.rootShift = evaluate(clip->rootShift, phase, clip->loop, clip->rolling);
    p.rootTurn = Quat::euler(evaluate(clip->rootTurn, phase, clip->loop, clip->rolling));
    return p;
}

Pose blendPoses(const Pose& a, const Pose& b, float t) {
    t = clamp(t, 0, 1);
    Pose p;
    // Poses of different lengths are allowed: a joint missing from the shorter one counts as
    // unturned.
    p.joints.resize(std::max(a.joints.size(), b.joints.size()), Quat::identity());
    for (std::size_t i = 0; i < p.joints.size(); ++i) {
        const Quat qa = i < a.joints.size() ? a.joints[i] : Quat::identity();
        const Quat qb = i < b.joints.size() ? b.joints[i] : Quat::identity();
        p.joints[i] = nlerp(qa, qb, t);
    }
    p.rootShift = lerp(a.rootShift, b.rootShift, t);
    p.rootTurn = nlerp(a.rootTurn, b.rootTurn, t);
    return p;
}

std::vector<PartPlacement> placeParts(const Figure& fig, const Pose& pose) {
    std::vector<PartPlacement> out(fig.parts.size());
    // One pass is enough because parents come before their children: out[parent] is final by the
    // time a child reads it. Positions are those of the joints; a part's offset and size play no
    // part here.
    for (std::size_t i = 0; i < fig.parts.size(); ++i) {
        const FigurePart& part = fig.parts[i];
        const Quat turn = i < pose.joints.size() ? pose.joints[i] : Quat::identity();
        if (part.parent < 0) {
            // Root parts turn about their own joint, carried by the body's shift and turn.
            out[i].position = pose.rootShift + pose.rootTurn * part.joint;
            out[i].rotation = pose.rootTurn * turn;
        } else {
            const PartPlacement& up = out[static_cast<std::size_t>(part.parent)];
            // The joint is given in the parent's frame, so the parent's turn swings it round: a
            // joint 0.5 above a parent that is tipped upside down ends up 0.5 below it.
            out[i].position = up.position + up.rotation * part.joint;
            out[i].rotation = up.rotation * turn;
        }
    }
    return out;
}

void PoseTracker::update(const ClipSet& clips, const Input& in) {
    const PoseClip* base = clips.forState(in.state);
    const PoseClip* clip = base;
    if (!started_) {
        started_ = true;
        serial_ = in.serial;
        // The first clip shows at full weight, with nothing to fade from. Taking the current
        // position as the last one keeps the distance from wherever lastPosition_ began from
        // counting as speed.
        current_ = {clip, 0};
        blend_ = 1;
        lastPosition_ = in.position;
    }
    // Ground speed from how far the character moved, smoothed so that one uneven step does not
    // jolt the stride.
    if (in.dt > 0) {
        const Vec3 d = in.position - lastPosition_;
        const float measured = std::sqrt(d.x * d.x + d.z * d.z) / in.dt;
        // Moves a share of the gap that grows with the step: a tenth of it at 0.01 s, all of it
        // from 0.1 s on. The cap of 40 keeps a sudden jump in position from spinning the legs.
        const float k = std::min(1.0f, in.dt * 10);
        speed_ += (std::min(measured, 40.0f) - speed_) * k;
        const float along = dot(d, in.facing);
        // Standing still or moving squarely sideways leaves the heading as it was, so wheels do
        // not flip direction on rounding noise.
        if (std::abs(along) > 1e-5f) heading_ = along < 0 ? -1.0f : 1.0f;
        const float rise = std::clamp(d.y / in.dt, -40.0f, 40.0f);
        climb_ += (rise - climb_) * std::min(1.0f, in.dt * 6);
    }
    lastPosition_ = in.position;
    // Each change of motion needs a clear lead past where the last one was left, so that a body
    // hanging about a threshold keeps one pose. Heights are in world metres, but a giant's
    // figure would climb as a man's: the rates are taken per figure metre.
    {
        // At scale 2 a rise of 2 m/s counts as 1, too little to start a climb. The floor of 0.01
        // guards the division.
        const float up = climb_ / std::max(0.01f, in.scale), ground = speed_ / std::max(0.01f, in.scale);
        Motion m = motion_;
        // Climb starts above 1.5 and lasts until the rate falls to 0.6; Dive mirrors it. Hover
        // starts below a ground speed of 1 and lasts until 2, so at 1.5 a hovering body goes on
        // hovering and a cruising one goes on cruising. Vertical motion is tested first and so
        // wins over ground speed.
        if (up > 1.5f) m = Motion::Climb;
        else if (up < -1.5f) m = Motion::Dive;
        else if ((motion_ == Motion::Climb && up > 0.6f) || (motion_ == Motion::Dive && up < -0.6f)) m = motion_;
        else if (ground < 1.0f || (motion_ == Motion::Hover && ground < 2.0f)) m = Motion::Hover;
        else m = Motion::Cruise;
        motion_ = m;
        clip = clips.forMotion(base, motion_);
    }

    // A new serial restarts even the same clip, so a state entered twice in a row plays twice.
    if (in.serial != serial_ || clip != current_.clip) {
        serial_ = in.serial;
        // The outgoing clip stays at the phase it had reached; only current_ advances while the
        // fade runs.
        previous_ = current_;
        current_ = {clip, 0};
        blend_ = 0;
    }
    if (in.dt > 0) blend_ = std::min(1.0f, blend_ + in.dt / kBlendSeconds);
    if (!clip) return;
    // Phase advances by distance over stride: at 4 m/s for 0.1 s with a stride of 2 and scale 1 it
    // gains 0.2 of a cycle. A larger scale lengthens the stride and slows the cycle to match.
    if (clip->rolling && clip->stride > 0) {
        // Wheels turn with every centimetre, either way, and stand still with the body.
        current_.phase = wrapPhase(current_.phase + heading_ * speed_ * in.dt / (clip->stride * std::max(0.01f, in.scale)));
    } else if (clip->stride > 0 && speed_ > 0.3f) {
        // No heading here: legs cycle forwards whichever way the body moves. At 0.3 m/s or less
        // the clip is timed by its state instead.
        current_.phase = wrapPhase(current_.phase + speed_ * in.dt / (clip->stride * std::max(0.01f, in.scale)));
    } else if (clip->loop) {
        // Set from the state's clock and not added up, so it cannot drift: 1.5 s into a state 1 s
        // long shows phase 0.5 here, while a clip that does not loop holds its end at 1.
        current_.phase = wrapPhase(in.stateTime / std::max(0.05f, in.stateLength));
    } else {
        current_.phase = clamp(in.stateTime / std::max(0.05f, in.stateLength), 0, 1);
    }
}

Pose PoseTracker::pose(const Figure& fig) const {
    Pose now = samplePose(fig, current_.clip, current_.phase);
    // With no earlier clip to leave, the fade starts from the figure at rest, which is what
    // sampling a null clip gives.
    if (blend_ >= 1 || !previous_.clip) return blend_ >= 1 ? now : blendPoses(samplePose(fig, nullptr, 0), now, blend_);
    return blendPoses(samplePose(fig, previous_.clip, previous_.phase), now, blend_);
}

}  // namespace sc::render
