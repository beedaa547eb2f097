// Whatever bytes a content file holds, its reader loads it or reports one line
// "FILE: /json/pointer: expected ..." and goes on: scenes, templates, animation controllers,
// sound recipes. Each table row is a fault that once crashed, hung or misled the game.
#include "support/content_dir.h"
#include <gtest/gtest.h>

#include <barrier>
#include <chrono>
#include <cstdlib>
#include <future>
#include <regex>
#include <string>

#include "frame/frame.h"
#include "host/animation/animation.h"
#include "host/engine/engine.h"
#include "host/scene/checker.h"
#include "host/scene/content.h"
#include "host/sound/sound.h"

using namespace sc;
using sc::test::ContentDir;

namespace {

// A behaviour with one whole and one decimal field, registered so that a scene file can name it as
// a component kind. The rows below feed both fields numbers that an int or a float cannot hold.
class Counter : public Behaviour {
public:
    int amount = 3;
    float speed = 1;
    static void describe(Schema<Counter>& s) {
        s.field("amount", &Counter::amount);
        s.field("speed", &Counter::speed);
    }
};
SC_BEHAVIOUR(Counter);

struct Case {
    // The complete content of the file, which may be empty, cut short or not even UTF-8.
    std::string text;
    std::string problem;  // the start of the one line expected, after "FILE: "
};

// Gives balanced brackets, nested(3) being "[[[]]]", so the text is well-formed JSON at any depth.
// A row built with it can only be turned down for its depth or for a list standing where something
// else belongs.
std::string nested(int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); }

// The ASSERT leaves this helper only, not the calling test, so the remaining rows still run. It
// also guards problems[0] below against an empty list. The text is cut to 200 characters because
// some rows are generated and very long.
void expectOneLine(const std::vector<std::string>& problems, const std::string& file, const Case& c) {
    ASSERT_EQ(problems.size(), 1u) << c.text.substr(0, 200) << "\n" << (problems.empty() ? "" : problems[0] + "\n" + problems.back());
    // rfind with position 0 can only match at the very start, so this is a "starts with" test and
    // the rest of the line is free to change.
    EXPECT_EQ(problems[0].rfind(file + ": " + c.problem, 0), 0u) << problems[0];
}

}  // namespace

