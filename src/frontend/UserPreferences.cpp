/*
 * Builds the rating link from this game's own package name.
 */
#include "frontend/UserPreferences.h"

namespace sc {

std::string UserPreferences::rateUsLink() {
    return app::storePage(kOwnPackage);
}

SC_BEHAVIOUR(UserPreferences);

}  // namespace sc
