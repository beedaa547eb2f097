// The base class of all game logic, and of the animation state hooks.
//
// A behaviour overrides only the handlers it needs; the host keeps one list per handler and
// calls a behaviour only for the handlers its class overrides. Behaviours raise nothing: a step
// whose reference is absent is skipped and the rest of the handler runs.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>
#include <type_traits>

#include "frame/object.h"
#include "frame/routine.h"
#include "frame/schema.h"

namespace sc {

class Collider;
class Animator;

// What a contact event gives: the other collider and its object.
struct Contact {
    Collider* collider = nullptr;   // the other object's collider
    GameObject* other = nullptr;    // the other scene object
    Vec3 point{};
    Vec3 normal{};
};

class Behaviour : public Component {
public:
    static constexpr const char* kKindName = "Behaviour";

    // Handlers, named by when the host calls them.
    virtual void created() {}
    virtual void firstFrame() {}
    virtual void everyFrame() {}
    virtual void afterFrame() {}
    virtual void physicsStep() {}
    virtual void triggerEntered(Collider& /*other*/) {}
    virtual void triggerStays(Collider& /*other*/) {}
    virtual void contactBegins(const Contact& /*c*/) {}
    virtual void contactStays(const Contact& /*c*/) {}
    virtual void contactEnds(const Contact& /*c*/) {}
    virtual void touched() {}

    // Classes never registered (small test doubles) have an empty schema and get no events.
    const ClassInfo& classInfo() const { return class_ ? *class_ : emptyClassInfo(); }
    void setClassInfo(const ClassInfo* c) { class_ = c; }
    bool classInfoSet() const { return class_ != nullptr; }
    static const ClassInfo& emptyClassInfo();

    // Calls the named method of this behaviour once, after `delay` seconds of game time.
    // Every request stands by itself; pending calls die with the object or its scene.
    void invoke(std::string_view method, float delay);
    // Calls the named method after `first` seconds (0: on the next frame), then every `interval`.
    void invokeRepeating(std::string_view method, float first, float interval);
    // Drops every pending single and repeating call of that name on this behaviour.
    void cancelInvoke(std::string_view method);
    // Runs the routine up to its first wait now; the host resumes it later.
    void startRoutine(Routine routine);
    // Starts the named routine method of this behaviour.
    void startRoutine(std::string_view method);
    // Calls a named method of this behaviour's schema; false when it has none of that name.
    bool callMethod(std::string_view method, const MethodArg& arg = {});

    // Host bookkeeping.
    bool createdDone = false;
    bool firstFrameQueued = false;
    bool firstFrameDone = false;
    std::size_t handlerSlots[11] = {};
    // Cancelling a method bumps its stamp; pending calls made under an older stamp are dropped.
    std::uint32_t cancelStamp(std::size_t method) const { return method < cancelStamps_.size() ? cancelStamps_[method] : 0; }
    void bumpCancelStamp(std::size_t method) {
        if (method >= cancelStamps_.size()) cancelStamps_.resize(method + 1);
        ++cancelStamps_[method];
    }

private:
    std::vector<std::uint32_t> cancelStamps_;
    const ClassInfo* class_ = nullptr;
};

// Animation state hooks live on the states of an animation controller, not on scene objects.
class StateHook {
public:
    virtual ~StateHook() = default;
    // The controller has entered the state that carries this hook.
    virtual void stateEntered(Animator& /*animator*/) {}
    const ClassInfo& classInfo() const { return *class_; }
    void setClassInfo(const ClassInfo* c) { class_ = c; }

private:
    const ClassInfo* class_ = nullptr;
};

template <class C>
Schema<C>& Schema<C>::method(const char* name, Routine (C::*fn)(), bool isPublic) {
    return add(name, ArgType::None, isPublic, [fn](void* self, const MethodArg&) {
        auto* b = static_cast<C*>(self);
        b->startRoutine((b->*fn)());
    });
}

namespace detail {
// True when C (or a base between it and Behaviour) declares its own handler.
template <class C, class M> constexpr bool overrides(M C::*) { return !std::is_same_v<C, Behaviour>; }
}  // namespace detail

template <class T> bool registerBehaviour(const char* name) {
    static_assert(std::is_base_of_v<Behaviour, T>);
    ClassInfo info;
    info.name = name;
    info.type = &typeid(T);
    auto mark = [&](bool overridden, unsigned bit) {
        if (overridden) info.handlers |= bit;
    };
    mark(detail::overrides(&T::created), kCreated);
    mark(detail::overrides(&T::firstFrame), kFirstFrame);
    mark(detail::overrides(&T::everyFrame), kEveryFrame);
    mark(detail::overrides(&T::afterFrame), kAfterFrame);
    mark(detail::overrides(&T::physicsStep), kPhysicsStep);
    mark(detail::overrides(&T::triggerEntered), kTriggerEntered);
    mark(detail::overrides(&T::triggerStays), kTriggerStays);
    mark(detail::overrides(&T::contactBegins), kContactBegins);
    mark(detail::overrides(&T::contactStays), kContactStays);
    mark(detail::overrides(&T::contactEnds), kContactEnds);
    mark(detail::overrides(&T::touched), kTouched);
    Schema<T> schema(info);
    T::describe(schema);
    info.makeBehaviour = [] { return std::unique_ptr<Behaviour>(new T()); };
    ClassRegistry::instance().add(std::move(info));
    return true;
}

template <class T> bool registerStateHook(const char* name) {
    static_assert(std::is_base_of_v<StateHook, T>);
    ClassInfo info;
    info.name = name;
    info.type = &typeid(T);
    info.isStateHook = true;
    Schema<T> schema(info);
    T::describe(schema);
    info.makeHook = [] { return std::unique_ptr<StateHook>(new T()); };
    ClassRegistry::instance().add(std::move(info));
    return true;
}

}  // namespace sc

// Registers a behaviour class under its own name. Use once, in the class's source file.
#define SC_BEHAVIOUR(Class) \
    static const bool sc_registered_##Class [[maybe_unused]] = ::sc::registerBehaviour<Class>(#Class)
#define SC_STATE_HOOK(Class) \
    static const bool sc_registered_##Class [[maybe_unused]] = ::sc::registerStateHook<Class>(#Class)
