#include "city/busparking.h"

#include "city_fixture.h"

namespace sc::test {

// Stands in for the physics of a bus parked over a stop: on each physics step it sends the
// arrival (once) and then the stays, as the trigger volume would.
class StayDriver : public Behaviour {
public:
    Ref<GameObject> bus;
    Ref<Collider> other;
    bool arrive = false;
    int stays = 0;
    double arrivedAt = -1, firstStay = -1;

    static void describe(Schema<StayDriver>&) {}
    void physicsStep() override {
        GameObject* b = bus.get();
        Collider* c = other.get();
        if (!b || !c) return;
        auto* w = host::World::current();
        if (arrive) {
            arrivedAt = w->now();
            w->sendTrigger(*b, *c, kTriggerEntered);
        }
        arrive = false;
        if (stays <= 0) return;
        if (firstStay < 0) firstStay = w->now();
        w->sendTrigger(*b, *c, kTriggerStays);
        --stays;
    }
};
SC_BEHAVIOUR(StayDriver);

namespace {

class BusParkingTest : public CityTest {
protected:
    void build(int pointCount = 3, bool wired = true) {
        const Vec3 spots[] = {{0, 0, 20}, {20, 0, 0}, {-20, 0, 0}, {0, 0, -20}};
        for (int k = 0; k < pointCount; ++k) {
            GameObject* p = engine.spawn("P" + std::to_string(k));
            p->transform().setPosition(spots[k]);
            points.push_back(p);
        }
        pointer = engine.spawn("Pointer");
        engine.add<Waypoint>(pointer);
        passenger = apart("Passenger");
        walkAnim = passenger->addComponent<Animator>();
        agent = passenger->addComponent<NavAgent>();
        auto* walk = engine.add<PassengerWalk>(passenger);
        spot = engine.spawn("Spot");
        spot->transform().setPosition({5, 0, 5});
        fade = state("Fade", false), door = state("Door", true), door1 = state("Door1", false);
        camera = state("MainCamera", false), panel = state("Panel", false);
        bus = apart("Bus");
        bus->addComponent<Collider>()->isTrigger = true;
        mission = engine.add<busparking>(bus, [&](busparking& m) {
            if (!wired) return;
            m.otherobj = pointer;
            m.Passenger = walk;
            for (GameObject* p : points) m.points.push_back(&p->transform());
            m.target = spot;
            m.fade = fade, m.door1 = door1, m.door = door, m.mainCamera = camera, m.panel = panel;
        });
        stop = tagged("Stop", tags::Target, false);
        driver = engine.add<StayDriver>(engine.spawn("Driver"), [&](StayDriver& d) {
            d.bus = bus;
            d.other = stop->getComponent<Collider>();
        });
        engine.frames(2);
    }
    GameObject* state(const char* name, bool on) {
        GameObject* o = engine.spawn(name);
        o->setActive(on);
        return o;
    }
    // The arrival and `stays` steps of staying, from the next physics step on.
    void park(int stays) {
        driver->arrive = true;
        driver->stays = stays;
        driver->firstStay = -1;
        while (driver->arrive) engine.frame();
        arrival = driver->arrivedAt;
    }
    bool aimsAt(GameObject* p) const {
        const Transform& t = pointer->transform();
        return near(t.forward(), (p->transform().position() - t.position()).normalized());
    }

