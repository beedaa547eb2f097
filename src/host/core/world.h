// Room core: the world, objects and components, behaviour dispatch, the tag index, time and
// scheduling, the frame loop and the subsystem hooks. Uses frame/ only.
//
// The running world: every live object and component, the tag index, time, the delayed-call
// queue, the routines and the frame loop. One world exists per engine; scenes come and go in it.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "frame/behaviour.h"
#include "frame/components.h"
#include "frame/object.h"
#include "host/core/object_table.h"
#include "host/core/subsystem.h"

namespace sc::host {

class World;

// Behaviours that override one handler, in the order they became live. Removal during a walk
// leaves a hole that is swept once no walk is running, so handlers may spawn and destroy.
class HandlerList {
public:
    explicit HandlerList(int which) : which_(which) {}
    void add(Behaviour* b);
    void remove(Behaviour* b);
    template <class F> void each(F&& f) {
        ++walking_;
        const std::size_t n = items_.size();  // behaviours added during the walk wait for the next
        for (std::size_t i = 0; i < n; ++i)
            if (Behaviour* b = items_[i]) f(b);
        if (--walking_ == 0 && holes_) sweep();
    }
    std::size_t size() const { return items_.size() - holes_; }

private:
    void sweep();
    int which_;
    std::vector<Behaviour*> items_;
    std::size_t holes_ = 0;
    int walking_ = 0;
};

// A delayed or repeating call waiting for its time. The due time is its group's.
struct PendingCall {
    std::uint64_t order;  // request order: calls due together fire in it
    ObjectId behaviour;
    const MethodInfo* method;
    float interval;  // < 0: single call
    std::uint32_t cancelStamp;
};

// The delayed calls grouped by due time: every call asked for at the same game time with the
// same delay lands in one group, in request order, so asking is an append and firing walks the
// groups' calls in order, with a small heap over the groups' due times (rather than one heap
// entry per call, which a million pending calls turn into cache misses).
class CallQueue {
public:
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    void push(double due, const PendingCall& c);
    // Calls `fire(call, due)` for every call due at or before `now` that was asked for before
    // `firstLate`, in order of due time, then request order. `fire` may push further calls.
    template <class Fire> void fireDue(double now, std::uint64_t firstLate, Fire&& fire);
    template <class Keep> void retain(Keep keep);

private:
    struct Group {
        double due = 0;
        std::vector<PendingCall> calls;
        std::size_t next = 0;  // calls before this have fired
    };
    struct Head {
        double due;
        std::uint32_t group;
        bool operator>(const Head& o) const { return due > o.due; }
    };
    std::uint32_t groupFor(double due);
    void dropHead();

