#include "app/desktop/geometry.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace sc::desktop {

namespace {

// How far [a, a + n) and [b, b + m) overlap; 64-bit, since stored values may be near INT_MAX.
std::int64_t overlap(std::int64_t a, std::int64_t n, std::int64_t b, std::int64_t m) {
    return std::max<std::int64_t>(0, std::min(a + n, b + m) - std::max(a, b));
}

// Squared distance from a point to a rectangle, 0 inside it.
std::int64_t distanceTo(std::int64_t px, std::int64_t py, const ScreenRect& d) {
    const std::int64_t dx = px < d.x ? d.x - px : px > std::int64_t{d.x} + d.w ? px - d.x - d.w : 0;
    const std::int64_t dy = py < d.y ? d.y - py : py > std::int64_t{d.y} + d.h ? py - d.y - d.h : 0;
    return dx * dx + dy * dy;
}

}  // namespace

WindowPlace fitToDisplays(WindowPlace want, const std::vector<ScreenRect>& displays) {
    int maxW = 16384, maxH = 16384;  // the largest surface a GL is asked for, with no display known
    if (!displays.empty()) {
        maxW = maxH = 0;
        for (const ScreenRect& d : displays) {
            maxW = std::max(maxW, d.w);
            maxH = std::max(maxH, d.h);
        }
    }
    want.width = std::clamp(want.width, std::min(kMinWindowWidth, maxW), std::max(maxW, 1));
    want.height = std::clamp(want.height, std::min(kMinWindowHeight, maxH), std::max(maxH, 1));
    if (want.centred || displays.empty()) return want;
    const std::int64_t needX = std::min(kMinOnScreen, want.width), needY = std::min(kMinOnScreen, want.height);
    for (const ScreenRect& d : displays)
        if (overlap(want.x, want.width, d.x, d.w) >= needX && overlap(want.y, want.height, d.y, d.h) >= needY) return want;
    // Lost: onto the display nearest to the window's middle, as little moved as will show it whole.
    const std::int64_t cx = std::int64_t{want.x} + want.width / 2, cy = std::int64_t{want.y} + want.height / 2;
    const ScreenRect* best = &displays.front();
    for (const ScreenRect& d : displays)
        if (distanceTo(cx, cy, d) < distanceTo(cx, cy, *best)) best = &d;
    const std::int64_t x = std::clamp<std::int64_t>(want.x, best->x, std::max<std::int64_t>(best->x, std::int64_t{best->x} + best->w - want.width));
    const std::int64_t y = std::clamp<std::int64_t>(want.y, best->y, std::max<std::int64_t>(best->y, std::int64_t{best->y} + best->h - want.height));
    want.x = static_cast<int>(x);
    want.y = static_cast<int>(y);
    return want;
}

}  // namespace sc::desktop
