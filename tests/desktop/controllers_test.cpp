// A controller plugged in while the game runs, as SDL's virtual joystick: its sticks become the
// game's axes, its buttons the game's pad keys, and pulling it out lets go of everything.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>

#include "app/desktop/controllers.h"
#include "host/engine/engine.h"

namespace {

class VirtualPad : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
        controllers.start("/nonexistent");
    }
    void TearDown() override {
        if (device >= 0) SDL_JoystickDetachVirtual(device);
        SDL_Quit();
    }
    void plugIn() {
        device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(device, 0) << SDL_GetError();
        pump();
        ASSERT_EQ(controllers.connected(), 1);
        joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
        ASSERT_TRUE(joystick);
    }
    void pump() {
        SDL_JoystickUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) controllers.handle(e, engine.input());
        controllers.applyMovement(engine.input());
        controllers.applyLook(engine.input());
    }
    sc::host::Engine engine;
    sc::desktop::Controllers controllers;
    int device = -1;
    SDL_Joystick* joystick = nullptr;
};

}  // namespace

TEST_F(VirtualPad, SticksAreTheMovementAndCameraAxes) {
    plugIn();
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed up
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTX, -32768);
    pump();
    auto& in = engine.input();
    EXPECT_GT(in.axis("Horizontal"), 0.6f);
    EXPECT_GT(in.axis("Vertical"), 0.6f);  // up is forward
    EXPECT_LT(in.axis("LookHorizontal"), -0.9f);
    // A stick that rests a little off centre counts as released.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 3000);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -2000);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTX, 0);
    pump();
    EXPECT_EQ(in.axis("Horizontal"), 0.0f);
    EXPECT_EQ(in.axis("Vertical"), 0.0f);
    EXPECT_EQ(in.axis("LookHorizontal"), 0.0f);
}

TEST_F(VirtualPad, ButtonsAndTriggersArePadKeysAndPullingOutLetsGo) {
    plugIn();
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    pump();
    auto& in = engine.input();
    EXPECT_TRUE(in.rawKeyHeld("pad_start"));
    EXPECT_TRUE(in.rawKeyHeld("pad_righttrigger"));
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, SDL_RELEASED);
    pump();
    EXPECT_FALSE(in.rawKeyHeld("pad_start"));
    SDL_JoystickDetachVirtual(device);
    device = -1;
    pump();
    EXPECT_EQ(controllers.connected(), 0);
    EXPECT_FALSE(in.rawKeyHeld("pad_righttrigger"));
}
