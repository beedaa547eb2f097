#include "platform/effects.h"

#include <algorithm>

#include "frame/components.h"
#include "frame/services.h"
#include "host/engine/engine.h"
#include "host/core/world.h"

namespace sc::platform {

namespace {
const bool kRegistered [[maybe_unused]] = host::registerSubsystem([] { return std::make_unique<Effects>(); });

template <class T> T* find(host::World& w, ObjectId id) { return dynamic_cast<T*>(w.resolve(id)); }

void addOnce(std::vector<ObjectId>& list, ObjectId id) {
    if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}
}  // namespace

Effects* Effects::current() {
    auto* e = host::Engine::currentOrNull();
    return e ? e->world().subsystem<Effects>() : nullptr;
}

void Effects::track(const ParticleEffect& effect) { addOnce(particles_, effect.id()); }
void Effects::track(const SelfDeactivate& effect) { addOnce(selfDeactivating_, effect.id()); }

void Effects::update(host::World& world, float) {
    const float now = static_cast<float>(world.now());
    std::erase_if(particles_, [&](ObjectId id) {
        auto* p = find<ParticleEffect>(world, id);
        if (!p || !p->live()) return true;
        if (!p->isPlaying()) return false;
        if (p->startTime_ < 0) p->startTime_ = now;  // played since the last frame
        // A single burst is over after its duration; a looping one runs until stopped.
        if (!p->loop && now - p->startTime_ >= p->duration) p->stop();
        return false;
    });
    // Switching an effect off changes the list through its own hook; work on a copy.
    for (ObjectId id : std::vector<ObjectId>(selfDeactivating_)) {
        auto* s = find<SelfDeactivate>(world, id);
        if (!s || !s->live()) {
            std::erase(selfDeactivating_, id);
            continue;
        }
        if (now - s->activatedAt_ >= s->seconds) {
            std::erase(selfDeactivating_, id);
            world.setActive(&s->gameObject(), false);
        }
    }
}

}  // namespace sc::platform

namespace sc {

void ParticleEffect::onLiveChanged(bool live) {
    if (!live) {
        // Effects of a switched-off object stop with it.
        stop();
        return;
    }
    if (playOnAwake) play();
    if (auto* e = platform::Effects::current()) e->track(*this);
}

void SelfDeactivate::onLiveChanged(bool live) {
    if (!live) return;
    activatedAt_ = time::now();
    if (auto* e = platform::Effects::current()) e->track(*this);
}

// The headless map only records the request and its way; the drawn map leaves a marker out from
// the next picture on, which is after the frame whichever way it went.
void MinimapMarker::remove(bool immediate) {
    removed_ = true;
    removedImmediately_ = removedImmediately_ || immediate;
}

}  // namespace sc
