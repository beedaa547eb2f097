#include "meta/AdsNetworkId.h"

namespace sc {

Ref<AdsNetworkId> AdsNetworkId::Instance;

void AdsNetworkId::firstFrame() {
    // One facade serves the whole run. Its scene comes round again (every visit to the main
    // menu) with a copy of it, which goes away before it asks for anything: otherwise each visit
    // kept one more object for good and started the adverts once more.
    if (Instance.present() && Instance.get() != this) {
        scene::destroy(&gameObject());
        return;
    }
    Instance = this;
    scene::keepAcrossLoads(&gameObject());
    platform::ads().initialise();
    ShowBannerAdM();
}

void AdsNetworkId::ShowBannerAdM() {
    platform::ads().showBanner(BannerPosition::Bottom, BannerType::Smart);
}

void AdsNetworkId::HideBannerM() {
    platform::ads().hideBanner();
}

void AdsNetworkId::ShowInterstitialAdM() {
    AdsService& ads = platform::ads();
    if (ads.interstitialReady()) {
        ads.showInterstitial();
        app::log("ads has showed");
    } else {
        app::log("ads Is not aviable");
    }
}

void AdsNetworkId::ShowSometimes() {
    const int c = loadCount;
    // Four calls take it 4, 3, 2, 1, 0, and the 0 becomes 4 again at once. It must start at 1 or
    // more: from 0 it steps to -1 and misses that reset.
    loadCount = c - 1;
    if (c == 4) {
        ShowInterstitialAdM();
        return;
    }
    // A slot without a ready interstitial still counts: that chance is simply lost.
    if (c - 1 == 0) loadCount = 4;
}

SC_BEHAVIOUR(AdsNetworkId);

}  // namespace sc
