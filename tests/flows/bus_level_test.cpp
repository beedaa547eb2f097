// The bus route, driven through the stick on the real physics: the bus drives and steers, each
// stop it parks in plays the whole arrival sequence, and serving the last stop wins the level.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "city/busparking.h"
#include "city/Waypoint.h"
#include "frame/frame.h"
#include "host/engine/engine.h"
#include "host/ui/ui.h"

using namespace sc;

namespace {

[[maybe_unused]] bool shown(std::string_view path) {
    GameObject* o = scene::findByPath(path);
    return o && o->activeInHierarchy();
}

// What the stop panel says on the screen, as the player reads it: its one line laid out.
std::string stopPanelSays(host::Engine& engine) {
    std::string said;
    GameObject* panel = scene::findByPath("/Canvas/StopPanel");
    for (auto& v : host::ScreenControls::current()->layout(engine.world())) {
        auto* label = v.object->getComponent<TextLabel>();
        bool inPanel = false;
        for (GameObject* g = v.object->parent(); g && !inPanel; g = g->parent()) inPanel = g == panel;
        if (label && inPanel && label->text != "OK") said += (said.empty() ? "" : " | ") + label->text;
    }
    return said;
}

constexpr const char* kNextStop = "Passenger aboard! On to the next stop";
constexpr const char* kLastStop = "Last passenger aboard! Back to the depot";

class BusLevel : public ::testing::Test {
protected:
    void SetUp() override {
        time::setScale(1);
        ASSERT_TRUE(engine.loadScene("Level6"));
        engine.frame();
        bus = scene::findByPath("/Bus");
        ASSERT_NE(bus, nullptr);
    }
    void drive(float throttle, float steer, float seconds) {
        engine.input().setAxis(inputs::Vertical, throttle);
        engine.input().setAxis(inputs::Horizontal, steer);
        engine.runFor(seconds);
    }
    host::Engine engine;
    GameObject* bus = nullptr;
};

TEST_F(BusLevel, TheStickDrivesAndSteersTheBus) {
    engine.runFor(1);  // settles on its springs
    const Vec3 start = bus->transform().position();
    EXPECT_NEAR(start.y, 0.4f, 0.4f) << "it stands on its wheels";
    drive(1, 0, 3);
    const Vec3 ahead = bus->transform().position();
    std::printf("after 3 s: %.2f %.2f %.2f\n", ahead.x, ahead.y, ahead.z);
    EXPECT_GT(ahead.z - start.z, 8) << "full throttle drives it forward";
    EXPECT_NEAR(ahead.x, start.x, 0.5f) << "straight";
    drive(0.6f, 1, 2);
    const Vec3 turned = bus->transform().position();
    const Vec3 fwd = bus->transform().forward();
    std::printf("after turning: %.2f %.2f %.2f fwd %.2f %.2f %.2f\n", turned.x, turned.y, turned.z, fwd.x, fwd.y, fwd.z);
    EXPECT_GT(fwd.x, 0.3f) << "the stick to the right turns it right";
    EXPECT_GT(bus->transform().up().y, 0.9f) << "still on its wheels";
    drive(-1, 0, 3);
    drive(0, 0, 2);
    const Vec3 a = bus->transform().position();
    engine.runFor(1);
    EXPECT_LT(distance(a, bus->transform().position()), 0.5f) << "braked to a stop";
}

}  // namespace

