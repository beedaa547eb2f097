// The solid bodies around a crowd, sorted into square cells once before a frame's controller
// moves are worked out, so that each move finds its neighbours by looking at a few cells instead
// of walking Bullet's trees, in which thousands of walkers stand. Cells come in a few sizes: a
// body sits in the smallest cell size that is at least as wide as it is, at the cell of its
// lowest corner, so that a query looks at a few cells of each size and meets every body once.
// The vast ones (a city's ground) are kept in a list that every query reads.
#pragma once

#include <LinearMath/btVector3.h>

#include <cstdint>
#include <vector>

class btCollisionObject;

namespace sc::host {

class SolidGrid {
public:
    void clear();
    // Adds a body with its box and a number of the caller's own (`gather` hands it back with the
    // body); `build` sorts what was added into the cells.
    void add(btCollisionObject* object, const btVector3& lo, const btVector3& hi, std::uint32_t key = 0);
    void build();

    // Appends, in an order that depends only on what was added and in which order, the bodies
    // other than `self` whose boxes come within `slack` of the box [lo, hi]; and, when `keys` is
    // given, their numbers in the same order.
    void gather(const btVector3& lo, const btVector3& hi, const btVector3& slack, const btCollisionObject* self,
                std::vector<btCollisionObject*>& out, std::vector<std::uint32_t>* keys = nullptr) const;

private:
    struct Entry {
        btVector3 lo, hi;
        btCollisionObject* object = nullptr;
        std::uint32_t key = 0;  // fits in the padding after the boxes and the pointer
    };
    // One size of cell: a rectangle of cells over the bodies of that size, row by row, so that
    // the cells of one row of a query are one run of entries.
    struct Level {
        float cell = 1;
        std::int32_t x0 = 0, z0 = 0;  // the first cell
        std::int32_t nx = 0, nz = 0;
        std::vector<std::uint32_t> start;  // first entry of each cell; one more at the end
        std::vector<Entry> sorted;
        std::vector<Entry> added;
        std::vector<std::uint32_t> cellOfAdded;
    };
    static constexpr int kLevels = 4;
    static std::int32_t cellOf(float x, float cell);
    void buildLevel(Level& l);

    Level levels_[kLevels];
    std::vector<Entry> vast_;
};

}  // namespace sc::host
