// A mesh built again after the ground changed builds only the tiles whose triangles changed and
// copies the rest from the mesh before, and comes out the same, byte for byte, as a build from
// nothing: walkers cannot tell how it was made. The same holds for a mesh baked into a file and
// read back, and the shipped levels' baked meshes are kept in step with the levels.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <nlohmann/json.hpp>
#include <recastnavigation/DetourNavMesh.h>

#include "host/engine/engine.h"
#include "host/core/json_read.h"
#include "host/core/world.h"
#include "host/navigation/navigation.h"
#include "host/scene/content.h"
#include "host/navigation/navmesh.h"

namespace sc::test {
namespace {

// A 64 m square of ground in 1 m cells with a pit in one corner (the lowest point of the
// level), and a dent of the given depth around (20, 0, 20).
host::NavGeometry ground(float dentDepth) {
    host::NavGeometry g;
    auto height = [&](int x, int z) {
        if (x <= 4 && z <= 4) return -2.0f;  // the pit
        const float d = std::hypot(float(x - 20), float(z - 20)) / 3;
        return d < 1 ? -dentDepth * (1 - d * d) : 0.0f;
    };
    auto at = [&](int x, int z) { return Vec3{float(x), height(x, z), float(z)}; };
    for (int z = 0; z < 64; ++z)
        for (int x = 0; x < 64; ++x) {
            g.addTriangle(at(x, z), at(x, z + 1), at(x + 1, z + 1));
            g.addTriangle(at(x, z), at(x + 1, z + 1), at(x + 1, z));
        }
    return g;
}

void expectSameTiles(const dtNavMesh& a, const dtNavMesh& b) {
    ASSERT_EQ(a.getMaxTiles(), b.getMaxTiles());
    for (int i = 0; i < a.getMaxTiles(); ++i) {
        const dtMeshTile* ta = a.getTile(i);
        const dtMeshTile* tb = b.getTile(i);
        ASSERT_EQ(ta->header != nullptr, tb->header != nullptr) << "tile " << i;
        if (!ta->header) continue;
        EXPECT_EQ(ta->salt, tb->salt) << "tile " << i;
        ASSERT_EQ(ta->dataSize, tb->dataSize) << "tile " << i;
        EXPECT_EQ(std::memcmp(ta->data, tb->data, static_cast<std::size_t>(ta->dataSize)), 0) << "tile " << i;
    }
}

enum class Built { None, Some, All };

struct Case {
    const char* what;
    float dentDepth;
    Built built;  // which of the tiles are built rather than carried over
};

class Rebuild : public ::testing::TestWithParam<Case> {};

TEST_P(Rebuild, BuildsWhatChangedAndMatchesABuildFromNothing) {
    const Case& c = GetParam();
    host::NavSettings settings;
    settings.cellSize = 0.25f;  // 16 m tiles: four by four of them
    const auto before = host::buildNavMesh(ground(0), settings);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->tilesBuilt, before->tiles);

    const host::NavGeometry dented = ground(c.dentDepth);
    const auto fresh = host::buildNavMesh(dented, settings);
    const auto again = host::buildNavMesh(dented, settings, before.get());
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->tiles, fresh->tiles) << c.what;
    EXPECT_EQ(again->polygons, fresh->polygons) << c.what;
    switch (c.built) {
        case Built::None: EXPECT_EQ(again->tilesBuilt, 0) << c.what; break;
        case Built::Some:
            EXPECT_GT(again->tilesBuilt, 0) << c.what;
            EXPECT_LT(again->tilesBuilt, again->tiles / 2) << c.what;
            break;
        case Built::All: EXPECT_EQ(again->tilesBuilt, again->tiles) << c.what; break;
    }
    expectSameTiles(*again->mesh, *fresh->mesh);
}

INSTANTIATE_TEST_SUITE_P(Dents, Rebuild,
                         ::testing::Values(Case{"a shallow dent", 1, Built::Some},
                                           Case{"no change at all", 0, Built::None},
                                           // Deeper than the pit: the mesh's bounds, and so every
                                           // tile's cells, move.
                                           Case{"a dent deeper than anything before", 3, Built::All}),
                         [](const ::testing::TestParamInfo<Case>& i) { return "case" + std::to_string(i.index); });

// ---- baked meshes

host::NavGeometry floorWithABlock() {
    host::NavGeometry g;
    auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
        g.addTriangle(a, b, c);
        g.addTriangle(a, c, d);
    };
    quad({0, 0, 0}, {0, 0, 40}, {40, 0, 40}, {40, 0, 0});
    quad({10, 2, 10}, {10, 2, 14}, {14, 2, 14}, {14, 2, 10});  // a block's top, two metres up
    return g;
}

struct BakedFile : ::testing::Test {
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("sc-baked-" + std::to_string(::getpid()) + "-" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".navmesh");
    ~BakedFile() override { std::filesystem::remove(file); }
    std::string bytes() const {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void write(const std::string& b) const { std::ofstream(file, std::ios::binary | std::ios::trunc) << b; }
};

TEST_F(BakedFile, AMeshReadBackIsTheMeshBuilt) {
    host::NavSettings settings;
    const host::NavGeometry g = floorWithABlock();
    const auto built = host::buildNavMesh(g, settings);
    ASSERT_NE(built, nullptr);
    const std::uint64_t key = host::navMeshKey(g, settings);
    ASSERT_TRUE(host::writeNavMesh(*built, key, file.string()));
    const auto read = host::readNavMesh(file.string(), key, settings);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->tiles, built->tiles);
    EXPECT_EQ(read->polygons, built->polygons);
    EXPECT_EQ(read->tilesBuilt, 0);
    // What a later build after a crater carries over from it.
    EXPECT_EQ(read->configKey, built->configKey);
    EXPECT_EQ(read->tileKeys, built->tileKeys);
    expectSameTiles(*read->mesh, *built->mesh);
}

