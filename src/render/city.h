// The city around the fights, dressed from the level's plain boxes: the blocks become buildings
// with window-grid facades and roofs, the gaps between them become streets with lanes, crossings,
// kerbs and pavements, lamps and trees stand where the scene puts them, and the walls at the edge become a barrier with
// the rest of the city standing beyond it in the haze.
//
// Everything here is made once per scene, as one batch of triangles, from what the scene's
// colliders already say and the places of its lamps and trees. Plain code with no GL.
#pragma once

#include <vector>

#include "frame/math.h"
#include "render/geometry.h"

namespace sc::render {

// A box of the scene in world space: centre, full size, turn about the vertical, colour.
struct CityBox {
    Vec3 center{};
    Vec3 size{1, 1, 1};
    float yaw = 0;  // degrees
    Color color = Color::white();
};

// A street lamp or a tree of the scene: where it stands, and which way a lamp's arm reaches.
struct StreetThing {
    Vec3 foot{};
    float yaw = 0;  // degrees
};

struct CityInput {
    CityBox ground;                 // the walkable ground; its top is the street level
    std::vector<CityBox> blocks;    // the buildings
    std::vector<CityBox> walls;     // the edge of the playing area
    std::vector<StreetThing> lamps, trees;  // objects of their own, which bodies bump into
};

struct CityLayout {
    std::vector<float> streetsX;  // x of the centre lines of streets running along z
    std::vector<float> streetsZ;  // z of the centre lines of streets running along x
    std::vector<Vec3> lamps;      // where the lamp heads hang, for their glow
};

// The street centre lines: halfway between neighbouring rows of blocks.
std::vector<float> streetLines(std::vector<float> blockCentres, float halfExtent);

// Appends the whole dressed city to `mesh`, and says where its streets and lamps are. Its first
// piece (six vertices) is the road surface, one flat quad.
void buildCity(const CityInput& in, MeshData& mesh, CityLayout& layout);

// A flat quad lying along x and z (six vertices, as buildCity's road) cut into pieces at most
// `cell` across over the part between `lo` and `hi` (the playing area) and into wide strips
// beyond it, each piece wound as the quad was, together covering just what it covered. A light
// of the fights then costs only the few pieces it reaches, not the whole road to the horizon.
MeshData splitFlatQuad(const std::vector<Vertex>& quad, Vec3 lo, Vec3 hi, float cell);

}  // namespace sc::render
