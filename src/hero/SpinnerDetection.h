// A trigger volume around an enemy: a Spinner flying into it, while the enemy still lives,
// starts the slow-motion close-up.
#pragma once

#include "enemies/EnemyScript.h"
#include "frame/frame.h"

namespace sc {

class SpinnerDetection : public Behaviour {
public:
    Ref<GameObject> mainCam;      // hidden when the close-up starts
    Ref<GameObject> playerCam;    // the close-up camera, found by name
    Ref<EnemyScript> enemy;       // whose death ends the watch
    Ref<Camera> cam;

    static void describe(Schema<SpinnerDetection>& s) {
        s.field("mainCam", &SpinnerDetection::mainCam);
        s.field("playerCam", &SpinnerDetection::playerCam);
        s.field("enemy", &SpinnerDetection::enemy);
        s.field("cam", &SpinnerDetection::cam);
    }

    void triggerEntered(Collider& other) override;
};

}  // namespace sc
