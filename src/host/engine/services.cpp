// The engine services behaviours call, each acting on the running engine and world.
#include "frame/services.h"

#include <set>
#include <sstream>

#include "frame/platform.h"
#include "host/scene/content.h"
#include "host/engine/engine.h"
#include "host/core/json_read.h"
#include "host/stores/stores.h"

namespace sc {

namespace {
// Looks the world up afresh on each call, so nothing in these services keeps a reference from one
// engine to the next.
host::World& world() { return host::Engine::current().world(); }
host::Engine& engine() { return host::Engine::current(); }
}  // namespace

namespace time {
float deltaTime() { return world().deltaTime(); }
// The clock is narrowed to float, so long runs lose resolution: past 65536 seconds neighbouring
// values lie 1/128 s apart. Time small intervals by summing deltaTime rather than subtracting two
// results.
float now() { return static_cast<float>(world().now()); }
float scale() { return world().timeScale(); }
void setScale(float s) { world().setTimeScale(s); }
// Goes through the world pointer rather than world(), so it may be asked with no world running; it
// then answers 0.02, which is 50 steps a second.
float fixedStep() {
    auto* w = host::World::current();
    return w ? w->fixedStep() : 0.02f;
}
long frameCount() { return world().frameCount(); }
}  // namespace time

namespace scene {
GameObject* findByName(std::string_view name) { return world().findByName(name); }
GameObject* findWithTag(std::string_view tag) { return world().findWithTag(tag); }
std::size_t countWithTag(std::string_view tag) { return world().countWithTag(tag); }
std::vector<GameObject*> findAllWithTag(std::string_view tag) { return world().findAllWithTag(tag); }
GameObject* findByPath(std::string_view path) { return world().findByPath(path); }

GameObject* clone(const TemplateRef& tmpl, Vec3 position, Quat rotation) {
    // The cast gives null both for an empty reference and for an asset of another kind, so either
    // one ends in nullptr.
    auto* t = dynamic_cast<const host::ObjectTemplate*>(tmpl.asset);
    if (!t) return nullptr;
    return engine().content().instantiate(world(), *t, position, rotation);
}

// Only the original's source is handed on, not the live object. An object that has no source
// cannot be cloned and gives nullptr.
GameObject* clone(const GameObject& original, Vec3 position, Quat rotation) {
    if (!original.source) return nullptr;
    return engine().content().instantiate(world(), original.source, position, rotation);
}

void destroy(GameObject* object, float delay) { world().requestDestroy(object, delay); }
void keepAcrossLoads(GameObject* object) { world().keepAcrossLoads(object); }
void load(std::string_view name) { engine().requestSceneLoad(name); }
std::shared_ptr<LoadOperation> loadInBackground(std::string_view name) { return engine().loadInBackground(name); }
const std::string& activeName() { return world().sceneName; }
}  // namespace scene

namespace physics {
// A null volume or one without a Collider is ignored. Switching on a collider that is already on
// is not a no-op: it goes off and on within the call, so a second swing can hit what it already
// touches.
void switchHitVolume(GameObject* volume, bool on) {
    if (!volume) return;
    auto* c = volume->getComponent<Collider>();
    if (!c) return;
    // Off and on again ends its touches at once, so the next step enters them anew.
    if (on && c->enabled()) c->setEnabled(false);
    c->setEnabled(on);
}
}  // namespace physics

namespace input {
bool keyHeld(std::string_view key) { return engine().input().keyHeld(key); }
float axis(std::string_view name) { return engine().input().axis(name); }
Vec3 pointerPosition() { return engine().input().pointer(); }
bool pointerHeld(int button) { return engine().input().pointerHeld(button); }
bool pointerPressed(int button) { return engine().input().pointerPressed(button); }
bool pointerReleased(int button) { return engine().input().pointerReleased(button); }
float zoom() { return engine().input().zoom(); }
}  // namespace input

namespace prefs {
namespace {
host::JsonStore& store() { return engine().stores().prefs(); }
}  // namespace
int getInt(std::string_view key, int fallback) {
    auto* v = store().get(key);
    // The fit test comes before the read because get<int> throws on a string and would silently
    // cut a number that is too large.
    return v && host::fitsInt(*v) ? v->get<int>() : fallback;
}
float getFloat(std::string_view key, float fallback) {
    auto* v = store().get(key);
    return v && host::fitsFloat(*v) ? v->get<float>() : fallback;
}
// Both bounds are allowed, and a value outside them is replaced, not clamped: with 0 to 1 and a
// fallback of 0.5, a stored 1.5 gives 0.5. A missing key gives the fallback without a warning.
float getFloatIn(std::string_view key, float lo, float hi, float fallback) {
    auto* v = store().get(key);
    if (!v) return fallback;
    if (host::fitsFloat(*v) && v->get<float>() >= lo && v->get<float>() <= hi) return v->get<float>();
    // Said once a run for each key and value: the settings screen reads it every frame.
    static std::set<std::string> told;
    // The finished text doubles as the key of the set, so the same bad value is reported once
    // while a different bad value under the same key is reported again.
    std::ostringstream line;
    line << store().path() << ": /" << host::pointerKey(key) << ": expected a number from " << lo << " to " << hi << " ("
         << v->dump().substr(0, 40) << " is not; the default is used)";
    if (told.insert(line.str()).second) engine().warn(line.str());
    return fallback;
}

std::string getString(std::string_view key, std::string_view fallback) {
    auto* v = store().get(key);
    // Numbers and other kinds are not turned into text; they give the fallback.
    return v && v->is_string() ? v->get<std::string>() : std::string(fallback);
}
void setInt(std::string_view key, int value) { store().set(key, value); }
void setFloat(std::string_view key, float value) { store().set(key, value); }
// The view is copied into a string first, so the stored value does not depend on the caller's
// buffer.
void setString(std::string_view key, std::string_view value) { store().set(key, std::string(value)); }
bool hasKey(std::string_view key) { return store().has(key); }
}  // namespace prefs

namespace audio {
void setListenerPaused(bool paused) { engine().listenerPaused = paused; }
bool listenerPaused() { return engine().listenerPaused; }
void setMasterMuted(bool muted) { engine().masterMuted = muted; }
bool masterMuted() { return engine().masterMuted; }
}  // namespace audio

namespace app {
void openUrl(std::string_view address) { engine().openUrl(address); }
void quit() { engine().quit(); }
void log(std::string_view line) {
    // Asks for the engine in the form that may be null, so a line logged while none is running is
    // dropped.
    if (auto* e = host::Engine::currentOrNull()) e->log(line);
}
void levelEnded(bool won) { engine().reportOutcome(won); }
const std::string& storeHost() { return engine().options().storeHost; }
std::string storePage(std::string_view packageId) {
    return "https://" + storeHost() + "/store/apps/details?id=" + std::string(packageId);
}
}  // namespace app

namespace platform {
// This is the same object the input functions read, handed out by reference, so both see one
// state.
Joystick& joystick() { return engine().input(); }
AdsService& ads() { return engine().ads(); }
SaveStore& saveStore() { return engine().saveStore(); }
}  // namespace platform

}  // namespace sc
