// The whole way from a fresh data folder to the first level won, with one device alone: the
// keyboard (SDL key events through the window's event handling) or a controller (SDL's virtual
// joystick through the controller layer). No control is pressed by its path and no axis is set
// by hand: the menus are walked with the focus, the level is played through the bindings.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "app/tools/autoplay.h"
#include "app/desktop/controllers.h"
#include "app/desktop/events.h"
#include "frame/frame.h"
#include "host/engine/engine.h"
#include "host/stores/stores.h"
#include "host/ui/focus.h"

namespace {

using sc::app::Autoplay;
using sc::app::Hands;

SDL_Keycode keycode(const std::string& name) {
    static const std::map<std::string, SDL_Keycode> named = {
        {"return", SDLK_RETURN}, {"tab", SDLK_TAB}, {"space", SDLK_SPACE}, {"up", SDLK_UP},
        {"down", SDLK_DOWN},     {"left", SDLK_LEFT}, {"right", SDLK_RIGHT}, {"Escape", SDLK_ESCAPE}};
    if (auto it = named.find(name); it != named.end()) return it->second;
    return name.size() == 1 ? static_cast<SDL_Keycode>(name[0]) : SDLK_UNKNOWN;
}

SDL_Event keyEvent(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    return e;
}

class OneDevice : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
        sc::time::setScale(1);
    }
    void TearDown() override {
        if (device >= 0) SDL_JoystickDetachVirtual(device);
        SDL_Quit();
    }

    void plugInPad() {
        controllers.start("/nonexistent");
        device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(device, 0) << SDL_GetError();
        pumpPad();
        ASSERT_EQ(controllers.connected(), 1);
        joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
        ASSERT_TRUE(joystick);
    }
    void pumpPad() {
        SDL_JoystickUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (!controllers.handle(e, engine.input())) events.handle(e);
    }

    // What the bot holds, as the device's own events; then the frame, as the window runs it.
    void frame(Hands hands) {
        const bool hero = engine.world().findWithTag("Player") != nullptr;
        events.beginFrame({1280, 720, 1280, 720, hero, false});
        const auto& want = bot->held();
        for (auto& k : std::set<std::string>(down)) {
            if (want.keys.contains(k)) continue;
            down.erase(k);
            send(hands, k, false);
        }
        for (auto& k : want.keys)
            if (down.insert(k).second) send(hands, k, true);
        if (hands == Hands::Pad) {
            auto axis = [](float v) { return static_cast<Sint16>(std::clamp(v, -1.0f, 1.0f) * 32767); };
            SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, axis(want.stickX));
            SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, axis(-want.stickY));  // SDL: down is positive
            pumpPad();
        }
        if (events.stick.held || !controllers.applyMovement(engine.input())) events.stick.apply(engine.input());
        engine.frame();
    }
    void send(Hands hands, const std::string& key, bool pressed) {
        if (hands == Hands::Keyboard) {
            const SDL_Keycode code = keycode(key);
            ASSERT_NE(code, SDLK_UNKNOWN) << key;
            events.handle(keyEvent(code, pressed));
            return;
        }
        ASSERT_EQ(key.rfind("pad_", 0), 0u) << "a controller has only buttons: " << key;
        const auto button = SDL_GameControllerGetButtonFromString(key.substr(4).c_str());
        ASSERT_NE(button, SDL_CONTROLLER_BUTTON_INVALID) << key;
        SDL_JoystickSetVirtualButton(joystick, button, pressed ? SDL_PRESSED : SDL_RELEASED);
    }

    // Plays from the main menu until the first level is won (or the frames run out); the
    // scenes entered on the way.
    std::vector<std::string> playToTheFirstWin(Hands hands, int maxFrames) {
        bot = std::make_unique<Autoplay>(nullptr, hands);
        std::vector<std::string> scenes;
        EXPECT_TRUE(engine.loadScene("MainMenu"));
        for (int i = 0; i < maxFrames && !HasFatalFailure(); ++i) {
            if (scenes.empty() || scenes.back() != engine.world().sceneName) scenes.push_back(engine.world().sceneName);
            bot->step(engine);
            frame(hands);
            if (!bot->outcomes().empty()) break;
        }
        return scenes;
    }

    sc::host::Engine engine;  // a fresh data folder
    sc::desktop::Events events{engine, engine.stores().prefs(), false};
    sc::desktop::Controllers controllers;
    std::unique_ptr<Autoplay> bot;
    std::set<std::string> down;
    int device = -1;
    SDL_Joystick* joystick = nullptr;
};

void expectFirstLevelWon(const Autoplay& bot, const std::vector<std::string>& scenes) {
    const std::vector<std::string> way = {"MainMenu", "GamePromo", "Level_selection", "LoadingLevel", "Level1"};
    EXPECT_EQ(scenes, way);
    ASSERT_EQ(bot.outcomes().size(), 1u) << "Level1 ended";
    EXPECT_EQ(bot.outcomes().front().level, "Level1");
    EXPECT_TRUE(bot.outcomes().front().won);
    EXPECT_LT(bot.outcomes().front().seconds, bot.outcomes().front().countdown);
}

}  // namespace

TEST_F(OneDevice, TheKeyboardAloneReachesTheFirstLevelAndWinsIt) {
    const auto scenes = playToTheFirstWin(Hands::Keyboard, 60 * 200);
    expectFirstLevelWon(*bot, scenes);
    EXPECT_EQ(engine.input().lastDevice(), sc::host::InputDevice::Keyboard);
}

TEST_F(OneDevice, AControllerAloneReachesTheFirstLevelAndWinsIt) {
    plugInPad();
    const auto scenes = playToTheFirstWin(Hands::Pad, 60 * 200);
    expectFirstLevelWon(*bot, scenes);
    EXPECT_EQ(engine.input().lastDevice(), sc::host::InputDevice::Pad);
}
