// A free camera rig on the pointer's three buttons: drag with the first to turn, the second to
// pan, the third to move forward and back. The drag is measured from where the button went
// down, so holding still keeps the rig turning or moving; the amounts are per frame and go on
// while the game is paused. The mouse wheel and a pinch move it forward and back too, for those
// without a third button: a notch as far as a frame of a third-button drag a quarter of the
// view's height.
#pragma once

#include "frame/frame.h"

namespace sc {

class RotateCamera : public Behaviour {
public:
    float turnSpeed = 4;    // degrees per frame for a drag of one full view
    float panSpeed = 4;     // units per frame for a drag of one full view
    float zoomSpeed = 4;    // units per frame for a vertical drag of one full view height
    Vec3 mouseOrigin{};     // pointer position when the last button went down
    bool isPanning = false;
    bool isRotating = false;
    bool isZooming = false;

    // The view the pointer moves over, in the pointer's reference-resolution pixels.
    static constexpr float kViewWidth = 1280;
    static constexpr float kViewHeight = 720;
    // The third-button drag, as a fraction of the view's height, that one zoom notch stands for.
    static constexpr float kNotchDrag = 0.25f;

    static void describe(Schema<RotateCamera>& s) {
        s.field("turnSpeed", &RotateCamera::turnSpeed);
        s.field("panSpeed", &RotateCamera::panSpeed);
        s.field("zoomSpeed", &RotateCamera::zoomSpeed);
        s.field("mouseOrigin", &RotateCamera::mouseOrigin, Private);
        s.field("isPanning", &RotateCamera::isPanning, Private);
        s.field("isRotating", &RotateCamera::isRotating, Private);
        s.field("isZooming", &RotateCamera::isZooming, Private);
    }

    void everyFrame() override;

private:
    // The drag from the press point as a fraction of the view.
    Vec3 drag() const;
};

}  // namespace sc
