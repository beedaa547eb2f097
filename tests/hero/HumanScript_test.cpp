/*
 * Puts the human form through stick input, ground contacts, blows and methods called by name, and
 * checks the animator, health, hit volumes and landing effects that result. Most tests share one
 * scene whose build() must run before a contact or blow is sent, since those go to the body it
 * creates. Contacts and triggers are handed straight to the world's dispatch, so a test decides
 * which step touches what. Timed rules are reached by running frames of a sixtieth of a second.
 * The last test loads its scene from text instead, to check what creation overwrites.
 */
#include <gtest/gtest.h>

#include "frame/frame.h"
#include "hero/HumanScript.h"
#include "host/engine/engine.h"

namespace sc::test {
namespace {

// The human form on its own, with a ground slab on layer 10, a kerb on another layer, and
// three landing effects.
struct HumanScene {
    // Owns every object below. The pointers are borrowed from its world and stay null until
    // build() has run.
    host::Engine engine;
    GameObject* body = nullptr;
    Animator* anim = nullptr;
    RigidBody* rigi = nullptr;
    HumanScript* human = nullptr;
    GameObject* ground = nullptr;
    GameObject* kerb = nullptr;
    ParticleEffect* fx[3] = {};
    Slider* slider = nullptr;
    GameObject* youLose = nullptr;
    GameObject* controls = nullptr;
    // Counts the volumes made so far, to space them out: the first stands at z = 100, the second
    // at 105, the third at 110.
    int volumes = 0;

    // A test's configure runs after the default wiring, so it can replace or clear a reference,
    // and before the first frame.
    void build(const std::function<void(HumanScript&)>& configure = {}) {
        // The slabs stand well away from the body: these tests hand contacts over themselves,
        // and real ones from the physics would mix in.
        ground = engine.spawn("Street");
        ground->setLayer(layers::kGroundNumber);
        ground->transform().setPosition({100, 0, 0});
        ground->addComponent<Collider>();
        kerb = engine.spawn("Kerb");
        kerb->setLayer(9);
        kerb->transform().setPosition({-100, 0, 0});
        kerb->addComponent<Collider>();
        GameObject* effects = engine.spawn("Dust");
        for (auto*& p : fx) p = effects->addComponent<ParticleEffect>();
        slider = engine.spawn("Health")->addComponent<Slider>();
        youLose = engine.spawn("YouLose");
        // The lose panel starts off and the controls start on, so that death visibly flips both.
        youLose->setActive(false);
        controls = engine.spawn("Controls");

        body = engine.spawn("Human");
        body->addComponent<Collider>();
        rigi = body->addComponent<RigidBody>();
        anim = body->addComponent<Animator>();
        human = engine.add<HumanScript>(body, [&](HumanScript& h) {
            h.par1 = fx[0];
            h.par2 = fx[1];
            h.par3 = fx[2];
            h.healthSlider = slider;
            h.youLose = youLose;
            h.Controls = controls;
            if (configure) configure(h);
        });
        engine.frame();
    }

    // Only the collider and the other object are filled in; the rest of the contact keeps its
    // defaults. The bit picks which contact handler is called.
    void touch(GameObject& other, HandlerBit which) {
        Contact c;
        c.collider = other.getComponent<Collider>();
        c.other = &other;
        engine.world().sendContact(*body, c, which);
    }
    // One physics step standing on `other`.
    void stand(GameObject& other) { touch(other, kContactStays); }
    void leave(GameObject& other) { touch(other, kContactEnds); }
    // Counts the first effect only, standing for all three, which the long jump test checks one by
    // one.
    int landings() const { return fx[0]->timesPlayed(); }

