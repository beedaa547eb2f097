/*
 * Hands the followed object's current position to the NavAgent frame by frame, and idles while
 * either is absent.
 */
#include "enemies/CubeFollow.h"

namespace sc {

void CubeFollow::describe(Schema<CubeFollow>& s) {
    s.field("cube", &CubeFollow::cube);
    s.field("speed", &CubeFollow::speed);
}

void CubeFollow::everyFrame() {
    auto* agent = getComponent<NavAgent>();
    if (agent && cube) agent->setDestination(cube->transform().position());
}

SC_BEHAVIOUR(CubeFollow);

}  // namespace sc
