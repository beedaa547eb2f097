#include "meta/AdsNetworkId.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/engine/engine.h"

namespace sc {
namespace {

constexpr const char* kFacadeScene = R"({"objects":[{"name":"Ads","components":[{"kind":"AdsNetworkId"}]}]})";

// Looks at root objects alone, which is enough because the scene text puts the facade on a root.
std::vector<AdsNetworkId*> facades(host::World& world) {
    std::vector<AdsNetworkId*> out;
    for (auto* root : world.roots())
        for (auto* f : root->getComponents<AdsNetworkId>()) out.push_back(f);
    return out;
}

TEST(AdsNetworkIdStart, RegistersInitialisesAndAsksForTheBanner) {
    host::Engine engine;
    auto* ads = engine.add<AdsNetworkId>(engine.spawn("Ads"));
    engine.frame();
    EXPECT_EQ(AdsNetworkId::Instance.get(), ads);
    // Comparing the whole list fixes the order and also proves that start-up asks for nothing
    // else, such as an interstitial.
    EXPECT_EQ(engine.recorder().adRequests, (std::vector<std::string>{"initialise", "banner bottom smart"}));
    EXPECT_TRUE(engine.ads().bannerShown());

    ads->HideBannerM();
    EXPECT_FALSE(engine.ads().bannerShown());
}

// The facade's scene comes round again at every visit to the main menu: the copy it brings goes
// away, and the first facade keeps serving with its own count, the adverts started once.
TEST(AdsNetworkIdStart, ALaterLoadOfItsSceneKeepsTheFirstFacadeAndStartsNothingAgain) {
    host::Engine engine;
    ASSERT_TRUE(engine.loadSceneText(kFacadeScene));
    engine.frame();
    AdsNetworkId* first = AdsNetworkId::Instance.get();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->callMethod("ShowSometimes"));  // the count moves on: 4 -> 3
    const int shown = engine.ads().interstitialsShown;
    for (int visit = 0; visit < 40; ++visit) {
        ASSERT_TRUE(engine.loadSceneText(kFacadeScene));
        engine.frames(2);
    }
    EXPECT_EQ(facades(engine.world()).size(), 1u);
    EXPECT_EQ(engine.world().roots().size(), 1u) << "the copy is gone, not merely idle";
    EXPECT_EQ(AdsNetworkId::Instance.get(), first);
    EXPECT_EQ(engine.ads().initialisations, 1);
    EXPECT_EQ(engine.ads().bannerRequests, 1);
    EXPECT_EQ(engine.recorder().adRequests, (std::vector<std::string>{"initialise", "banner bottom smart", "interstitial"}));
    // Its count was not started again by a copy: calls 2 to 4 show nothing, the 5th does.
    for (int call = 2; call <= 5; ++call) ASSERT_TRUE(AdsNetworkId::Instance.get()->callMethod("ShowSometimes"));
    EXPECT_EQ(engine.ads().interstitialsShown, shown + 1);

    // An unrelated scene keeps it.
    ASSERT_TRUE(engine.loadSceneText(R"({"objects":[{"name":"Level"}]})"));
    engine.frame();
    EXPECT_EQ(facades(engine.world()).size(), 1u);
    EXPECT_TRUE(AdsNetworkId::Instance.present());
}

TEST(AdsNetworkIdInterstitial, ShowsOnlyWhenOneIsReady) {
    for (bool ready : {true, false}) {
        host::Engine engine;
        auto* ads = engine.add<AdsNetworkId>(engine.spawn("Ads"));
        engine.frame();
        engine.ads().setInterstitialReady(ready);
        ASSERT_TRUE(ads->callMethod("ShowInterstitialAdM"));
        EXPECT_EQ(engine.ads().interstitialsShown, ready ? 1 : 0);
        EXPECT_EQ(engine.recorder().countLog("ads has showed"), ready ? 1 : 0);
        EXPECT_EQ(engine.recorder().countLog("ads Is not aviable"), ready ? 0 : 1);
    }
}

// Calls 1, 5, 9, ... ask for an interstitial; a slot that finds none ready is simply lost.
struct SometimesRow {
    std::vector<bool> ready;          // readiness at each call
    // Must be as long as ready, because the loop runs over ready and indexes both.
    std::vector<int> shownAfterCall;  // interstitials shown so far, after each call
};

class AdsNetworkIdSometimes : public testing::TestWithParam<SometimesRow> {};

TEST_P(AdsNetworkIdSometimes, AsksOnTheFirstCallAndEveryFourthAfter) {
    const SometimesRow& row = GetParam();
    host::Engine engine;
    auto* ads = engine.add<AdsNetworkId>(engine.spawn("Ads"));
    engine.frame();
    for (std::size_t i = 0; i < row.ready.size(); ++i) {
        engine.ads().setInterstitialReady(row.ready[i]);
        ASSERT_TRUE(ads->callMethod("ShowSometimes"));
        EXPECT_EQ(engine.ads().interstitialsShown, row.shownAfterCall[i]) << "call " << i + 1;
    }
}

// With one ready throughout, calls 1, 5 and 9 bring the total to 1, 2 and 3. In the second row
// call 1 finds none, and calls 2 to 4 do not make up for it although one is ready by then, so the
// total stays 0 until call 5.
INSTANTIATE_TEST_SUITE_P(
    Calls, AdsNetworkIdSometimes,
    testing::Values(SometimesRow{{true, true, true, true, true, true, true, true, true, true},
                                 {1, 1, 1, 1, 2, 2, 2, 2, 3, 3}},
                    SometimesRow{{false, true, true, true, true, true}, {0, 0, 0, 0, 1, 1}}));

// A second facade, however it arrives, goes away at its first frame: the count is the first
// facade's alone and goes on from where it stood.
TEST(AdsNetworkIdCount, ASecondFacadeGoesAwayAndTheFirstKeepsItsCount) {
    host::Engine engine;
    auto* a = engine.add<AdsNetworkId>(engine.spawn("A"));
    engine.frame();
    a->ShowSometimes();  // shows
    a->ShowSometimes();
    const Ref<AdsNetworkId> b = engine.add<AdsNetworkId>(engine.spawn("B"));
    engine.frames(2);
    EXPECT_FALSE(b.present());
    EXPECT_EQ(engine.world().findByPath("/B"), nullptr);
    EXPECT_EQ(AdsNetworkId::Instance.get(), a);
    EXPECT_EQ(engine.ads().initialisations, 1);
    a->ShowSometimes();
    a->ShowSometimes();  // a's fourth call
    EXPECT_EQ(engine.ads().interstitialsShown, 1);
    a->ShowSometimes();
    EXPECT_EQ(engine.ads().interstitialsShown, 2);
}

}  // namespace
}  // namespace sc
