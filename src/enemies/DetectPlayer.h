// The detection volume of a brawler: while the hero stays inside, the enemy runs at its captain
// and faces the hero; within the attack distance it throws punches.
#pragma once

#include "enemies/EnemyScript.h"
#include "enemies/NavFollow.h"
#include "frame/frame.h"

namespace sc {

class DetectPlayer : public Behaviour {
public:
    Ref<Animator> anim;            // receives "Run", "Shoot" and "Punch"
    Ref<NavAgent> nav;
    Ref<NavFollow> navFollow;
    Ref<Transform> enemy;          // the body that is measured from, turned and moved
    Ref<GameObject> player;        // the hero, looked up by tag on every frame
    float distance = 0;            // from `enemy` to the hero at the last pursuit step
    float distancemin = 1;         // attack distance
    Ref<EnemyScript> enemyScript;  // a dead enemy pursues nothing
    float random = 0;
    float speed = 10;              // running speed towards `captain`, units per second
    Ref<GameObject> captain;       // what the enemy runs straight at
    Ref<CharacterController> cc;   // the run happens only while this is on the ground

    static void describe(Schema<DetectPlayer>& s);
    void everyFrame() override;
    void triggerStays(Collider& other) override;

    void punch();
    void Move();
};

}  // namespace sc
