// The detection volume of a gunman: the pursuit of a brawler, but within the attack distance
// it takes its shooting stance instead of punching; the shooting animation fires the gun.
#pragma once

#include "enemies/EnemyScript.h"
#include "enemies/GunShoot.h"
#include "enemies/NavFollow.h"
#include "frame/frame.h"

namespace sc {

class EnemyShoot : public Behaviour {
public:
    Ref<Animator> anim;            // receives "Run", "Shoot" and "Punch"
    Ref<NavAgent> nav;             // found on this object or a parent once enabled
    Ref<NavFollow> navFollow;      // found on this object or a parent once enabled
    Ref<Transform> enemy;          // the body that is measured from, turned and moved
    Ref<GameObject> player;        // the hero, looked up by tag on every frame
    float distance = 0;            // from `enemy` to the hero at the last pursuit step
    float distancemin = 1;         // attack distance
    Ref<EnemyScript> enemyScript;  // a dead enemy pursues nothing
    float random = 0;
    Ref<GunShoot> gunShoot;
    Ref<GameObject> playerCam;
    Ref<GameObject> mainCam;
    float speed = 10;              // running speed towards `captain`, units per second
    Ref<GameObject> captain;       // what the enemy runs straight at
    Ref<CharacterController> cc;   // the run happens only while this is on the ground

    static void describe(Schema<EnemyShoot>& s);
    void firstFrame() override;
    void everyFrame() override;
    void triggerStays(Collider& other) override;

    void punch();
    void Move();
};

}  // namespace sc
