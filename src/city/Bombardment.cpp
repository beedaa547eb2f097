#include "city/Bombardment.h"

namespace sc {

void Bombardment::everyFrame() {
    // Game time, so a paused game (time scale 0) drops nothing.
    const float now = time::now();
    if (!(now > nextLaunch)) return;
    nextLaunch = now + rate + random::range(0.0f, 1.25f);
    FireShell();
}

void Bombardment::FireShell() {
    // Both draws happen even without a template, so the random sequence does not depend on it.
    const float x = random::range(-width * 0.5f, width * 0.5f);
    const float z = random::range(-depth * 0.5f, depth * 0.5f);
    // World axes, not this object's: a turned bombardment still covers the same rectangle.
    const Vec3 position = transform().position() + Vec3::right() * x + Vec3::forward() * z;
    if (shell) scene::clone(shell, position, transform().rotation());
}

SC_BEHAVIOUR(Bombardment);

}  // namespace sc
