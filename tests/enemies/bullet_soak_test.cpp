// Nothing piles up within a level: five minutes of every gunman of the last level firing end
// with about as many objects as they began with, since a bullet that misses goes in time.
#include <gtest/gtest.h>
#include <set>

#include "frame/frame.h"
#include "host/engine/engine.h"
#include "missions/GameManager.h"

using namespace sc;

namespace {

std::size_t countObjects(host::Engine& engine) {
    std::size_t n = 0;
    auto walk = [&n](auto& self, const GameObject* o) -> void {
        ++n;
        for (const GameObject* c : o->children()) self(self, c);
    };
    for (const GameObject* r : engine.world().roots()) walk(walk, r);
    return n;
}

}  // namespace

TEST(BulletSoak, FiveMinutesOfGunfireEndWithAboutTheObjectsTheyBeganWith) {
    host::EngineOptions o;
    o.frameTime = 1.0f / 30;
    host::Engine engine(o);
    ASSERT_TRUE(engine.loadScene("Level10"));
    if (GameObject* gm = scene::findByPath("/Managers/GameManager"))
        if (auto* referee = gm->getComponent<GameManager>()) referee->time = 1e9f;
    std::vector<Animator*> guns;
    auto walk = [&guns](auto& self, GameObject* g) -> void {
        for (auto* a : g->getComponents<Animator>())
            if (a->controller == "gunman") guns.push_back(a);
        for (GameObject* c : g->children()) self(self, c);
    };
    for (GameObject* r : engine.world().roots()) walk(walk, r);
    ASSERT_GE(guns.size(), 5u);
    engine.runFor(1);
    const std::size_t before = countObjects(engine);
    std::set<ObjectId> shots;
    while (engine.world().now() < 301) {
        // Every gun keeps shooting, whether or not the hero is in its sights.
        for (Animator* a : guns) a->setBool(params::Shoot, true);
        engine.frame();
        for (GameObject* b : scene::findAllWithTag(tags::Bullet)) shots.insert(b->id());
    }
    const std::size_t after = countObjects(engine);
    RecordProperty("objects_before", static_cast<int>(before));
    RecordProperty("objects_after", static_cast<int>(after));
    RecordProperty("shots", static_cast<int>(shots.size()));
    EXPECT_GT(shots.size(), 200u) << "the guns really fired";
    // What is left is the last few seconds' bullets at most.
    EXPECT_LE(after, before + 60) << "before " << before << ", after " << after << ", shots " << shots.size();
}
