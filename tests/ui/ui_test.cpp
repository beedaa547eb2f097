// Screen controls on the headless engine: button bindings and their arguments, pointer down and
// up, presses that hidden or locked controls swallow, layout by anchors, and presses that miss
// every control becoming touches of the collider seen through the rendering camera.
#include <gtest/gtest.h>

#include "frame/frame.h"
#include "host/engine/engine.h"
#include "host/ui/ui.h"

using namespace sc;

namespace {

// One list shared by the Panel methods, which write to it, and the tests, which read it. It lives
// as long as the process, so lines from an earlier test stay until somebody clears it.
std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

// Each method leaves one line with its name and argument, so comparing the whole journal checks
// which bindings ran, with what values and in what order. The scene puts a Panel on Managers as
// the target of the bindings, and on Box and Bare to hear touches.
class Panel : public Behaviour {
public:
    void Restart() { journal().push_back("Restart"); }
    void Pick(int n) { journal().push_back("Pick " + std::to_string(n)); }
    // A null transform is written as "none" instead of being dereferenced. The binding to /Spot,
    // which stands at 1, 2, 3, gives "Aim (1.00, 2.00, 3.00)".
    void Aim(Transform* t) { journal().push_back("Aim " + (t ? toString(t->position()) : std::string("none"))); }
    void Down() { journal().push_back("Down"); }
    void Up() { journal().push_back("Up"); }
    // Hides the control that called it: later bindings of the same press still run.
    void HideSelf() {
        journal().push_back("HideSelf");
        if (auto* o = scene::findByPath("/Canvas/Menu")) o->setActive(false);
    }
    // The line carries the object's own name because Box and Bare share this class, and the tests
    // must tell which of them was touched.
    void touched() override { journal().push_back("touched " + gameObject().name()); }
    // The strings here are the ones the scene's bindings give as "method", so renaming one means
    // changing kScene too. touched is left out because no binding names it.
    static void describe(Schema<Panel>& s) {
        s.method("Restart", &Panel::Restart);
        s.method("Pick", &Panel::Pick);
        s.method("Aim", &Panel::Aim);
        s.method("Down", &Panel::Down);
        s.method("Up", &Panel::Up);
        s.method("HideSelf", &Panel::HideSelf);
    }
};
SC_BEHAVIOUR(Panel);

// Controls in the bottom-left corner of a 1280 x 720 canvas, 200 x 100 each, side by side;
// a camera looking at a box and a bare object in front of it.
constexpr const char* kScene = R"({"objects": [
  {"name": "Managers", "components": [{"kind": "Panel"}]},
  {"name": "Spot", "position": [1, 2, 3]},
  {"name": "Canvas", "components": [{"kind": "Canvas"}], "children": [
    {"name": "Pick4", "components": [
      {"kind": "RectLayout", "anchorX": 0, "anchorY": 0, "offsetX": 100, "offsetY": 50, "width": 200, "height": 100},
      {"kind": "Image"},
      {"kind": "Button", "onClick": [{"target": "/Managers", "method": "Pick", "arg": 4}]}],
     "children": [{"name": "Label", "components": [{"kind": "RectLayout"}, {"kind": "TextLabel", "text": "Four"}]}]},
    {"name": "Aim", "components": [
      {"kind": "RectLayout", "anchorX": 0, "anchorY": 0, "offsetX": 300, "offsetY": 50, "width": 200, "height": 100},
      {"kind": "Button", "onClick": [{"target": "/Managers", "method": "Aim", "arg": "/Spot"},
                                     {"target": "/Managers", "method": "Restart"}]}]},
    {"name": "Locked", "components": [
      {"kind": "RectLayout", "anchorX": 0, "anchorY": 0, "offsetX": 500, "offsetY": 50, "width": 200, "height": 100},
      {"kind": "Image"},
      {"kind": "Button", "interactable": false, "onClick": [{"target": "/Managers", "method": "Pick", "arg": 1}]}]},
    {"name": "Off", "components": [
      {"kind": "Button", "enabled": false, "onClick": [{"target": "/Managers", "method": "Pick", "arg": 2}]}]},
    {"name": "Hidden", "active": false, "components": [
      {"kind": "RectLayout", "anchorX": 0, "anchorY": 0, "offsetX": 700, "offsetY": 50, "width": 200, "height": 100},
      {"kind": "Button", "onClick": [{"target": "/Managers", "method": "Pick", "arg": 3}]}]},
    {"name": "Fly", "components": [
      {"kind": "RectLayout", "anchorX": 1, "anchorY": 0, "offsetX": -100, "offsetY": 50, "width": 200, "height": 100},
      {"kind": "Image"},
      {"kind": "PointerEvents", "onPointerDown": [{"target": "/Managers", "method": "Down"}],
                                "onPointerUp": [{"target": "/Managers", "method": "Up"}]}]},
    {"name": "Menu", "components": [
      {"kind": "Button", "onClick": [{"target": "/Managers", "method": "HideSelf"}, {"target": "/Managers", "method": "Pick", "arg": 9}]}]}
  ]},
  {"name": "Eye", "position": [0, 1, -10], "components": [{"kind": "Camera", "depth": 1}]},
  {"name": "Box", "position": [0, 1, 0], "components": [{"kind": "Collider", "size": [2, 2, 2]}, {"kind": "Panel"}]},
  {"name": "Bare", "components": [{"kind": "Panel"}]}
]})";

