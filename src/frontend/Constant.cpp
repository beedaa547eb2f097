#include "frontend/Constant.h"

namespace sc {

SC_BEHAVIOUR(Constant);

}  // namespace sc
