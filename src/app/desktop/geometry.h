// Where the window opens: the place and size the player left it at, brought onto the displays
// there are now. A stored size of two thousand million pixels, or a position on a monitor since
// unplugged, would otherwise open a window nobody can see or that the GL cannot back, and be
// stored again at exit. Plain code, so that it is tested without a display.
#pragma once

#include <vector>

namespace sc::desktop {

struct ScreenRect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct WindowPlace {
    int x = 0, y = 0, width = 1280, height = 720;
    bool centred = true;  // no place of its own: the window system centres it
};

// The smallest window the game lays out, and how much of a window must show on some display for
// the player to find its title bar and drag it back.
constexpr int kMinWindowWidth = 320, kMinWindowHeight = 240;
constexpr int kMinOnScreen = 200;

// `want` made to fit: its size no larger than the largest display (and no smaller than the
// game's smallest), and unless centred, at least kMinOnScreen pixels of it (or all of a smaller
// window) each way on one display, else moved to the nearest edge of the display nearest to it.
// With no displays known, only the size is bounded.
WindowPlace fitToDisplays(WindowPlace want, const std::vector<ScreenRect>& displays);

}  // namespace sc::desktop
