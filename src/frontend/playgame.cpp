/*
 * Resets the time scale on the first frame; a touch leads to the promotion screen, OnMouseDown2 to
 * the main menu.
 */
#include "frontend/playgame.h"

#include "frontend/menu_steps.h"

namespace sc {

void playgame::firstFrame() {
    time::setScale(1);
}

void playgame::touched() {
    menu::buttonSound();
    scene::load(scenes::GamePromo);
}

void playgame::OnMouseDown2() {
    scene::load(scenes::MainMenu);
}

SC_BEHAVIOUR(playgame);

}  // namespace sc
