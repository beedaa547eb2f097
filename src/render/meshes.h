// Vertex data of the basic shapes: position and normal per vertex, three vertices a triangle.
#pragma once

#include <vector>

#include "frame/math.h"

namespace sc::render {

void pushTri(std::vector<float>& v, Vec3 a, Vec3 b, Vec3 c, Vec3 n);
// A unit cube centred on the origin.
std::vector<float> boxData();
// A sphere of radius 0.5; `stretch` pulls its halves apart into a capsule that much longer.
std::vector<float> roundData(float stretch);
// A 1 x 1 square in the XZ plane facing up.
std::vector<float> planeData();

}  // namespace sc::render
