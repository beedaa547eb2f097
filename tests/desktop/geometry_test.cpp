// The window comes back where the player left it, but always onto a display that is there now,
// at a size a display can show.
#include <gtest/gtest.h>

#include <climits>

#include "app/desktop/geometry.h"

using sc::desktop::fitToDisplays;
using sc::desktop::ScreenRect;
using sc::desktop::WindowPlace;

// Runs a table of stored window places through fitToDisplays and compares each result with the
// place the window should open at. Each case pairs a display layout with a stored place, and the
// expected values encode the rules: 200 px showing is enough to stay, otherwise the window moves
// in until it fits, and its size is held between 320x240 and the largest display. Each result is
// then fitted a second time and must not change.
TEST(WindowGeometry, StoredPlacesAreBroughtOntoTheDisplaysThereAre) {
    const std::vector<ScreenRect> one = {{0, 0, 1920, 1080}};
    // The second display spans x 1920 to 3200 and y -200 to 824. An 800x600 window stored at
    // (4000, 300) therefore opens at 3200 - 800 = 2400 and 824 - 600 = 224.
    const std::vector<ScreenRect> two = {{0, 0, 1920, 1080}, {1920, -200, 1280, 1024}};
    const struct Case {
        const char* what;
        std::vector<ScreenRect> displays;
        WindowPlace stored, opens;
    } cases[] = {
        {"a place on the display stays", one, {100, 50, 1280, 720, false}, {100, 50, 1280, 720, false}},
        {"on the second display stays", two, {2000, -100, 800, 600, false}, {2000, -100, 800, 600, false}},
        {"200 px showing is enough", one, {1720, 880, 1280, 720, false}, {1720, 880, 1280, 720, false}},
        {"199 px is not: moved in just so far", one, {1721, 100, 1280, 720, false}, {640, 100, 1280, 720, false}},
        {"far off to the right, as X wraps it", one, {100000, 100, 1280, 720, false}, {640, 100, 1280, 720, false}},
        {"above and left of everything", two, {-5000, -5000, 800, 600, false}, {0, 0, 800, 600, false}},
        {"a monitor since unplugged, right of the second", two, {4000, 300, 800, 600, false}, {2400, 224, 800, 600, false}},
        {"in the gap below the narrower display", two, {2000, 900, 800, 600, false}, {2000, 224, 800, 600, false}},
        {"larger than any display", one, {0, 0, INT_MAX, INT_MAX, false}, {0, 0, 1920, 1080, false}},
        {"the largest display bounds the size", two, {0, 0, 5000, 5000, false}, {0, 0, 1920, 1080, false}},
        {"too small to lay out", one, {10, 10, 1, -7, false}, {10, 10, 320, 240, false}},
        {"places near INT_MAX do not overflow", one, {INT_MAX, INT_MIN, 640, 480, false}, {1280, 0, 640, 480, false}},
        {"centred keeps no place, only a size", one, {0, 0, INT_MAX, 100, true}, {0, 0, 1920, 240, true}},
        {"no display known: the GL's own bound", {}, {INT_MAX, 5, INT_MAX, INT_MAX, false}, {INT_MAX, 5, 16384, 16384, false}},
    };
    for (const Case& c : cases) {
        const WindowPlace got = fitToDisplays(c.stored, c.displays);
        EXPECT_EQ(got.centred, c.opens.centred) << c.what;
        EXPECT_EQ(got.width, c.opens.width) << c.what;
        EXPECT_EQ(got.height, c.opens.height) << c.what;
        // A centred place is judged by its size alone, since its position carries no meaning.
        if (!c.opens.centred) {
            EXPECT_EQ(got.x, c.opens.x) << c.what;
            EXPECT_EQ(got.y, c.opens.y) << c.what;
        }
        // Whatever it got, it fits again as it is: what is stored at exit opens the same next time.
        const WindowPlace again = fitToDisplays(got, c.displays);
        // For example, x 1721 becomes 640 on the first fit and must stay 640 on the second, or the
        // window would creep from one run to the next.
        EXPECT_TRUE(again.x == got.x && again.y == got.y && again.width == got.width && again.height == got.height) << c.what;
    }
}
