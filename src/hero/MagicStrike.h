// The reach of a magic effect: a trigger volume on the effect object, which in the levels meets
// the characters inside it as contacts. Every enemy it reaches while the effect is on dies by magic, through the enemy's own named method (`MagicDeath`),
// which the scene names here as it names any other binding.
#pragma once

#include <string>

#include "frame/frame.h"

namespace sc {

class MagicStrike : public Behaviour {
public:
    std::string targetTag = "Enemy";     // who the effect strikes
    std::string method = "MagicDeath";   // what it calls on each behaviour of the struck object

    static void describe(Schema<MagicStrike>& s) {
        s.field("targetTag", &MagicStrike::targetTag);
        s.field("method", &MagicStrike::method);
    }

    void triggerEntered(Collider& other) override;
    void contactBegins(const Contact& c) override;

private:
    void strike(GameObject& struck);
};

}  // namespace sc