TEST(BadFiles, ScenesAreRejectedWithOneLineEach) {
    // The numbers sit just past a type's edge. 1e400 is too big for a double; 1e39 fits a double
    // but not a float, which ends near 3.4e38; 2147483648 is one more than an int holds.
    // 4294967296 and 4294967297 would turn into 0 and 1 if cut to 32 bits, and so pass for a valid
    // layer or shape. In the pointer for "a/b~c" the slash is written ~1 and the tilde ~0.
    std::vector<Case> cases = {
        {"", "/: expected valid JSON"},
        {R"({"objects": [)", "/objects/0: expected valid JSON"},
        {R"([])", "/: expected an object"},
        {R"({"objects": {}})", "/objects: expected a list of objects"},
        {R"({"objects": [{"name": "A", "position": [1e400, 0, 0]}]})", "/objects/0/position/0: expected a number within range"},
        {R"({"objects": [{"name": "A", "position": [1e39, 0, 0]}]})", "/objects/0/position: expected [x, y, z]"},
        {R"({"objects": [{"name": "A", "layer": 4294967296}]})", "/objects/0/layer: expected a layer name"},
        {R"({"objects": [{"name": "A", "layer": 18446744073709551615}]})", "/objects/0/layer: expected a layer name"},
        {R"({"objects": [{"name": "A", "components": [{"kind": "Counter", "amount": 1e10}]}]})", "/objects/0/components/0/amount: expected a whole number"},
        {R"({"objects": [{"name": "A", "components": [{"kind": "Counter", "amount": 2147483648}]}]})", "/objects/0/components/0/amount: expected a whole number"},
        {R"({"objects": [{"name": "A", "components": [{"kind": "Counter", "speed": -1e300}]}]})", "/objects/0/components/0/speed: expected a number"},
        {R"({"objects": [{"name": "A", "components": [{"kind": "Collider", "radius": 1e39}]}]})", "/objects/0/components/0/radius: expected a number"},
        {R"({"objects": [{"name": "A", "components": [{"kind": "Collider", "shape": 4294967297}]}]})", "/objects/0/components/0/shape: expected one of"},
        {R"({"objects": [{"name": "A", "components": [{"kind": 5}]}]})", "/objects/0/components/0: expected a component"},
        {R"({"objects": [{"name": "A", "a/b~c": 1}]})", "/objects/0/a~1b~0c: expected one of name"},
        {R"({"objects": [], "settings": {"navigation": {"cellSize": 1e30}}})", "/settings/navigation/cellSize: expected a number from 0 to 10"},
        {R"({"objects": [], "settings": {"navigation": {"walkableLayers": [40]}}})", "/settings/navigation/walkableLayers: expected a list of layer names"},
        {R"({"objects": [], "settings": 3})", "/settings: expected an object"},
        {R"({"objects": [{"name": "A", "children": )" + nested(300) + "}]}", "/objects/0/children/0/0/0"},
        {"{\"objects\": [{\"name\": \"\xff\"}]}", "/objects/0/name: expected valid JSON"},
    };
    // A thousand overlapping grounds: each alone is fine, together the navigation build would
    // rasterise them for half a minute.
    std::string grounds;
    // None of the grounds has a position, so all thousand 200 by 200 slabs lie in the same place.
    // The comma goes before every entry but the first, which keeps the list valid JSON.
    for (int k = 0; k < 1000; ++k)
        grounds += std::string(k ? ", " : "") + R"({"name": "G", "components": [{"kind": "Collider", "size": [200, 1, 200]}]})";
    cases.push_back({R"({"objects": [)" + grounds + "]}", "/objects: expected walkable ground the navigation build can take"});
    ContentDir content;
    host::EngineOptions o;
    o.contentDir = content.dir.string();
    // One engine takes every row in turn, so anything a bad file left behind would show up in the
    // rows after it and in the good load at the end.
    host::Engine engine(o);
    for (const Case& c : cases) {
        // The text is handed over directly and no scenes/Bad.json is written; the name only serves
        // as the start of the reported line.
        auto p = engine.content().prepareText(c.text, "scenes/Bad.json");
        expectOneLine(p->problems, "scenes/Bad.json", c);
        // A rejected text must give no blueprint at all, not one holding the parts that could be
        // read.
        EXPECT_FALSE(p->blueprint);
    }
    // And a fault found while loading never stops the next good load.
    EXPECT_TRUE(engine.loadSceneText(R"({"objects": [{"name": "A", "position": [1, 2, 3]}]})"));
}

TEST(BadFiles, ABrokenTemplateTellsItsOwnFaultOnceWhereverItIsNamed) {
    const std::vector<Case> cases = {
        {R"({"name": "Bad", "position": [1e400, 0, 0]})", "/position/0: expected a number within range"},
        {R"({"name": "Bad", "components": [{"kind": "Counter", "amount": "many"}]})", "/components/0/amount: expected a whole number"},
        {R"({"name": "Bad", "children": [{"template": "Bad"}]})", "/: expected a template that does not contain itself (Bad -> Bad)"},
        {"{ not json", "/: expected valid JSON"},
        {nested(100000), "/0/0/0"},
    };
    for (const Case& c : cases) {
        // Each row gets its own directory and engine, so the log counts below start from nothing
        // and a template read for one row cannot answer for the next.
        ContentDir content;
        content.write("templates/Bad.json", c.text);
        // The template is named three times, twice at the top level and once as a child, which is
        // where the three naming lines expected below come from.
        content.write("scenes/Uses.json", R"({"objects": [{"template": "Bad"}, {"template": "Bad"}, {"name": "C", "children": [{"template": "Bad"}]}]})");
        host::EngineOptions o;
        o.contentDir = content.dir.string();
        host::Engine engine(o);
        EXPECT_FALSE(engine.loadScene("Uses"));
        const auto& logs = engine.recorder().logs;
        int own = 0, naming = 0;
        for (auto& l : logs) {
            // Each comparison adds 0 or 1. The template's own line must start with its file and
            // fault, while any line that starts with the scene's file counts as naming it.
            own += l.rfind("templates/Bad.json: " + c.problem, 0) == 0;
            naming += l.find("scenes/Uses.json: ") == 0;
        }
        // One fault in the template gives one line of its own, however many objects use it; three
        // here would mean it was reported again at each use.
        EXPECT_EQ(own, 1) << c.text.substr(0, 100) << "\n" << ::testing::PrintToString(logs);
        EXPECT_EQ(naming, 3) << "each place that names it says so";
        // --check tells each line once too.
        const auto all = engine.content().checkAll();
        // The check runs on the same content after the failed load, so a fault told only on the
        // first reading of the template would be counted 0 times here.
        int ownInCheck = 0;
        for (auto& l : all) ownInCheck += l.rfind("templates/Bad.json: " + c.problem, 0) == 0;
        EXPECT_EQ(ownInCheck, 1) << ::testing::PrintToString(all);
    }
}

