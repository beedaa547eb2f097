// A mesh built again after the ground changed builds only the tiles whose triangles changed and
// copies the rest from the mesh before, and comes out the same, byte for byte, as a build from
// nothing: walkers cannot tell how it was made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <recastnavigation/DetourNavMesh.h>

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

}  // namespace
}  // namespace sc::test
