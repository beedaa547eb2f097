// Figures, their poses and the solids they are made of, without a window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "render/city.h"
#include "render/figure.h"
#include "render/geometry.h"
#include "render/pose.h"
#include "support/content_dir.h"

namespace sc::render {
namespace {

namespace fs = std::filesystem;
const std::string kContent = SC_CONTENT_DIR;

// ---------------------------------------------------------------------------- winding

// Every triangle of a solid centred on the origin must face away from the origin, so that
// culling back faces never removes a face the camera should see.
TEST(Solids, EveryTriangleFacesOutwards) {
    struct Case {
        const char* name;
        std::function<void(MeshData&, const Placement&)> add;
    };
    const Paint paint;
    const Case cases[] = {
        {"box", [&](MeshData& m, const Placement& at) { addBox(m, at, paint); }},
        {"sphere", [&](MeshData& m, const Placement& at) { addSphere(m, at, paint); }},
        {"capsule", [&](MeshData& m, const Placement& at) { addCapsule(m, at, paint); }},
        {"cylinder", [&](MeshData& m, const Placement& at) { addCylinder(m, at, paint); }},
        {"cone", [&](MeshData& m, const Placement& at) { addCone(m, at, paint); }},
    };
    // Placed stretched and turned too: the rule must survive placement.
    const Placement placements[] = {{}, {{3, -1, 2}, Quat::euler(30, 70, -20), {0.4f, 2.5f, 1.2f}}};
    for (auto& c : cases)
        for (auto& at : placements) {
            MeshData m;
            c.add(m, at);
            ASSERT_GT(m.triangles(), 0u) << c.name;
            int wrong = 0;
            for (std::size_t i = 0; i < m.vertices.size(); i += 3) {
                Vec3 p[3];
                for (int k = 0; k < 3; ++k) p[k] = {m.vertices[i + k].px, m.vertices[i + k].py, m.vertices[i + k].pz};
                const Vec3 face = cross(p[1] - p[0], p[2] - p[0]);
                if (face.lengthSquared() < 1e-12f) continue;  // a sliver at a pole
                const Vec3 centroid = (p[0] + p[1] + p[2]) / 3;
                if (dot(face, centroid - at.position) <= 0) ++wrong;
            }
            EXPECT_EQ(wrong, 0) << c.name << " has triangles wound inwards";
        }
}

TEST(Solids, AFlatTriangleIsTurnedToFaceTheWayAsked) {
    MeshData m;
    addTriangle(m, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {});
    addTriangle(m, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {});
    for (std::size_t i = 0; i < 6; i += 3) {
        const Vec3 a{m.vertices[i].px, m.vertices[i].py, m.vertices[i].pz};
        const Vec3 b{m.vertices[i + 1].px, m.vertices[i + 1].py, m.vertices[i + 1].pz};
        const Vec3 c{m.vertices[i + 2].px, m.vertices[i + 2].py, m.vertices[i + 2].pz};
        EXPECT_GT(cross(b - a, c - a).y, 0);
    }
}

// ---------------------------------------------------------------------------- shipped figures

std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(ShippedFigures, EveryCharacterKindHasAFigureAndTheContentCheckPasses) {
    EXPECT_EQ(checkFigures(kContent), std::vector<std::string>{});
    FigureLibrary lib(kContent);
    for (const char* kind : {"hero", "human", "brawler", "gunman", "raygunman", "giant", "civilian", "passenger"}) {
        auto fig = lib.get(kind);
        ASSERT_TRUE(fig) << kind;
        for (const char* part : {"head", "torso", "upperArmL", "lowerArmR", "handL", "upperLegR", "lowerLegL", "footR"})
            EXPECT_GE(fig->part(part), 0) << kind << " lacks " << part;
        for (std::size_t i = 0; i < fig->parts.size(); ++i) EXPECT_LT(fig->parts[i].parent, static_cast<int>(i)) << kind;
    }
    EXPECT_GE(lib.get("hero")->part("cape"), 0);
    EXPECT_GE(lib.get("gunman")->part("gun"), 0);
    // The giant is the humanoid made broad: its torso is wider than a brawler's.
    EXPECT_GT(lib.get("giant")->parts[lib.get("giant")->part("torso")].size.x,
              lib.get("brawler")->parts[lib.get("brawler")->part("torso")].size.x);
}

// Every state of every shipped animator plays a clip of its own, not the idle stand-in.
TEST(ShippedFigures, EveryAnimatorStateHasAPoseClip) {
    ClipLibrary clips(kContent);
    auto set = clips.get("humanoid");
    ASSERT_TRUE(set) << (clips.problems().empty() ? "" : clips.problems().front());
    for (auto& e : fs::directory_iterator(kContent + "/animators")) {
        if (e.path().extension() != ".json") continue;
        auto j = nlohmann::json::parse(read(e.path()));
        for (auto& st : j["states"]) {
            const std::string name = st["name"];
            const PoseClip* clip = set->forState(name);
            ASSERT_TRUE(clip) << name;
            if (name != "Idle") {
                EXPECT_NE(clip->name, "Idle") << e.path().filename() << " state " << name;
            }
        }
    }
}

// ---------------------------------------------------------------------------- poses

struct Posed {
    std::shared_ptr<const Figure> fig;
    std::shared_ptr<const ClipSet> clips;
    Vec3 at(const char* part, const char* clip, float phase) const {
        const auto placed = placeParts(*fig, samplePose(*fig, clips->forState(clip), phase));
        return placed[static_cast<std::size_t>(fig->part(part))].position;
    }
};

Posed shipped(const char* figure) {
    static FigureLibrary figs(kContent);
    static ClipLibrary clips(kContent);
    return {figs.get(figure), clips.get("humanoid")};
}

TEST(Poses, DeathFallsBackwardsAndEndsLyingDownTheCiviliansFallForwards) {
    struct Case {
        const char* figure;
        const char* state;
        float side;  // where the head ends up along the figure's forward axis
    };
    for (auto c : {Case{"brawler", "Death", -1}, Case{"hero", "Death", -1}, Case{"civilian", "Fall", 1}}) {
        const Posed p = shipped(c.figure);
        ASSERT_TRUE(p.fig && p.clips);
        EXPECT_GT(p.at("head", c.state, 0).y, 1.4f) << c.figure;
        const Vec3 lying = p.at("head", c.state, 1);
        EXPECT_LT(lying.y, 0.5f) << c.figure << " is not lying down";
        EXPECT_GT(lying.y, 0.0f) << c.figure << " sinks into the ground";
        EXPECT_GT(lying.z * c.side, 1.2f) << c.figure << " fell the wrong way";
        // A death is held: far past its end the body still lies there.
        EXPECT_NEAR(p.at("head", c.state, 5).y, lying.y, 1e-4f);
    }
}

TEST(Poses, APunchReachesForwardAndAKickRaisesTheFoot) {
    const Posed p = shipped("hero");
    EXPECT_GT(p.at("handR", "Punch", 0.45f).z, p.at("handR", "Idle", 0).z + 0.4f);
    EXPECT_GT(p.at("footR", "Kick", 0.45f).y, p.at("footR", "Idle", 0).y + 0.6f);
    EXPECT_GT(p.at("footR", "Kick", 0.45f).z, 0.5f);
    // Running swings the legs apart, half a cycle later the other way round.
    const float a = p.at("footL", "Run", 0.0f).z - p.at("footR", "Run", 0.0f).z;
    const float b = p.at("footL", "Run", 0.5f).z - p.at("footR", "Run", 0.5f).z;
    EXPECT_GT(std::abs(a), 0.3f);
    EXPECT_LT(a * b, 0);
}

TEST(Poses, FlightLaysTheBodyLevel) {
    const Posed p = shipped("hero");
    const Vec3 head = p.at("head", "Fly", 0), foot = p.at("footL", "Fly", 0);
    EXPECT_GT(head.z - foot.z, 1.2f);
    EXPECT_LT(std::abs(head.y - foot.y), 0.6f);
}

// Climbing he reaches up with his head high over his feet; diving his head leads below them;
// hanging in the air he stands upright.
TEST(Poses, FlightClimbsFistsFirstDivesHeadFirstAndHoversUpright) {
    const Posed p = shipped("hero");
    EXPECT_GT(p.at("handR", "FlyClimb", 0).y, p.at("head", "FlyClimb", 0).y + 0.2f);
    EXPECT_GT(p.at("head", "FlyClimb", 0).y, p.at("footL", "FlyClimb", 0).y + 1.2f);
    EXPECT_LT(p.at("head", "FlyDive", 0).y, p.at("footL", "FlyDive", 0).y - 0.5f);
    EXPECT_GT(p.at("head", "FlyDive", 0).z, p.at("footL", "FlyDive", 0).z + 0.3f);
    EXPECT_GT(p.at("head", "Hover", 0).y, p.at("footL", "Hover", 0).y + 1.3f);
}

// ---------------------------------------------------------------------------- the tracker

ClipSet twoClips() {
    ClipSet set;
    std::string error;
    const bool ok = parseClipSet(R"({"clips": {
        "Idle": {"loop": true, "joints": {"arm": [[0, 0, 0, 0], [1, 0, 0, 0]]}},
        "Run": {"loop": true, "stride": 2, "joints": {"arm": [[0, 0, 0, 0], [0.5, 90, 0, 0], [1, 0, 0, 0]]}},
        "Punch": {"joints": {"arm": [[0, 90, 0, 0], [1, 90, 0, 0]]}}},
        "aliases": {"Attack": "Punch"}})",
                                 "test", set, error);
    EXPECT_TRUE(ok) << error;
    return set;
}

