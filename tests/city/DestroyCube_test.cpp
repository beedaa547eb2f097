/*
 * Sends a fresh cube one event per table row, a contact or a trigger entry from a tagged object,
 * and checks that only a touching Spinner removes the cube from the world.
 */
#include "city/DestroyCube.h"

#include "city_fixture.h"

namespace sc::test {
namespace {

using DestroyCubeTest = CityTest;

TEST_F(DestroyCubeTest, OnlyASpinnerContactBreaksIt) {
    struct Case {
        const char* tag;
        bool contact;
        bool breaks;
    };
    const Case cases[] = {
        {"Spinner", true, true}, {"Punch", false, false},   {"Kick", false, false}, {"HPunch", false, false},
        {"HKick", false, false}, {"Spinner", false, false}, {"Enemy", true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.tag) + (k.contact ? " contact" : " trigger"));
        GameObject* cube = apart("Cube");
        cube->addComponent<Collider>();
        engine.add<DestroyCube>(cube);
        engine.frame();
        // Taken before the event, because the raw pointer must not be used once the cube is
        // destroyed, while this reference can still be asked.
        Ref<GameObject> ref(cube);
        GameObject* other = tagged("Other", k.tag, !k.contact);
        k.contact ? touch(cube, other) : enter(cube, other);
        engine.frame();
        EXPECT_EQ(ref.present(), !k.breaks);
    }
}

}  // namespace
}  // namespace sc::test
