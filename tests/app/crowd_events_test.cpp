// The crowd scene's touch events: walkers brush past each other and stand on the ground with no
// one listening, while each brawler's detection volume hears every collider inside it. Only the
// sides of touches that have a handler are sent at all.
#include <gtest/gtest.h>

#include "app/tools/crowd.h"
#include "frame/frame.h"
#include "host/engine/engine.h"

using namespace sc;

TEST(CrowdEvents, OnlyTheSidesWithAHandlerAreSent) {
    host::Engine engine{host::EngineOptions{.seed = 12345}};
    const app::CrowdScene scene = app::buildCrowd(engine, 400);
    engine.frames(30);
    const host::World::EventCounts before = engine.world().eventCounts;
    engine.frames(60);
    const host::World::EventCounts& after = engine.world().eventCounts;
    const auto offered = after.offered - before.offered, sent = after.sent - before.sent,
               handled = after.handled - before.handled;
    RecordProperty("offered", static_cast<int>(offered));
    RecordProperty("sent", static_cast<int>(sent));
    // Every volume holds some walkers all the time; each volume has the one handler.
    EXPECT_GE(sent, static_cast<std::uint64_t>(50 * scene.brawlers));
    EXPECT_EQ(handled, sent);
    // One side of each volume's touches, none of the walkers' contacts with the ground and each
    // other: well under half of what the physics offered.
    EXPECT_LT(2 * sent, offered);
}