    std::vector<Group> groups_;
    std::vector<std::uint32_t> freeGroups_;
    std::priority_queue<Head, std::vector<Head>, std::greater<>> heads_;
    // Due time -> group, open addressing on the time's bits: looked up once per call asked for.
    struct DueIndex {
        struct Entry {
            std::uint64_t key;
            std::uint32_t group;  // group + 1; 0 marks a free entry
        };
        std::vector<Entry> table = std::vector<Entry>(64);
        std::size_t used = 0;
        static std::uint64_t keyOf(double due) {
            std::uint64_t k;
            std::memcpy(&k, &due, sizeof k);
            return k;
        }
        std::size_t home(std::uint64_t k) const { return (k * 0x9E3779B97F4A7C15ull) >> 32 & (table.size() - 1); }
        std::uint32_t* find(double due) {
            const std::uint64_t k = keyOf(due);
            for (std::size_t i = home(k);; i = (i + 1) & (table.size() - 1)) {
                Entry& e = table[i];
                if (!e.group) return nullptr;
                if (e.key == k) return &e.group;
            }
        }
        void insert(double due, std::uint32_t group) {
            if ((used + 1) * 2 > table.size()) grow();
            const std::uint64_t k = keyOf(due);
            std::size_t i = home(k);
            while (table[i].group) i = (i + 1) & (table.size() - 1);
            table[i] = {k, group + 1};
            ++used;
        }
        void erase(double due) {
            const std::uint64_t k = keyOf(due);
            const std::size_t mask = table.size() - 1;
            std::size_t i = home(k);
            while (table[i].group && table[i].key != k) i = (i + 1) & mask;
            if (!table[i].group) return;
            // Shift the rest of the run back over the hole, so lookups never need markers.
            for (std::size_t j = (i + 1) & mask; table[j].group; j = (j + 1) & mask) {
                const std::size_t h = home(table[j].key);
                if (((j - h) & mask) >= ((j - i) & mask)) {
                    table[i] = table[j];
                    i = j;
                }
            }
            table[i].group = 0;
            --used;
        }
        void grow() {
            std::vector<Entry> old = std::move(table);
            table.assign(old.size() * 2, Entry{0, 0});
            used = 0;
            for (const Entry& e : old)
                if (e.group) {
                    std::size_t i = home(e.key);
                    while (table[i].group) i = (i + 1) & (table.size() - 1);
                    table[i] = e;
                    ++used;
                }
        }
    };
    DueIndex byDue_;
    std::uint32_t lastGroup_ = UINT32_MAX;  // the group asked for last: most calls share it
    std::size_t count_ = 0;
};

inline std::uint32_t CallQueue::groupFor(double due) {
    if (lastGroup_ != UINT32_MAX && groups_[lastGroup_].due == due) return lastGroup_;
    if (std::uint32_t* found = byDue_.find(due)) return lastGroup_ = *found - 1;
    std::uint32_t g;
    if (!freeGroups_.empty()) {
        g = freeGroups_.back();
        freeGroups_.pop_back();
    } else {
        g = static_cast<std::uint32_t>(groups_.size());
        groups_.emplace_back();
    }
    groups_[g].due = due;
    groups_[g].next = 0;
    byDue_.insert(due, g);
    heads_.push({due, g});
    return lastGroup_ = g;
}

inline void CallQueue::push(double due, const PendingCall& c) {
    groups_[groupFor(due)].calls.push_back(c);
    ++count_;
}

inline void CallQueue::dropHead() {
    const std::uint32_t g = heads_.top().group;
    heads_.pop();
    Group& group = groups_[g];
    byDue_.erase(group.due);
    group.calls.clear();
    // A burst of calls leaves a big buffer behind; keep only what an ordinary frame needs.
    if (group.calls.capacity() > 4096) group.calls.shrink_to_fit();
    group.next = 0;
    if (lastGroup_ == g) lastGroup_ = UINT32_MAX;
    freeGroups_.push_back(g);
}

template <class Fire> void CallQueue::fireDue(double now, std::uint64_t firstLate, Fire&& fire) {
    while (!heads_.empty()) {
        const std::uint32_t g = heads_.top().group;
        const double due = groups_[g].due;
        if (due > now) return;
        // By index: `fire` may add calls, to this group too.
        while (groups_[g].next < groups_[g].calls.size()) {
            const PendingCall call = groups_[g].calls[groups_[g].next];
            // Asked for during this frame: it and everything after it wait for the next one.
            if (call.order >= firstLate) return;
            ++groups_[g].next;
            --count_;
            fire(call, due);
        }
        dropHead();
    }
}

template <class Keep> void CallQueue::retain(Keep keep) {
    for (auto& group : groups_) {
        if (group.next >= group.calls.size()) continue;
        std::vector<PendingCall> kept;
        for (std::size_t i = group.next; i < group.calls.size(); ++i)
            if (keep(group.calls[i])) kept.push_back(group.calls[i]);
        count_ -= (group.calls.size() - group.next) - kept.size();
        group.calls = std::move(kept);
        group.next = 0;
    }
}

class World {
public:
    World();
    ~World();
    static World* current();

    // Something wrong that a player or content author should hear of, through the sink its
    // engine gives (the engine's log); dropped where there is none.
    void setWarnSink(std::function<void(std::string_view)> sink) { warnSink_ = std::move(sink); }
    void warn(std::string_view line) const {
        if (warnSink_) warnSink_(line);
    }

    // ---- objects
    // A new object under `parent` (or at the root). It is active in hierarchy at once if its
    // parent is; objects being built for a scene stay staged until the scene commits.
    // With `activate` false the object stays out of the scene until `activate(root)` (loaders
    // and clones build a whole tree first, so that created events see it complete).
    GameObject* createObject(std::string name, GameObject* parent = nullptr, bool activate = true);
    void activate(GameObject* root);
    void attachComponent(GameObject* object, Component* c);
    Behaviour* addBehaviour(GameObject* object, const ClassInfo& cls,
                            const std::function<void(Behaviour&)>& configure = {});
    template <class T>
    T* addBehaviour(GameObject* object, const std::function<void(T&)>& configure = {});
    void registerObject(Object* o);
    void unregisterObject(ObjectId id);
    // The object with this id in this world, or nullptr once it has gone.
    Object* resolve(ObjectId id) const {
        const ObjectSlot* s = objects::slotOf(id);
        return s && s->id == id && s->world == this ? s->object : nullptr;
    }
    // The same, only if the object is of the kind asked for (GameObject, Component, Behaviour,
    // Collider): no cast on the paths that look up thousands of ids a frame.
    template <class T> T* resolveAs(ObjectId id) const;

