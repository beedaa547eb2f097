#include "missions/MissionPointScript.h"

namespace sc {

SC_BEHAVIOUR(MissionPointScript);

}  // namespace sc
