// A level's last mission point: the cut-away image goes with the cut-away, and completion
// switches on nothing further.
#pragma once

#include "missions/MissionPoint.h"

namespace sc {

class LastMissionScript : public MissionPoint {
public:
    LastMissionScript() : MissionPoint(Kind{true, false}) {}
    static void describe(Schema<LastMissionScript>& s) { describeShared(s); }
};

}  // namespace sc
