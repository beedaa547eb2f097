/*
 * Looks the hero up anew each frame; while none is found, the agent is given no new destination.
 */
#include "enemies/NavFollow.h"

namespace sc {

void NavFollow::describe(Schema<NavFollow>& s) { s.field("Player", &NavFollow::Player, Private); }

void NavFollow::everyFrame() {
    Player = scene::findWithTag(tags::Player);
    auto* agent = getComponent<NavAgent>();
    if (agent && Player) agent->setDestination(Player->transform().position());
}

SC_BEHAVIOUR(NavFollow);

}  // namespace sc
