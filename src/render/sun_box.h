// The box of the world that the sun's shadow map covers.
//
// The box stands on a coarse grid laid out along the sun's own axes: it keeps its place while
// the camera moves within a cell, so the city's part of the map (which never moves) is drawn
// again only when the box steps to the next cell, and shadow edges stay still in between. The
// grid's step is a whole number of the map's texels for the same reason. Plain code with no GL.
#pragma once

#include <array>

#include "frame/math.h"

namespace sc::render {

struct SunBox {
    Vec3 center{};                    // on the grid
    Vec3 right{}, up{}, forward{};    // the sun's axes; forward is where its light goes
    float half = 0;                   // metres each way across the light, from the centre
    std::array<long, 3> cell{};       // which cell of the grid the centre is

    bool sameCell(const SunBox& o) const { return cell == o.cell; }
};

// The box around `focus`, `half` metres each way across the sun's light (`sunDir`, need not be
// of unit length) plus half a step, so that the ground within `half` of the focus is always
// inside. `step` is rounded to whole texels of a map `mapSize` texels across.
SunBox sunBox(Vec3 sunDir, Vec3 focus, float half, float step, int mapSize);

}  // namespace sc::render
