// Stand-in definitions of engine-side component operations, so that everything links while the
// real subsystems are being built. Each section goes away when its subsystem defines them.
#include <map>
#include <string>

#include "frame/components.h"
#include "frame/services.h"

namespace sc {

// ---- physics section (replaced by the physics subsystem)
Collider::~Collider() = default;
void Collider::onLiveChanged(bool) {}
void Collider::onDestroyed() {}
namespace {
std::map<const RigidBody*, Vec3>& stubVelocities() {
    static std::map<const RigidBody*, Vec3> v;
    return v;
}
}  // namespace
void RigidBody::addForce(Vec3 f) { stubVelocities()[this] += f * (time::fixedStep() / (mass > 0 ? mass : 1)); }
Vec3 RigidBody::velocity() const {
    auto it = stubVelocities().find(this);
    return it == stubVelocities().end() ? Vec3{} : it->second;
}
void RigidBody::setVelocity(Vec3 v) { stubVelocities()[this] = v; }
void RigidBody::onLiveChanged(bool) {}
bool CharacterController::simpleMove(Vec3 v) {
    transform().translateWorld(Vec3{v.x, 0, v.z} * time::deltaTime());
    grounded_ = true;
    return true;
}
void CharacterController::move(Vec3 m) { transform().translateWorld(m); }
namespace physics {
std::optional<RaycastHit> raycast(Vec3, Vec3, float, std::optional<LayerMask>) { return std::nullopt; }
LayerMask layerMask(std::initializer_list<std::string_view>) { return 0; }
int layerNumber(std::string_view) { return -1; }
const std::string& layerName(int) {
    static const std::string none;
    return none;
}
}  // namespace physics
// ---- end of physics section




}  // namespace sc
