// Room engine: the engine that wires the rooms together, and the services behaviours call
// through frame/. Uses frame/, core/, scene/ and stores/, which it owns; the other rooms announce
// themselves as subsystems.
//
// The engine as a whole: the world, the content, the stores, the platform stand-ins and the
// input. Tests, benchmarks, the headless runner and the desktop front end each make one.
//
//   sc::host::Engine engine;                       // headless, 60 frames a second, seed 1
//   auto* hero = engine.spawn("Hero");
//   auto* ps = engine.add<PlayerScript>(hero, [](PlayerScript& p) { p.amount = 5; });
//   engine.frames(10);
//   EXPECT_EQ(engine.recorder().countLog("Punch"), 10);
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "frame/platform.h"
#include "frame/services.h"
#include "host/core/output_file.h"
#include "host/core/world.h"

namespace sc::host {

class Content;
struct PreparedScene;
class Stores;

struct EngineOptions {
    bool headless = true;
    float frameTime = 1.0f / 60.0f;  // real seconds per frame in headless runs
    std::uint64_t seed = 1;
    std::string contentDir;          // empty: the source tree's content/
    std::string dataDir;             // empty: a fresh temporary directory in headless tests
    std::string configDir;           // the player's settings; empty: beside the preferences
    std::string logFile;      // every line, game and warnings, with a timestamp
    bool logToStderr = false;  // the game's own lines ("Punch", "ads has showed") on stderr too
    bool warnToStderr = false; // the engine's warnings and errors on stderr
    std::string storeHost = "play.google.com";
    // Hands a checked address to the front end's own opener (the browser's new tab) instead
    // of the system's; empty: the system's, outside headless runs.
    std::function<bool(const std::string& address)> urlOpener;
    // Headless background loads take at least this much real time, so that tests can reproduce
    // slow loads exactly.
    float minLoadSeconds = 0;
};

// What the headless front end records, so tests can assert on what a player would have seen.
// Whether an address may be handed to the system: http, https or mailto, no control characters.
bool openableAddress(std::string_view address);

struct Recorder {
    struct Sound {
        std::string clip;
        double time;
        bool audible;
    };
    std::vector<Sound> sounds;
    std::vector<std::string> logs;
    std::vector<std::string> openedUrls;
    std::vector<std::string> notices;  // lines told to the player on screen
    std::vector<std::string> adRequests;  // "initialise", "banner bottom smart", "hide banner", "interstitial"
    bool quitRequested = false;

    // A window session or a soak runs for hours: each list keeps its newest kMaxKept entries,
    // trimmed once it holds twice as many, so that a test sees everything a short run did while
    // a long one stays the same size.
    static constexpr std::size_t kMaxKept = 10000;
    void trim();