// Two loading threads, each holding a template that names the other's: neither may wait for the
// other for ever. The hook holds both until each has taken its own, which is when they meet.
TEST(BadFiles, TemplatesNamingEachOtherOnTwoThreadsAreToldAsARingNotADeadlock) {
    ContentDir content;
    content.write("templates/A.json", R"({"name": "A", "children": [{"template": "B"}]})");
    content.write("templates/B.json", R"({"name": "B", "children": [{"template": "A"}]})");
    content.write("scenes/UsesA.json", R"({"objects": [{"template": "A"}]})");
    content.write("scenes/UsesB.json", R"({"objects": [{"template": "B"}]})");
    host::Content files(content.dir.string());
    // Each thread is expected to read one template, so the hook runs twice and the two calls
    // release each other. A third call would find no partner and wait, which the time limit below
    // would then report.
    std::barrier bothTaken(2);
    // The hook is set before either thread starts, so both are sure to meet it.
    files.setTemplateReadHook([&](const std::string&) { bothTaken.arrive_and_wait(); });
    auto a = std::async(std::launch::async, [&] { return files.prepare("UsesA"); });
    auto b = std::async(std::launch::async, [&] { return files.prepare("UsesB"); });
    // Not a timing target: a deadlock would otherwise hold the whole test run.
    if (a.wait_for(std::chrono::seconds(60)) != std::future_status::ready ||
        b.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "the two loading threads wait for each other";
        // Returning would not end the test: the future of a std::async task waits in its
        // destructor for its thread, and these threads would be stuck. _Exit ends the process
        // without running destructors.
        std::_Exit(1);
    }
    // Which thread closes the ring depends on timing, so both readings are accepted: starting from
    // A it is A -> B -> A, starting from B it is B -> A -> B. The file at the front may be either
    // one too.
    const std::regex ring(R"(templates/[AB]\.json: /: expected a template that does not contain itself \((A -> B -> A|B -> A -> B)\))");
    for (auto* p : {&a, &b}) {
        const auto scene = p->get();
        EXPECT_FALSE(scene->ok());
        // Both scenes must fail and each must carry the ring line exactly once. Other lines may
        // stand beside it, since only full matches of the pattern are counted.
        int named = 0;
        for (auto& l : scene->problems) named += std::regex_match(l, ring);
        EXPECT_EQ(named, 1) << scene->name << ": " << ::testing::PrintToString(scene->problems);
    }
    // Either template, asked for again, is broken for good and says so.
    EXPECT_EQ(files.findTemplate("A"), nullptr);
    EXPECT_EQ(files.findTemplate("B"), nullptr);
    EXPECT_FALSE(files.templateProblems("A").empty());
}

TEST(BadFiles, TemplatesInsideTemplatesCannotMakeMillionsOfObjects) {
    // Nine small files, each with ten of the next: a billion objects if nothing stopped them.
    ContentDir content;
    for (int i = 1; i <= 9; ++i) {
        std::string children;
        // T1 to T8 each name the next file ten times and T9 holds ten plain leaves, so the chain
        // ends and contains no ring. Only the number of objects, ten to the ninth power of leaves,
        // can be the reason to refuse it.
        for (int k = 0; k < 10; ++k) children += std::string(k ? ", " : "") + (i < 9 ? R"({"template": "T)" + std::to_string(i + 1) + "\"}" : R"({"name": "Leaf"})");
        content.write("templates/T" + std::to_string(i) + ".json", R"({"name": "T)" + std::to_string(i) + R"(", "children": [)" + children + "]}");
    }
    content.write("scenes/Bomb.json", R"({"objects": [{"template": "T1"}]})");
    host::EngineOptions o;
    o.contentDir = content.dir.string();
    host::Engine engine(o);
    const auto start = std::chrono::steady_clock::now();
    auto p = engine.content().prepare("Bomb");
    EXPECT_FALSE(p->ok());
    int limit = 0;
    // The wording is built from the constant, so the test follows a change of the limit. It must
    // be told once for the whole scene, not once for each template that runs into it.
    for (auto& l : p->problems) limit += l.find("expected at most " + std::to_string(host::kMaxObjectsPerFile) + " objects") != std::string::npos;
    EXPECT_EQ(limit, 1) << ::testing::PrintToString(p->problems);
    // Not a timing target: a guard against the check itself walking the billion.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

