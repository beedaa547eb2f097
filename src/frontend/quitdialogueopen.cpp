#include "frontend/quitdialogueopen.h"

#include "frontend/menu_steps.h"

namespace sc {

void quitdialogueopen::everyFrame() {
    // A pause carried over from a level (leaving it through its dialog keeps it) ends here.
    audio::setListenerPaused(false);
    auto* dialog = exitdialoguebox.get();
    if (!dialog || dialog->activeSelf() || !input::keyHeld(inputs::KeyEscape)) return;
    menu::buttonSound();
    dialog->setActive(true);
}

SC_BEHAVIOUR(quitdialogueopen);

}  // namespace sc
