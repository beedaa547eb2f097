// Keyboard and controller focus on every screen: one control at a time has the focus, shown by
// a ring; the arrows, the D-pad and the left stick move it to the nearest control that way, Tab
// (Shift+Tab) to the next (previous) in screen order, and Return, Space and A press it. B goes
// back, like the back key.
//
// Only controls that no key of their own presses take part: the HUD's buttons have their keys,
// so during play nothing has the focus and the arrows, Space and A steer and jump as always. As
// soon as anything else can be pressed (a menu, the task panel, the pause menu, a dialog in
// front), the focus is there and the keys it uses go to it alone. A control covered by a dialog
// is left out, as a tap would miss it; when controls appear that were not there before (a panel
// opened), the first of them in screen order takes the focus.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frame/object.h"
#include "host/core/subsystem.h"
#include "host/ui/ui.h"

namespace sc::host {

class Focus : public Subsystem {
public:
    static Focus* current();

    // Whether something can take the focus now (as of this frame's input).
    bool active() const { return !order_.empty(); }
    // The control with the focus, or 0.
    ObjectId focused() const { return focused_; }
    // The ring shows only to a player using keys or a controller.
    bool ringShown() const;
    // Whether this key (or pad button) works the focus now rather than its usual action. The
    // keys that move it are taken only where there is more than one control to move between.
    bool takes(std::string_view key) const;
    // B on a controller goes back while the focus is on a screen.
    bool backHeld() const;

    // The focusable controls of this frame, in screen order (top to bottom, then left to right).
    std::vector<ControlView> focusable(World& world) const;
    // Screen order of any set of laid-out controls.
    static void sortInScreenOrder(std::vector<ControlView>& views);

    void deliverInput(World& world) override;
    void sceneEnding(World&) override;
    int order() const override { return 4; }  // before the bindings, which leave its keys alone

private:
    void refresh(World& world);
    void move(World& world, float dx, float dy);
    void step(int by);
    void press(World& world);
    bool edge(std::string_view key);
    std::vector<ControlView> views_;  // this frame's focusable controls, for moving between them
    std::vector<ObjectId> order_;     // the same, by id
    std::vector<ObjectId> known_;     // last refresh's, to find controls newly shown
    ObjectId focused_ = 0;
    std::vector<std::string> wasHeld_;  // focus keys held last frame
    int stickWas_[2] = {0, 0};          // the left stick's direction last frame, per axis
};

}  // namespace sc::host
