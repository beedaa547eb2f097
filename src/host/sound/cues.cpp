// Sounds of the presentation: what the behaviours do not ask for but a player expects to hear,
// played from what the world shows happened. A character's animator entering a hit or death
// state lands a blow (every blow and every kill, the giant's and the passers-by's too), and so
// does a loose prop bursting as a blow knocks it away; running and walking states step in time;
// a Spinner in flight whirrs; wind rushes past the hero while he flies; the bus's engine runs
// louder as it goes faster; an explosion booms. Each is a sound of the world, at the place it
// happens, heard from the camera. The behaviours' own requests (the AudioManager's) are left as
// they are.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "frame/components.h"
#include "frame/services.h"
#include "host/engine/engine.h"
#include "host/core/world.h"
#include "host/sound/sound.h"

namespace sc::host {

namespace {

bool contains(std::string_view s, const char* part) { return s.find(part) != std::string_view::npos; }

class SoundCues : public Subsystem {
public:
    void sceneEnding(World&) override {
        states_.clear();
        whirrs_.clear();
        effects_.clear();
        engines_.clear();
        flight_ = -1;
        flewAt_ = -1e9;
        vehiclesFound_ = false;
    }
    int order() const override { return 60; }  // after the animators have moved on

    void lateUpdate(World& world, float) override {
        auto* sound = SoundSystem::current();
        if (!sound) return;
        GameObject* hero = world.findWithTag("Player");
        if (!hero) return;  // menus have no world to hear
        const double now = world.now();
        // By index: a cue's listeners could switch an object off, which reorders its tag's list.
        for (const char* tag : {"Player", "Enemy", "Civilian", "Passenger"}) {
            const std::vector<GameObject*>& list = world.withTag(tag);
            for (std::size_t i = 0; i < list.size(); ++i) character(*sound, world, *list[i], now);
        }
        spinners(*sound, world);
        flight(*sound, world, *hero);
        vehicles(*sound, world);
        effects(*sound, world);
    }

private:
    // What a character was last seen doing, with its animator and controller found once.
    struct Seen {
        std::string state;
        double since = 0;
        int steps = 0;
        float stride = 0;  // seconds between steps in this state; 0: a state without steps
        ObjectId animator = 0, controller = 0;
        std::size_t components = SIZE_MAX;  // the object's component count when they were found
    };

    void play(SoundSystem& sound, const char* clip, Vec3 at, float loudness) {
        sound.startAt(audio::clip(clip), at, loudness, false);
    }

    template <class T> static ObjectId idOf(const T* c) { return c ? c->id() : 0; }

    void character(SoundSystem& sound, World& world, GameObject& o, double now) {
        Seen& seen = states_[o.id()];
        auto* animator = world.resolveAs<Animator>(seen.animator);
        if (seen.components != o.components().size() || (seen.animator && !animator)) {
            seen.components = o.components().size();
            animator = o.getComponent<Animator>();
            seen.animator = idOf(animator);
            seen.controller = idOf(o.getComponent<CharacterController>());
        }
        if (!animator || !animator->enabled()) return;
        const std::string_view state = animator->currentStateName();
        if (state != seen.state) {
            const bool first = seen.state.empty();
            seen.state = state;
            seen.since = now;
            seen.steps = 0;
            // Steps: a run lands a foot every 0.3 s, a walk every 0.5 s, on the ground only.
            seen.stride = contains(state, "Run") ? 0.3f : contains(state, "Walk") ? 0.5f : 0;
            if (!first && (contains(state, "Hit") || state == "Death" || state == "Fall"))
                play(sound, "hit", o.transform().position(), 1);
        }
        if (seen.stride <= 0) return;
        const int steps = static_cast<int>((now - seen.since) / seen.stride);
        if (steps <= seen.steps) return;
        if (auto* cc = static_cast<CharacterController*>(world.resolveAs<Collider>(seen.controller));
            cc && !cc->isGrounded())
            return;
        seen.steps = steps;
        play(sound, "footstep", o.transform().position(), o.compareTag("Player") ? 0.7f : 0.4f);
    }

    // A Spinner whirrs where it flies. The three of one throw start in one frame and so share
    // one voice, which goes when the last of them does.
    void spinners(SoundSystem& sound, World& world) {
        std::map<ObjectId, int> still;
        for (GameObject* o : world.findAllWithTag("Spinner")) {
            if (!o->getComponent<RigidBody>()) continue;  // the throw's own hit volumes, not a Spinner
            // A whirr stolen by the cap stays gone; one not started out of hearing is tried again.
            auto it = whirrs_.find(o->id());
            still[o->id()] = it != whirrs_.end() && it->second >= 0
                                 ? it->second
                                 : sound.startAt(audio::clip("whirr"), o->transform().position(), 0.6f, true, o->id());
        }
        for (auto& [id, voice] : whirrs_) {
            const bool held = std::any_of(still.begin(), still.end(), [v = voice](auto& s) { return s.second == v; });
            if (!held) sound.stopVoice(voice);
        }
        whirrs_ = std::move(still);
    }