// A file that is not the one baked for this geometry is passed over, never half read.
TEST_F(BakedFile, AStaleOrDamagedFileIsPassedOver) {
    host::NavSettings settings;
    const host::NavGeometry g = floorWithABlock();
    const auto built = host::buildNavMesh(g, settings);
    ASSERT_NE(built, nullptr);
    const std::uint64_t key = host::navMeshKey(g, settings);
    ASSERT_TRUE(host::writeNavMesh(*built, key, file.string()));
    const std::string good = bytes();
    host::NavGeometry moved = g;
    moved.verts[1] += 0.001f;
    EXPECT_NE(host::navMeshKey(moved, settings), key) << "a moved corner is other geometry";
    EXPECT_EQ(host::readNavMesh(file.string(), host::navMeshKey(moved, settings), settings), nullptr) << "stale";
    struct Damage {
        const char* what;
        std::string bytes;
    };
    std::string flipped = good;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x10);
    for (const Damage& d : {Damage{"a byte changed", flipped}, Damage{"cut short", good.substr(0, good.size() - 9)},
                            Damage{"empty", ""}, Damage{"only the start", good.substr(0, 12)},
                            Damage{"something longer", good + "x"}}) {
        write(d.bytes);
        EXPECT_EQ(host::readNavMesh(file.string(), key, settings), nullptr) << d.what;
    }
    std::filesystem::remove(file);
    EXPECT_EQ(host::readNavMesh(file.string(), key, settings), nullptr) << "no file";

    // Whole and with its check right, but a tile whose header claims more than its bytes hold.
    const dtNavMesh& mesh = *built->mesh;
    auto* header = const_cast<dtMeshHeader*>(mesh.getTile(0)->header);
    const int polys = header->polyCount;
    header->polyCount = polys + 100000;
    ASSERT_TRUE(host::writeNavMesh(*built, key, file.string()));
    header->polyCount = polys;
    EXPECT_EQ(host::readNavMesh(file.string(), key, settings), nullptr) << "a tile larger than its data";
}

// Like the levels and their script: every shipped scene with anything walkable has its mesh
// baked for the geometry it has now, and no baked file is left that no scene has.
TEST(BakedNavMeshes, EveryShippedSceneHasItsMeshBakedAndNoOtherIsThere) {
    host::Engine engine;  // the source tree's content, templates and all
    const std::string dir = engine.content().dir();
    std::set<std::string> wanted;
    for (const std::string& name : engine.content().sceneNames()) {
        std::string text, why;
        std::vector<std::string> problems;
        ASSERT_TRUE(host::readRegularFile(dir + "/scenes/" + name + ".json", text, why, host::kMaxContentFileBytes)) << why;
        const auto scene = host::parseJson(text, name, problems);
        ASSERT_TRUE(scene) << name;
        const nlohmann::json& json = *scene;
        const host::NavSettings settings = host::readNavSettings(json, dir);
        const host::NavGeometry g = host::gatherGeometry(json, settings);
        if (g.tris.empty()) continue;
        const std::uint64_t key = host::navMeshKey(g, settings);
        const std::string file = host::navMeshFileName(key);
        if (host::readNavMesh(dir + "/navmesh/" + file, key, settings)) {
            wanted.insert(file);
            continue;
        }
        EXPECT_EQ(host::buildNavMesh(g, settings), nullptr)
            << name << " has no baked mesh for its geometry: run `spinnercity --bake-navigation` and commit content/navmesh";
    }
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(dir + "/navmesh", ec))
        EXPECT_TRUE(wanted.count(e.path().filename().string()))
            << e.path().filename() << " is no scene's mesh: run `spinnercity --bake-navigation` and commit content/navmesh";
    EXPECT_FALSE(wanted.empty());
}

TEST(BakedNavMeshes, AShippedLevelLoadsWithItsBakedMesh) {
    host::Engine engine;
    ASSERT_TRUE(engine.loadScene("Level1"));
    const auto* nav = engine.world().subsystem<host::Navigation>();
    ASSERT_NE(nav->mesh(), nullptr);
    EXPECT_GT(nav->mesh()->tiles, 0);
    EXPECT_EQ(nav->mesh()->tilesBuilt, 0) << "read, not built";
    // Baked with the keys of its tiles' triangles that the first crater's rebuild compares with.
    const std::string dir = engine.content().dir();
    std::string text, why;
    std::vector<std::string> problems;
    ASSERT_TRUE(host::readRegularFile(dir + "/scenes/Level1.json", text, why, host::kMaxContentFileBytes)) << why;
    const auto scene = host::parseJson(text, "Level1", problems);
    ASSERT_TRUE(scene);
    const nlohmann::json& json = *scene;
    const host::NavSettings settings = host::readNavSettings(json, dir);
    const auto built = host::buildNavMesh(host::gatherGeometry(json, settings), settings);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(nav->mesh()->tileKeys, built->tileKeys)
        << "baked before the keys changed: run `spinnercity --bake-navigation` and commit content/navmesh";
    EXPECT_EQ(nav->mesh()->configKey, built->configKey);
}

}  // namespace
}  // namespace sc::test
