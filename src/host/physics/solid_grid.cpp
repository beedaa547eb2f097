#include "host/physics/solid_grid.h"

#include <algorithm>
#include <cmath>

namespace sc::host {

namespace {

// The smallest cells a little wider than a walker, each size eight times the one before.
constexpr float kFinestCell = 2.0f;
constexpr float kCellGrowth = 8.0f;

bool meets(const btVector3& alo, const btVector3& ahi, const btVector3& blo, const btVector3& bhi) {
    return alo.x() <= bhi.x() && alo.y() <= bhi.y() && alo.z() <= bhi.z() && ahi.x() >= blo.x() &&
           ahi.y() >= blo.y() && ahi.z() >= blo.z();
}

}  // namespace

void SolidGrid::clear() {
    vast_.clear();
    for (Level& l : levels_) l.added.clear();
}

std::int32_t SolidGrid::cellOf(float x, float cell) {
    // Far-off or broken coordinates land in the outermost cells rather than overflowing.
    const float c = std::floor(x / cell);
    if (!(c > -1e9f)) return -1000000000;
    if (c > 1e9f) return 1000000000;
    return static_cast<std::int32_t>(c);
}

void SolidGrid::add(btCollisionObject* object, const btVector3& lo, const btVector3& hi, std::uint32_t key) {
    const float width = std::max(hi.x() - lo.x(), hi.z() - lo.z());
    if (!std::isfinite(lo.x()) || !std::isfinite(lo.z()) || !std::isfinite(width)) {
        vast_.push_back({lo, hi, object, key});
        return;
    }
    float cell = kFinestCell;
    for (Level& l : levels_) {
        if (width <= cell) {
            l.added.push_back({lo, hi, object, key});
            return;
        }
        cell *= kCellGrowth;
    }
    vast_.push_back({lo, hi, object, key});
}

void SolidGrid::build() {
    float cell = kFinestCell;
    for (Level& l : levels_) {
        l.cell = cell;
        buildLevel(l);
        cell *= kCellGrowth;
    }
}

// The rectangle of cells covers the lowest corners of the level's bodies. Where they lie so far
// apart that it would hold many more cells than bodies, the cells grow until it does not: wider
// cells only cost a query more bodies to look at.
void SolidGrid::buildLevel(Level& l) {
    l.sorted.clear();
    l.nx = l.nz = 0;
    if (l.added.empty()) return;
    float minX = l.added[0].lo.x(), maxX = minX, minZ = l.added[0].lo.z(), maxZ = minZ;
    for (const Entry& e : l.added) {
        minX = std::min(minX, e.lo.x());
        maxX = std::max(maxX, e.lo.x());
        minZ = std::min(minZ, e.lo.z());
        maxZ = std::max(maxZ, e.lo.z());
    }
    const double most = std::max<double>(4.0 * static_cast<double>(l.added.size()), 1024.0);
    for (;;) {
        l.x0 = cellOf(minX, l.cell);
        l.z0 = cellOf(minZ, l.cell);
        const double nx = double(cellOf(maxX, l.cell)) - l.x0 + 1, nz = double(cellOf(maxZ, l.cell)) - l.z0 + 1;
        if (nx * nz <= most) {
            l.nx = static_cast<std::int32_t>(nx);
            l.nz = static_cast<std::int32_t>(nz);
            break;
        }
        l.cell *= 2;
    }
    // A counting sort by cell, keeping the order of adding within each cell.
    const std::size_t cells = std::size_t(l.nx) * std::size_t(l.nz);
    l.start.assign(cells + 1, 0);
    l.cellOfAdded.resize(l.added.size());
    for (std::size_t i = 0; i < l.added.size(); ++i) {
        const Entry& e = l.added[i];
        const std::uint32_t c = std::uint32_t(cellOf(e.lo.z(), l.cell) - l.z0) * std::uint32_t(l.nx) +
                                std::uint32_t(cellOf(e.lo.x(), l.cell) - l.x0);
        l.cellOfAdded[i] = c;
        ++l.start[c + 1];
    }
    for (std::size_t c = 1; c <= cells; ++c) l.start[c] += l.start[c - 1];
    l.sorted.resize(l.added.size());
    std::vector<std::uint32_t> fill(l.start.begin(), l.start.end() - 1);
    for (std::size_t i = 0; i < l.added.size(); ++i) l.sorted[fill[l.cellOfAdded[i]]++] = l.added[i];
}

void SolidGrid::gather(const btVector3& qlo, const btVector3& qhi, const btVector3& slack,
                       const btCollisionObject* self, std::vector<btCollisionObject*>& out,
                       std::vector<std::uint32_t>* keys) const {
    const btVector3 lo = qlo - slack, hi = qhi + slack;
    auto take = [&](const Entry& e) {
        out.push_back(e.object);
        if (keys) keys->push_back(e.key);
    };
    for (const Entry& e : vast_)
        if (e.object != self && meets(e.lo, e.hi, lo, hi)) take(e);
    for (const Level& l : levels_) {
        if (l.sorted.empty()) continue;
        // A body meeting the box has its lowest corner at most one cell before the box.
        const std::int32_t x0 = std::max(cellOf(lo.x() - l.cell, l.cell) - l.x0, 0);
        const std::int32_t x1 = std::min(cellOf(hi.x(), l.cell) - l.x0, l.nx - 1);
        const std::int32_t z0 = std::max(cellOf(lo.z() - l.cell, l.cell) - l.z0, 0);
        const std::int32_t z1 = std::min(cellOf(hi.z(), l.cell) - l.z0, l.nz - 1);
        for (std::int32_t z = z0; z <= z1 && x0 <= x1; ++z) {
            const std::size_t row = std::size_t(z) * std::size_t(l.nx);
            const std::uint32_t end = l.start[row + std::size_t(x1) + 1];
            for (std::uint32_t i = l.start[row + std::size_t(x0)]; i < end; ++i) {
                const Entry& e = l.sorted[i];
                if (e.object != self && meets(e.lo, e.hi, lo, hi)) take(e);
            }
        }
    }
}

}  // namespace sc::host
