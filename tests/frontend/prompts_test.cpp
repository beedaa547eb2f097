/*
 * Checks the rate-us prompt, the privacy panel and the promotion screens by calling their buttons'
 * methods and reading the shown objects, the opened addresses and the active scene. The prompt
 * tests separate two kinds of memory: opening the menu again in the same engine, and starting a
 * new engine on the same data directory, where only stored answers survive. The promotion tests
 * run the clock to just before and just after a delay to pin down its length.
 */
#include <gtest/gtest.h>

#include "frontend/NewGamePromo.h"
#include "frontend/PrivacyPol.h"
#include "frontend/PromotionGameNew.h"
#include "frontend/RateUsScript.h"
#include "frontend/SplashScrip.h"
#include "frontend/UserPreferences.h"
#include "frontend_fixture.h"

namespace {

using sc::host::Engine;
using sc::host::EngineOptions;

// Neither the prompt nor the panel is marked inactive, so when one is hidden, its script or an
// answer has hidden it.
const std::string kMenu = std::string(R"({"objects":[)") + fe::kAudioJson + R"(,
    {"name":"RateUs","components":[{"kind":"RateUsScript"}]},
    {"name":"Privacy","components":[{"kind":"PrivacyPol","privacyPanl":"/Panel","privacyLink":"https://example.com/privacy"}]},
    {"name":"Panel"}]})";

// Looks the component up on every call, because opening the menu again replaces the objects and a
// kept reference would dangle.
sc::RateUsScript& rateUs() {
    return *fe::find("/RateUs")->getComponent<sc::RateUsScript>();
}
sc::PrivacyPol& privacy() {
    return *fe::find("/Privacy")->getComponent<sc::PrivacyPol>();
}

// The menu opened on one device, one run of the game after another.
class Prompts : public ::testing::Test {
protected:
    // Starts the game anew on the same data directory: what the last run held in memory is gone,
    // and what it stored is read back.
    void run() {
        engine.reset();  // one engine at a time: the old run ends first
        EngineOptions options;
        options.dataDir = device.path();
        engine = std::make_unique<Engine>(options);
        openMenu();
    }
    // Loads the menu again within the same run, as if the player had come back to it.
    void openMenu() {
        EXPECT_TRUE(engine->loadSceneText(kMenu));
        engine->frame();
    }
    // Declared before the engine, so the directory is still there while the engine shuts down.
    fe::TempDir device;
    std::unique_ptr<Engine> engine;
};

TEST_F(Prompts, AFreshDeviceShowsBoth) {
    run();
    EXPECT_TRUE(fe::shown("/RateUs"));
    EXPECT_TRUE(fe::shown("/Panel"));
}

TEST_F(Prompts, RateUsComesBackAfterLater) {
    run();
    rateUs().Later();
    EXPECT_EQ(fe::buttonClicks(*engine), 1);
    EXPECT_FALSE(fe::shown("/RateUs"));
    openMenu();
    EXPECT_TRUE(fe::shown("/RateUs"));
    EXPECT_TRUE(engine->recorder().openedUrls.empty());
}

TEST_F(Prompts, RateOpensOurStorePageAndEndsTheAsking) {
    run();
    rateUs().Rate();
    EXPECT_FALSE(fe::shown("/RateUs"));
    // Rate plays no button click, unlike Later and Never, which play one each.
    EXPECT_EQ(fe::buttonClicks(*engine), 0);
    ASSERT_EQ(engine->recorder().openedUrls.size(), 1u);
    EXPECT_EQ(engine->recorder().openedUrls[0], "https://play.google.com/store/apps/details?id=" +
                                                    std::string(sc::UserPreferences::kOwnPackage));
    // A new run proves that the answer was stored and not just remembered by the engine.
    run();
    EXPECT_FALSE(fe::shown("/RateUs"));
}

TEST_F(Prompts, NeverEndsTheAskingWithoutOpeningTheStore) {
    run();
    rateUs().Never();
    EXPECT_EQ(fe::buttonClicks(*engine), 1);
    openMenu();
    EXPECT_FALSE(fe::shown("/RateUs"));
    run();
    EXPECT_FALSE(fe::shown("/RateUs"));
    EXPECT_TRUE(engine->recorder().openedUrls.empty());
}

