// Behaviour services: each forwards to the running world.
#include "frame/behaviour.h"

#include "host/core/world.h"

namespace sc {

const ClassInfo& Behaviour::emptyClassInfo() {
    static const ClassInfo empty;
    return empty;
}

void Behaviour::invoke(std::string_view method, float delay) {
    // The interval of -1 is a value that invokeRepeating can't pass, since it raises negatives to
    // 0; that keeps a single call distinct from a repeating one.
    if (auto* w = host::World::current()) w->invoke(this, method, delay, -1.0f);
}

void Behaviour::invokeRepeating(std::string_view method, float first, float interval) {
    if (auto* w = host::World::current()) w->invoke(this, method, first, interval < 0 ? 0 : interval);
}

void Behaviour::cancelInvoke(std::string_view method) {
    if (auto* w = host::World::current()) w->cancelInvoke(this, method);
}

void Behaviour::startRoutine(Routine routine) {
    if (auto* w = host::World::current()) w->startRoutine(this, std::move(routine));
}

void Behaviour::startRoutine(std::string_view method) {
    // Called at once, straight on this object and without the world, so it works even when no
    // world is current. An unknown name, or a method that takes an argument, is silently ignored.
    const MethodInfo* m = classInfo().method(method);
    if (m && m->arg == ArgType::None) m->call(this, MethodArg{});
}

bool Behaviour::callMethod(std::string_view method, const MethodArg& arg) {
    auto* w = host::World::current();
    return w && w->callMethod(this, method, arg);
}

}  // namespace sc