Figure oneArm() {
    Figure f;
    f.parts.push_back({"arm", -1, {0, 1, 0}, PartShape::Box, {0.1f, 1, 0.1f}, {0, -0.5f, 0}, Color::white()});
    return f;
}

float armAngle(const PoseTracker& t, const Figure& f) {
    return t.pose(f).joints[0].eulerAngles().x;
}

TEST(Tracker, ANewStateCrossfadesOverAFewHundredthsOfASecond) {
    const ClipSet clips = twoClips();
    const Figure fig = oneArm();
    PoseTracker t;
    t.update(clips, {"Idle", 1, 0, 2, {}, 0.016f});
    EXPECT_NEAR(armAngle(t, fig), 0, 0.5f);
    t.update(clips, {"Attack", 2, 0, 1, {}, 0});
    EXPECT_NEAR(t.blend(), 0, 1e-6f);
    t.update(clips, {"Attack", 2, kBlendSeconds / 2, 1, {}, kBlendSeconds / 2});
    EXPECT_NEAR(t.blend(), 0.5f, 1e-4f);
    const float half = armAngle(t, fig);
    EXPECT_GT(half, 20);
    EXPECT_LT(half, 70);
    t.update(clips, {"Attack", 2, kBlendSeconds, 1, {}, kBlendSeconds / 2});
    EXPECT_NEAR(t.blend(), 1, 1e-6f);
    EXPECT_NEAR(armAngle(t, fig), 90, 0.5f);
    // Re-entering the same state (a second punch) blends again.
    t.update(clips, {"Attack", 3, 0, 1, {}, 0.01f});
    EXPECT_LT(t.blend(), 0.1f);
}

