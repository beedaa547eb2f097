// Drops bombs at random points of a rectangle centred on this object, at random intervals,
// for as long as the object is active.
#pragma once

#include "frame/frame.h"

namespace sc {

class Bombardment : public Behaviour {
public:
    TemplateRef shell;
    // Extents of the drop area along world X and world Z, whatever way this object faces.
    float width = 0;
    float depth = 0;
    // The fixed part of the interval between drops; up to 1.25 s more is drawn each time.
    float rate = 0.5f;
    // Game time after which the next bomb falls.
    float nextLaunch = 0;

    static void describe(Schema<Bombardment>& s) {
        s.field("shell", &Bombardment::shell);
        s.field("width", &Bombardment::width);
        s.field("depth", &Bombardment::depth);
        s.field("rate", &Bombardment::rate);
        s.field("nextLaunch", &Bombardment::nextLaunch, Private);
        s.method("FireShell", &Bombardment::FireShell);
    }

    void everyFrame() override;
    void FireShell();
};

}  // namespace sc
