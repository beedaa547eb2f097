// The bus-parking mission. A stop is a collider tagged "Target"; each time one enters this
// object's trigger volume (the bus reaches a parking place) the pointer moves on to the next
// point and a timed sequence plays: fade in, doors swapped, the passenger walks off and is
// gone, the panel shows, and the fade ends on the main camera.
//
// The sequence is a set of independent timed routines, begun on arrival and again on every
// physics step of a stay; nothing cancels or merges them, so a long stay keeps re-applying the
// same states. The mission has no win test of its own.
#pragma once

#include <string>
#include <vector>

#include "city/PassengerWalk.h"
#include "city/Waypoint.h"
#include "frame/frame.h"

namespace sc {

class busparking : public Behaviour {
public:
    // The pointer object; carries a Waypoint.
    Ref<GameObject> otherobj;
    Ref<PassengerWalk> Passenger;
    // The PassengerWalk on Passenger's object, the one told to walk.
    Ref<PassengerWalk> people;
    std::vector<Ref<Transform>> points;
    Ref<Waypoint> targetpoints;
    // The spot the passenger walks to.
    Ref<GameObject> target;
    // Arrivals so far, and the index of the point the pointer aims at.
    int i = 0;
    Ref<GameObject> fade;
    Ref<GameObject> door1;
    Ref<GameObject> door;
    Ref<GameObject> mainCamera;
    Ref<GameObject> panel;

    static void describe(Schema<busparking>& s) {
        s.field("otherobj", &busparking::otherobj);
        s.field("Passenger", &busparking::Passenger);
        s.field("people", &busparking::people, Private);
        s.field("points", &busparking::points);
        s.field("targetpoints", &busparking::targetpoints, Private);
        s.field("target", &busparking::target);
        s.field("i", &busparking::i, Private);
        s.field("fade", &busparking::fade);
        s.field("door1", &busparking::door1);
        s.field("door", &busparking::door);
        s.field("mainCamera", &busparking::mainCamera);
        s.field("panel", &busparking::panel);
        s.method("Wait", &busparking::Wait, false);
        s.method("Wait1", &busparking::Wait1, false);
        s.method("Wait2", &busparking::Wait2, false);
        s.method("Wait3", &busparking::Wait3, false);
    }

    void created() override;
    void firstFrame() override;
    void everyFrame() override;
    void triggerEntered(Collider& other) override;
    void triggerStays(Collider& other) override;

    Routine Wait();
    Routine Wait1();
    Routine Wait2();
    Routine Wait3();

private:
    // The point the pointer should aim at: entry i, or the last entry once i has run past
    // the end of the list (the level has fewer stops than arrivals).
    Transform* currentPoint() const;
    // "Name (Transform)" for entry i, or "none" when there is no such point.
    std::string pointText(int index) const;
    static void show(const Ref<GameObject>& o, bool on);
};

}  // namespace sc
