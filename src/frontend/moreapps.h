// Opens the page of the studio's other games.
#pragma once

#include <string>

#include "frame/frame.h"

namespace sc {

class moreapps : public Behaviour {
public:
    // Set by the scene; an empty address is handed on unchanged.
    std::string moreAppLink;

    static void describe(Schema<moreapps>& s) {
        s.field("moreAppLink", &moreapps::moreAppLink);
        s.method("OnMouseDown", &moreapps::OnMouseDown);
    }

    void touched() override;
    void OnMouseDown() { touched(); }
};

}  // namespace sc