    // Away from the body and from each other, so that only the touches handed over count.
    Collider* volume(std::string_view tag) {
        GameObject* o = engine.spawn(std::string(tag));
        o->setTag(std::string(tag));
        o->transform().setPosition({0, 0, 100.0f + 5.0f * static_cast<float>(volumes++)});
        auto* c = o->addComponent<Collider>();
        c->isTrigger = true;
        return c;
    }
    void blow(Collider& c) { engine.world().sendTrigger(*body, c, kTriggerEntered); }
};

TEST(HumanStick, SpeedFollowsTheVerticalAxisOnEveryStep) {
    struct Case {
        float h, v, speed;
    };
    HumanScene s;
    s.build();
    // The last two cases show that the horizontal axis stays out of the speed: (1, 0) gives 0 and
    // (-0.3, 0.25) gives 0.25.
    for (Case c : {Case{0, 1, 1}, Case{0, -1, -1}, Case{1, 0, 0}, Case{-0.3f, 0.25f, 0.25f}}) {
        s.engine.input().setAxis("Horizontal", c.h);
        s.engine.input().setAxis("Vertical", c.v);
        // Two frames leave room for a physics step, which is when the stick is read.
        s.engine.frames(2);
        EXPECT_EQ(s.anim->getFloat("Speed"), c.speed) << c.h << "," << c.v;
        EXPECT_EQ(s.anim->getFloat("SpeedN"), c.speed) << c.h << "," << c.v;
        EXPECT_EQ(s.human->h, c.h);
    }
}

TEST(HumanStick, ReadOnlyOnPhysicsSteps) {
    HumanScene s;
    s.build();
    time::setScale(0);  // no physics steps run
    s.engine.input().setAxis("Vertical", 1);
    s.engine.frames(5);
    EXPECT_EQ(s.anim->getFloat("Speed"), 0.0f);
    // The axis is still held at 1, so the first step after time resumes picks it up without a new
    // input.
    time::setScale(1);
    s.engine.frames(2);
    EXPECT_EQ(s.anim->getFloat("Speed"), 1.0f);
}

TEST(HumanGround, LongJumpLandsWithTheThreeEffects) {
    HumanScene s;
    s.build();
    s.stand(*s.ground);
    EXPECT_TRUE(s.human->grounded);
    // 40 frames are 0.67 s, past the 0.5 s delay, so the jump starts with the landing window
    // closed.
    s.engine.frames(40);  // the pending landReadyN has cleared the window

    s.human->callMethod("Jump");
    // Force clears grounded by itself, before the contact with the street ends.
    s.human->callMethod("Force");
    EXPECT_FALSE(s.human->grounded);
    EXPECT_TRUE(s.anim->getBool("Jump"));
    s.leave(*s.ground);
    EXPECT_FALSE(s.human->grounded);
    // The 0.5 s run from leaving the ground: 29 frames are 0.483 s, and two more make 0.517 s.
    s.engine.frames(29);  // 0.48 s in the air
    EXPECT_FALSE(s.human->readytoLand);
    s.engine.frames(2);  // past 0.5 s
    EXPECT_TRUE(s.human->readytoLand);
    // An open window plays nothing by itself; the effects need a step on the ground as well.
    s.engine.frames(10);
    EXPECT_EQ(s.landings(), 0);

    s.stand(*s.ground);
    EXPECT_TRUE(s.human->grounded);
    EXPECT_FALSE(s.anim->getBool("Jump"));
    EXPECT_EQ(s.fx[0]->timesPlayed(), 1);
    EXPECT_EQ(s.fx[1]->timesPlayed(), 1);
    EXPECT_EQ(s.fx[2]->timesPlayed(), 1);

    // Every step on the ground replays the effect until the first landReadyN, 0.5 s after
    // the contact began, closes the window.
    s.engine.frames(10);
    s.stand(*s.ground);
    EXPECT_EQ(s.landings(), 2);
    // 10 + 22 frames make 32, or 0.533 s since landing. The second step at frame 10 has not put
    // off the closing.
    s.engine.frames(22);  // 0.53 s after the first contact step
    EXPECT_FALSE(s.human->readytoLand);
    s.stand(*s.ground);
    EXPECT_EQ(s.landings(), 2);
}

TEST(HumanGround, OnlyTheGroundLayerCounts) {
    HumanScene s;
    s.build();
    // The window is opened by hand, so a kerb wrongly taken for ground would play the effects.
    s.human->readytoLand = true;
    s.stand(*s.kerb);
    EXPECT_FALSE(s.human->grounded);
    EXPECT_EQ(s.landings(), 0);

    s.stand(*s.ground);
    s.leave(*s.kerb);  // leaving the kerb does not take the body off the ground
    EXPECT_TRUE(s.human->grounded);
    s.human->readytoLand = false;
    s.engine.frames(60);
    EXPECT_FALSE(s.human->readytoLand);  // no landReady was asked for
}

TEST(HumanHealth, TwentiethBlowKillsAndDeathRepeats) {
    HumanScene s;
    s.build();
    Collider* fist = s.volume("EPunch");
    Collider* boot = s.volume("EKick");
    // Each blow costs 5 of the 100 health, fist and boot alike: 19 blows take 95 and leave 5.
    for (int i = 0; i < 19; ++i) s.blow(i % 2 ? *boot : *fist);
    EXPECT_EQ(s.human->currentHealth, 5);
    EXPECT_EQ(s.anim->currentState(), "Hitimpact");
    EXPECT_FALSE(s.anim->getBool("Death"));
    EXPECT_TRUE(s.controls->activeSelf());

    s.blow(*fist);
    EXPECT_EQ(s.human->currentHealth, 0);
    EXPECT_TRUE(s.anim->getBool("Death"));
    EXPECT_FALSE(s.controls->activeSelf());
    EXPECT_TRUE(s.youLose->activeSelf());
    EXPECT_FALSE(audio::listenerPaused());

    // The panel is put away by hand, so that finding it on again proves the death steps ran a
    // second time.
    s.youLose->setActive(false);
    s.blow(*boot);
    // Health is not held at zero: the blow after death carries the slider on to -5.
    EXPECT_EQ(s.slider->value, -5.0f);
    EXPECT_TRUE(s.youLose->activeSelf());
    EXPECT_EQ(s.engine.recorder().sounds.size(), 0u);
}

TEST(HumanHealth, IgnoresHeroVolumesAndBullets) {
    HumanScene s;
    s.build();
    for (const char* tag : {"Punch", "HPunch", "Bullet", "Kick"}) {
        Collider* c = s.volume(tag);
        s.blow(*c);
        // The stay and contact events are sent too, so that none of the three routes can cost
        // health.
        s.engine.world().sendTrigger(*s.body, *c, kTriggerStays);
        s.touch(c->gameObject(), kContactBegins);
    }
    EXPECT_EQ(s.human->currentHealth, 100);
    EXPECT_NE(s.anim->currentState(), "Hitimpact");
}

TEST(HumanHealth, MissingPartsAreSkipped) {
    HumanScene s;
    s.build([](HumanScript& h) {
        // With 5 health a single blow kills, so the missing slider and controls are met on the way
        // to the lose panel.
        h.startingHealth = 5;
        h.healthSlider = nullptr;
        h.Controls = nullptr;
        h.par1 = nullptr;
    });
    s.blow(*s.volume("EKick"));
    EXPECT_EQ(s.human->currentHealth, 0);
    EXPECT_TRUE(s.youLose->activeSelf());

    s.human->readytoLand = true;
    s.stand(*s.ground);
    EXPECT_EQ(s.fx[1]->timesPlayed(), 1);  // the other effects still play
}

TEST(HumanMethods, AttacksAndVolumesByName) {
    HumanScene s;
    // The fist and foot are made before build(), because the configure callback hands them to the
    // script there.
    GameObject* fist = s.engine.spawn("Fist");
    Collider* fistVolume = fist->addComponent<Collider>();
    GameObject* foot = s.engine.spawn("Foot");
    Collider* footVolume = foot->addComponent<Collider>();
    s.build([&](HumanScript& h) {
        h.punch = fist;
        h.kick = foot;
    });
    s.human->callMethod("Punch");
    EXPECT_EQ(s.anim->currentState(), "Attack");
    // A kick pressed in the punch's wind-up does not cut it: it follows once the punch is out.
    s.human->callMethod("Kick");
    EXPECT_EQ(s.anim->currentState(), "Attack");
    s.engine.frame();
    EXPECT_EQ(s.anim->currentState(), "Attack");
    // Called here by hand, this method marks the punch as out and so lets the waiting kick go.
    s.human->callMethod("CollisionOff");
    s.engine.frames(3);
    EXPECT_EQ(s.anim->currentState(), "Kick");
    // A trigger left set could start the punch again after the kick.
    EXPECT_FALSE(s.anim->triggerSet("Punch"));

    // Both volumes go off first, so that each later call can be seen to reach its own: the names
    // ending in K the foot, the others the fist.
    s.human->callMethod("CollisionOff");
    s.human->callMethod("CollisionOffK");
    EXPECT_FALSE(fistVolume->enabled());
    EXPECT_FALSE(footVolume->enabled());
    s.human->callMethod("CollisionOnK");
    EXPECT_FALSE(fistVolume->enabled());
    EXPECT_TRUE(footVolume->enabled());
    s.human->callMethod("CollisionOn");
    EXPECT_TRUE(fistVolume->enabled());
}

TEST(HumanMethods, ForcePushesTheBodyUp) {
    HumanScene s;
    s.build([](HumanScript& h) { h.jumpSpeed = 200; });
    // The test never assigns this reference; the script has found the body on its own object.
    EXPECT_EQ(s.human->rigi.get(), s.rigi);
    s.human->Force();
    // The push shows in the velocity only after a frame has run, and only its direction is
    // checked.
    s.engine.frame();
    EXPECT_GT(s.rigi->velocity().y, 0.0f);
}

TEST(HumanScene, CreatedTakesStartingHealth) {
    host::Engine engine;
    // The scene gives a current health of 99 on purpose: creation must replace it with the
    // starting 30.
    ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
        {"name": "Human", "components": [{"kind": "RigidBody"}, {"kind": "Animator"},
            {"kind": "HumanScript", "startingHealth": 30, "currentHealth": 99, "amount": 10}]}
    ]})")) << ::testing::PrintToString(engine.recorder().logs);
    engine.frame();
    auto* human = engine.world().findByName("Human")->getComponent<HumanScript>();
    EXPECT_EQ(human->currentHealth, 30);
    EXPECT_NE(human->anim.get(), nullptr);
    EXPECT_NE(human->rigi.get(), nullptr);
}

}  // namespace
}  // namespace sc::test
