// Room ui: canvases, screen controls, touches and the key bindings. Uses frame/, core/, stores/
// (the bindings kept in the preferences) and, for now, engine/ (the running engine's input).
//
// Screen controls and touches: canvases laid out by anchors, presses on controls, and presses
// that miss every control becoming touches of the collider under the pointer.
//
// The screen is measured in pixels with 0,0 at the bottom left; the pointer is given in the
// same pixels. Headless runs use a 1280 x 720 screen, the default reference resolution, so a
// scripted pointer position is also a position on a default canvas.
#pragma once

#include <optional>
#include <vector>

#include "frame/components.h"
#include "frame/math.h"
#include "frame/object.h"
#include "host/core/subsystem.h"

namespace sc::host {

struct ScreenRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool contains(Vec3 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
};

// A control as drawn this frame: its object, its place on the screen and the canvas scale that
// turns reference pixels (font sizes) into screen pixels.
struct ControlView {
    GameObject* object = nullptr;
    const Canvas* canvas = nullptr;
    ScreenRect rect;
    float scale = 1;
};

// The on-screen joystick as laid out: its ring's centre and radius in screen pixels. Presses
// within `grabRadius()` of the centre steer.
struct StickPlace {
    Vec3 centre;
    float radius = 0;
    float grabRadius() const { return radius * 1.3f; }
    ScreenRect grabRect() const {
        const float g = grabRadius();
        return {centre.x - g, centre.y - g, centre.x + g, centre.y + g};
    }
};

// Whether a press on the object stops there: buttons, pointer bindings, sliders and visible images.
bool takesPresses(const GameObject& o);

// The advert banner's strip along the bottom of a screen of this size, in pixels.
ScreenRect bannerRect(float screenWidth, float screenHeight);

struct Ray {
    Vec3 origin, direction;
};

// The camera that draws the world: the switched-on camera of an active object with the highest
// depth (the first such in the scene on a tie), or nullptr.
Camera* renderingCamera(World& world);
// The ray from the camera through the screen point.
Ray pointerRay(const Camera& camera, Vec3 pointer, float screenWidth, float screenHeight);

class ScreenControls : public Subsystem {
public:
    static ScreenControls* current();

    void setScreenSize(float width, float height);
    float screenWidth() const { return width_; }
    float screenHeight() const { return height_; }

    // Where controls may go: the screen less the advert banner while it shows and, on very wide
    // or tall screens, the edges that phones give to notches and rounded corners.
    ScreenRect safeArea() const;
    // The scale of a canvas on this screen: reference pixels to screen pixels. The whole
    // reference rectangle always fits, so controls apart at the reference size stay apart.
    float scaleOf(const Canvas& canvas) const;
    // Where the joystick sits: the bottom-left corner of the safe area, sized like a control.
    StickPlace stick() const;
    // Whether the HUD is drawn for a keyboard, mouse or controller rather than for fingers: then
    // the controls that have keys fold into a compact row along the bottom right, each with its
    // key, and the on-screen stick is put away. A touch brings the phone's HUD back.
    bool compactHud() const;

    // Every control of every switched-on canvas, back to front (canvases by sort order, then
    // scene order). Controls on inactive objects are left out. Pointers are valid for this call's
    // frame only.
    std::vector<ControlView> layout(World& world) const;
    // The front-most control under the point that takes presses (buttons, pointer bindings,
    // sliders and visible images), or nullptr.
    GameObject* controlAt(World& world, Vec3 point) const;

    // Acting on a control or a touched object; presses from the pointer and scripted ones meet here.
    void click(World& world, GameObject& control);
    void pointerDown(World& world, GameObject& control);
    void pointerUp(World& world, GameObject& control);
    // Touches the object when it carries a switched-on collider; false when it does not.
    bool touchObject(World& world, GameObject& object);
    // Touches the collider seen through the rendering camera at the screen point, if any.
    bool touchAt(World& world, Vec3 point);

    void deliverInput(World& world) override;
    void sceneEnding(World& world) override { pressed_ = 0; }
    int order() const override { return 10; }

private:
    void deliverQueued(World& world);
    void deliverPointer(World& world);
    float width_ = 1280, height_ = 720;
    ObjectId pressed_ = 0;  // the control that took the last pointer press, until release
};

}  // namespace sc::host
