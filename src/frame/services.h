// The engine services that behaviours call: time, scene objects, physics queries, input,
// stores, sound and the application. Each acts on the running world.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/assets.h"
#include "frame/components.h"
#include "frame/math.h"
#include "frame/object.h"

namespace sc {

namespace time {
// Game seconds between the previous frame and this one; 0 while the time scale is 0.
float deltaTime();
// Seconds of game time since the game began.
float now();
float scale();
// At least 0; survives scene loads.
void setScale(float s);
// Fixed physics step, in game seconds.
float fixedStep();
long frameCount();
}  // namespace time

// A scene load running in the background.
class LoadOperation {
public:
    virtual ~LoadOperation() = default;
    // From 0 to 1; 1 once the new scene has replaced the old one.
    virtual float progress() const = 0;
    // True only once the new scene has replaced the running one.
    virtual bool isDone() const = 0;
    virtual bool allowActivation() const = 0;
    // While false the loaded scene waits; once true it replaces the running scene as soon as
    // loading has finished. Allowing it again changes nothing.
    virtual void setAllowActivation(bool allow) = 0;
};

namespace scene {
// An active object of that name, or nullptr.
GameObject* findByName(std::string_view name);
// One active object with that tag, or nullptr. Constant time.
GameObject* findWithTag(std::string_view tag);
// The number of active objects with that tag. Constant time.
std::size_t countWithTag(std::string_view tag);
std::vector<GameObject*> findAllWithTag(std::string_view tag);
// The object at a path of names from the scene root ("/Canvas/PunchButton"), active or not.
GameObject* findByPath(std::string_view path);

// A new active object from the template, placed there; its created events run at once.
GameObject* clone(const TemplateRef& tmpl, Vec3 position, Quat rotation);
// A copy of a scene object (from its description), placed there.
GameObject* clone(const GameObject& original, Vec3 position, Quat rotation);
// Removes the object and its children at the end of the frame, or after `delay` seconds.
void destroy(GameObject* object, float delay = 0);
// The object and its children are carried into every later scene.
void keepAcrossLoads(GameObject* object);

// Before the next frame the running scene ends and the named one starts. An unknown name is
// logged and the running scene goes on.
void load(std::string_view name);
// Starts loading the named scene in the background; nullptr (and a log line) for an unknown name.
std::shared_ptr<LoadOperation> loadInBackground(std::string_view name);
const std::string& activeName();
}  // namespace scene

namespace physics {
constexpr int kIgnoreRaycastLayer = 2;
// Without a mask every layer counts except kIgnoreRaycastLayer.
std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                  std::optional<LayerMask> mask = std::nullopt);
LayerMask layerMask(std::initializer_list<std::string_view> names);
// The number behind a layer name, or -1.
int layerNumber(std::string_view name);
const std::string& layerName(int number);
// Switches a hit volume's collider on or off. A blow counts per swing: switched on while it is
// already on (a swing thrown again before the last one put it away), it starts its touches
// anew, so that whatever it already overlaps is struck once more by the new swing.
void switchHitVolume(GameObject* volume, bool on);
}  // namespace physics

namespace input {
// True on every frame while the key is down ("x", "Escape").
bool keyHeld(std::string_view key);
// On-screen joystick axis ("Horizontal", "Vertical"), 0 while released.
float axis(std::string_view name);
// Pointer position in reference-resolution pixels, 0,0 at the bottom left.
Vec3 pointerPosition();
bool pointerHeld(int button);
bool pointerPressed(int button);   // went down this frame
bool pointerReleased(int button);  // went up this frame
// This frame's zoom in mouse-wheel notches, forward (wheel up, fingers spread) positive; a
// two-finger pinch counts one notch for every quarter of the screen's height it spreads.
float zoom();
}  // namespace input

