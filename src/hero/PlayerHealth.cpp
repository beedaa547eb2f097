#include "hero/PlayerHealth.h"

namespace sc {

SC_BEHAVIOUR(PlayerHealth);

}  // namespace sc
