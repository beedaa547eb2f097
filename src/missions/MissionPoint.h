// What the two kinds of mission point share: the hero walks in, the view cuts away to a second
// camera for 4 s, the waiting enemies are switched on, and once no active "Surrender" marker is
// left anywhere in the scene the completion object shows from 2 to 4 s later and the point
// removes itself. Completion ends nothing else; the level is won through GameManager.
//
// MissionPointScript and LastMissionScript differ in two steps only, chosen by the flags below.
#pragma once

#include <vector>

#include "frame/frame.h"

namespace sc {

class MissionPoint : public Behaviour {
public:
    Ref<GameObject> mainCam;               // the main camera's object
    Ref<GameObject> npcCam;                // the cut-away camera's object
    std::vector<Ref<GameObject>> enemies;  // switched on, in order, when the cut-away ends
    Ref<GameObject> Image;                 // shown during the cut-away
    int enemyCount = 3;                    // stands in for the count until counting starts
    Ref<GameObject> youWin;                // the completion object
    bool Check = false;                    // counting the markers, once the enemies are awake
    Ref<GameObject> Civi;                  // carries the minimap marker removed at completion
    Ref<GameObject> Civi2;                 // switched on at completion (MissionPointScript)
    Ref<GameObject> Capsule;               // as Civi2

    void triggerEntered(Collider& other) override;
    void everyFrame() override;

    // Ends the cut-away and wakes the enemies.
    void enemyActivate();
    void Win();
    void Destroy();
    // The cut-away views alone; nothing in the game calls it, a scene may.
    void cam();

protected:
    struct Kind {
        bool hidesImageOnReturn;
        bool wakesExtras;  // Civi2 and Capsule
    };
    explicit MissionPoint(Kind kind) : kind_(kind) {}

    // The shared field list and methods, in declaration order, for each concrete class.
    template <class D>
    static void describeShared(Schema<D>& s) {
        s.template field<Ref<GameObject>>("mainCam", &D::mainCam);
        s.template field<Ref<GameObject>>("npcCam", &D::npcCam);
        s.template field<std::vector<Ref<GameObject>>>("enemies", &D::enemies);
        s.template field<Ref<GameObject>>("Image", &D::Image);
        s.template field<int>("enemyCount", &D::enemyCount);
        s.template field<Ref<GameObject>>("youWin", &D::youWin);
        s.template field<bool>("Check", &D::Check);
        s.template field<Ref<GameObject>>("Civi", &D::Civi);
        s.template field<Ref<GameObject>>("Civi2", &D::Civi2);
        s.template field<Ref<GameObject>>("Capsule", &D::Capsule);
        s.method("enemyActivate", &D::enemyActivate);
        s.method("Win", &D::Win);
        s.method("Destroy", &D::Destroy);
        s.method("cam", &D::cam);
    }

private:
    void beginCompletion();

    Kind kind_;
    bool completing_ = false;
};

}  // namespace sc