    std::vector<GameObject*> points;
    GameObject *pointer = nullptr, *passenger = nullptr, *spot = nullptr, *bus = nullptr, *stop = nullptr;
    GameObject *fade = nullptr, *door = nullptr, *door1 = nullptr, *camera = nullptr, *panel = nullptr;
    Animator* walkAnim = nullptr;
    NavAgent* agent = nullptr;
    busparking* mission = nullptr;
    StayDriver* driver = nullptr;
    double arrival = 0;
};

TEST_F(BusParkingTest, ArrivalLogsAndMovesThePointerOn) {
    build();
    EXPECT_TRUE(aimsAt(points[0]));
    park(1);
    EXPECT_EQ(engine.recorder().countLog("hi0"), 1);
    EXPECT_EQ(engine.recorder().countLog("value of areayP0 (Transform)"), 1);
    EXPECT_EQ(mission->i, 1);
    engine.frames(2);
    EXPECT_TRUE(aimsAt(points[1]));
}

// One arrival with a stay of a single step plays the whole sequence once, at its set times.
TEST_F(BusParkingTest, OneShortStayPlaysTheSequenceOnce) {
    build();
    park(1);
    const double s = driver->firstStay;
    ASSERT_GE(s, arrival - 1e-6);
    struct Check {
        double at;
        bool fromArrival;  // else from the first stay step
        bool fadeOn, doorOn, door1On, panelOn, passengerOn, cameraOn, walking;
    };
    const Check checks[] = {
        {0.95, true, false, true, false, false, true, false, false},
        {1.05, true, true, false, false, false, true, false, false},
        {1.95, false, true, false, false, false, true, false, false},
        {2.05, false, true, false, true, true, true, false, true},
        {3.95, true, true, false, true, true, true, false, true},
        {4.05, true, true, false, true, true, false, false, true},
        {4.95, false, true, false, true, true, false, false, true},
        {5.05, false, false, false, true, true, false, true, true},
        {8.00, false, false, false, true, true, false, true, true},
    };
    for (const Check& c : checks) {
        runUntil((c.fromArrival ? arrival : s) + c.at);
        SCOPED_TRACE("at " + std::to_string(c.at) + (c.fromArrival ? " after arrival" : " after stay"));
        EXPECT_EQ(fade->activeSelf(), c.fadeOn);
        EXPECT_EQ(door->activeSelf(), c.doorOn);
        EXPECT_EQ(door1->activeSelf(), c.door1On);
        EXPECT_EQ(panel->activeSelf(), c.panelOn);
        EXPECT_EQ(passenger->activeSelf(), c.passengerOn);
        EXPECT_EQ(camera->activeSelf(), c.cameraOn);
        EXPECT_EQ(walkAnim->getBool(params::IsWaking), c.walking);
    }
    EXPECT_TRUE(near(agent->destination(), {5, 0, 5}));
    EXPECT_EQ(world().liveRoutines(), 0u);
}

// A long stay re-applies each effect on every step, until the routine's delay after it ends.
TEST_F(BusParkingTest, LongStayKeepsReapplyingUntilItsDelayAfterLeaving) {
    build();
    park(50);  // one second of steps
    const double s = driver->firstStay;
    const double last = s + 49 * time::fixedStep();
    runUntil(s + 2.5);
    panel->setActive(false);  // as if the player had closed it
    runFor(0.05);             // a few frames: not every frame has a physics step
    EXPECT_TRUE(panel->activeSelf());
    runUntil(last + 2.05);
    panel->setActive(false);
    runFor(1.0);
    EXPECT_FALSE(panel->activeSelf());
    runUntil(s + 5.5);
    fade->setActive(true);
    runFor(0.05);
    EXPECT_FALSE(fade->activeSelf());
    runUntil(last + 5.05);
    fade->setActive(true);
    runFor(1.0);
    EXPECT_TRUE(fade->activeSelf());
    EXPECT_EQ(world().liveRoutines(), 0u);
}

// Anything else staying in the volume still fades out and switches the main camera on, and
// keeps doing so until 5 s after it leaves; it is no arrival.
TEST_F(BusParkingTest, OtherCollidersStayingFadeOutButDoNotArrive) {
    build();
    GameObject* car = tagged("Car", tags::Untagged, false);
    driver->other = car->getComponent<Collider>();
    driver->stays = 25;
    engine.frames(2);
    const double s = driver->firstStay;
    const double last = s + 24 * time::fixedStep();
    EXPECT_EQ(engine.recorder().countLog("hi0"), 0);
    runUntil(s + 4.95);
    EXPECT_FALSE(camera->activeSelf());
    runUntil(s + 5.05);
    EXPECT_TRUE(camera->activeSelf());
    fade->setActive(true);  // shown by something else in the middle: hidden again
    runFor(0.05);           // a few frames: not every frame has a physics step
    EXPECT_FALSE(fade->activeSelf());
    runUntil(last + 5.05);
    fade->setActive(true);
    runFor(0.5);
    EXPECT_TRUE(fade->activeSelf());
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(door1->activeSelf());
    EXPECT_TRUE(passenger->activeSelf());
    EXPECT_EQ(mission->i, 0);
}

// Arrivals past the last point keep the pointer on it and log "none" for the point.
TEST_F(BusParkingTest, LaterArrivalsReplayAndRunPastTheLastPoint) {
    build(2);
    for (int k = 0; k < 3; ++k) {
        park(1);
        runFor(6.0);
        EXPECT_FALSE(passenger->activeSelf());
        EXPECT_TRUE(panel->activeSelf());
        EXPECT_FALSE(fade->activeSelf());
    }
    const std::vector<std::string> expected = {"hi0", "value of areayP0 (Transform)",
                                               "hi1", "value of areayP1 (Transform)",
                                               "hi2", "value of areaynone"};
    std::vector<std::string> mine;
    for (const std::string& line : engine.recorder().logs)
        if (line.rfind("hi", 0) == 0 || line.rfind("value of areay", 0) == 0) mine.push_back(line);
    EXPECT_EQ(mine, expected);
    EXPECT_EQ(mission->i, 3);
    EXPECT_TRUE(aimsAt(points[1]));
}

TEST_F(BusParkingTest, UnwiredMissionStillLogsAndCounts) {
    build(3, /*wired=*/false);
    park(10);
    runFor(6.0);
    EXPECT_EQ(engine.recorder().countLog("hi0"), 1);
    EXPECT_EQ(engine.recorder().countLog("value of areaynone"), 1);
    EXPECT_EQ(mission->i, 1);
    EXPECT_TRUE(passenger->activeSelf());
}

}  // namespace
}  // namespace sc::test
