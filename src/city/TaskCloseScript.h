// Lets the player dismiss a task panel: a button calls `close` and the panel is hidden. Showing
// it again is the business of whatever displays the task.
#pragma once

#include "frame/frame.h"

namespace sc {

class TaskCloseScript : public Behaviour {
public:
    Ref<GameObject> image;

    static void describe(Schema<TaskCloseScript>& s) {
        s.field("image", &TaskCloseScript::image);
        s.method("close", &TaskCloseScript::close);
    }

    void close();
};

}  // namespace sc