    // Activation: walks the subtree once, sending created and first-frame events to behaviours
    // that become live for the first time, and live-change hooks to components.
    void setActive(GameObject* object, bool on);
    void componentEnabledChanged(Component* c);
    // An object moved under another parent: its activity follows the new parent.
    void parentChanged(GameObject* o);
    // Destroyed (or being destroyed) objects test absent from here on.
    bool alive(const GameObject* o) const { return o && resolve(o->id()) == o && !o->destroyRequested(); }
    void requestDestroy(GameObject* object, float delay);
    void keepAcrossLoads(GameObject* object);
    // Immediately removes an object and its subtree (end-of-frame work, scene ends, tests).
    void destroyNow(GameObject* object);

    // ---- queries
    GameObject* findByName(std::string_view name) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::size_t countWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    GameObject* findByPath(std::string_view path) const;
    const std::vector<GameObject*>& roots() const { return roots_; }
    // The active objects with that tag, without a copy; the list changes as objects come and go,
    // so walk it only where nothing is made, destroyed or retagged meanwhile.
    const std::vector<GameObject*>& withTag(std::string_view tag) const;
    // Every particle effect registered in this world, live or not, in a fixed order for a given
    // run (kept as effects are made and destroyed), so presentation code need not walk the tree.
    const std::vector<ParticleEffect*>& particleEffects() const { return particleEffects_; }
    void tagChanged(GameObject* o, const std::string& oldTag);
    std::size_t objectCount() const { return objects_.size(); }

