// Room core: the world, objects and components, behaviour dispatch, the tag index, time and
// scheduling, the frame loop, the services behaviours call, and the engine that wires the rooms
// together. Uses frame/ only; the engine alone (engine.cpp, services.cpp) also reaches scene/ and
// stores/, which it owns.
//
// The running world: every live object and component, the tag index, time, the delayed-call
// queue, the routines and the frame loop. One world exists per engine; scenes come and go in it.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frame/behaviour.h"
#include "frame/components.h"
#include "frame/object.h"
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

struct PendingCall {
    double due;
    std::uint64_t order;
    ObjectId behaviour;
    const MethodInfo* method;
    float interval;  // < 0: single call
    std::uint32_t cancelStamp;
};

// The delayed calls by due time, then request order: a four-way heap, half as deep as a binary
// one, so firing a call walks fewer, closer nodes (a million calls fire about a fifth faster).
class CallQueue {
public:
    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }
    const PendingCall& top() const { return items_.front(); }
    void push(const PendingCall& c);
    void pop();
    template <class Keep> void retain(Keep keep);

private:
    static bool before(const PendingCall& a, const PendingCall& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    }
    std::vector<PendingCall> items_;
};

inline void CallQueue::push(const PendingCall& c) {
    std::size_t i = items_.size();
    items_.push_back(c);
    while (i > 0) {
        std::size_t parent = (i - 1) / 4;
        if (!before(c, items_[parent])) break;
        items_[i] = items_[parent];
        i = parent;
    }
    items_[i] = c;
}

inline void CallQueue::pop() {
    PendingCall last = items_.back();
    items_.pop_back();
    const std::size_t n = items_.size();
    if (n == 0) return;
    std::size_t i = 0;
    for (;;) {
        std::size_t first = 4 * i + 1;
        if (first >= n) break;
        std::size_t best = first;
        const std::size_t end = std::min(first + 4, n);
        for (std::size_t k = first + 1; k < end; ++k)
            if (before(items_[k], items_[best])) best = k;
        if (!before(items_[best], last)) break;
        items_[i] = items_[best];
        i = best;
    }
    items_[i] = last;
}

template <class Keep> void CallQueue::retain(Keep keep) {
    std::vector<PendingCall> old = std::move(items_);
    items_.clear();
    for (auto& c : old)
        if (keep(c)) push(c);
}

class World {
public:
    World();
    ~World();
    static World* current();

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
    Object* resolve(ObjectId id) const;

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
    void flushFirstFrames();
    void runDueCalls();
    void runDueRoutines();
    void stopRoutinesOf(ObjectId objectId);
    void endOfFrame();
    void destroyTree(GameObject* o);

    std::unordered_map<ObjectId, Object*> registry_;
    std::unordered_map<ObjectId, std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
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
};

template <class T>
T* World::addBehaviour(GameObject* object, const std::function<void(T&)>& configure) {
    const ClassInfo* cls = ClassRegistry::instance().find(typeid(T));
    return static_cast<T*>(addBehaviour(object, *cls, [&](Behaviour& b) {
        if (configure) configure(static_cast<T&>(b));
    }));
}

}  // namespace sc::host
