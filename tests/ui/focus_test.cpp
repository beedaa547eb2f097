// The focus on the shipped screens: keys and controller buttons move it between the controls a
// player can press, in screen order, never to a control under a dialog; a panel that opens takes
// it; during play it is nowhere, so the keys it uses keep their actions.
#include <gtest/gtest.h>

#include <string>

#include "frame/frame.h"
#include "host/engine/engine.h"
#include "host/ui/focus.h"

namespace {

using sc::host::Engine;
using sc::host::Focus;

void tap(Engine& e, const std::string& key) {
    e.input().setKey(key, true);
    e.frame();
    e.input().setKey(key, false);
    e.frame();
}

std::string focusedPath(Engine& e) {
    auto* f = Focus::current();
    auto* o = f ? dynamic_cast<sc::GameObject*>(e.world().resolve(f->focused())) : nullptr;
    std::string p;
    for (const sc::GameObject* g = o; g; g = g->parent()) p = "/" + g->name() + p;
    return p;
}

bool shown(Engine& e, const std::string& path) {
    auto* o = e.world().findByPath(path);
    return o && o->activeInHierarchy();
}

}  // namespace

// The first run's privacy prompt covers the menu: Tab goes round its three controls alone, in
// screen order (Shift+Tab back), the arrows move to the nearest that way, Return accepts.
TEST(Focus, GoesRoundThePromptInFrontAndNeverToTheMenuBehindIt) {
    Engine e;
    ASSERT_TRUE(e.loadScene("MainMenu"));
    e.frames(2);
    EXPECT_EQ(focusedPath(e), "") << "nothing has the focus before a key is used";
    tap(e, "tab");  // the first key shows the focus where it starts
    const char* const round[] = {"/Canvas/PrivacyPanel/Read", "/Canvas/PrivacyPanel/Accept",
                                 "/Canvas/PrivacyPanel/Decline", "/Canvas/PrivacyPanel/Read"};
    for (const char* want : round) {
        EXPECT_EQ(focusedPath(e), want);
        tap(e, "tab");
    }
    e.input().setKey("left_shift", true);
    tap(e, "tab");
    e.input().setKey("left_shift", false);
    EXPECT_EQ(focusedPath(e), "/Canvas/PrivacyPanel/Read");
    tap(e, "down");
    EXPECT_EQ(focusedPath(e), "/Canvas/PrivacyPanel/Accept");
    tap(e, "right");
    EXPECT_EQ(focusedPath(e), "/Canvas/PrivacyPanel/Decline");
    tap(e, "left");
    tap(e, "return");
    EXPECT_FALSE(shown(e, "/Canvas/PrivacyPanel"));
    EXPECT_TRUE(e.saveStore().keyExists("OkPrivacy"));
    // The menu is in front now; its controls take the focus, and Escape's exit dialog takes it
    // from them.
    EXPECT_NE(focusedPath(e), "");
    tap(e, "Escape");
    ASSERT_TRUE(shown(e, "/Canvas/ExitDialog"));
    EXPECT_EQ(focusedPath(e).rfind("/Canvas/ExitDialog/", 0), 0u) << focusedPath(e);
}

// In a level: the task panel's OK has the focus and A presses it; then, playing, nothing has it;
// the pause menu takes it, the D-pad moves it and B goes back to the game.
TEST(Focus, ALevelsPanelsTakeTheFocusAndPlayLeavesItsKeysAlone) {
    Engine e;
    ASSERT_TRUE(e.loadScene("Level1"));
    e.frames(2);
    tap(e, "pad_a");
    EXPECT_EQ(focusedPath(e), "");
    EXPECT_FALSE(shown(e, "/Canvas/TaskPanel")) << "A pressed the task panel's OK";
    auto* focus = Focus::current();
    ASSERT_TRUE(focus);
    EXPECT_FALSE(focus->active()) << "the HUD's controls have keys of their own";
    EXPECT_FALSE(focus->takes("pad_a"));
    tap(e, "pad_start");
    ASSERT_TRUE(shown(e, "/Canvas/PauseMenu"));
    const std::string first = focusedPath(e);
    EXPECT_EQ(first.rfind("/Canvas/PauseMenu/", 0), 0u) << first;
    EXPECT_TRUE(focus->takes("space"));
    tap(e, "pad_dpdown");
    EXPECT_NE(focusedPath(e), first);
    tap(e, "up");
    EXPECT_EQ(focusedPath(e), first);
    tap(e, "pad_dpdown");
    EXPECT_EQ(focusedPath(e).rfind("/Canvas/PauseMenu/", 0), 0u) << focusedPath(e);
    tap(e, "pad_b");
    EXPECT_FALSE(shown(e, "/Canvas/PauseMenu"));
    EXPECT_EQ(e.world().timeScale(), 1.0f);
}

// A mouse or a finger puts the focus away; the next key brings it back where it starts.
TEST(Focus, PointingPutsTheRingAway) {
    Engine e;
    ASSERT_TRUE(e.loadScene("MainMenu"));
    e.frames(2);
    tap(e, "tab");
    auto* focus = Focus::current();
    ASSERT_TRUE(focus);
    EXPECT_TRUE(focus->ringShown());
    e.input().noteDevice(sc::host::InputDevice::Mouse);
    e.frame();
    EXPECT_FALSE(focus->ringShown());
    tap(e, "tab");
    EXPECT_EQ(focusedPath(e), "/Canvas/PrivacyPanel/Read");
}

// The ring is heard when a key moves it, and only then: not when the first key shows where it
// is, nor when a dialog takes it.
TEST(Focus, MovingTheRingTicks) {
    Engine e;
    ASSERT_TRUE(e.loadScene("MainMenu"));
    e.frames(2);
    auto ticks = [&] {
        int n = 0;
        for (auto& s : e.recorder().sounds) n += s.clip == "ui_focus";
        return n;
    };
    tap(e, "tab");
    EXPECT_EQ(ticks(), 0) << "showing the ring is not moving it";
    tap(e, "tab");
    tap(e, "right");
    EXPECT_EQ(ticks(), 2);
    tap(e, "return");  // accepted: the menu's controls take the focus by themselves
    tap(e, "Escape");
    ASSERT_TRUE(shown(e, "/Canvas/ExitDialog"));
    EXPECT_EQ(ticks(), 2);
}
