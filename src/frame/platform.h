// The outside packages that behaviours call, each behind a small interface of our own.
// The engine installs one implementation of each: the headless front end records what was
// asked so that tests can assert on it; the desktop front end also shows it.
#pragma once

#include <string>
#include <string_view>

namespace sc {

// The on-screen joystick: an axis by name, 0 while the stick is released.
class Joystick {
public:
    virtual ~Joystick() = default;
    virtual float axis(std::string_view name) const = 0;
};

enum class BannerPosition { Bottom, Top };
enum class BannerType { Smart, Standard };

// The advertising (mediation) service.
class AdsService {
public:
    virtual ~AdsService() = default;
    // May be called more than once.
    virtual void initialise() = 0;
    // Stays on screen over every scene until hidden; repeated requests are harmless.
    virtual void showBanner(BannerPosition position, BannerType type) = 0;
    virtual void hideBanner() = 0;
    // True only when an interstitial is loaded and can be shown at once.
    virtual bool interstitialReady() const = 0;
    // Shows it over the game and returns at once.
    virtual void showInterstitial() = 0;
};

// A store of typed values under text keys, kept in a file on the device.
class SaveStore {
public:
    virtual ~SaveStore() = default;
    virtual bool keyExists(std::string_view key) const = 0;
    virtual void saveBool(std::string_view key, bool value) = 0;
    virtual bool loadBool(std::string_view key, bool fallback) const = 0;
    virtual void saveInt(std::string_view key, int value) = 0;
    virtual int loadInt(std::string_view key, int fallback) const = 0;
    virtual void saveString(std::string_view key, std::string_view value) = 0;
    virtual std::string loadString(std::string_view key, std::string_view fallback) const = 0;
};

namespace platform {
Joystick& joystick();
AdsService& ads();
SaveStore& saveStore();
}  // namespace platform

}  // namespace sc
