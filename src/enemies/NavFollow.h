// Keeps the navigation agent of its object heading for the hero, re-targeted on every frame so
// the path follows him wherever he goes.
#pragma once

#include "frame/frame.h"

namespace sc {

class NavFollow : public Behaviour {
public:
    Ref<GameObject> Player;  // the hero, looked up by tag on every frame

    static void describe(Schema<NavFollow>& s);
    void everyFrame() override;
};

}  // namespace sc
