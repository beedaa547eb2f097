// The window's events as SDL hands them over, synthesised without a display: the focus that
// stops the game, the full-screen keys, the mouse wheel and a two-finger pinch, which move the
// free camera of a shipped level forward and back.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>

#include "app/desktop/events.h"
#include "frame/frame.h"
#include "host/engine/engine.h"
#include "host/stores/stores.h"

namespace {

using sc::desktop::Events;
using sc::desktop::View;

SDL_Event windowEvent(SDL_WindowEventID what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event keyEvent(SDL_Keycode key, bool down, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event wheelEvent(float notches, bool flipped = false, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.which = which;
    e.wheel.y = static_cast<Sint32>(notches);
    e.wheel.preciseY = notches;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}

// A finger at (x, y), each from 0 to 1 with y from the top, as SDL gives them.
SDL_Event fingerEvent(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

class WindowEvents : public ::testing::Test {
protected:
    void SetUp() override { events.beginFrame(view); }
    sc::host::JsonStore& prefs() { return engine.stores().prefs(); }
    bool storedFullscreen() {
        auto* v = prefs().get(sc::settings::kFullscreen);
        return v && v->get<int>() != 0;
    }
    sc::host::Engine engine;
    View view{1280, 720, 1280, 720, false, false};
    Events events{engine, prefs(), false};
};

TEST_F(WindowEvents, TheGameWaitsWhileTheWindowIsAwayAndGoesOnWhenItComesBack) {
    const struct {
        SDL_WindowEventID what;
        bool away;
    } steps[] = {{SDL_WINDOWEVENT_FOCUS_LOST, true},  {SDL_WINDOWEVENT_MOVED, true},
                 {SDL_WINDOWEVENT_FOCUS_GAINED, false}, {SDL_WINDOWEVENT_MINIMIZED, true},
                 {SDL_WINDOWEVENT_RESTORED, false}};
    for (auto& s : steps) {
        events.handle(windowEvent(s.what));
        EXPECT_EQ(events.away, s.away) << "after window event " << s.what;
    }
}

TEST_F(WindowEvents, AltEnterAndF11ToggleFullscreenAndNeverReachTheGame) {
    const struct {
        const char* what;
        SDL_Keycode key;
        Uint16 mod;
    } toggles[] = {{"Alt+Enter", SDLK_RETURN, KMOD_LALT}, {"right Alt+keypad Enter", SDLK_KP_ENTER, KMOD_RALT},
                   {"F11", SDLK_F11, KMOD_NONE}};
    auto& in = engine.input();
    for (auto& t : toggles) {
        SCOPED_TRACE(t.what);
        const bool before = events.wantsFullscreen();
        events.handle(keyEvent(t.key, true, t.mod));
        EXPECT_NE(events.wantsFullscreen(), before);
        EXPECT_EQ(storedFullscreen(), !before) << "kept for the next run";
        EXPECT_FALSE(in.rawKeyHeld("return"));
        EXPECT_FALSE(in.rawKeyHeld("f11"));
        events.handle(keyEvent(t.key, false, t.mod));
    }
    // Enter alone is the game's.
    const bool before = events.wantsFullscreen();
    events.handle(keyEvent(SDLK_RETURN, true));
    EXPECT_EQ(events.wantsFullscreen(), before);
    EXPECT_TRUE(in.rawKeyHeld("return"));
}

TEST_F(WindowEvents, AFullscreenAskedForOnTheCommandLineTogglesToAWindow) {
    Events forced{engine, prefs(), true};
    forced.beginFrame(view);
    EXPECT_TRUE(forced.wantsFullscreen());
    EXPECT_FALSE(storedFullscreen()) << "--fullscreen holds this run only";
    forced.handle(keyEvent(SDLK_RETURN, true, KMOD_LALT));
    EXPECT_FALSE(forced.wantsFullscreen());
    EXPECT_FALSE(storedFullscreen());
}

TEST_F(WindowEvents, TheWheelZoomsByItsNotchesAwayFromThePlayerForward) {
    const struct {
        const char* what;
        SDL_Event e;
        float zoom;
    } cases[] = {{"a notch away", wheelEvent(1), 1},
                 {"two notches back", wheelEvent(-2), -2},
                 {"half a notch on a touchpad", wheelEvent(0.5f), 0.5f},
                 {"a notch away on a system that flips the wheel", wheelEvent(-1, true), 1},
                 {"a wheel made up from a touch", wheelEvent(1, false, SDL_TOUCH_MOUSEID), 0}};
    auto& in = engine.input();
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        events.handle(c.e);
        EXPECT_FLOAT_EQ(in.zoom(), c.zoom);
        in.endFrame();
    }
    view.advertShown = true;
    events.beginFrame(view);
    events.handle(wheelEvent(1));
    EXPECT_EQ(in.zoom(), 0.0f) << "the advert covers the game";
}

// Two fingers that spread by a quarter of the screen's height make one notch; the first finger's
// press is let go, so the pinch is no drag, and it moves the pointer no more until it is lifted.
TEST_F(WindowEvents, TwoFingersPinchToZoomAndLetGoOfThePointer) {
    auto& in = engine.input();
    events.handle(fingerEvent(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    EXPECT_TRUE(in.pointerHeld(0));
    engine.frame();
    events.handle(fingerEvent(SDL_FINGERDOWN, 2, 0.5f, 0.4f));
    EXPECT_FALSE(in.pointerHeld(0));
    events.handle(fingerEvent(SDL_FINGERMOTION, 2, 0.5f, 0.3f));   // 72 px further apart
    events.handle(fingerEvent(SDL_FINGERMOTION, 1, 0.5f, 0.65f));  // and 108 px more
    EXPECT_NEAR(in.zoom(), 1.0f, 1e-4f);
    const sc::Vec3 pointer = in.pointer();
    engine.frame();
    events.handle(fingerEvent(SDL_FINGERMOTION, 1, 0.5f, 0.5f));  // closing by 108 px
    EXPECT_NEAR(in.zoom(), -0.6f, 1e-4f);
    events.handle(fingerEvent(SDL_FINGERUP, 2, 0.5f, 0.3f));
    events.handle(fingerEvent(SDL_FINGERMOTION, 1, 0.2f, 0.2f));
    EXPECT_EQ(in.pointer().x, pointer.x) << "the pinching finger is no pointer";
    EXPECT_FALSE(in.pointerHeld(0));
    events.handle(fingerEvent(SDL_FINGERUP, 1, 0.2f, 0.2f));
    // The next finger is the pointer again.
    events.handle(fingerEvent(SDL_FINGERDOWN, 3, 0.25f, 0.5f));
    EXPECT_TRUE(in.pointerHeld(0));
    EXPECT_FLOAT_EQ(in.pointer().x, 320);
}

// In a shipped level, the free camera the pause menu hands the view to moves forward with the
// wheel and back with a pinch, while the level stays paused.
TEST_F(WindowEvents, TheWheelAndAPinchMoveTheFreeCameraForwardAndBack) {
    sc::time::setScale(1);
    ASSERT_TRUE(engine.loadScene("Level2"));
    engine.frame();
    for (const char* control : {"/Canvas/PauseButton", "/Canvas/PauseMenu/Look"}) {
        engine.click(control);
        engine.frame();
    }
    sc::GameObject* rig = sc::scene::findByPath("/Hero/FreeCamera");
    ASSERT_TRUE(rig && rig->activeInHierarchy());
    ASSERT_EQ(sc::time::scale(), 0.0f);
    const sc::Vec3 start = rig->transform().position();
    const sc::Vec3 forward = rig->transform().forward();
    auto along = [&] { return dot(rig->transform().position() - start, forward); };

    events.beginFrame(view);
    events.handle(wheelEvent(2));
    engine.frame();
    EXPECT_NEAR(along(), 2.0f, 1e-3f) << "two notches, a metre each";
    engine.frame();
    EXPECT_NEAR(along(), 2.0f, 1e-3f) << "a notch moves it once";

    events.beginFrame(view);
    events.handle(fingerEvent(SDL_FINGERDOWN, 1, 0.5f, 0.3f));
    events.handle(fingerEvent(SDL_FINGERDOWN, 2, 0.5f, 0.7f));
    events.handle(fingerEvent(SDL_FINGERMOTION, 2, 0.5f, 0.4f));  // closing by a quarter and more
    engine.frame();
    EXPECT_NEAR(along(), 2.0f - 1.2f, 1e-3f);
    EXPECT_NEAR(rig->transform().forward().y, forward.y, 1e-4f) << "a pinch does not turn it";
}

}  // namespace

// Coming back to the window in a level brings up its pause menu, and the game stays paused
// until the player resumes; over a menu it does nothing.
TEST_F(WindowEvents, ComingBackToALevelBringsUpThePauseMenuUntilThePlayerResumes) {
    ASSERT_TRUE(engine.loadScene("Level1"));
    engine.frames(2);
    engine.click("/Canvas/TaskPanel/Close");
    engine.frames(2);
    auto shown = [&](const char* path) {
        auto* o = engine.world().findByPath(path);
        return o && o->activeInHierarchy();
    };
    ASSERT_FALSE(shown("/Canvas/PauseMenu"));
    for (auto back : {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_RESTORED}) {
        events.handle(windowEvent(back == SDL_WINDOWEVENT_RESTORED ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_FOCUS_LOST));
        events.handle(windowEvent(back));
        engine.frames(30);
        EXPECT_TRUE(shown("/Canvas/PauseMenu")) << back;
        EXPECT_EQ(engine.world().timeScale(), 0.0f);
        engine.click("/Canvas/PauseMenu/Resume");
        engine.frames(2);
        ASSERT_FALSE(shown("/Canvas/PauseMenu"));
        EXPECT_EQ(engine.world().timeScale(), 1.0f);
    }
    ASSERT_TRUE(engine.loadScene("MainMenu"));
    engine.frames(2);
    events.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    events.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    engine.frames(2);
    EXPECT_FALSE(shown("/Canvas/ExitDialog"));
    EXPECT_EQ(engine.world().sceneName, "MainMenu");
}
