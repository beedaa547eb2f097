// An engine service with state of its own (physics, animation, navigation, sound, screen
// controls). The world calls these hooks at fixed points of the frame loop.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <vector>

namespace sc::host {

class World;

class Subsystem {
public:
    virtual ~Subsystem() = default;
    // Work that needs only the scene's description (a navigation mesh from its static
    // colliders). Runs on the loading thread for background loads, so it must not touch the world.
    // `scene` is the parsed scene file (an nlohmann::json); the result comes back to sceneStarted.
    virtual std::any prepareScene(const void* /*scene json*/) { return {}; }
    // A scene's objects have been built and activated (created events sent).
    virtual void sceneStarted(World&, std::any& /*prepared*/) {}
    // The running scene is about to be torn down.
    virtual void sceneEnding(World&) {}
    // One fixed physics step of `step` game seconds, after the physics-step handlers; trigger
    // and contact events of the step are delivered from here.
    virtual void physicsStep(World&, float /*step*/) {}
    // Around the every-frame handlers: work they ask for may be gathered and done at the end.
    virtual void everyFrameBegins(World&) {}
    virtual void everyFrameEnds(World&) {}
    // Input for this frame: touches, clicks, button presses, pointer down and up.
    virtual void deliverInput(World&) {}
    // After every-frame handlers, delayed calls and routines: animation, navigation.
    virtual void update(World&, float /*dt*/) {}
    // After the after-frame handlers, before destructions.
    virtual void lateUpdate(World&, float /*dt*/) {}
    // Lower runs first within each hook.
    virtual int order() const { return 0; }
};

// Subsystems announce themselves from their own source files:
//   static const bool reg = sc::host::registerSubsystem([] { return std::make_unique<Physics>(); });
using SubsystemFactory = std::function<std::unique_ptr<Subsystem>()>;
bool registerSubsystem(SubsystemFactory f);
const std::vector<SubsystemFactory>& subsystemFactories();

}  // namespace sc::host