TEST_F(Prompts, ConsentHidesThePanelAlsoAfterARestart) {
    run();
    // Reading the policy is no consent: the address opens and the panel stays up.
    privacy().GoToLink();
    EXPECT_TRUE(fe::shown("/Panel"));
    EXPECT_EQ(engine->recorder().openedUrls, std::vector<std::string>{"https://example.com/privacy"});
    privacy().YesYoPrivacy();
    EXPECT_FALSE(fe::shown("/Panel"));
    openMenu();
    EXPECT_FALSE(fe::shown("/Panel"));
    run();
    EXPECT_FALSE(fe::shown("/Panel"));
}

TEST_F(Prompts, DecliningQuitsAndStoresNothing) {
    run();
    privacy().NoYoPrivacy();
    // Read before run(), which replaces the engine and the request with it.
    EXPECT_TRUE(engine->quitRequested());
    run();
    EXPECT_TRUE(fe::shown("/Panel"));
    // Looks into the store itself, since a shown panel alone would not prove that no key was
    // written.
    EXPECT_FALSE(sc::platform::saveStore().keyExists(sc::keys::OkPrivacy));
}

class Promotion : public ::testing::Test {
protected:
    Promotion() {
        content.addScene("Level_selection", R"({"objects":[{"name":"Selection"}]})");
        EngineOptions options;
        options.contentDir = content.path();
        engine = std::make_unique<Engine>(options);
        EXPECT_TRUE(engine->loadSceneText(fe::sceneWith(R"(
            {"name":"Promo","components":[{"kind":"PromotionGameNew"},{"kind":"NewGamePromo","str":"https://example.com/x"}]},
            {"name":"PopUp","components":[{"kind":"SplashScrip"}]})")));
        engine->frame();
    }
    std::vector<std::string>& opened() { return engine->recorder().openedUrls; }
    fe::ContentDir content;
    std::unique_ptr<Engine> engine;
};

TEST_F(Promotion, PlayNowOpensTheStoreAtOnceAndTheSelectionHalfASecondLater) {
    fe::find("/Promo")->getComponent<sc::PromotionGameNew>()->PlayNow();
    EXPECT_EQ(opened(), std::vector<std::string>{
                            "https://play.google.com/store/apps/details?id=com.Brambleton.Vaxnor"});
    // The two waits bracket the delay: at 0.45 s the promotion is still there, at 0.55 s the
    // selection has replaced it.
    engine->runFor(0.45f);
    EXPECT_TRUE(fe::find("/Promo"));
    engine->runFor(0.1f);
    EXPECT_EQ(sc::scene::activeName(), "Level_selection");
}

TEST_F(Promotion, LaterGoesStraightToTheSelection) {
    fe::find("/Promo")->getComponent<sc::PromotionGameNew>()->Later();
    engine->frame();
    EXPECT_EQ(sc::scene::activeName(), "Level_selection");
    EXPECT_TRUE(opened().empty());
}

TEST_F(Promotion, ThePopUpClosesAFifthOfASecondAfterItsLink) {
    fe::find("/PopUp")->getComponent<sc::SplashScrip>()->OpenLink();
    EXPECT_EQ(opened(),
              std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.kelvar.tarnwheel"});
    // Brackets the fifth of a second in the same way: still shown at 0.15 s, hidden by 0.25 s.
    engine->runFor(0.15f);
    EXPECT_TRUE(fe::shown("/PopUp"));
    engine->runFor(0.1f);
    EXPECT_FALSE(fe::shown("/PopUp"));
}

TEST_F(Promotion, APromotionButtonOpensItsOwnAddress) {
    // The expected address is the str field given to this component in the fixture's scene.
    fe::find("/Promo")->getComponent<sc::NewGamePromo>()->_OnPromo();
    EXPECT_EQ(opened(), std::vector<std::string>{"https://example.com/x"});
}

}  // namespace