namespace {

// Drives the bus straight up the avenue into the first stop's bay and lets it stand there.
TEST_F(BusLevel, EachStopPlaysTheWholeArrivalSequenceAndTheLastOneWins) {
    auto* route = bus->getComponent<busparking>();
    auto* pointer = scene::findByPath("/Bus/Pointer")->getComponent<Waypoint>();
    ASSERT_TRUE(route && pointer);
    ASSERT_EQ(route->points.size(), 4u) << "one point more than the stops: the depot";
    EXPECT_EQ(pointer->target.get(), &scene::findByPath("/Stops/Stop1")->transform());
    EXPECT_FALSE(shown("/Stops/Stop2")) << "the next stop shows once this one is served";
    auto* passenger = scene::findByPath("/Passenger");
    const Vec3 waitsAt = passenger->transform().position();

    // Drive in, then brake; the pointer turning to the next stop marks the arrival.
    engine.input().setAxis(inputs::Vertical, 1);
    double arrived = -1;
    for (int i = 0; i < 60 * 6 && arrived < 0; ++i) {
        engine.frame();
        if (pointer->target.get() != &scene::findByPath("/Stops/Stop1")->transform()) arrived = engine.world().now();
    }
    ASSERT_GE(arrived, 0) << "the bus reached the first stop";
    EXPECT_EQ(route->i, 1);
    EXPECT_EQ(pointer->target.get(), &scene::findByPath("/Stops/Stop2")->transform());
    auto until = [&](double afterArrival) {
        while (engine.world().now() < arrived + afterArrival) engine.frame();
    };
    engine.input().setAxis(inputs::Vertical, -1);  // brakes in the bay
    until(0.8);
    EXPECT_FALSE(shown("/Canvas/Fade"));
    engine.input().setAxis(inputs::Vertical, 0);
    until(1.2);
    EXPECT_TRUE(shown("/Canvas/Fade"));
    EXPECT_FALSE(shown("/Bus/DoorClosed"));
    until(2.3);
    EXPECT_TRUE(shown("/Bus/DoorOpen"));
    EXPECT_TRUE(shown("/Canvas/StopPanel"));
    EXPECT_EQ(stopPanelSays(engine), kNextStop);
    EXPECT_TRUE(passenger->getComponent<Animator>()->getBool("IsWaking"));
    until(3.9);
    EXPECT_GT(distance(passenger->transform().position(), waitsAt), 1) << "the passenger walks to the bus";
    until(4.2);
    EXPECT_FALSE(passenger->activeInHierarchy()) << "and boards";
    EXPECT_FALSE(shown("/Stops/Stop1/Waiting")) << "the stop is served";
    EXPECT_TRUE(shown("/Stops/Stop2"));
    EXPECT_EQ(scene::countWithTag(tags::Surrender), 1u) << "the next stop's passenger waits";
    // The fade lasts until 5 s after the bus last stood in the bay.
    for (int i = 0; i < 60 * 8 && shown("/Canvas/Fade"); ++i) engine.frame();
    EXPECT_FALSE(shown("/Canvas/Fade"));
    EXPECT_TRUE(shown("/Bus/MainCamera"));
    engine.click("/Canvas/StopPanel/Close");
    engine.frame();
    EXPECT_FALSE(shown("/Canvas/StopPanel"));
    EXPECT_FALSE(shown("/Canvas/WinPanel"));

    // The other two stops, the bus set down in each bay: the last one served wins the level.
    for (const char* stop : {"/Stops/Stop2", "/Stops/Stop3"}) {
        SCOPED_TRACE(stop);
        ASSERT_TRUE(shown(stop));
        GameObject* bay = scene::findByPath(stop);
        bus->transform().setPosition(bay->transform().position() + Vec3{0, 0.4f, 0});
        bus->transform().setRotation(bay->transform().rotation());
        bus->getComponent<RigidBody>()->setVelocity({});
        // The panel tells the last stop for what it is, before and after its passenger boards.
        const char* says = std::string(stop) == "/Stops/Stop3" ? kLastStop : kNextStop;
        engine.runFor(2.5f);
        EXPECT_EQ(stopPanelSays(engine), says);
        engine.runFor(2.0f);
        EXPECT_FALSE(shown(std::string(stop) + "/Waiting"));
        EXPECT_EQ(stopPanelSays(engine), says);
    }
    EXPECT_EQ(route->i, 3);
    EXPECT_EQ(pointer->target.get(), &scene::findByPath("/Depot")->transform()) << "back to the depot";
    EXPECT_EQ(scene::countWithTag(tags::Surrender), 0u);
    engine.runFor(2.5f);
    EXPECT_TRUE(shown("/Canvas/WinPanel"));
    EXPECT_TRUE(shown("/Canvas/RouteDone"));
}

}  // namespace
