// Settings of this build of the game: where players rate it.
#pragma once

#include <string>

#include "frame/frame.h"

namespace sc {

class UserPreferences : public Behaviour {
public:
    // This game's own details page in the app store, on the store host the build is set up for.
    static std::string rateUsLink();
    static constexpr const char* kOwnPackage = "com.spinnercity.game";

    static void describe(Schema<UserPreferences>&) {}
};

}  // namespace sc
