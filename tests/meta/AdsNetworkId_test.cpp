#include "meta/AdsNetworkId.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/engine/engine.h"

namespace sc {
namespace {

constexpr const char* kFacadeScene = R"({"objects":[{"name":"Ads","components":[{"kind":"AdsNetworkId"}]}]})";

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
    EXPECT_EQ(engine.recorder().adRequests, (std::vector<std::string>{"initialise", "banner bottom smart"}));
    EXPECT_TRUE(engine.ads().bannerShown());

    ads->HideBannerM();
    EXPECT_FALSE(engine.ads().bannerShown());
}

TEST(AdsNetworkIdStart, EachLoadOfItsSceneAddsAFacadeThatTakesOver) {
    host::Engine engine;
    ASSERT_TRUE(engine.loadSceneText(kFacadeScene));
    engine.frame();
    AdsNetworkId* first = AdsNetworkId::Instance.get();
    ASSERT_NE(first, nullptr);

    ASSERT_TRUE(engine.loadSceneText(kFacadeScene));
    engine.frame();
    ASSERT_EQ(facades(engine.world()).size(), 2u) << "the first survived the load";
    EXPECT_NE(AdsNetworkId::Instance.get(), first) << "the newest replaces the earlier one";
    EXPECT_EQ(engine.ads().initialisations, 2);
    EXPECT_EQ(engine.ads().bannerRequests, 2);

    // An unrelated scene keeps both.
    ASSERT_TRUE(engine.loadSceneText(R"({"objects":[{"name":"Level"}]})"));
    engine.frame();
    EXPECT_EQ(facades(engine.world()).size(), 2u);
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

INSTANTIATE_TEST_SUITE_P(
    Calls, AdsNetworkIdSometimes,
    testing::Values(SometimesRow{{true, true, true, true, true, true, true, true, true, true},
                                 {1, 1, 1, 1, 2, 2, 2, 2, 3, 3}},
                    SometimesRow{{false, true, true, true, true, true}, {0, 0, 0, 0, 1, 1}}));

TEST(AdsNetworkIdCount, EachFacadeKeepsItsOwnCount) {
    host::Engine engine;
    auto* a = engine.add<AdsNetworkId>(engine.spawn("A"));
    engine.frame();
    a->ShowSometimes();  // shows
    a->ShowSometimes();
    auto* b = engine.add<AdsNetworkId>(engine.spawn("B"));
    engine.frame();
    b->ShowSometimes();  // a new facade starts at the top of its own count
    EXPECT_EQ(engine.ads().interstitialsShown, 2);
    a->ShowSometimes();
    a->ShowSometimes();  // a's fifth call
    EXPECT_EQ(engine.ads().interstitialsShown, 2);
    a->ShowSometimes();
    EXPECT_EQ(engine.ads().interstitialsShown, 3);
}

}  // namespace
}  // namespace sc
