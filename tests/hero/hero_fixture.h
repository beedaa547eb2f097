// A small hero scene built in code: the hero with its controller and animation controller, the
// screen parts it drives, and helpers to deliver blows and read what a player would see.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "audio/AudioManager.h"
#include "frame/frame.h"
#include "hero/PlayerScript.h"
#include "host/engine/engine.h"
#include "support/named_clip.h"

namespace sc::test {

struct HeroScene {
    explicit HeroScene(host::EngineOptions options = {}) : engine(options) {}

    // The clips outlive the engine that plays them.
    NamedClip punchClip{"playerPunch"}, failClip{"levelFail"}, buttonClip{"button"}, button1Clip{"button1"};
    host::Engine engine;
    GameObject* hero = nullptr;
    CharacterController* cc = nullptr;
    Animator* anim = nullptr;
    PlayerScript* player = nullptr;
    Slider* slider = nullptr;
    GameObject* youLose = nullptr;
    GameObject* controls = nullptr;
    GameObject* flyingButton = nullptr;
    GameObject* punchButton = nullptr;
    GameObject* kickButton = nullptr;

    // Builds the hero; `configure` runs before its created event, like scene values would.
    void build(const std::function<void(PlayerScript&)>& configure = {}) {
        GameObject* sounds = engine.spawn("Sounds");
        sounds->addComponent<AudioSource>();
        engine.add<AudioManager>(sounds, [&](AudioManager& m) {
            m.playerPunch = &punchClip;
            m.LevelFialSound = &failClip;
            m.ButtonClick = &buttonClip;
            m.ButtonClick1 = &button1Clip;
        });
        slider = engine.spawn("HealthBar")->addComponent<Slider>();
        slider->maxValue = 100;
        youLose = engine.spawn("YouLose");
        youLose->setActive(false);
        controls = engine.spawn("Controls");
        flyingButton = engine.spawn("FlyButton");
        flyingButton->setActive(false);
        punchButton = engine.spawn("PunchButton");
        kickButton = engine.spawn("KickButton");

        hero = engine.spawn("Hero");
        hero->setTag(std::string(tags::Player));
        cc = hero->addComponent<CharacterController>();
        cc->grounded_ = true;
        anim = hero->addComponent<Animator>();
        player = engine.add<PlayerScript>(hero, [&](PlayerScript& p) {
            p.healthSlider = slider;
            p.youLose = youLose;
            p.Controls = controls;
            p.flyingButton = flyingButton;
            p.punchButton = punchButton;
            p.kickButton = kickButton;
            if (configure) configure(p);
        });
        engine.frame();  // first-frame event: the hero takes its own parts
    }

    // A tagged collider whose touches the tests hand to the hero themselves. It stands well
    // away, so that the physics adds no touches of its own.
    Collider* volume(std::string_view tag) {
        GameObject* o = engine.spawn(std::string(tag) + "Volume");
        o->setTag(std::string(tag));
        o->transform().setPosition({0, 0, 100.0f + 5.0f * static_cast<float>(spawned_++)});
        auto* c = o->addComponent<Collider>();
        c->isTrigger = true;
        return c;
    }
    void blow(Collider& c) { engine.world().sendTrigger(*hero, c, kTriggerEntered); }
    void contact(GameObject& other) {
        Contact c;
        c.collider = other.getComponent<Collider>();
        c.other = &other;
        engine.world().sendContact(*hero, c, kContactBegins);
    }

    bool param(std::string_view name) const { return anim->getBool(name); }
    int sounds(std::string_view clip) { return engine.recorder().countSound(clip); }
    std::size_t allSounds() { return engine.recorder().sounds.size(); }

private:
    int spawned_ = 0;
};

}  // namespace sc::test

namespace sc::test {

// Engine options that find the hero's test templates (a Spinner) beside these tests.
inline host::EngineOptions heroContent() {
    host::EngineOptions o;
    o.contentDir = std::string(SC_CONTENT_DIR) + "/../tests/hero/content";
    return o;
}

}  // namespace sc::test
