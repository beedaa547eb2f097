// The feedback control: it clicks and does nothing more; the scene may keep an address on it.
#pragma once

#include <string>

#include "frame/frame.h"

namespace sc {

class feedback : public Behaviour {
public:
    std::string appRateLink;

    static void describe(Schema<feedback>& s) {
        s.field("appRateLink", &feedback::appRateLink);
        s.method("OnMouseDown", &feedback::OnMouseDown);
    }

    void touched() override;
    void OnMouseDown() { touched(); }
};

}  // namespace sc