// Small typed values kept on the device across runs.
namespace prefs {
int getInt(std::string_view key, int fallback = 0);
float getFloat(std::string_view key, float fallback = 0);
// A number the game only uses within [lo, hi] (a volume): anything else stored, a volume of 5 or
// of 1e30, is the fallback, and told once.
float getFloatIn(std::string_view key, float lo, float hi, float fallback);
std::string getString(std::string_view key, std::string_view fallback = "");
void setInt(std::string_view key, int value);
void setFloat(std::string_view key, float value);
void setString(std::string_view key, std::string_view value);
bool hasKey(std::string_view key);
}  // namespace prefs

namespace audio {
// The listener pause silences all output and holds playback; it survives scene loads.
void setListenerPaused(bool paused);
bool listenerPaused();
// The player's own sound setting, apart from the pause; only the sound switch changes it.
void setMasterMuted(bool muted);
bool masterMuted();
// A clip by name, or nullptr.
ClipRef clip(std::string_view name);
// A sound of the world where it happens, heard from the camera (panned, softer with distance);
// a name that is no clip is silence.
void playAt(std::string_view clip, Vec3 at);
// A sound of the screen, heard the same wherever the camera is.
void play(std::string_view clip);
}  // namespace audio

// The player's own settings, kept in the preferences; the desktop front end applies them.
namespace settings {
constexpr const char* kMusicVolume = "settings.music";      // float, 0 to 1
constexpr const char* kEffectsVolume = "settings.effects";  // float, 0 to 1
constexpr const char* kFullscreen = "settings.fullscreen";  // whole number, 1 or 0
constexpr const char* kVsync = "settings.vsync";            // whole number, 1 or 0
constexpr const char* kCloth = "settings.cloth";            // 1: capes as cloth, 0: posed by their clips
constexpr const char* kAdverts = "settings.adverts";        // whole number: show the advert stand-ins
// The 3D picture's pixels along each side, as a share of the window's; 0: the middling size
// the game picks, however big the window.
constexpr const char* kResolution = "settings.resolution";
constexpr const char* kShadows = "settings.shadows";            // 0 none, 1 normal, 2 fine
constexpr const char* kAntialiasing = "settings.antialiasing";  // samples: 0 none, 2 or 4
constexpr const char* kFrameCap = "settings.framecap";          // frames a second at most; 0 none
constexpr const char* kInvertX = "settings.camera.invertx";     // 1: turning the view goes the other way
constexpr const char* kInvertY = "settings.camera.inverty";
constexpr const char* kCameraSpeed = "settings.camera.speed";   // how fast drags and the stick turn it, 1 as made
constexpr const char* kTextSize = "settings.textsize";          // 1, 1.25 or 1.5
constexpr const char* kCaptions = "settings.captions";          // 1: what is heard is written on screen
constexpr const char* kSafeColours = "settings.safecolours";    // 1: blue and orange for the HUD's green and red
// The share of game time a level's clock counts: 1 as the level was made, less to give the
// player longer.
constexpr const char* kClockAssist = "settings.clockassist";
}  // namespace settings

// The keys and controller buttons bound to the player's actions (jump, punch, back, ...).
namespace controls {
std::vector<std::string> actions();  // in the order the settings screen lists them
std::string label(std::string_view action);
// The key ("space") or, with `pad`, the button ("pad_a") bound to it; empty when none.
std::string binding(std::string_view action, bool pad);
// The next key (or button) pressed is bound to the action; Escape gives up.
void capture(std::string_view action, bool pad);
// The action waiting for its key, or empty.
std::string capturing();
void resetBindings();
}  // namespace controls

namespace app {
// Hands the address to the system's opener as one argument; the game keeps running.
void openUrl(std::string_view address);
void quit();
void log(std::string_view line);
// Tells the host that the running level was won or lost, for the trace and the headless story;
// the game goes on as before. Only the first of each per scene counts.
void levelEnded(bool won);
// The store's secure web host, from the settings ("play.google.com" unless overridden).
const std::string& storeHost();
// "https://HOST/store/apps/details?id=PACKAGE"
std::string storePage(std::string_view packageId);
}  // namespace app

}  // namespace sc
