#include "hero/EffectsCollection.h"

namespace sc {

SC_BEHAVIOUR(EffectsCollection);

}  // namespace sc
