// The privacy-consent panel: asks until consent is given once; declining ends the game.
#pragma once

#include <string>

#include "frame/frame.h"

namespace sc {

class PrivacyPol : public Behaviour {
public:
    // The address of the privacy terms; an empty one is handed on unchanged.
    std::string privacyLink;
    // The consent panel.
    Ref<GameObject> privacyPanl;

    static void describe(Schema<PrivacyPol>& s) {
        s.field("privacyLink", &PrivacyPol::privacyLink);
        s.field("privacyPanl", &PrivacyPol::privacyPanl);
        s.method("GoToLink", &PrivacyPol::GoToLink);
        s.method("YesYoPrivacy", &PrivacyPol::YesYoPrivacy);
        s.method("NoYoPrivacy", &PrivacyPol::NoYoPrivacy);
    }

    void created() override;
    void GoToLink();
    void YesYoPrivacy();
    void NoYoPrivacy();
};

}  // namespace sc
