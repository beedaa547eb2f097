// A camera inside the bus that keeps looking at one point of the scene.
#pragma once

#include "frame/frame.h"

namespace sc {

class Camerainsidebus : public Behaviour {
public:
    Ref<Transform> target;

    static void describe(Schema<Camerainsidebus>& s) { s.field("target", &Camerainsidebus::target); }

    // Without a target the camera keeps the way it faces.
    void everyFrame() override;
};

}  // namespace sc
