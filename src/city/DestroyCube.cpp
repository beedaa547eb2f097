/*
 * A tagged contact plays a positional sound, then removes the object; other contacts return early.
 */
#include "city/DestroyCube.h"

namespace sc {

void DestroyCube::contactBegins(const Contact& c) {
    if (!c.other || !c.other->compareTag(tags::Spinner)) return;
    audio::playAt("crate_break", transform().position());
    scene::destroy(&gameObject());
}

SC_BEHAVIOUR(DestroyCube);

}  // namespace sc
