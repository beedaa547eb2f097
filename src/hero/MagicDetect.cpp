#include "hero/MagicDetect.h"

namespace sc {

SC_BEHAVIOUR(MagicDetect);

}  // namespace sc
