/*
 * Destroys its own object, not the Spinner, when the two touch.
 */
#include "city/DestroyCube.h"

namespace sc {

void DestroyCube::contactBegins(const Contact& c) {
    if (c.other && c.other->compareTag(tags::Spinner)) scene::destroy(&gameObject());
}

SC_BEHAVIOUR(DestroyCube);

}  // namespace sc
