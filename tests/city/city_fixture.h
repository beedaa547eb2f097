// A headless engine with the small helpers the city tests share: hit volumes, contacts and
// running the clock to a given game time.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "frame/frame.h"
#include "host/engine/engine.h"

namespace sc::test {

class CityTest : public ::testing::Test {
protected:
    host::Engine engine;

    host::World& world() { return engine.world(); }
    double now() { return world().now(); }

    // A new object well away from every other one made here, so that the real physics never
    // sees two fixtures touch: the tests send the trigger and contact events they mean.
    GameObject* apart(std::string name) {
        GameObject* o = engine.spawn(std::move(name));
        o->transform().setPosition(
            {25.0f * static_cast<float>(spots_ % 20), 0, 25.0f * static_cast<float>(spots_ / 20)});
        ++spots_;
        return o;
    }

    // An object with a collider and the given tag: a hit volume, a Spinner, a stop, a bumper.
    GameObject* tagged(std::string name, std::string_view tag, bool trigger = true) {
        GameObject* o = apart(std::move(name));
        o->setTag(std::string(tag));
        o->addComponent<Collider>()->isTrigger = trigger;
        return o;
    }

    // `volume`'s collider enters the trigger of `to` (or `to`'s collider enters it).
    void enter(GameObject* to, GameObject* volume) {
        world().sendTrigger(*to, *volume->getComponent<Collider>(), kTriggerEntered);
    }
    void stay(GameObject* to, GameObject* volume) {
        world().sendTrigger(*to, *volume->getComponent<Collider>(), kTriggerStays);
    }
    // `other` begins to touch `to`.
    void touch(GameObject* to, GameObject* other) {
        Contact c;
        c.collider = other->getComponent<Collider>();
        c.other = other;
        world().sendContact(*to, c, kContactBegins);
    }

    // Frames until game time has reached `t` seconds.
    void runUntil(double t) {
        for (int guard = 0; now() < t && guard < 1000000; ++guard) engine.frame();
    }
    void runFor(double seconds) { runUntil(now() + seconds); }

    // The hero, tagged "Player", facing along +X (a quarter turn to the right).
    GameObject* heroFacingX() {
        GameObject* hero = engine.spawn("Hero");
        hero->setTag(std::string(tags::Player));
        hero->transform().setEulerAngles({0, 90, 0});
        return hero;
    }

private:
    int spots_ = 0;
};

// A vector comparison with a readable failure message.
inline ::testing::AssertionResult near(Vec3 a, Vec3 b, float eps = 1e-3f) {
    if (distance(a, b) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << toString(a) << " is not within " << eps << " of " << toString(b);
}

}  // namespace sc::test
