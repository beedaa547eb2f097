// The engine side of the effect packages: particle effects that finish, effect objects that
// switch themselves off, and minimap markers that leave the map at the end of the frame.
//
// Only components that are switched on are tracked; the lists drop what has gone.
#pragma once

#include <vector>

#include "frame/object.h"
#include "host/subsystem.h"

namespace sc {
class ParticleEffect;
class SelfDeactivate;
class MinimapMarker;
}  // namespace sc

namespace sc::platform {

class Effects : public host::Subsystem {
public:
    static Effects* current();

    void track(const ParticleEffect& effect);
    void track(const SelfDeactivate& effect);
    void removeLater(const MinimapMarker& marker);

    // Game time: slow motion slows effects down with everything else.
    void update(host::World& world, float dt) override;
    void lateUpdate(host::World& world, float dt) override;
    int order() const override { return 60; }

private:
    std::vector<ObjectId> particles_, selfDeactivating_, markers_;
};

}  // namespace sc::platform
