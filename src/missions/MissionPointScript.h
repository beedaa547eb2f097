// A mission point in the middle of a level: its completion also switches on Civi2 and Capsule,
// and the cut-away image stays up after the cut-away ends.
#pragma once

#include "missions/MissionPoint.h"

namespace sc {

class MissionPointScript : public MissionPoint {
public:
    MissionPointScript() : MissionPoint(Kind{false, true}) {}
    static void describe(Schema<MissionPointScript>& s) { describeShared(s); }
};

}  // namespace sc