// Googletest builds a new fixture for each test, so every test has its own engine and may hide,
// destroy or switch off objects without upsetting the next. The journal is static and has to be
// emptied in SetUp.
struct Controls : ::testing::Test {
    host::Engine engine;
    void SetUp() override {
        journal().clear();
        // A fatal failure in SetUp keeps the test body from running on a scene that did not load.
        // The last log line is added to the message, with a check for an empty log first because
        // back() on an empty vector is undefined.
        ASSERT_TRUE(engine.loadSceneText(kScene)) << (engine.recorder().logs.empty() ? "" : engine.recorder().logs.back());
    }
    // A tap with the real pointer: pressed on one frame, released on the next.
    void press(Vec3 at) {
        engine.input().setPointer(at);
        engine.input().setPointerButton(0, true);
        engine.frame();
    }
    // The pointer moves and the button goes up before the same frame, so a point other than the
    // pressed one makes a slide off the control, with no frame in between that sees it held there.
    void release(Vec3 at) {
        engine.input().setPointer(at);
        engine.input().setPointerButton(0, false);
        engine.frame();
    }
    void tap(Vec3 at) {
        press(at);
        release(at);
    }
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(Controls, ScriptedClicksCallTheBoundMethodsWithTheirArguments) {
    struct Case {
        const char* path;
        Lines expected;
    };
    // Locked, Off and Hidden are three different ways of being out of use: not interactable,
    // component switched off, object inactive. Menu hides itself when its turn comes, and the
    // click after the loop depends on that.
    const Case cases[] = {
        {"/Canvas/Pick4", {"Pick 4"}},
        {"/Canvas/Pick4/Label", {"Pick 4"}},  // a label on a button passes the press to it
        {"/Canvas/Aim", {"Aim (1.00, 2.00, 3.00)", "Restart"}},
        {"/Canvas/Locked", {}},
        {"/Canvas/Off", {}},
        {"/Canvas/Hidden", {}},
        {"/Canvas/Fly", {"Down", "Up"}},  // a scripted click is a whole tap
        {"/Canvas/Menu", {"HideSelf", "Pick 9"}},
    };
    for (auto& c : cases) {
        // Cleared for each case, so that a line left by one path cannot count for the next.
        journal().clear();
        engine.click(c.path);
        engine.frame();
        EXPECT_EQ(journal(), c.expected) << c.path;
    }
    journal().clear();
    engine.click("/Canvas/Menu");  // hidden by its own last click
    engine.frame();
    EXPECT_TRUE(journal().empty());
}

TEST_F(Controls, ClicksArriveWhileTheGameIsPaused) {
    // The frame below runs with game time stopped, and the click must still reach its binding, or
    // a pause menu could not be used.
    time::setScale(0);
    engine.click("/Canvas/Pick4");
    engine.frame();
    EXPECT_EQ(journal(), Lines{"Pick 4"});
}

// Each control is brought back by the switch that had put it out of use. All three clicks are made
// before a single frame, so the expected list also fixes that they run in the order they were
// made.
TEST_F(Controls, SwitchingAButtonBackOnOrMakingItInteractableLetsItWorkAgain) {
    auto* locked = scene::findByPath("/Canvas/Locked")->getComponent<Button>();
    auto* off = scene::findByPath("/Canvas/Off")->getComponent<Button>();
    locked->setInteractable(true);
    off->setEnabled(true);
    scene::findByPath("/Canvas/Hidden")->setActive(true);
    for (const char* p : {"/Canvas/Locked", "/Canvas/Off", "/Canvas/Hidden"}) engine.click(p);
    engine.frame();
    EXPECT_EQ(journal(), (Lines{"Pick 1", "Pick 2", "Pick 3"}));
}

TEST_F(Controls, AClickOnAMissingPathIsLoggedAndTheOthersStillRun) {
    engine.click("/Canvas/Nothing");
    engine.click("/Canvas/Pick4");
    engine.frame();
    EXPECT_EQ(journal(), Lines{"Pick 4"});
    // The count must be exactly one: a missing path is reported once, not again for the click that
    // follows it.
    EXPECT_EQ(engine.recorder().countLog("press on /Canvas/Nothing: no such object"), 1);
}

TEST_F(Controls, ABindingWhoseTargetIsGoneIsSkipped) {
    scene::destroy(scene::findByPath("/Managers"));
    // A frame runs between the destruction and the click, so the binding meets a target that is
    // already gone. Pick4 itself is still there and can be pressed.
    engine.frame();
    engine.click("/Canvas/Pick4");
    engine.frame();
    EXPECT_TRUE(journal().empty());
}

TEST_F(Controls, PointerTapsClickOnlyWhenReleasedOverTheSameControl) {
    // Offsets give a control's centre: Pick4 at 100, 50 with size 200 x 100 covers x 0 to 200 and
    // y 0 to 100, and Aim, centred on 300, covers x 200 to 400.
    tap({100, 50, 0});
    EXPECT_EQ(journal(), Lines{"Pick 4"});

    journal().clear();
    press({100, 50, 0});
    release({300, 50, 0});  // slid off onto the next button
    EXPECT_TRUE(journal().empty());

    journal().clear();
    tap({500, 50, 0});  // locked
    // A press on no control goes on to the world, but this ray points steeply down: by the Box's
    // front face, 9 units ahead, it is at about y = -3.5, well below the Box, whose bottom is at
    // 0.
    tap({700, 50, 0});  // hidden: nothing there
    EXPECT_TRUE(journal().empty());
}

TEST_F(Controls, PointerDownAndUpGoToTheControlThatWasPressed) {
    // Fly is anchored to the right edge: 1280 - 100 puts its centre at x = 1180.
    press({1180, 50, 0});
    EXPECT_EQ(journal(), Lines{"Down"});
    engine.frames(3);  // held
    EXPECT_EQ(journal(), Lines{"Down"});
    // The Box is seen at the middle of the screen, yet no "touched Box" may appear: the press
    // began on Fly, so its release belongs to Fly.
    release({640, 360, 0});  // let go elsewhere: the control still hears it
    EXPECT_EQ(journal(), (Lines{"Down", "Up"}));
}

TEST_F(Controls, LayoutFollowsAnchorsAndTheCanvasScale) {
    auto* ui = host::ScreenControls::current();
    ASSERT_NE(ui, nullptr);
    struct Case {
        float w, h;
        const char* path;
        host::ScreenRect rect;
    };
    // The canvas scales with the window: at 2560 x 1440 every length doubles, so Fly's 1080 to
    // 1280 becomes 2160 to 2560. Label sets no size in the scene and gets 100 x 40 around its
    // parent's centre at 100, 50.
    const Case cases[] = {
        {1280, 720, "/Canvas/Pick4", {0, 0, 200, 100}},
        {1280, 720, "/Canvas/Fly", {1080, 0, 1280, 100}},
        {1280, 720, "/Canvas/Pick4/Label", {50, 30, 150, 70}},  // centred in its parent
        {2560, 1440, "/Canvas/Pick4", {0, 0, 400, 200}},
        {2560, 1440, "/Canvas/Fly", {2160, 0, 2560, 200}},
    };
    for (auto& c : cases) {
        ui->setScreenSize(c.w, c.h);
        // Without this flag a control absent from the layout would pass, as none of the rectangle
        // checks would run.
        bool found = false;
        for (auto& v : ui->layout(engine.world())) {
            if (v.object != scene::findByPath(c.path)) continue;
            found = true;
            EXPECT_NEAR(v.rect.x0, c.rect.x0, 1e-3) << c.path << " at " << c.w;
            EXPECT_NEAR(v.rect.y0, c.rect.y0, 1e-3) << c.path << " at " << c.w;
            EXPECT_NEAR(v.rect.x1, c.rect.x1, 1e-3) << c.path << " at " << c.w;
            EXPECT_NEAR(v.rect.y1, c.rect.y1, 1e-3) << c.path << " at " << c.w;
        }
        EXPECT_TRUE(found) << c.path;
    }
    for (auto& v : ui->layout(engine.world())) EXPECT_NE(v.object->name(), "Hidden") << "inactive controls are not drawn";
}

// Cover spans 0 to 100 on both axes, Under 0 to 200 and Over 100 to 200. Top comes first in the
// scene text, so it is its sortOrder of 5, not its place in the list, that puts it in front.
TEST_F(Controls, TheFrontMostControlTakesThePress) {
    // A second canvas drawn above the first, with a plain image over the bottom-left corner.
    ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
      {"name": "Managers", "components": [{"kind": "Panel"}]},
      {"name": "Top", "components": [{"kind": "Canvas", "sortOrder": 5}], "children": [
        {"name": "Cover", "components": [
          {"kind": "RectLayout", "anchorX": 0, "anchorY": 0, "offsetX": 50, "offsetY": 50, "width": 100, "height": 100},
          {"kind": "Image"}]}]},
      {"name": "Canvas", "components": [{"kind": "Canvas"}], "children": [
        {"name": "Under", "components": [
          {"kind": "RectLayout", "anchorX": 0, "anchorY": 0, "offsetX": 100, "offsetY": 100, "width": 200, "height": 200},
          {"kind": "Button", "onClick": [{"target": "/Managers", "method": "Pick", "arg": 1}]}]},
        {"name": "Over", "components": [
          {"kind": "RectLayout", "anchorX": 0, "anchorY": 0, "offsetX": 150, "offsetY": 150, "width": 100, "height": 100},
          {"kind": "Button", "onClick": [{"target": "/Managers", "method": "Pick", "arg": 2}]}]}]}
    ]})"));
    tap({170, 170, 0});
    EXPECT_EQ(journal(), Lines{"Pick 2"}) << "a later sibling is drawn over an earlier one";
    journal().clear();
    // This point lies in Cover and Under but not in Over. Cover has no binding at all, and its
    // image alone is enough to stop the press.
    tap({60, 60, 0});
    EXPECT_TRUE(journal().empty()) << "the image on the higher canvas covers the button";
    scene::findByPath("/Top")->getComponent<Canvas>()->setEnabled(false);
    tap({60, 60, 0});
    EXPECT_EQ(journal(), Lines{"Pick 1"}) << "a switched-off canvas neither draws nor takes presses";
}

