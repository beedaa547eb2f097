/*
 * Orders a passenger to a spot and checks the two effects: the walking flag on its Animator and
 * the destination of its NavAgent. SetUp adds both of these before PassengerWalk and runs one
 * frame, so the tests start from a live passenger that has had no order.
 */
#include "city/PassengerWalk.h"

#include "city_fixture.h"

namespace sc::test {
namespace {

class PassengerWalkTest : public CityTest {
protected:
    void SetUp() override {
        passenger = apart("Passenger");
        animator = passenger->addComponent<Animator>();
        agent = passenger->addComponent<NavAgent>();
        walk = engine.add<PassengerWalk>(passenger);
        spot = engine.spawn("Spot");
        spot->transform().setPosition({4, 0, 7});
        engine.frame();
    }
    GameObject* passenger = nullptr;
    GameObject* spot = nullptr;
    Animator* animator = nullptr;
    NavAgent* agent = nullptr;
    PassengerWalk* walk = nullptr;
};

TEST_F(PassengerWalkTest, StandsUntilToldThenWalksToTheSpot) {
    runFor(0.5);
    EXPECT_FALSE(animator->getBool(params::IsWaking));
    EXPECT_FALSE(agent->hasPath());
    walk->_Destination(spot);
    EXPECT_TRUE(animator->getBool(params::IsWaking));
    EXPECT_TRUE(near(agent->destination(), {4, 0, 7}));
    // Asked again, it re-sends the same spot and keeps walking.
    walk->_Destination(spot);
    EXPECT_TRUE(animator->getBool(params::IsWaking));
    EXPECT_TRUE(near(agent->destination(), {4, 0, 7}));
}

TEST_F(PassengerWalkTest, ReachableByNameWithAPlacement) {
    MethodArg arg;
    // A call by name carries the id of the spot's transform rather than a pointer, and must end in
    // the same destination as the direct call.
    arg.placement = spot->transform().id();
    EXPECT_TRUE(walk->callMethod("_Destination", arg));
    EXPECT_TRUE(animator->getBool(params::IsWaking));
    EXPECT_TRUE(near(agent->destination(), {4, 0, 7}));
}

TEST_F(PassengerWalkTest, WithoutASpotItOnlyStartsTheWalk) {
    // The flag does not depend on the spot: a null one still starts the animation, but the agent
    // is given no path.
    walk->_Destination(static_cast<GameObject*>(nullptr));
    EXPECT_TRUE(animator->getBool(params::IsWaking));
    EXPECT_FALSE(agent->hasPath());
}

// Orders that reach a passenger who has already gone (hidden) change nothing.
TEST_F(PassengerWalkTest, AHiddenPassengerIgnoresOrders) {
    passenger->setActive(false);
    // Called directly on the component, so hiding the object does not keep the call from running;
    // the method itself has to ignore the order.
    walk->_Destination(spot);
    EXPECT_FALSE(animator->getBool(params::IsWaking));
    EXPECT_FALSE(agent->hasPath());
}

}  // namespace
}  // namespace sc::test
