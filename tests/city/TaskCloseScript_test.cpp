/*
 * Closes a panel through the component, by method name and directly, and checks that it stays
 * hidden and that close() copes without a panel.
 */
#include "city/TaskCloseScript.h"

#include "city_fixture.h"

namespace sc::test {
namespace {

using TaskCloseScriptTest = CityTest;

TEST_F(TaskCloseScriptTest, CloseHidesThePanelForGood) {
    GameObject* image = engine.spawn("TaskPanel");
    auto* task =
        engine.add<TaskCloseScript>(engine.spawn("Close"), [&](TaskCloseScript& t) { t.image = image; });
    engine.frame();
    EXPECT_TRUE(task->callMethod("close"));  // as the button does
    EXPECT_FALSE(image->activeSelf());
    task->close();  // already hidden: stays hidden
    runFor(1.0);
    EXPECT_FALSE(image->activeSelf());
}

TEST_F(TaskCloseScriptTest, CloseWithoutAPanelDoesNothing) {
    auto* task = engine.add<TaskCloseScript>(engine.spawn("Close"));
    task->close();
    GameObject* image = engine.spawn("TaskPanel");
    task->image = image;
    // Differs from the unset field tried above: image was assigned, but its object is gone by the
    // time close() runs.
    world().destroyNow(image);
    task->close();
    engine.frame();
}

}  // namespace
}  // namespace sc::test