TEST(Tracker, RunCycleFollowsTheGroundCoveredNotTheClock) {
    const ClipSet clips = twoClips();
    struct Case {
        float speed, scale, expectedPhase;
    };
    // One second of running at 1 m/s: half a 2 m stride; a figure three times the size takes
    // strides three times as long.
    for (auto c : {Case{1, 1, 0.5f}, Case{1.5f, 1, 0.75f}, Case{1.5f, 3, 0.25f}}) {
        PoseTracker t;
        const float dt = 0.01f;
        Vec3 at{};
        t.update(clips, {"Run", 1, 0, 0.8f, at, 0, c.scale});
        for (int i = 0; i < 300; ++i) {  // settle the measured speed
            at.x += c.speed * dt;
            t.update(clips, {"Run", 1, i * dt, 0.8f, at, dt, c.scale});
        }
        const float before = t.phase();
        for (int i = 0; i < 100; ++i) {
            at.x += c.speed * dt;
            t.update(clips, {"Run", 1, 3 + i * dt, 0.8f, at, dt, c.scale});
        }
        const float advanced = std::fmod(t.phase() - before + 1, 1.0f);
        EXPECT_NEAR(advanced, c.expectedPhase, 0.02f) << "speed " << c.speed << " scale " << c.scale;
        EXPECT_NEAR(t.groundSpeed(), c.speed, 0.05f);
    }
}

