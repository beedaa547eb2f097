#include "missions/LastMissionScript.h"

namespace sc {

SC_BEHAVIOUR(LastMissionScript);

}  // namespace sc
