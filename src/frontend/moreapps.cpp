/*
 * Clicks, then opens the address held in moreAppLink.
 */
#include "frontend/moreapps.h"

#include "frontend/menu_steps.h"

namespace sc {

void moreapps::touched() {
    menu::buttonSound();
    app::openUrl(moreAppLink);
}

SC_BEHAVIOUR(moreapps);

}  // namespace sc
