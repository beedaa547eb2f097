/*
 * Moves a camera by pointer drags: presses set one shared origin, flags say which buttons are
 * still held, and the distance from that origin sets the size of each frame's step.
 */
#include "hero/RotateCamera.h"

namespace sc {

Vec3 RotateCamera::drag() const {
    Vec3 d = input::pointerPosition() - mouseOrigin;
    return {d.x / kViewWidth, d.y / kViewHeight, d.z};
}

void RotateCamera::everyFrame() {
    // Each press takes the origin anew, so a second button restarts the first one's drag too.
    if (input::pointerPressed(0)) {
        mouseOrigin = input::pointerPosition();
        isRotating = true;
    }
    if (input::pointerPressed(1)) {
        mouseOrigin = input::pointerPosition();
        isPanning = true;
    }
    if (input::pointerPressed(2)) {
        mouseOrigin = input::pointerPosition();
        isZooming = true;
    }
    if (!input::pointerHeld(0)) isRotating = false;
    if (!input::pointerHeld(1)) isPanning = false;
    if (!input::pointerHeld(2)) isZooming = false;

    Transform& t = transform();
    if (isRotating) {
        Vec3 d = drag();
        // Pitch turns about the rig's own right axis but yaw about the fixed up axis, so a
        // sideways drag adds no roll. Half a view of drag at a speed of 4 gives 2 degrees a frame.
        t.rotateAround(t.position(), t.right(), d.y * turnSpeed);
        t.rotateAround(t.position(), Vec3::up(), -d.x * turnSpeed);
    }
    if (isPanning) {
        Vec3 d = drag();
        t.translate({d.x * panSpeed, d.y * panSpeed, 0});
    }
    if (isZooming) {
        Vec3 d = drag();
        t.translateWorld(t.forward() * (d.y * zoomSpeed));
    }
    if (const float notches = input::zoom(); notches != 0)
        t.translateWorld(t.forward() * (notches * kNotchDrag * zoomSpeed));
}

SC_BEHAVIOUR(RotateCamera);

}  // namespace sc
