// A small arena for enemy tests: the hero, hit volumes and helpers that hand trigger and contact
// events to the objects under test through the real world.
//
// Volumes and strikers stand far from everything else, so that the physics of the host never
// sees them touch anything by itself: each event a test wants, it sends.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "frame/frame.h"
#include "host/engine/engine.h"

namespace sc::testing {

struct EnemyArena : ::testing::Test {
    host::Engine engine;
    GameObject* hero = nullptr;

    void SetUp() override {
        time::setScale(1);
        hero = engine.spawn("Hero");
        hero->setTag(std::string(tags::Player));
        hero->transform().setPosition({0, 0, 10});
        // The hero looks along +x, so blows and Spinners push enemies that way.
        hero->transform().setEulerAngles({0, 90, 0});
        hero->addComponent<Collider>();
    }

    // An object far from the arena, tagged, with one collider: a hit volume, a Spinner, a wall.
    GameObject* striker(std::string_view tag, bool trigger = true) {
        auto* o = engine.spawn(std::string(tag) + "Striker");
        o->setTag(std::string(tag));
        o->transform().setPosition({1000.0f + 10.0f * float(strikers_++), 1000, 1000});
        o->addComponent<Collider>()->isTrigger = trigger;
        return o;
    }

    void enter(GameObject* to, GameObject* volume) {
        engine.world().sendTrigger(*to, *volume->getComponent<Collider>(), kTriggerEntered);
    }
    void stay(GameObject* to, GameObject* other) {
        engine.world().sendTrigger(*to, *other->getComponent<Collider>(), kTriggerStays);
    }
    void touch(GameObject* to, GameObject* other) {
        Contact c;
        c.collider = other->getComponent<Collider>();
        c.other = other;
        engine.world().sendContact(*to, c, kContactBegins);
    }
    // A blow of a freshly made volume with that tag.
    void blow(GameObject* to, std::string_view tag) { enter(to, striker(tag)); }

    GameObject* marker(std::string name) {
        auto* o = engine.spawn(std::move(name));
        o->setTag(std::string(tags::Surrender));
        return o;
    }

private:
    int strikers_ = 0;
};

}  // namespace sc::testing