    int countLog(std::string_view line) const;
    int countSound(std::string_view clip) const;
    void clear();
};

// Something a tester wants to see happen, as the trace writes it: a scene loaded ("scene"), a
// level won or lost ("won", "lost"), a sound started ("sound"), an address opened ("url"), a text
// shown ("text"), a store written ("pref"), the time scale changed ("timescale").
struct GameEvent {
    using Value = std::variant<std::string, double, bool>;
    struct Field {
        std::string name;
        Value value;
    };
    std::string kind;
    std::vector<Field> fields;
    long frame = 0;
    double time = 0;  // game seconds since the start
    const Value* find(std::string_view name) const;
    std::string text(std::string_view name) const;  // a text field, or empty
};
using EventListener = std::function<void(const GameEvent&)>;

// The headless advertising service: records requests; interstitials ready unless told otherwise.
class HeadlessAds : public AdsService {
public:
    explicit HeadlessAds(Recorder& r) : rec_(r) {}
    void initialise() override;
    void showBanner(BannerPosition position, BannerType type) override;
    void hideBanner() override;
    bool interstitialReady() const override { return interstitialReady_; }
    void showInterstitial() override;
    // Whether the banner is up and the player lets the stand-ins show (the settings' "Adverts").
    bool bannerShown() const { return banner_ && standInsShown_; }
    bool standInsShown() const { return standInsShown_; }
    void setStandInsShown(bool shown) { standInsShown_ = shown; }
    void setInterstitialReady(bool r) { interstitialReady_ = r; }
    int interstitialsShown = 0;
    int initialisations = 0;
    int bannerRequests = 0;

private:
    Recorder& rec_;
    bool interstitialReady_ = true;
    bool banner_ = false;
    bool standInsShown_ = true;
};

// The kind of device the player used last: it chooses how the HUD is drawn (touch controls, or a
// compact row with the keys or buttons) and whether the focus ring shows.
enum class InputDevice { Touch, Mouse, Keyboard, Pad };

// Input as the front end hands it over: keys, joystick axes and the pointer.
class InputState : public Joystick {
public:
    // Set by a key or button going down (pad buttons are named "pad_..."), and by the front end
    // for the mouse and fingers. Headless runs start as a phone does, on touch.
    InputDevice lastDevice() const { return lastDevice_; }
    void noteDevice(InputDevice d) { lastDevice_ = d; }
    float axis(std::string_view name) const override;
    void setAxis(std::string_view name, float v) { axes_[std::string(name)] = v; }
    // Every axis and key the front end has set, for recordings.
    const std::map<std::string, float, std::less<>>& axes() const { return axes_; }
    const std::map<std::string, bool, std::less<>>& keys() const { return keys_; }
    // A key let go in the same frame it went down stays held until a frame has read it, so
    // that a tap shorter than a frame still acts.
    void setKey(std::string_view key, bool held);
    // What behaviours see: the key held and not masked, or held through an alias.
    bool keyHeld(std::string_view key) const;
    // The key as the front end set it, whatever masks and aliases say.
    bool rawKeyHeld(std::string_view key) const;
    // A key press taken by something in front (a shortcut that pressed a control) is hidden
    // from behaviours until the key is let go.
    void mask(std::string_view key) { masked_.insert(std::string(key)); }
    // Another key standing for this one (the back key, when the player has moved it).
    void setAlias(std::string_view key, bool held) { aliases_[std::string(key)] = held; }
    void setPointer(Vec3 p) { pointer_ = p; }
    Vec3 pointer() const { return pointer_; }
    void setPointerButton(int button, bool held);
    bool pointerHeld(int b) const { return b >= 0 && b < 3 && held_[b]; }
    bool pointerPressed(int b) const { return b >= 0 && b < 3 && held_[b] && !wasHeld_[b]; }
    bool pointerReleased(int b) const { return b >= 0 && b < 3 && !held_[b] && wasHeld_[b]; }
    // The zoom asked for this frame, in mouse-wheel notches (a pinch counts in notches too),
    // forward positive; it lasts the frame.
    void addZoom(float notches) { zoom_ += notches; }
    float zoom() const { return zoom_; }
    // Called by the world once a frame has used this frame's input.
    void endFrame();

    // Screen presses and object touches queued for the next frame (scripted input, tests).
    struct Press {
        std::string path;  // a control or an object, by scene path
        enum Kind { Click, Down, Up, Touch } kind;
    };
    std::vector<Press> queued;

private:
    std::map<std::string, float, std::less<>> axes_;
    std::map<std::string, bool, std::less<>> keys_;
    std::set<std::string, std::less<>> fresh_;        // went down since the last frame ended
    std::set<std::string, std::less<>> pendingUp_;    // let go before a frame read them
    std::set<std::string, std::less<>> masked_;
    std::map<std::string, bool, std::less<>> aliases_;
    Vec3 pointer_{};
    bool held_[3] = {};
    bool wasHeld_[3] = {};
    float zoom_ = 0;
    InputDevice lastDevice_ = InputDevice::Touch;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    static Engine& current();
    static Engine* currentOrNull();

    World& world() { return world_; }
    Recorder& recorder() { return recorder_; }
    InputState& input() { return input_; }
    HeadlessAds& ads() { return *ads_; }
    SaveStore& saveStore();
    Stores& stores() { return *stores_; }
    Content& content() { return *content_; }
    const EngineOptions& options() const { return options_; }

    // ---- driving
    void frame();  // one frame of options().frameTime
    void frame(float realSeconds);  // one frame of measured wall time (the window)
    void frames(int n);
    // Frames until at least `realSeconds` of wall time have passed.
    void runFor(float realSeconds);

