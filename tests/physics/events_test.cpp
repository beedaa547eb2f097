// Trigger and contact events: entered once then stays on every step, contacts begin, stay and
// end once, both objects hear of it, and what is switched off or inactive takes no part.
#include "physics/physics_fixture.h"

namespace sc::test {
namespace {

using Events = PhysicsScene;

std::vector<std::string> repeat(std::string e, int n) { return std::vector<std::string>(std::size_t(n), e); }

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(Events, TriggerEnteredOnceThenStaysOnEveryStepOnBothSides) {
    GameObject* zone = box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    GameObject* crate = box("Crate", {5, 0, 0});
    PhysicsProbe* z = probe(zone);
    PhysicsProbe* c = probe(crate);
    steps(2);
    EXPECT_TRUE(z->events.empty());

    crate->transform().setPosition({0.5f, 0, 0});  // a collider without a body, moved by game code
    steps(4);
    EXPECT_EQ(z->events, join({"enter Crate"}, repeat("stay Crate", 3)));
    EXPECT_EQ(c->events, join({"enter Zone"}, repeat("stay Zone", 3)));

    crate->transform().setPosition({5, 0, 0});
    steps(3);
    EXPECT_EQ(z->events.size(), 4u);  // triggers have no leaving event
}

TEST_F(Events, EveryBehaviourOfAnObjectHearsIt) {
    GameObject* zone = box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    std::vector<PhysicsProbe*> probes;
    for (int i = 0; i < 9; ++i) probes.push_back(probe(zone));
    box("Crate", {0.5f, 0, 0});
    steps(1);
    for (PhysicsProbe* p : probes) EXPECT_EQ(p->events, (std::vector<std::string>{"enter Crate"}));
}

TEST_F(Events, ContactBeginsStaysAndEndsOnce) {
    GameObject* ground = floor("Ground");
    GameObject* crate = box("Crate", {0, 0.6f, 0});
    body(crate);
    PhysicsProbe* c = probe(crate);
    PhysicsProbe* g = probe(ground);
    steps(30);
    EXPECT_EQ(c->count("begin Ground"), 1);
    EXPECT_GE(c->count("touch Ground"), 20);  // less the few steps of the drop
    EXPECT_EQ(c->count("end Ground"), 0);
    EXPECT_EQ(g->count("begin Crate"), 1);

    crate->transform().setPosition({0, 20, 0});
    steps(5);
    EXPECT_EQ(c->count("end Ground"), 1);
    EXPECT_EQ(g->count("end Crate"), 1);
    EXPECT_EQ(c->events.back(), "end Ground");
}

TEST_F(Events, SwitchedOffTriggerIsSilentAndSwitchingItOnEntersOnce) {
    GameObject* fist = box("Fist", {0, 0, 0}, {1, 1, 1}, true);
    Collider* volume = fist->getComponent<Collider>();
    volume->setEnabled(false);
    GameObject* enemy = box("Enemy", {0.3f, 0, 0});
    body(enemy, 1, false);
    PhysicsProbe* e = probe(enemy);
    steps(5);
    EXPECT_TRUE(e->events.empty());

    volume->setEnabled(true);
    steps(3);
    EXPECT_EQ(e->events, (std::vector<std::string>{"enter Fist", "stay Fist", "stay Fist"}));

    // Off and straight back on again between two steps still counts as a new blow.
    volume->setEnabled(false);
    volume->setEnabled(true);
    steps(1);
    EXPECT_EQ(e->events.back(), "enter Fist");
    EXPECT_EQ(e->count("enter Fist"), 2);

    // A swing thrown again while its volume is still on strikes anew; plain steps do not.
    physics::switchHitVolume(fist, true);
    steps(3);
    EXPECT_EQ(e->count("enter Fist"), 3);
    physics::switchHitVolume(fist, false);
    steps(1);
    EXPECT_EQ(e->count("enter Fist"), 3);
    EXPECT_FALSE(volume->enabled());
}

TEST_F(Events, SwitchingOffAColliderEndsItsPairsWithoutEvents) {
    GameObject* ground = floor("Ground");
    GameObject* crate = box("Crate", {0, 0.5f, 0});
    body(crate);
    PhysicsProbe* c = probe(crate);
    steps(5);
    ASSERT_EQ(c->count("begin Ground"), 1);
    ground->getComponent<Collider>()->setEnabled(false);
    steps(20);
    EXPECT_EQ(c->count("end Ground"), 0);
    EXPECT_LT(crate->transform().position().y, -0.2f);  // nothing holds it up any more
}

TEST_F(Events, InactiveObjectsTakeNoPart) {
    GameObject* zone = box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    GameObject* holder = engine.spawn("Holder");
    GameObject* crate = box("Crate", {0, 0, 0});
    crate->setParent(holder);
    PhysicsProbe* z = probe(zone);
    holder->setActive(false);  // the crate is inactive in hierarchy through its parent
    steps(3);
    EXPECT_TRUE(z->events.empty());
    holder->setActive(true);
    steps(1);
    EXPECT_EQ(z->events, (std::vector<std::string>{"enter Crate"}));
}

TEST_F(Events, NoEventsWhileTimeStands) {
    GameObject* zone = box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    PhysicsProbe* z = probe(zone);
    time::setScale(0);
    box("Crate", {0, 0, 0});
    steps(10);
    EXPECT_TRUE(z->events.empty());
    time::setScale(1);
    steps(1);
    EXPECT_EQ(z->events, (std::vector<std::string>{"enter Crate"}));
}

// A handler that switches off what it touched, and destroys one of them: the other side hears
// nothing of it, and nothing breaks.
class Crusher : public Behaviour {
public:
    void triggerEntered(Collider& other) override {
        ++hits;
        other.setEnabled(false);
        if (other.gameObject().name() == "A") scene::destroy(&other.gameObject());
    }
    int hits = 0;
    static void describe(Schema<Crusher>&) {}
};
SC_BEHAVIOUR(Crusher);

TEST_F(Events, HandlersMaySwitchOffAndDestroyWhatTheyTouch) {
    GameObject* zone = box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    auto* crusher = engine.add<Crusher>(zone);
    box("A", {0, 0, 0});
    GameObject* b = box("B", {1, 0, 0});
    PhysicsProbe* pb = probe(b);
    steps(3);
    EXPECT_EQ(crusher->hits, 2);
    EXPECT_TRUE(pb->events.empty());  // switched off before its own side of the entry was sent
    EXPECT_EQ(engine.world().findByName("A"), nullptr);
}

// Behaviours that each handle one kind of touch event, and count what they hear.
class Hears : public Behaviour {
public:
    std::vector<std::string> heard;
};
class HearsEnter : public Hears {
public:
    void triggerEntered(Collider& o) override { heard.push_back("enter " + o.gameObject().name()); }
    static void describe(Schema<HearsEnter>&) {}
};
class HearsStay : public Hears {
public:
    void triggerStays(Collider& o) override { heard.push_back("stay " + o.gameObject().name()); }
    static void describe(Schema<HearsStay>&) {}
};
class HearsBegin : public Hears {
public:
    void contactBegins(const Contact& c) override { heard.push_back("begin " + c.other->name()); }
    static void describe(Schema<HearsBegin>&) {}
};
class HearsTouch : public Hears {
public:
    void contactStays(const Contact& c) override { heard.push_back("touch " + c.other->name()); }
    static void describe(Schema<HearsTouch>&) {}
};
class HearsEnd : public Hears {
public:
    void contactEnds(const Contact& c) override { heard.push_back("end " + c.other->name()); }
    static void describe(Schema<HearsEnd>&) {}
};
SC_BEHAVIOUR(HearsEnter);
SC_BEHAVIOUR(HearsStay);
SC_BEHAVIOUR(HearsBegin);
SC_BEHAVIOUR(HearsTouch);
SC_BEHAVIOUR(HearsEnd);

// Every kind of event goes to the behaviours that handle that kind and to no other, also when
// the object's other behaviours handle other kinds, and whichever side of the pair it is.
TEST_F(Events, EachKindReachesOnlyItsOwnHandlers) {
    GameObject* ground = floor("Ground");
    GameObject* zone = box("Zone", {0, 2.5f, 0}, {4, 4, 4}, true);  // clear of the ground
    GameObject* crate = box("Crate", {0, 0.6f, 0});
    body(crate);
    std::vector<std::pair<Hears*, std::string>> cases = {
        {engine.add<HearsEnter>(crate), "enter Zone"}, {engine.add<HearsStay>(crate), "stay Zone"},
        {engine.add<HearsBegin>(crate), "begin Ground"}, {engine.add<HearsTouch>(crate), "touch Ground"},
        {engine.add<HearsEnd>(crate), "end Ground"},     {engine.add<HearsStay>(zone), "stay Crate"},
        {engine.add<HearsEnd>(ground), "end Crate"},
    };
    steps(20);
    crate->transform().setPosition({0, 20, 0});  // off the ground and out of the zone
    steps(3);
    for (auto& [hears, event] : cases) {
        ASSERT_FALSE(hears->heard.empty()) << event;
        for (const std::string& e : hears->heard) EXPECT_EQ(e, event);
    }
    EXPECT_EQ(cases[0].first->heard.size(), 1u);
    EXPECT_EQ(cases[4].first->heard.size(), 1u);
    EXPECT_GE(cases[1].first->heard.size(), 10u);
}

// A behaviour joining an object that already touches something hears the very next step, and an
// object with no handler for touches is offered its events without any being sent.
TEST_F(Events, AHandlerAddedLaterHearsTheNextStep) {
    GameObject* zone = box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    GameObject* crate = box("Crate", {0.5f, 0, 0});
    steps(3);
    const auto before = engine.world().eventCounts;
    steps(2);
    EXPECT_GT(engine.world().eventCounts.offered, before.offered);
    EXPECT_EQ(engine.world().eventCounts.sent, before.sent) << "nobody listens yet";

    auto* late = engine.add<HearsStay>(crate);
    auto* lateZone = engine.add<HearsStay>(zone);
    steps(1);
    EXPECT_EQ(late->heard, (std::vector<std::string>{"stay Zone"}));
    EXPECT_EQ(lateZone->heard, (std::vector<std::string>{"stay Crate"}));
}

TEST_F(Events, SceneFileCollidersTakePart) {
    ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
        {"name": "Pad", "position": [0, 0, 0],
         "components": [{"kind": "Collider", "shape": "Sphere", "radius": 1.5, "isTrigger": true}]},
        {"name": "Ball", "position": [1, 0, 0],
         "components": [{"kind": "Collider", "shape": "Capsule", "radius": 0.25, "height": 1}]}
    ]})"));
    steps(1);
    GameObject* pad = engine.world().findByName("Pad");
    ASSERT_NE(pad, nullptr);
    PhysicsProbe* p = probe(pad);
    steps(2);
    EXPECT_EQ(p->events, (std::vector<std::string>{"stay Ball", "stay Ball"}));
}

}  // namespace
}  // namespace sc::test
