// The subsystems that announced themselves, in the order their files were initialised.
#include "host/core/subsystem.h"

namespace sc {

namespace host {
std::vector<SubsystemFactory>& factories() {
    static std::vector<SubsystemFactory> f;
    return f;
}
bool registerSubsystem(SubsystemFactory f) {
    factories().push_back(std::move(f));
    return true;
}
const std::vector<SubsystemFactory>& subsystemFactories() { return factories(); }
}  // namespace host

}  // namespace sc