TEST_F(Controls, TheRenderingCameraIsTheSwitchedOnOneOfHighestDepth) {
    auto* eye = scene::findByPath("/Eye")->getComponent<Camera>();
    EXPECT_EQ(host::renderingCamera(engine.world()), eye);
    // Both decoys are deeper than Eye's 1, so choosing by depth alone would fail: one has its
    // component switched off, the other an inactive object. High, at 2, then wins as the deepest
    // camera in use.
    auto* off = engine.spawn("Off")->addComponent<Camera>();
    off->depth = 9;
    off->setEnabled(false);
    auto* hidden = engine.spawn("Hidden")->addComponent<Camera>();
    hidden->depth = 8;
    hidden->gameObject().setActive(false);
    EXPECT_EQ(host::renderingCamera(engine.world()), eye);
    auto* high = engine.spawn("High")->addComponent<Camera>();
    high->depth = 2;
    EXPECT_EQ(host::renderingCamera(engine.world()), high);
}

TEST_F(Controls, ThePointerRayGoesThroughTheScreenPoint) {
    auto* eye = scene::findByPath("/Eye")->getComponent<Camera>();
    struct Case {
        Vec3 pointer;
        Vec3 direction;
    };
    // Half of a 60 degree vertical field of view, about 0.577. The top edge of the screen is that
    // far up for each unit ahead; the right edge is wider by the aspect ratio, 0.577 * 1280 / 720,
    // about 1.026.
    const float t = std::tan(30 * kDegToRad);
    const Case cases[] = {
        {{640, 360, 0}, {0, 0, 1}},
        {{640, 720, 0}, Vec3{0, t, 1}.normalized()},
        {{1280, 360, 0}, Vec3{t * 1280 / 720, 0, 1}.normalized()},
    };
    for (auto& c : cases) {
        host::Ray r = host::pointerRay(*eye, c.pointer, 1280, 720);
        EXPECT_EQ(r.origin, (Vec3{0, 1, -10}));
        EXPECT_NEAR(r.direction.x, c.direction.x, 1e-4) << toString(c.pointer);
        EXPECT_NEAR(r.direction.y, c.direction.y, 1e-4) << toString(c.pointer);
        EXPECT_NEAR(r.direction.z, c.direction.z, 1e-4) << toString(c.pointer);
    }
}

