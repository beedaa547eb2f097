// Keeps the navigation agent of its object heading for a given object, on every frame.
#pragma once

#include "frame/frame.h"

namespace sc {

class CubeFollow : public Behaviour {
public:
    Ref<GameObject> cube;  // what to follow
    float speed = 50;      // the agent's own settings set the pace; kept for the scenes

    static void describe(Schema<CubeFollow>& s);
    void everyFrame() override;
};

}  // namespace sc
