/*
 * Turns each entry of a Target collider into a step of the counter i and a set of delayed
 * routines. The per-frame update reads i to aim the pointer, while the routines switch scene
 * objects and never touch i, so the pointer moves on before the sequence has played. The Waypoint
 * is looked up once, on creation; without it the aiming is skipped but the sequence still runs.
 */
#include "city/busparking.h"

namespace sc {

void busparking::show(const Ref<GameObject>& o, bool on) {
    if (GameObject* g = o.get()) g->setActive(on);
}

void busparking::created() {
    if (GameObject* pointer = otherobj.get()) targetpoints = pointer->getComponent<Waypoint>();
    if (PassengerWalk* p = Passenger.get()) people = p->gameObject().getComponent<PassengerWalk>();
}

void busparking::firstFrame() {
    i = 0;
}

Transform* busparking::currentPoint() const {
    if (points.empty() || i < 0) return nullptr;
    // With 3 points, i = 1 gives index 1, while i = 5 gives index 2.
    const std::size_t index =
        static_cast<std::size_t>(i) < points.size() ? static_cast<std::size_t>(i) : points.size() - 1;
    return points[index].get();
}

std::string busparking::pointText(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= points.size()) return "none";
    Transform* t = points[static_cast<std::size_t>(index)].get();
    if (!t) return "none";
    return t->name() + " (" + Transform::kKindName + ")";
}

void busparking::everyFrame() {
    Waypoint* pointer = targetpoints.get();
    if (!pointer) return;
    // Past the last stop the pointer keeps aiming at the last one instead of losing its aim.
    if (Transform* t = currentPoint()) pointer->target = t;
}

void busparking::triggerEntered(Collider& other) {
    if (!other.gameObject().compareTag(tags::Target)) return;
    // Logged before the increment, so both lines describe the stop just reached.
    app::log("hi" + std::to_string(i));
    app::log("value of areay" + pointText(i));
    ++i;
    startRoutine(Wait());
    startRoutine(Wait3());
}

void busparking::triggerStays(Collider& other) {
    if (other.gameObject().compareTag(tags::Target)) startRoutine(Wait1());
    startRoutine(Wait2());
}

Routine busparking::Wait() {
    co_await wait(1);
    show(fade, true);
    show(door, false);
    audio::playAt("bus_doors", transform().position());
}

Routine busparking::Wait1() {
    co_await wait(2);
    if (PassengerWalk* p = people.get()) p->_Destination(target.get());
    show(door1, true);
    show(panel, true);
}

Routine busparking::Wait2() {
    co_await wait(5);
    show(fade, false);
    show(mainCamera, true);
}

// Hides the passenger 4 s after arrival; walk orders from Wait1 that come due later are then
// ignored by _Destination.
Routine busparking::Wait3() {
    co_await wait(4);
    if (PassengerWalk* p = Passenger.get()) p->gameObject().setActive(false);
}

SC_BEHAVIOUR(busparking);

}  // namespace sc
