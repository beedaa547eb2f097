// An ordinary enemy fighter: its health, the blows and Spinners that meet it, its death, and the
// punch volume and projectile gun that its animations drive by name.
//
// A dead enemy stays in the scene in its death pose; only its "Surrender" marker stops counting
// towards the level's win. Many fields are read by nothing here: scenes bind them by name, so
// they keep their place in the list.
#pragma once

#include "frame/frame.h"

namespace sc {

class PlayerScript;
class HumanScript;

class EnemyScript : public Behaviour {
public:
    // A ray as the gun fields keep it: where it starts and which way it points.
    struct Ray {
        Vec3 origin{};
        Vec3 direction{};
    };

    Ref<RigidBody> rigi;           // takes every knock-back; own body once enabled
    Ref<Animator> anim;            // own controller once enabled
    Ref<Transform> target;         // its forward pushes an enemy that runs out of health
    float forceImpact = 100;       // size of every knock-back
    Ref<Collider> child;
    DiraAnimationStates heroStates = DiraAnimationStates::Idle;
    HumanAnimationStates humanStates = HumanAnimationStates::Idle;
    Ref<Animator> diraAnim;
    Ref<PlayerScript> player;
    Ref<GameObject> character;     // the hero: its forward pushes blows, Spinners and magic
    Ref<Animator> humanAnim;
    Ref<HumanScript> human;
    Ref<GameObject> humanCharacter;
    Ref<GameObject> Punch;         // punch hit volume, switched by the punch animation
    Ref<GameObject> kick;
    bool death = false;            // set by every death, never cleared
    bool walk = true;
    Ref<GameObject> Surrender;     // counts towards the level's win while active
    float distance = 0;
    float enemySpeed = 50;
    float distancemin = 0.4f;
    float random = 0;
    bool die = false;              // minimap removal "at once"; nothing sets it
    float EnemyHealth = 0;         // reset to startingHealth on creation
    float startingHealth = 200;
    float playerHit = 10;          // health taken by each heavy blow
    Ref<GameObject> Camerax;       // this enemy's death camera
    Ref<GameObject> MainCam;
    Ref<GameObject> playerCam;     // the Spinner close-up camera, found by name at a Spinner death
    int damagePerShot = 1;
    float timer = 0;
    Ray shootRay;
    RaycastHit shootHit;
    int shootableMask = 0;
    Ref<LineRenderer> gunLine;
    float effectsDisplayTime = 0.2f;
    Ref<Light> gunLight;           // muzzle light
    Ref<ParticleEffect> gunParticles;  // muzzle flash
    Ref<AudioSource> gunAudio;
    float range = 100;
    Ref<Transform> shootingPoint;
    TemplateRef bullet;
    Ref<GameObject> bulletShooter; // muzzle: where bullets appear and which way they fly
    float shootSpeed = 0;          // size of the launching force
    Ref<GameObject> Cube;          // hidden by a Spinner death

    static void describe(Schema<EnemyScript>& s);

    void created() override;
    void firstFrame() override;
    void contactBegins(const Contact& c) override;
    void triggerEntered(Collider& other) override;

    // Takes `amount` off the health and starts the death when none is left.
    void enemyDie(float amount);

    // Called by name: scene bindings, animation events, delayed calls.
    void MagicDeath();
    void disable();
    void EnemyAttack();
    void EnemyAttackOff();
    void Shoot();
    void FinalShoot();
    void DisableEffects();

private:
    void spinnerStrike();
    void fall();
    void push(Vec3 force);
    void pushAlongHero();
    void removeMarker();
    void switchOffSurrender();
};

}  // namespace sc
