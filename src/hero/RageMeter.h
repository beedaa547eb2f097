// The hero's rage: every blow he throws fills the rage bar, and once it is full the rage button
// shows. Pressed, it lets his blows land heavy for a while: each punch and kick also switches on
// a heavy hit volume beside the ordinary one, so the giant takes a heavy blow on top of the
// ordinary one and passers-by are knocked down. The bar drains while the rage lasts.
//
// It sits on the hero beside PlayerScript and hears the same animation events of the punch and
// kick, so the heavy volumes are on exactly while the ordinary ones are.
#pragma once

#include "frame/frame.h"

namespace sc {

class RageMeter : public Behaviour {
public:
    Ref<Slider> rageSlider;         // the rage bar, 0 to 100
    Ref<GameObject> rageButton;     // shown once the bar is full
    Ref<GameObject> heavyPunch;     // hit volume tagged "HPunch", on while a raging punch lands
    Ref<GameObject> heavyKick;      // hit volume tagged "HKick", likewise for a kick
    float perBlow = 20;             // what each blow thrown adds to the bar
    float duration = 8;             // seconds of game time a rage lasts
    bool raging = false;
    float rage = 0;                 // how full the bar is, shown on `rageSlider`

    static constexpr float kFull = 100;

    static void describe(Schema<RageMeter>& s);

    void firstFrame() override;
    void everyFrame() override;

    // The hero's punch and kick animations' events.
    void CollisionOn();
    void CollisionOff();
    void CollisionOnK();
    void CollisionOffK();
    // The rage button; and the end of the rage, a delayed call.
    void Rage();
    void Calm();

private:
    void setLevel(float value);
    bool blowThrown(const Ref<GameObject>& heavy);  // whether it switched the heavy volume on
    // A heavy volume switched on by a swing and not yet put away.
    bool punchOut_ = false, kickOut_ = false;
};

}  // namespace sc
