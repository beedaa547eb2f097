#include "hero/SpinnerScript.h"

namespace sc {

void SpinnerScript::firstFrame() {
    par = getComponent<ParticleEffect>();
    invoke(calls::destroy, 3.0f);
}

// Every strike asks again; the first call to come due takes the Spinner away.
void SpinnerScript::contactBegins(const Contact&) {
    if (par) par->play();
    invoke(calls::destroy, 0.5f);
}

void SpinnerScript::destroy() { scene::destroy(&gameObject()); }

void SpinnerScript::cam() {
    if (MainCamera) MainCamera->setActive(true);
}

SC_BEHAVIOUR(SpinnerScript);

}  // namespace sc
