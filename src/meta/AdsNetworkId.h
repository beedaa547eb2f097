// The game's face towards the advertising service: a bottom banner from the moment it starts,
// and full-screen interstitials when a level ends or a bound button asks for one.
//
// It survives scene loads and is kept once: a copy arriving with a later load of its scene goes
// away at its first frame, leaving the first facade, its count and its banner as they were.
#pragma once

#include "frame/frame.h"

namespace sc {

class AdsNetworkId : public Behaviour {
public:
    static Ref<AdsNetworkId> Instance;

    static void describe(Schema<AdsNetworkId>& s) {
        // Instance is static and set by code only.
        s.field("loadCount", &AdsNetworkId::loadCount, Private);
        s.method("ShowBannerAdM", &AdsNetworkId::ShowBannerAdM, false);
        s.method("HideBannerM", &AdsNetworkId::HideBannerM);
        s.method("ShowInterstitialAdM", &AdsNetworkId::ShowInterstitialAdM);
        s.method("ShowSometimes", &AdsNetworkId::ShowSometimes);
    }

    void firstFrame() override;
    void HideBannerM();
    // Shows an interstitial if one is ready; the caller never waits for it.
    void ShowInterstitialAdM();
    // An interstitial on the first call and then on every fourth (1, 5, 9, ...).
    void ShowSometimes();

private:
    void ShowBannerAdM();

    // Counts down 4, 3, 2, 1 over the calls of ShowSometimes.
    int loadCount = 4;
};

}  // namespace sc
