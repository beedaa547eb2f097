// The giant's detection volume: while the hero stays inside, the giant walks after him on its
// navigation agent; within the attack distance it stands still and punches.
#pragma once

#include "enemies/DiraEnemyScript.h"
#include "enemies/NavFollow.h"
#include "frame/frame.h"

namespace sc {

class DiraDetectScript : public Behaviour {
public:
    Ref<Animator> anim;                // on this object or a parent, once enabled
    Ref<NavAgent> nav;                 // on this object or a parent, once enabled
    Ref<NavFollow> navFollow;          // on this object or a parent, once enabled
    Ref<Transform> enemy;              // the giant's body: measured from and turned
    Ref<GameObject> player;            // the hero, looked up by tag on every frame
    float distance = 0;                // from `enemy` to the hero at the last pursuit step
    float distancemin = 1;             // attack distance
    Ref<DiraEnemyScript> enemyScript;  // on this object or a parent, once enabled
    float random = 0;

    static void describe(Schema<DiraDetectScript>& s);
    void firstFrame() override;
    void everyFrame() override;
    void triggerStays(Collider& other) override;

    void punch();

private:
    bool giantDead() const { return enemyScript && enemyScript->death; }
    void setWalking(bool on);
};

}  // namespace sc
