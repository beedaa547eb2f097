// Sounds of the presentation: what the behaviours do not ask for but a player expects to hear,
// played from what the world shows happened. A character's animator entering a hit or death
// state lands a blow (every blow and every kill, the giant's and the passers-by's too), and so
// does a loose prop bursting as a blow knocks it away; running and walking states step in time;
// a Spinner in flight whirrs; an explosion booms. Only what is
// near the hero is heard, softer with distance. The behaviours' own requests (the AudioManager's)
// are left as they are.
#include <cmath>
#include <map>
#include <string>

#include "frame/components.h"
#include "frame/services.h"
#include "host/core/engine.h"
#include "host/core/world.h"
#include "host/sound/sound.h"

namespace sc::host {

namespace {

constexpr float kHearing = 30;  // metres from the hero beyond which cues are not heard

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

class SoundCues : public Subsystem {
public:
    void sceneEnding(World&) override {
        states_.clear();
        whirrs_.clear();
        effects_.clear();
        bursts_.clear();
    }
    int order() const override { return 60; }  // after the animators have moved on

    void lateUpdate(World& world, float) override {
        auto* sound = SoundSystem::current();
        if (!sound) return;
        GameObject* hero = world.findWithTag("Player");
        if (!hero) return;  // menus have no world to hear
        listener_ = hero->transform().position();
        const double now = world.now();
        for (const char* tag : {"Player", "Enemy", "Civilian", "Passenger"})
            for (GameObject* o : world.findAllWithTag(tag)) character(*sound, *o, now);
        spinners(*sound, world);
        effects(*sound, world);
    }

private:
    struct Seen {
        std::string state;
        double since = 0;
        int steps = 0;
    };

    float volumeAt(Vec3 at) const {
        const float d = distance(at, listener_);
        return d > kHearing ? 0 : 1 - 0.8f * d / kHearing;
    }

    void play(SoundSystem& sound, const char* clip, Vec3 at, float loudness) {
        const float v = volumeAt(at) * loudness;
        if (v > 0) sound.startCue(audio::clip(clip), v, false);
    }

    void character(SoundSystem& sound, GameObject& o, double now) {
        auto* animator = o.getComponent<Animator>();
        if (!animator || !animator->enabled()) return;
        const std::string state = animator->currentState();
        Seen& seen = states_[o.id()];
        if (state != seen.state) {
            const bool first = seen.state.empty();
            seen = {state, now, 0};
            if (!first && (contains(state, "Hit") || state == "Death" || state == "Fall"))
                play(sound, "hit", o.transform().position(), 1);
        }
        // Steps: a run lands a foot every 0.3 s, a walk every 0.5 s, on the ground only.
        const float stride = contains(state, "Run") ? 0.3f : contains(state, "Walk") ? 0.5f : 0;
        if (stride <= 0) return;
        if (auto* cc = o.getComponent<CharacterController>(); cc && !cc->isGrounded()) return;
        const int steps = static_cast<int>((now - seen.since) / stride);
        if (steps > seen.steps) {
            seen.steps = steps;
            play(sound, "footstep", o.transform().position(), o.compareTag("Player") ? 0.7f : 0.4f);
        }
    }

    void spinners(SoundSystem& sound, World& world) {
        std::map<ObjectId, int> still;
        for (GameObject* o : world.findAllWithTag("Spinner")) {
            if (!o->getComponent<RigidBody>()) continue;  // the throw's own hit volumes, not a Spinner
            auto it = whirrs_.find(o->id());
            const int voice = it != whirrs_.end() ? it->second : sound.startCue(audio::clip("whirr"), 0.6f, true);
            if (voice >= 0) still[o->id()] = voice;
        }
        for (auto& [id, voice] : whirrs_)
            if (!still.count(id)) sound.stopVoice(voice);
        whirrs_ = std::move(still);
    }

    // An explosion: an effect with its own light going off, on an object named for it (muzzle
    // flashes and magic have lights of their own and sounds of their own). A struck prop: a loose
    // body (neither a Spinner nor a bullet, which burst on their own impacts) whose burst plays
    // again; counted by plays, so a second blow while it flies lands too.
    void effects(SoundSystem& sound, World& world) {
        auto visit = [&](auto& self, GameObject* o) -> void {
            if (!o->activeInHierarchy()) return;
            auto* p = o->getComponent<ParticleEffect>();
            if (p && o->getComponent<Light>() && contains(o->name(), "Explosion")) {
                const bool playing = p->isPlaying();
                bool& was = effects_[o->id()];
                if (playing && !was) play(sound, "explosion", o->transform().position(), 1);
                was = playing;
            } else if (p && o->getComponent<RigidBody>() && !o->compareTag("Spinner") && !o->compareTag("Bullet")) {
                auto [seen, first] = bursts_.try_emplace(o->id(), p->timesPlayed());
                if (!first && p->timesPlayed() != seen->second) play(sound, "hit", o->transform().position(), 1);
                seen->second = p->timesPlayed();
            }
            for (auto* c : o->children()) self(self, c);
        };
        for (auto* r : world.roots()) visit(visit, r);
    }

    Vec3 listener_{};
    std::map<ObjectId, Seen> states_;
    std::map<ObjectId, int> whirrs_;
    std::map<ObjectId, bool> effects_;
    std::map<ObjectId, int> bursts_;
};

const bool kRegistered [[maybe_unused]] = registerSubsystem([] { return std::make_unique<SoundCues>(); });

}  // namespace

}  // namespace sc::host