    // ---- time
    double now() const { return time_; }
    float deltaTime() const { return dt_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    float fixedStep() const { return fixedStep_; }
    long frameCount() const { return frame_; }
    double unscaledTime() const { return realTime_; }

    // ---- scheduling
    void invoke(Behaviour* b, std::string_view method, float delay, float interval);
    void cancelInvoke(Behaviour* b, std::string_view method);
    std::size_t pendingCalls() const { return calls_.size(); }
    void startRoutine(Behaviour* b, Routine r);
    std::size_t liveRoutines() const { return routineCount_; }

    // ---- events delivered by the engine's subsystems
    void sendTrigger(GameObject& to, Collider& other, HandlerBit which);
    void sendContact(GameObject& to, const Contact& c, HandlerBit which);
    void sendTouched(GameObject& to);
    // Whether a behaviour of the object handles that kind of event. Most objects a touch reaches
    // have none (the ground under a crowd, the walkers in a detection volume): one bit test.
    bool hasHandler(const GameObject& to, HandlerBit which) const { return (to.handlerMask & which) != 0; }
    // Touch events as they go out: `offered` counts each side of each touch the physics found,
    // `sent` those whose object has a handler for it, `handled` the handler calls made.
    struct EventCounts {
        std::uint64_t offered = 0, sent = 0, handled = 0;
    };
    EventCounts eventCounts;
    // Calls the parameterless method `name` on every behaviour of the object that has it.
    void sendAnimationEvent(GameObject& to, std::string_view name);
    bool callMethod(Behaviour* b, std::string_view name, const MethodArg& arg);

    // ---- frame loop
    // One frame of `realSeconds` of wall time, scaled by the time scale.
    void frame(float realSeconds);
    // Runs `f` at the end of the current frame, after destructions (scene switches use this).
    void atEndOfFrame(std::function<void()> f) { endOfFrame_.push_back(std::move(f)); }

    // ---- scenes
    // Destroys every object not kept across loads, with its pending calls and routines.
    void clearScene();
    // Staged objects are built but take no part until `commitStaged` activates them.
    std::string sceneName;
    long sceneGeneration = 0;

    // ---- subsystems
    void addSubsystem(std::unique_ptr<Subsystem> s);
    template <class T> T* subsystem() const {
        for (auto& s : subsystems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Subsystem>>& subsystems() const { return subsystems_; }

private:
    friend class ::sc::GameObject;
    void refreshHierarchy(GameObject* o, bool parentActive, std::vector<Component*>& changed);
    void applyLiveChanges(const std::vector<Component*>& changed);
    void liveChanged(Component* c);
    void becameLive(Behaviour* b);
    void stoppedLive(Behaviour* b);
    void tagIndexAdd(GameObject* o);
    void tagIndexRemove(GameObject* o);
    void tagIndexRemove(GameObject* o, const std::string& tag);
    void flushFirstFrames();
    void runDueCalls();
    void runDueRoutines();
    void stopRoutinesOf(ObjectId objectId);
    void endOfFrame();
    void destroyTree(GameObject* o);

    std::unordered_map<ObjectId, std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<ParticleEffect*> particleEffects_;
    // Looked up by string_view without building a string: enemies ask every frame.
    struct TagHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::vector<GameObject*>, TagHash, std::equal_to<>> byTag_;

    HandlerList everyFrame_{0}, afterFrame_{1}, physicsStep_{2};
    std::vector<std::pair<double, ObjectId>> timedDestroys_;
    std::unordered_map<std::string, bool> warnedMethods_;
    std::uint32_t runningRoutine_ = UINT32_MAX;
    std::vector<ObjectId> pendingFirstFrame_;
    std::vector<ObjectId> pendingDestroy_;
    std::vector<std::function<void()>> endOfFrame_;

    CallQueue calls_;
    std::uint64_t callOrder_ = 0;
    // Calls asked for from this order on were asked for in the running frame and wait for the next.
    std::uint64_t frameFirstCall_ = 0;

    struct RoutineSlot {
        Routine::Handle handle;
        ObjectId behaviour;
        ObjectId object;
        std::uint32_t generation;
        bool live;
    };
    struct RoutineWake {
        double due;
        std::uint64_t order;
        std::uint32_t slot;
        std::uint32_t generation;
        bool operator>(const RoutineWake& o) const { return due != o.due ? due > o.due : order > o.order; }
    };
    void resumeRoutine(std::uint32_t slot);
    void park(std::uint32_t slot);
    std::vector<RoutineSlot> routines_;
    std::vector<std::uint32_t> freeRoutineSlots_;
    std::unordered_map<ObjectId, std::vector<std::uint32_t>> routinesByObject_;
    std::priority_queue<RoutineWake, std::vector<RoutineWake>, std::greater<>> timedWakes_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> nextFrameWakes_, opWakes_;
    std::uint64_t wakeOrder_ = 0;
    std::size_t routineCount_ = 0;

    std::vector<std::unique_ptr<Subsystem>> subsystems_;


    double time_ = 0, realTime_ = 0, physicsClock_ = 0;
    float dt_ = 0, timeScale_ = 1, fixedStep_ = 0.02f;
    long frame_ = 0;
    std::function<void(std::string_view)> warnSink_;
    // The game thread: the one that made the world, and the only one that may change it.
    std::thread::id owner_ = std::this_thread::get_id();
    void mayChange() const;
};

template <class T> T* World::resolveAs(ObjectId id) const {
    const ObjectSlot* s = objects::slotOf(id);
    if (!s || s->id != id || s->world != this) return nullptr;
    std::uint32_t want;
    if constexpr (std::is_same_v<T, GameObject>) want = kKindGameObject;
    else if constexpr (std::is_same_v<T, Component>) want = kKindComponent;
    else if constexpr (std::is_same_v<T, Behaviour>) want = kKindBehaviour;
    else if constexpr (std::is_same_v<T, Collider>) want = kKindCollider;
    else if constexpr (std::is_same_v<T, Transform>) want = kKindTransform;
    else if constexpr (std::is_same_v<T, Animator>) want = kKindAnimator;
    else if constexpr (std::is_same_v<T, ParticleEffect>) want = kKindParticleEffect;
    else static_assert(sizeof(T) == 0, "resolveAs knows GameObject, Component, Behaviour, Collider, Transform, "
                                       "Animator and ParticleEffect");
    return (s->kinds & want) ? static_cast<T*>(s->object) : nullptr;
}

template <class T>
T* World::addBehaviour(GameObject* object, const std::function<void(T&)>& configure) {
    const ClassInfo* cls = ClassRegistry::instance().find(typeid(T));
    return static_cast<T*>(addBehaviour(object, *cls, [&](Behaviour& b) {
        if (configure) configure(static_cast<T&>(b));
    }));
}

}  // namespace sc::host