    // Wind past the hero while his animator is in flight, louder the faster he goes. A moment out
    // of the flying state (a blow that lands on him) does not cut the wind.
    void flight(SoundSystem& sound, World& world, GameObject& hero) {
        auto* animator = hero.getComponent<Animator>();
        const bool flying = animator && animator->enabled() && animator->currentStateName() == "Fly";
        const double now = world.unscaledTime();
        if (flying) flewAt_ = now;
        if (!flying && now - flewAt_ > 0.5) {
            if (flight_ >= 0) sound.stopVoice(flight_);
            flight_ = -1;
            return;
        }
        if (flight_ < 0 || !sound.voiceLive(flight_))
            flight_ = sound.startAt(audio::clip("flight"), hero.transform().position(), 0.5f, true, hero.id());
        const auto* body = hero.getComponent<RigidBody>();
        const float speed = body ? body->velocity().length() : 0;
        if (flight_ >= 0) sound.setVolume(flight_, 0.45f + 0.55f * std::min(1.0f, speed / 14));
    }

    // Each vehicle's engine, found once a scene: it idles at a third and opens up with speed.
    void vehicles(SoundSystem& sound, World& world) {
        if (!vehiclesFound_) {
            vehiclesFound_ = true;
            std::vector<GameObject*> open(world.roots().begin(), world.roots().end());
            while (!open.empty()) {
                GameObject* o = open.back();
                open.pop_back();
                if (auto* v = o->getComponent<Vehicle>()) engines_[v->id()] = -1;
                open.insert(open.end(), o->children().begin(), o->children().end());
            }
        }
        for (auto& [id, voice] : engines_) {
            auto* v = dynamic_cast<Vehicle*>(world.resolveAs<Component>(id));
            if (!v || !v->live()) {
                if (voice >= 0) sound.stopVoice(voice);
                voice = -1;
                continue;
            }
            GameObject& o = v->gameObject();
            if (voice < 0) voice = sound.startAt(audio::clip("bus_engine"), o.transform().position(), 0.35f, true, o.id());
            if (voice >= 0) sound.setVolume(voice, 0.35f + 0.65f * std::min(1.0f, std::abs(v->speed_) / std::max(1.0f, v->topSpeed)));
        }
    }

    // What an object's effect means, worked out once: the object's first effect speaks for it.
    struct EffectSeen {
        enum Kind { None, Explosion, Burst } kind = None;
        ObjectId first = 0;  // the object's first particle effect
        std::size_t components = SIZE_MAX;
        bool was = false;    // an explosion's effect was playing
        int plays = -1;      // a burst's plays when last seen; -1: not seen yet
    };

    // An explosion: an effect with its own light going off, on an object named for it (muzzle
    // flashes and magic have lights of their own and sounds of their own). A struck prop: a loose
    // body (neither a Spinner nor a bullet, which burst on their own impacts) whose burst plays
    // again; counted by plays, so a second blow while it flies lands too. Only objects with an
    // effect are looked at, from the world's list of them.
    void effects(SoundSystem& sound, World& world) {
        const std::vector<ParticleEffect*>& list = world.particleEffects();
        for (std::size_t i = 0; i < list.size(); ++i) {
            ParticleEffect* p = list[i];
            GameObject& o = p->gameObject();
            if (!o.activeInHierarchy()) continue;
            EffectSeen& e = effects_[o.id()];
            if (e.components != o.components().size()) {
                e.components = o.components().size();
                e.first = idOf(o.getComponent<ParticleEffect>());
                e.kind = o.getComponent<Light>() && contains(o.name(), "Explosion") ? EffectSeen::Explosion
                         : o.getComponent<RigidBody>()                              ? EffectSeen::Burst
                                                                                    : EffectSeen::None;
            }
            if (e.first != p->id()) continue;
            if (e.kind == EffectSeen::Explosion) {
                const bool playing = p->isPlaying();
                if (playing && !e.was) play(sound, "explosion", o.transform().position(), 1);
                e.was = playing;
            } else if (e.kind == EffectSeen::Burst && !o.compareTag("Spinner") && !o.compareTag("Bullet")) {
                if (e.plays >= 0 && p->timesPlayed() != e.plays)
                    play(sound, contains(o.name(), "Car") ? "car_hit" : "prop_hit", o.transform().position(), 1);
                e.plays = p->timesPlayed();
            }
        }
    }

    std::unordered_map<ObjectId, Seen> states_;
    std::map<ObjectId, int> whirrs_;
    std::unordered_map<ObjectId, EffectSeen> effects_;
    std::map<ObjectId, int> engines_;  // vehicle -> its engine's voice, -1 while none plays
    int flight_ = -1;
    double flewAt_ = -1e9;
    bool vehiclesFound_ = false;
};

const bool kRegistered [[maybe_unused]] = registerSubsystem([] { return std::make_unique<SoundCues>(); });

}  // namespace

}  // namespace sc::host
