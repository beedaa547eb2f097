/*
 * Applies SC_BEHAVIOUR to the shared probe in one source file, outside its header.
 */
#include "physics/physics_fixture.h"

namespace sc::test {
SC_BEHAVIOUR(PhysicsProbe);
}
