// Room platform: our stand-ins for outside packages. Uses frame/, core/, physics/ and navigation/
// (the terrain's ground) and, for now, engine/.
//
// The engine side of the effect packages: particle effects that finish, and effect objects that
// switch themselves off.
//
// Only components that are switched on are tracked; the lists drop what has gone.
#pragma once

#include <vector>

#include "frame/object.h"
#include "host/core/subsystem.h"

namespace sc {
class ParticleEffect;
class SelfDeactivate;
}  // namespace sc

namespace sc::platform {

class Effects : public host::Subsystem {
public:
    static Effects* current();

    void track(const ParticleEffect& effect);
    void track(const SelfDeactivate& effect);

    // Game time: slow motion slows effects down with everything else.
    void update(host::World& world, float dt) override;
    int order() const override { return 60; }

private:
    std::vector<ObjectId> particles_, selfDeactivating_;
};

}  // namespace sc::platform