    // ---- scenes
    // Loads a scene between frames; false (and log lines) when it is unknown or broken.
    bool loadScene(std::string_view name);
    // Loads a scene from JSON text (fixtures); problems are reported under `fileName`.
    bool loadSceneText(std::string_view json, std::string_view fileName = "fixture.json");
    // Asks for a scene switch at the end of the current frame.
    void requestSceneLoad(std::string_view name);
    std::shared_ptr<LoadOperation> loadInBackground(std::string_view name);
    // Background loads still under way or waiting to be let in.
    std::size_t backgroundLoads() const { return loads_.size(); }

    // ---- fixtures built in code
    GameObject* spawn(std::string name, GameObject* parent = nullptr);
    template <class T>
    T* add(GameObject* o, const std::function<void(T&)>& configure = {}) {
        return world_.addBehaviour<T>(o, configure);
    }
    // Queues a click on a screen control (or a touch of an object) for the next frame.
    void click(std::string_view path) { input_.queued.push_back({std::string(path), InputState::Press::Click}); }
    void touch(std::string_view path) { input_.queued.push_back({std::string(path), InputState::Press::Touch}); }

    // ---- events for traces and the headless story
    void addEventListener(EventListener listener) { listeners_.push_back(std::move(listener)); }
    bool hasEventListeners() const { return !listeners_.empty(); }
    void emit(std::string kind, std::vector<GameEvent::Field> fields);
    // A level won or lost, once of each per scene.
    void reportOutcome(bool won);
    // Game seconds since the running scene started.
    double sceneTime() const { return world_.now() - sceneStartedAt_; }

    // ---- application services
    // A line of the game's own log (what behaviours write).
    void log(std::string_view line);
    // Something wrong that a player or content author should hear of: a broken file, a missing
    // target, a store that could not be written.
    void warn(std::string_view line);
    // Whether --log-file could not be opened or a line of it failed to reach it (said once on
    // standard error); the tools end with a failing status then.
    bool logFileFailed() const { return logFile_.failed(); }
    // Tells the player something the game itself has to say ("progress could not be saved: ...");
    // logged too. The front end shows the latest notice for a few seconds.
    void notify(std::string_view line);
    struct Notice {
        std::string text;
        double since = 0;  // unscaled time
    };
    // The notice to show at unscaled time `now`, or nullptr.
    const Notice* notice(double now) const;
    // Hands an http:, https: or mailto: address to the system's opener; anything else is logged
    // and dropped.
    void openUrl(std::string_view address);
    void quit();
    bool quitRequested() const { return recorder_.quitRequested; }

    bool listenerPaused = false;
    bool masterMuted = false;

private:
    friend class LoadOperationImpl;
public:
    // Ends the running scene and starts a checked one (between frames).
    void switchTo(const std::shared_ptr<PreparedScene>& scene);
    // Scenes whose descriptions are held: the running one and those with surviving objects.
    std::size_t scenesHeld() const { return scenes_.size(); }

private:
    void runPendingSwitch();
    void emitShownTexts();
    std::vector<EventListener> listeners_;
    std::map<std::uint64_t, std::string> shownTexts_;
    double sceneStartedAt_ = 0;
    bool wonReported_ = false, lostReported_ = false;
    float lastTimeScale_ = 1;
    void writeLogFile(std::string_view prefix, std::string_view line);
    void pollBackgroundLoads();
    std::string pendingScene_;
    std::vector<std::shared_ptr<PreparedScene>> scenes_;

    EngineOptions options_;
    std::string tempDataDir_;
    Recorder recorder_;
    InputState input_;
    std::unique_ptr<HeadlessAds> ads_;
    std::unique_ptr<Stores> stores_;
    std::unique_ptr<Content> content_;
    World world_;
    OutputFile logFile_;
    Notice notice_;
    std::vector<int> openers_;  // opener processes not yet reaped
    void reapOpeners();
    std::vector<std::shared_ptr<class LoadOperationImpl>> loads_;
};

// A warning through the running engine, for host code that has no engine at hand.
inline void warn(std::string_view line) {
    if (auto* e = Engine::currentOrNull()) e->warn(line);
}

}  // namespace sc::host