TEST(BadFiles, AnimatorsAreRejectedWithOneLineEach) {
    // A valid state shared by the first two rows, so that the parameter's type is the only fault
    // in them and just one line can come back.
    const std::string state = R"("states": [{"name": "Idle", "length": 1}])";
    const std::vector<Case> cases = {
        {R"({"parameters": [{"name": "Speed", "type": 5}], )" + state + "}", "/parameters/0/type: expected"},
        {R"({"parameters": [{"name": "Speed", "type": ["float"]}], )" + state + "}", "/parameters/0/type: expected"},
        {R"({"states": [{"name": "Idle", "length": 1e400}]})", "/states/0/length: expected a number within range"},
        {R"({"states": [{"name": "Idle", "length": 1e39}]})", "/states/0/length: expected a number"},
        {R"({"states": [{"name": "Idle", "length": 1, "speed": -1e300}]})", "/states/0/speed: expected a number"},
        {R"({"states": [{"name": "Idle", "length": 1, "events": [{"time": 1e39, "method": "Hit"}]}]})", "/states/0/events/0/time: expected a number"},
        {R"({"states": [{"name": "Idle", "length": 1, "hooks": [{"class": 7}]}]})", "/states/0/hooks/0/class: expected a name"},
        {R"({"states": [{"name": "Idle", "length": 1}], "x/y": 1})", "/x~1y: expected one of"},
        {R"({"states": )" + nested(1000) + "}", "/states/0/0"},
        {"[1, 2", "/2: expected valid JSON"},
        {"", "/: expected valid JSON"},
    };
    // checkControllers is given a whole content directory, so every row has a fresh one with a
    // single file in it. With a shared directory the faults of different rows would come back
    // together and break the count of one.
    for (const Case& c : cases) {
        ContentDir content;
        content.write("animators/bad.json", c.text);
        expectOneLine(host::checkControllers(content.dir.string()), "animators/bad.json", c);
    }
}

TEST(BadFiles, SoundRecipesAreRejectedWithOneLineEach) {
    std::string longNotes = R"({"layers": [{"wave": "sine", "beat": 10, "notes": [)";
    // A hundred notes in one layer with no length given, so the layer's end has to come from the
    // notes themselves. The later row with start 100 and length 100 meets the same limit another
    // way: each number is below 120, but the layer ends at 200.
    for (int i = 0; i < 100; ++i) longNotes += std::string(i ? ", " : "") + "\"C4:64\"";
    longNotes += "]}]}";
    const std::vector<Case> cases = {
        {longNotes, "/layers/0: expected a layer that ends within 120 seconds"},
        {R"({"layers": [{"wave": "sine", "length": 1e400}]})", "/layers/0/length: expected a number within range"},
        {R"({"layers": [{"wave": "sine", "length": 1e39}]})", "/layers/0/length: expected a number"},
        {R"({"layers": [{"wave": "sine", "start": 100, "length": 100}]})", "/layers/0: expected a layer that ends within"},
        {R"({"layers": [{"wave": 3, "length": 1}]})", "/layers/0/wave: expected one of"},
        {R"({"layers": )" + nested(500) + "}", "/layers/0/0"},
        {"{", "/: expected valid JSON"},
    };
    ContentDir content;
    int n = 0;
    for (const Case& c : cases) {
        // A name of its own per case: the library keeps every clip it has made.
        const std::string name = "bad" + std::to_string(n++);
        content.write("sounds/" + name + ".json", c.text);
        // These problems begin with the full path of the file, unlike those of scenes and
        // animators, which begin with the path inside the content directory.
        const std::string file = (content.dir / "sounds" / (name + ".json")).string();
        expectOneLine(host::ClipLibrary::shared().problems(content.dir.string(), name), file, c);
    }
}
