// Room render: the OpenGL renderer, beside the desktop shell. Reads the world through core/ and
// engine/ and the laid-out screen through ui/, and never changes either; it still reads two of
// the game's own classes (the hero's damage flash, the giant's gauge).
//
// The window's picture: the world through the rendering camera (shapes in their own colours,
// lines, effects, craters), then the canvases, the minimap, the vignette and the adverts.
#pragma once

#include "render/gl_api.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "frame/math.h"
#include "render/gl.h"

namespace sc::host {
class Engine;
}

namespace sc::render {

class ScreenPass;
class WorldPass;

class Renderer {
public:
    // Reads the files the window needs (the font) from the content folder.
    explicit Renderer(const std::string& contentDir);
    ~Renderer();
    bool ready() const { return ready_; }
    const std::string& error() const { return error_; }

    // The 3D half of the picture, for its quality settings and counts.
    WorldPass& worldPass() { return *worldPass_; }
    // Draws one frame at the drawable size in pixels.
    void draw(host::Engine& engine, int width, int height);
    // The advert overlay covers the game until it times out or is tapped.
    void showInterstitial(double untilRealTime) { interstitialUntil_ = untilRealTime; }
    bool interstitialShown(double now) const { return now < interstitialUntil_; }
    void closeInterstitial() { interstitialUntil_ = 0; }
    // The on-screen joystick over the picture; `knob` is the stick's offset in [-1, 1].
    void drawStick(Vec3 centre, float radius, Vec3 knob, int width, int height);

private:
    void drawWorld(host::Engine& engine, int width, int height);

    bool ready_ = false;
    std::string error_;
    std::unique_ptr<ScreenPass> screen_;
    std::unique_ptr<WorldPass> worldPass_;  // the 3D picture (world_pass.h)
    double interstitialUntil_ = 0;
};

}  // namespace sc::render