// Flight is one state; how the body moves in it picks the clip, with a margin either side of
// each change so that a body wobbling about a threshold keeps its pose.
TEST(Tracker, FlightPicksItsPoseByHowTheBodyMoves) {
    ClipSet clips;
    std::string error;
    ASSERT_TRUE(parseClipSet(R"({"clips": {"Idle": {}, "Fly": {}, "Up": {}, "Down": {}, "Still": {}},
        "moves": {"Fly": {"climb": "Up", "dive": "Down", "hover": "Still"}}})",
                             "test", clips, error))
        << error;
    struct Step {
        Vec3 velocity;  // metres per second
        const char* clip;
    };
    const struct Case {
        const char* name;
        float scale;
        std::vector<Step> steps;
    } cases[] = {
        {"cruise, climb, dive, hover", 1, {{{8, 0, 0}, "Fly"}, {{5, 6, 0}, "Up"}, {{5, -6, 0}, "Down"}, {{0, 0, 0}, "Still"}}},
        // Slowing a climb to a crawl keeps the climb; only a clear stop ends it.
        {"a climb keeps its pose", 1, {{{5, 6, 0}, "Up"}, {{5, 1, 0}, "Up"}, {{6, 0, 0}, "Fly"}}},
        {"hovering drifts", 1, {{{0, 0, 0}, "Still"}, {{1.5f, 0, 0}, "Still"}, {{4, 0, 0}, "Fly"}}},
        // A giant's figure climbs as a man's: rates are per figure metre.
        {"a big figure", 3, {{{15, 3, 0}, "Fly"}, {{15, 12, 0}, "Up"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PoseTracker t;
        Vec3 at{};
        const float dt = 1 / 60.0f;
        t.update(clips, {"Fly", 1, 0, 1, at, 0, c.scale});
        int frame = 0;
        for (const Step& s : c.steps) {
            for (int i = 0; i < 60; ++i, ++frame) {
                at = at + s.velocity * dt;
                t.update(clips, {"Fly", 1, frame * dt, 1, at, dt, c.scale});
            }
            ASSERT_NE(t.clip(), nullptr);
            EXPECT_EQ(t.clip()->name, s.clip) << "moving at " << s.velocity.x << ", " << s.velocity.y;
        }
        // Another state is untouched by how the body moves.
        t.update(clips, {"Idle", 2, 0, 1, at + Vec3{0, 0.2f, 0}, dt, c.scale});
        EXPECT_EQ(t.clip()->name, "Idle");
    }
    EXPECT_FALSE(parseClipSet(R"({"clips": {"Fly": {}}, "moves": {"Fly": {"climb": "Nope"}}})", "c", clips, error));
    EXPECT_NE(error.find("/moves/Fly/climb"), std::string::npos) << error;
}

// Vehicles have no animator: their wheels roll with the ground they cover, at an even pace,
// and back the other way when they reverse.
TEST(Tracker, WheelsTurnOnceForEachGirthOfGroundEitherWay) {
    FigureLibrary figs(kContent);
    ClipLibrary clips(kContent);
    auto bus = figs.get("bus");
    auto set = clips.get(bus ? bus->clips : "bus");
    ASSERT_TRUE(bus && set);
    const PoseClip* roll = set->forState("Idle");
    ASSERT_TRUE(roll && roll->stride > 0);
    const std::size_t wheel = static_cast<std::size_t>(bus->part("wheel0"));
    auto wheelTop = [&](const PoseTracker& t) { return placeParts(*bus, t.pose(*bus))[wheel].rotation * Vec3::up(); };

    struct Case {
        const char* what;
        Vec3 facing, move;   // the body's forward axis, and which way it drives
        float quarter;       // where the wheel's top goes after a quarter turn, along the figure's z
    };
    const Case cases[] = {
        {"forwards", {0, 0, 1}, {0, 0, 1}, 1},
        {"reversing", {0, 0, 1}, {0, 0, -1}, -1},
        {"forwards while facing west", {-1, 0, 0}, {-1, 0, 0}, 1},
    };
    const float dt = 0.01f;
    const float speed = roll->stride / 4 / (40 * dt);  // a quarter of a girth in 40 steps
    for (auto& c : cases) {
        PoseTracker t;
        Vec3 at{};
        auto drive = [&](int steps) {
            for (int i = 0; i < steps; ++i) {
                at += c.move * (speed * dt);
                t.update(*set, {"Idle", 0, 0, 1, at, dt, 1, c.facing});
            }
        };
        t.update(*set, {"Idle", 0, 0, 1, at, 0, 1, c.facing});
        drive(300);  // up to speed
        const Vec3 start = wheelTop(t);
        drive(20);
        const Vec3 eighth = wheelTop(t);
        drive(20);
        const Vec3 quarter = wheelTop(t);
        // Measured from where the wheel stood: the turn about the axle (x) only.
        auto angle = [&](Vec3 v) {
            const float up = dot(v, start), ahead = dot(v, cross(Vec3::right(), start));
            return std::atan2(ahead, up) * 180 / 3.14159265f;
        };
        EXPECT_NEAR(angle(eighth), 45 * c.quarter, 2) << c.what << ": an even pace, not eased";
        EXPECT_NEAR(angle(quarter), 90 * c.quarter, 2) << c.what;
        // Stopped, the wheel stands still.
        for (int i = 0; i < 200; ++i) t.update(*set, {"Idle", 0, 0, 1, at, dt, 1, c.facing});
        const Vec3 parked = wheelTop(t);
        for (int i = 0; i < 100; ++i) t.update(*set, {"Idle", 0, 0, 1, at, dt, 1, c.facing});
        EXPECT_NEAR(dot(parked, wheelTop(t)), 1, 1e-4f) << c.what;
    }
}

// The bus is drawn with its wheels where its vehicle holds them, whatever the level sets.
TEST(ShippedFigures, TheBusWheelsSitOnTheAxlesOfTheBusRoute) {
    auto scene = nlohmann::json::parse(read(kContent + "/scenes/Level6.json"));
    const nlohmann::json* vehicle = nullptr;
    const nlohmann::json* renderer = nullptr;
    for (auto& o : scene["objects"])
        if (o["name"] == "Bus")
            for (auto& c : o["components"]) {
                if (c["kind"] == "Vehicle") vehicle = &c;
                if (c["kind"] == "Renderer") renderer = &c;
            }
    ASSERT_TRUE(vehicle && renderer);
    ASSERT_EQ((*renderer)["figure"], "bus");
    FigureLibrary figs(kContent);
    auto bus = figs.get("bus");
    ASSERT_TRUE(bus);
    const float scale = (*renderer)["size"][1].get<float>() / bus->height;
    const float front = (*vehicle)["frontAxle"], rear = (*vehicle)["rearAxle"], track = (*vehicle)["halfTrack"];
    for (int i = 0; i < 4; ++i) {
        const FigurePart& w = bus->parts[static_cast<std::size_t>(bus->part("wheel" + std::to_string(i)))];
        EXPECT_NEAR(std::abs(w.joint.z * scale), w.joint.z > 0 ? front : -rear, 0.05f) << i;
        EXPECT_NEAR(std::abs(w.joint.x * scale), track, 0.15f) << i;
    }
}

// ---------------------------------------------------------------------------- bad data

// Each row is a file once taken, or once the end of the window: one line "FILE: /pointer:
// expected ..." and nothing loaded.
struct BadFile {
    std::string text;
    std::string says;  // the line after "FILE: "
};

TEST(FigureFiles, MistakesAreReportedWithTheirPlace) {
    const BadFile cases[] = {
        {R"({"parts": [{"name": "a", "parent": "b"}]})", "/parts/0/parent: expected the name of a part"},
        {R"({"base": "nobody"})", "/base: expected the name of another figure"},
        {R"({"parts": [{"name": "a", "shape": "torus"}]})", "/parts/0/shape: expected"},
        {R"({"parts": [{"name": "a", "size": [1, 2]}]})", "/parts/0/size: expected three numbers"},
        {R"({"parts": [{"name": "a", "size": [1, 1e39, 1]}]})", "/parts/0/size: expected three numbers"},
        {R"({"parts": [{"name": "a", "size": [1, -1, 1]}]})", "/parts/0/size: expected three numbers from 0"},
        {R"({"parts": [{"name": "a", "joint": [1, "up", 1]}]})", "/parts/0/joint: expected three numbers"},
        {R"({"parts": [{"name": "a", "tinted": 1}]})", "/parts/0/tinted: expected true or false"},
        {R"({"parts": [{"name": "a", "colour": [1, 0, 0]}]})", "/parts/0/colour: expected one of name"},
        {R"({"parts": []})", "/parts: expected at least one part"},
        {R"({"parts": [{"name": "a"}], "colors": {"b/c": [1, 0, 0]}})", "/colors/b~1c: expected a part's name"},
        // The hero fitted to a height of nothing, or of more than a float holds.
        {R"({"height": 1e39, "parts": [{"name": "a"}]})", "/height: expected metres from 0.05 to 100"},
        {R"({"height": 1e-45, "parts": [{"name": "a"}]})", "/height: expected metres from 0.05 to 100"},
        {R"({"height": "tall", "parts": [{"name": "a"}]})", "/height: expected metres"},
        {R"({"bulk": 0, "parts": [{"name": "a"}]})", "/bulk: expected a number from 0.1 to 10"},
        {R"({"clips": "../../etc", "parts": [{"name": "a"}]})", "/clips: expected the name of a pose clip file"},
        {R"({"hieght": 2, "parts": [{"name": "a"}]})", "/hieght: expected one of base"},
        {R"({"parts": [{"name": "a"})", "/parts/1: expected valid JSON"},
        {"[1]", "/: expected a JSON object"},
    };
    for (auto& c : cases) {
        Figure f;
        std::string error;
        EXPECT_FALSE(parseFigure(c.text, "bad", [](const std::string&) { return nullptr; }, f, error)) << c.text;
        EXPECT_EQ(error.rfind("figures/bad.json: " + c.says, 0), 0u) << c.text << "\n" << error;
    }
}

TEST(PoseFiles, MistakesAreReportedWithTheirPlace) {
    const BadFile cases[] = {
        {R"({"clips": {"A": {"joints": {"x": [[0.5, 1, 2, 3], [0.2, 1, 2, 3]]}}}})", "/clips/A/joints/x/1: expected a phase"},
        {R"({"clips": {"A": {}}, "aliases": {"B": "C"}})", "/aliases/B: expected the name of a clip"},
        // Wrong types where a flag or a length belongs: these once ended the window.
        {R"({"clips": {"A": {"loop": "yes"}}})", "/clips/A/loop: expected true or false"},
        {R"({"clips": {"A": {"rolling": 1}}})", "/clips/A/rolling: expected true or false"},
        {R"({"clips": {"A": {"stride": "long"}}})", "/clips/A/stride: expected metres from 0 to 100"},
        {R"({"clips": {"A": {"stride": 1e39}}})", "/clips/A/stride: expected metres"},
        {R"({"clips": {"A": {"stride": -2}}})", "/clips/A/stride: expected metres"},
        {R"({"clips": {"A": {"root": [[0, 0, 0, 0, 0, 0, 1e39]]}}})", "/clips/A/root/0: expected 7 numbers"},
        {R"({"clips": {"A": {"joints": {"x": [[0, "a", 0, 0]]}}}})", "/clips/A/joints/x/0: expected 4 numbers"},
        {R"({"clips": {"A": {"joints": []}}})", "/clips/A/joints: expected joint names"},
        {R"({"clips": {"A": {"lop": true}}})", "/clips/A/lop: expected one of loop"},
        {R"({"clips": {"A": {"joints": {"x": [[0, 1, 2)", "/clips/A/joints/x/0/3: expected valid JSON"},
        {R"({"clips": []})", "/: expected an object with \"clips\""},
    };
    for (auto& c : cases) {
        ClipSet set;
        std::string error;
        EXPECT_FALSE(parseClipSet(c.text, "c", set, error)) << c.text;
        EXPECT_EQ(error.rfind("animators/poses/c.json: " + c.says, 0), 0u) << c.text << "\n" << error;
    }
}

// The content check reads figures and pose files as the renderer does, so what it passes draws;
// a FIFO among them neither blocks it nor the window.
TEST(FigureFiles, TheContentCheckTellsBrokenFiguresAndPosesAndNeverBlocks) {
    test::ContentDir content;
    fs::create_directories(content.dir / "figures");
    fs::create_directories(content.dir / "animators" / "poses");
    content.write("figures/ok.json", R"({"clips": "walk", "parts": [{"name": "a"}]})");
    content.write("figures/tall.json", R"({"clips": "walk", "height": 1e39, "parts": [{"name": "a"}]})");
    content.write("animators/poses/walk.json", R"({"clips": {"Idle": {"loop": true}}})");
    content.write("animators/poses/cut.json", R"({"clips": {"Idle": {"loop": tr)");
    ASSERT_EQ(::mkfifo((content.dir / "figures" / "pipe.json").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((content.dir / "animators" / "poses" / "stream.json").c_str(), 0600), 0);
    const std::vector<std::string> expected = {
        "figures/pipe.json: /: expected a figure file (it is not a regular file)",
        "figures/tall.json: /height: expected metres from 0.05 to 100",
        "animators/poses/cut.json: /clips/Idle/loop: expected valid JSON",
        "animators/poses/stream.json: /: expected a pose clip file (it is not a regular file)",
    };
    const auto problems = checkFigures(content.dir.string());
    ASSERT_EQ(problems.size(), expected.size()) << ::testing::PrintToString(problems);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(problems[i].rfind(expected[i], 0), 0u) << problems[i];
    FigureLibrary figures(content.dir.string());
    EXPECT_NE(figures.get("ok"), nullptr);
    EXPECT_EQ(figures.get("../figures/ok"), nullptr) << "names stay inside the folder";
}

// ---------------------------------------------------------------------------- the city

TEST(City, StreetsRunHalfwayBetweenRowsOfBlocksAlsoAcrossAnOpenSquare) {
    // Blocks centred at (i + 0.5) * 22, with the two middle rows left out for a square.
    std::vector<float> centres;
    for (int i = -4; i < 4; ++i)
        if (i != -1 && i != 0) centres.push_back((i + 0.5f) * 22);
    const auto lines = streetLines(centres, 99);
    const std::vector<float> expected{-88, -66, -44, -22, 0, 22, 44, 66, 88};
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_NEAR(lines[i], expected[i], 1e-3f);
}

// The road is drawn in pieces: together they must cover just what the one quad covered (no
// gap to see the sky through, no overlap to shade twice), each facing up as the quad did (or
// culling hides it), and be small over the playing area, where the lights are.
TEST(City, TheRoadInPiecesCoversTheSameGroundWoundTheSameWay) {
    CityInput in;
    in.ground = {{10, -0.5f, -30}, {120, 1, 90}};
    MeshData mesh;
    CityLayout layout;
    buildCity(in, mesh, layout);
    ASSERT_GE(mesh.vertices.size(), 6u);
    const std::vector<Vertex> quad(mesh.vertices.begin(), mesh.vertices.begin() + 6);
    auto upward = [](const Vertex* v) {  // twice the area, signed by the way the triangle faces
        const float ax = v[1].px - v[0].px, az = v[1].pz - v[0].pz, bx = v[2].px - v[0].px, bz = v[2].pz - v[0].pz;
        return az * bx - ax * bz;
    };
    float quadArea = 0;
    for (std::size_t t = 0; t < 6; t += 3) quadArea += upward(&quad[t]);
    const Vec3 lo = in.ground.center - in.ground.size * 0.5f, hi = in.ground.center + in.ground.size * 0.5f;
    struct Case {
        const char* name;
        Vec3 lo, hi;
        float cell;
        int inside;  // pieces within the area
    };
    const Case cases[] = {
        {"the playing area in 20 m pieces", lo, hi, 20, 6 * 5},
        {"a cell that does not divide it evenly", lo, hi, 17, 8 * 6},
        {"an area reaching past the quad", lo - Vec3{2000, 0, 2000}, hi, 150, 4 * 4},
        {"an area outside the quad: the quad as it was", {5000, 0, 5000}, {5100, 0, 5100}, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshData road = splitFlatQuad(quad, c.lo, c.hi, c.cell);
        ASSERT_EQ(road.vertices.size() % 6, 0u);
        float area = 0;
        for (std::size_t t = 0; t < road.vertices.size(); t += 3) {
            const float a = upward(&road.vertices[t]);
            ASSERT_GT(a * quadArea, 0) << "triangle " << t / 3 << " is wound the other way";
            area += a;
            for (std::size_t k = t; k < t + 3; ++k) ASSERT_EQ(road.vertices[k].py, quad[0].py);
        }
        EXPECT_NEAR(area, quadArea, std::fabs(quadArea) * 1e-5f);
        // Overlapping pieces would add up to more than the quad; a piece over the playing area
        // is no wider than the cell.
        int inside = 0;
        for (std::size_t q = 0; q < road.vertices.size(); q += 6) {
            float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
            for (std::size_t k = q; k < q + 6; ++k) {
                x0 = std::min(x0, road.vertices[k].px), x1 = std::max(x1, road.vertices[k].px);
                z0 = std::min(z0, road.vertices[k].pz), z1 = std::max(z1, road.vertices[k].pz);
            }
            if (x0 >= c.lo.x && x1 <= c.hi.x && z0 >= c.lo.z && z1 <= c.hi.z) {
                ++inside;
                EXPECT_LE(std::max(x1 - x0, z1 - z0), c.cell * 1.0001f);
            }
        }
        EXPECT_EQ(inside, c.inside);
    }
}

}  // namespace
}  // namespace sc::render
