// An engine service with state of its own (physics, animation, navigation, sound, screen
// controls). The world calls these hooks at fixed points of the frame loop.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace sc::host {

class World;

class Subsystem {
public:
    virtual ~Subsystem() = default;
    // A scene's objects have been built and activated (created events sent).
    virtual void sceneStarted(World&) {}
    // The running scene is about to be torn down.
    virtual void sceneEnding(World&) {}
    // One fixed physics step of `step` game seconds, after the physics-step handlers; trigger
    // and contact events of the step are delivered from here.
    virtual void physicsStep(World&, float /*step*/) {}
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
