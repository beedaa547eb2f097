// Scene files: references by path, templates, clones, bindings, and the problems a broken file
// reports while building nothing.
#include "support/content_dir.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "frame/frame.h"
#include "host/scene/content.h"
#include "host/engine/engine.h"
#include "host/stores/stores.h"

using namespace sc;
namespace fs = std::filesystem;

namespace {

// Has a field of each sort these tests fill from a file: references to an object, a component and
// a list of objects, plain values and a template. It also has one method for a button to call.
class Holder : public Behaviour {
public:
    Ref<GameObject> target;
    Ref<TextLabel> label;
    std::vector<Ref<GameObject>> many;
    int amount = 3;
    float speed = 1.5f;
    std::string word;
    TemplateRef spawn;
    int secret = 7;
    // Stays -1 until press is called, so a binding that never arrives cannot look like one that
    // did.
    int pressed = -1;
    void press(int n) { pressed = n; }
    // The names given here are the ones scene files use. secret is registered as private, so a
    // file that sets it is refused, and pressed is not registered, so only press changes it.
    static void describe(Schema<Holder>& s) {
        s.field("target", &Holder::target);
        s.field("label", &Holder::label);
        s.field("many", &Holder::many);
        s.field("amount", &Holder::amount);
        s.field("speed", &Holder::speed);
        s.field("word", &Holder::word);
        s.field("spawn", &Holder::spawn);
        s.field("secret", &Holder::secret, sc::Private);
        s.method("press", &Holder::press);
    }
};
SC_BEHAVIOUR(Holder);

using sc::test::ContentDir;

}  // namespace

TEST(SceneFiles, FieldsAndReferencesAreFilledBeforeCreated) {
    ContentDir content;
    content.write("templates/Shot.json", R"({"name": "Shot", "tag": "Bullet", "children": [{"name": "Tip"}]})");
    host::EngineOptions o;
    o.contentDir = content.dir.string();
    host::Engine engine(o);
    // Paths start from the object that holds the component: "./Hand" is Hero's child, "../Canvas"
    // its sibling, and "/Canvas/Score" starts at the top of the scene. The label path names an
    // object, and the field receives the TextLabel on it.
    ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
        {"name": "Canvas", "children": [{"name": "Score", "components": [{"kind": "TextLabel", "text": "0"}]}]},
        {"name": "Hero", "tag": "Player", "layer": "Hero", "position": [1, 2, 3], "components": [
            {"kind": "Holder", "target": "./Hand", "label": "/Canvas/Score", "many": ["./Hand", "../Canvas"],
             "amount": 5, "speed": 2, "word": "hi", "spawn": "Shot"}],
         "children": [{"name": "Hand", "active": false}]}
    ]})")) << (engine.recorder().logs.empty() ? "" : engine.recorder().logs.front());
    auto* hero = scene::findByName("Hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->layer(), 8);
    EXPECT_EQ(hero->transform().position(), (Vec3{1, 2, 3}));
    auto* h = hero->getComponent<Holder>();
    // The file's 5, 2 and "hi" all differ from the defaults 3, 1.5 and empty, so a field that was
    // skipped would show.
    EXPECT_EQ(h->amount, 5);
    EXPECT_EQ(h->speed, 2.0f);
    EXPECT_EQ(h->word, "hi");
    ASSERT_TRUE(h->target);
    EXPECT_EQ(h->target->name(), "Hand");
    ASSERT_TRUE(h->label);
    EXPECT_EQ(h->label->text, "0");
    ASSERT_EQ(h->many.size(), 2u);
    // The list keeps the order of the file, "./Hand" first and "../Canvas" second.
    EXPECT_EQ(h->many[1]->name(), "Canvas");
    EXPECT_EQ(scene::findByName("Hand"), nullptr) << "inactive objects are not found by name";
    EXPECT_NE(scene::findByPath("/Hero/Hand"), nullptr) << "but are found by path";

    // The tag and the child come from the template file, while the position comes from this call.
    auto* shot = scene::clone(h->spawn, {0, 5, 0}, Quat::identity());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->tag(), "Bullet");
    EXPECT_EQ(shot->transform().position(), (Vec3{0, 5, 0}));
    EXPECT_NE(shot->findChild("Tip"), nullptr);
    // Only the clone counts: loading the template for the spawn field puts no Bullet of its own
    // into the world.
    EXPECT_EQ(scene::countWithTag("Bullet"), 1u);
}

