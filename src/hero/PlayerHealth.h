// A second set of health fields for the hero that scenes carry; the hero's real health lives in
// PlayerScript, and nothing reads this one.
#pragma once

#include "frame/frame.h"

namespace sc {

class PlayerHealth : public Behaviour {
public:
    int startingHealth = 100;
    int currentHealth = 0;
    Ref<Slider> healthSlider;
    Ref<Image> DamageImage;
    float flashSpeed = 5;
    Color flashColor{1, 0, 0, 0.1f};
    bool damage = false;
    int amount = 5;

    static void describe(Schema<PlayerHealth>& s) {
        s.field("startingHealth", &PlayerHealth::startingHealth);
        s.field("currentHealth", &PlayerHealth::currentHealth);
        s.field("healthSlider", &PlayerHealth::healthSlider);
        s.field("DamageImage", &PlayerHealth::DamageImage);
        s.field("flashSpeed", &PlayerHealth::flashSpeed);
        s.field("flashColor", &PlayerHealth::flashColor);
        s.field("damage", &PlayerHealth::damage);
        s.field("amount", &PlayerHealth::amount);
    }

    void created() override { currentHealth = startingHealth; }
};

}  // namespace sc