// Bare can hear a touch through its Panel but has no collider, so its name must not appear. Box
// falls silent in the same way once its collider is off.
TEST_F(Controls, ScriptedTouchesReachOnlyActiveObjectsWithASwitchedOnCollider) {
    engine.touch("/Box");
    engine.touch("/Bare");
    engine.frame();
    EXPECT_EQ(journal(), Lines{"touched Box"});
    journal().clear();
    scene::findByPath("/Box")->getComponent<Collider>()->setEnabled(false);
    engine.touch("/Box");
    engine.frame();
    EXPECT_TRUE(journal().empty());
}

TEST_F(Controls, ATapOnEmptyScreenTouchesTheColliderUnderThePointer) {
    // Eye stands at 0, 1, -10 and looks along z, so the ray through the middle of the screen meets
    // the Box centred on 0, 1, 0.
    tap({640, 360, 0});
    EXPECT_EQ(journal(), Lines{"touched Box"});
    journal().clear();
    // Here the ray climbs about 0.55 per unit and is near y = 5.9 at the Box's front face, far
    // over its top at 2.
    tap({640, 700, 0});  // over the sky
    tap({100, 50, 0});   // over a button: the button has it
    EXPECT_EQ(journal(), Lines{"Pick 4"});
    journal().clear();
    // The same tap reached the Box at the start of this test, so the empty journal comes from the
    // camera being off.
    scene::findByPath("/Eye")->getComponent<Camera>()->setEnabled(false);
    tap({640, 360, 0});  // no camera draws the world
    EXPECT_TRUE(journal().empty());
}