TEST(SceneFiles, ABrokenFileReportsEveryProblemAndBuildsNothing) {
    ContentDir content;
    host::EngineOptions o;
    o.contentDir = content.dir.string();
    host::Engine engine(o);
    // Seven separate faults over three objects, so the reader has to carry on after each one,
    // within a component as well as from object to object. The second argument is the name the
    // reported lines begin with.
    EXPECT_FALSE(engine.loadSceneText(R"({"objects": [
        {"name": "A", "components": [
            {"kind": "Holder", "amount": "five", "target": "./Nowhere", "secret": 1, "bogus": 1},
            {"kind": "NoSuchKind"}]},
        {"name": "B", "layer": "NoLayer"},
        {"name": "C", "components": [{"kind": "Image", "sprite": "padlock"}]}
    ]})", "broken.json"));
    auto& logs = engine.recorder().logs;
    // Searches anywhere in any line, so the order of the problems does not matter and a check may
    // leave out the file name.
    auto has = [&](const std::string& s) {
        return std::any_of(logs.begin(), logs.end(), [&](auto& l) { return l.find(s) != std::string::npos; });
    };
    EXPECT_TRUE(has("broken.json: /objects/0/components/0/amount: expected a whole number"));
    EXPECT_TRUE(has("broken.json: /objects/0/components/0/target: expected a path to an object"));
    EXPECT_TRUE(has("/objects/0/components/0/secret: expected a field that scenes set"));
    EXPECT_TRUE(has("/objects/0/components/0/bogus: expected a field of Holder"));
    EXPECT_TRUE(has("/objects/0/components/1/kind"));
    EXPECT_TRUE(has("/objects/1/layer"));
    EXPECT_TRUE(has("/objects/2/components/0/sprite: expected a built-in sprite"));
    // B's name and A's first component kind are valid, yet nothing is built from them: one fault
    // anywhere keeps the whole scene out of the world.
    EXPECT_EQ(engine.world().objectCount(), 0u);
}

TEST(SceneFiles, ButtonBindingsReachTheMethodWithItsArgument) {
    ContentDir content;
    host::EngineOptions o;
    o.contentDir = content.dir.string();
    host::Engine engine(o);
    ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
        {"name": "Manager", "components": [{"kind": "Holder"}]},
        {"name": "Go", "components": [{"kind": "Button",
            "onClick": [{"target": "/Manager", "class": "Holder", "method": "press", "arg": 4}]}]}
    ]})"));
    auto* button = scene::findByName("Go")->getComponent<Button>();
    ASSERT_EQ(button->onClick.size(), 1u);
    // The binding's target resolves to a general object, so the cast both checks that it is a
    // behaviour and gives access to callMethod.
    auto* target = dynamic_cast<Behaviour*>(resolveObject(button->onClick[0].target));
    ASSERT_NE(target, nullptr);
    // Calls the method by name with the stored argument, without a click, so this tests what the
    // file was turned into and not the input handling. The 4 from "arg" ends up in pressed.
    target->callMethod(button->onClick[0].method, button->onClick[0].arg);
    EXPECT_EQ(scene::findByName("Manager")->getComponent<Holder>()->pressed, 4);

    // "." is the button's own object, which has no behaviour with a press method, and no class is
    // named. The fault must stop the load and not wait for the first click.
    EXPECT_FALSE(engine.loadSceneText(R"({"objects": [
        {"name": "Go", "components": [{"kind": "Button", "onClick": [{"target": ".", "method": "press"}]}]}
    ]})"));
}

TEST(SceneFiles, LoadingASceneEndsTheOldOneButKeepsSurvivors) {
    ContentDir content;
    content.write("scenes/One.json", R"({"objects": [{"name": "Keeper"}, {"name": "Plain"}]})");
    content.write("scenes/Two.json", R"({"objects": [{"name": "New"}]})");
    host::EngineOptions o;
    o.contentDir = content.dir.string();
    host::Engine engine(o);
    ASSERT_TRUE(engine.loadScene("One"));
    scene::keepAcrossLoads(scene::findByName("Keeper"));
    time::setScale(0.4f);
    // loadScene above switches at once, but this call only asks for the switch, so Plain can still
    // be found until a frame has run.
    scene::load("Two");
    EXPECT_NE(scene::findByName("Plain"), nullptr) << "the switch waits for the frame to end";
    engine.frame();
    EXPECT_EQ(scene::findByName("Plain"), nullptr);
    EXPECT_NE(scene::findByName("Keeper"), nullptr);
    EXPECT_NE(scene::findByName("New"), nullptr);
    EXPECT_EQ(scene::activeName(), "Two");
    EXPECT_EQ(time::scale(), 0.4f) << "the time scale survives scene loads";

    scene::load("../One");
    // A frame is run so that a switch, had one been accepted, would have taken place before the
    // name is checked.
    engine.frame();
    EXPECT_EQ(scene::activeName(), "Two") << "only plain scene names reach the file system";
}

TEST(SceneFiles, BackgroundLoadWaitsForActivationAndTakesItsTime) {
    ContentDir content;
    content.write("scenes/Here.json", R"({"objects": [{"name": "Old"}]})");
    content.write("scenes/There.json", R"({"objects": [{"name": "New"}]})");
    host::EngineOptions o;
    o.contentDir = content.dir.string();
    // Sets the timeline below: at 1.0 s the load is about halfway, at 1.9 s the old scene must
    // still stand, and at 2.1 s the new one must have replaced it.
    o.minLoadSeconds = 2.0f;
    host::Engine engine(o);
    ASSERT_TRUE(engine.loadScene("Here"));
    auto op = scene::loadInBackground("There");
    ASSERT_NE(op, nullptr);
    engine.runFor(1.0f);
    EXPECT_FALSE(op->isDone());
    EXPECT_GT(op->progress(), 0.3f);
    EXPECT_LT(op->progress(), 0.6f);
    // Permission comes with about a second of the load still to go, so from here on only the
    // minimum time holds the switch back.
    op->setAllowActivation(true);
    engine.runFor(0.9f);
    EXPECT_NE(scene::findByName("Old"), nullptr) << "not before the load has had its time";
    engine.runFor(0.2f);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(op->progress(), 1.0f);
    EXPECT_NE(scene::findByName("New"), nullptr);
    // A scene that has no file gives null straight away, not an operation that would fail later.
    EXPECT_EQ(scene::loadInBackground("Nowhere"), nullptr);
}

namespace {
// Marks its own object to survive scene loads, as the advertising facade does.
class Survivor : public Behaviour {
public:
    void firstFrame() override { scene::keepAcrossLoads(&gameObject()); }
    static void describe(Schema<Survivor>&) {}
};
SC_BEHAVIOUR(Survivor);
}  // namespace

TEST(SceneFiles, ASceneWithASurvivorLoadedTwiceLeavesTwo) {
    ContentDir content;
    content.write("scenes/Menu.json", R"({"objects": [{"name": "Ads", "components": [{"kind": "Survivor"}]}]})");
    content.write("scenes/Other.json", R"({"objects": []})");
    host::EngineOptions o;
    o.contentDir = content.dir.string();
    host::Engine engine(o);
    for (const char* name : {"Menu", "Other", "Menu", "Other"}) {
        scene::load(name);
        // The switch comes at the end of the first frame; the second gives the new scene's objects
        // a frame in which Survivor can mark itself.
        engine.frames(2);
    }
    int survivors = 0;
    // Menu is loaded twice and each load builds its own Ads. The second neither replaces nor joins
    // the one already kept, so two remain among the roots.
    for (auto* r : engine.world().roots()) survivors += r->name() == "Ads";
    EXPECT_EQ(survivors, 2);
}

TEST(SceneFiles, ALoadLetsGoOfThePreviousScenesUnlessTheirObjectsSurvive) {
    ContentDir content;
    content.write("scenes/Menu.json", R"({"objects": [{"name": "Ads", "components": [{"kind": "Survivor"}]}]})");
    content.write("scenes/Level.json", R"({"objects": [{"name": "Ground", "children": [{"name": "Crate"}]}]})");
    host::EngineOptions o;
    o.contentDir = content.dir.string();
    host::Engine engine(o);
    for (int i = 0; i < 20; ++i) {
        scene::load("Level");
        engine.frames(2);
    }
    EXPECT_EQ(engine.scenesHeld(), 1u) << "twenty restarts hold one scene";
    scene::load("Menu");
    engine.frames(2);
    for (int i = 0; i < 5; ++i) {
        // Five more loads add nothing: Level counts once as the current scene and Menu once for
        // its survivor, which makes the two expected.
        scene::load("Level");
        engine.frames(2);
    }
    EXPECT_EQ(engine.scenesHeld(), 2u) << "the menu's survivor keeps its scene's description";
    // The survivor's description is still there to copy it from.
    GameObject* ads = nullptr;
    for (auto* r : engine.world().roots())
        if (r->name() == "Ads") ads = r;
    ASSERT_NE(ads, nullptr);
    // This clones a living object and not a template, so it needs the description that the
    // survivor's scene still holds.
    GameObject* copy = scene::clone(*ads, {1, 0, 0}, Quat::identity());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Ads");
}
