#include "host/engine/engine.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <set>
#include <iostream>

#include "frame/components.h"
#include "host/core/background.h"
#include "host/scene/content.h"
#include "host/stores/stores.h"

extern char** environ;

namespace sc::host {

namespace fs = std::filesystem;

namespace {
Engine* gEngine = nullptr;
}

// ------------------------------------------------------------------------------ Recorder

int Recorder::countLog(std::string_view line) const {
    int n = 0;
    for (auto& l : logs) n += l == line;
    return n;
}

int Recorder::countSound(std::string_view clip) const {
    int n = 0;
    for (auto& s : sounds) n += s.clip == clip;
    return n;
}

void Recorder::clear() {
    sounds.clear();
    logs.clear();
    openedUrls.clear();
    notices.clear();
    adRequests.clear();
    quitRequested = false;
}

void Recorder::trim() {
    auto keepNewest = [](auto& list) {
        if (list.size() >= 2 * kMaxKept) list.erase(list.begin(), list.end() - kMaxKept);
    };
    keepNewest(sounds);
    keepNewest(logs);
    keepNewest(openedUrls);
    keepNewest(notices);
    keepNewest(adRequests);
}

// ------------------------------------------------------------------------------ GameEvent

const GameEvent::Value* GameEvent::find(std::string_view name) const {
    for (auto& f : fields)
        if (f.name == name) return &f.value;
    return nullptr;
}

std::string GameEvent::text(std::string_view name) const {
    const Value* v = find(name);
    return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : std::string();
}

// ------------------------------------------------------------------------------ HeadlessAds

void HeadlessAds::initialise() {
    ++initialisations;
    rec_.adRequests.push_back("initialise");
}

void HeadlessAds::showBanner(BannerPosition position, BannerType type) {
    ++bannerRequests;
    banner_ = true;
    rec_.adRequests.push_back(std::string("banner ") + (position == BannerPosition::Bottom ? "bottom" : "top") + " " +
                              (type == BannerType::Smart ? "smart" : "standard"));
}

void HeadlessAds::hideBanner() {
    banner_ = false;
    rec_.adRequests.push_back("hide banner");
}

void HeadlessAds::showInterstitial() {
    ++interstitialsShown;
    rec_.adRequests.push_back("interstitial");
}

// ------------------------------------------------------------------------------ InputState

float InputState::axis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

void InputState::setKey(std::string_view key, bool held) {
    std::string name(key);
    if (held) {
        lastDevice_ = key.rfind("pad_", 0) == 0 ? InputDevice::Pad : InputDevice::Keyboard;
        if (!rawKeyHeld(key)) fresh_.insert(name);
        pendingUp_.erase(name);
        keys_[name] = true;
        return;
    }
    if (fresh_.contains(key)) {
        pendingUp_.insert(std::move(name));
        return;
    }
    keys_[name] = false;
    if (auto it = masked_.find(key); it != masked_.end()) masked_.erase(it);
}

bool InputState::rawKeyHeld(std::string_view key) const {
    auto it = keys_.find(key);
    return it != keys_.end() && it->second;
}

bool InputState::keyHeld(std::string_view key) const {
    if (auto a = aliases_.find(key); a != aliases_.end() && a->second) return true;
    return rawKeyHeld(key) && !masked_.contains(key);
}

void InputState::setPointerButton(int button, bool held) {
    if (button >= 0 && button < 3) held_[button] = held;
}

void InputState::endFrame() {
    fresh_.clear();
    if (!pendingUp_.empty()) {
        const auto ups = std::move(pendingUp_);
        pendingUp_.clear();
        for (const std::string& k : ups) setKey(k, false);
    }
    for (int i = 0; i < 3; ++i) wasHeld_[i] = held_[i];
    zoom_ = 0;
}

// ------------------------------------------------------------------------------ background loads

class LoadOperationImpl : public LoadOperation {
public:
    LoadOperationImpl(Engine& e, std::string name) : engine_(e), name_(std::move(name)) {
        startReal_ = e.world().unscaledTime();
        Content* content = &e.content();
        World* world = &e.world();
        future_ = std::async(kBackground, [content, world, n = name_] { return content->prepare(n, world); });
    }
    float progress() const override { return done_ ? 1.0f : progress_; }
    bool isDone() const override { return done_; }
    bool allowActivation() const override { return allow_; }
    void setAllowActivation(bool allow) override { allow_ = allow; }

    // Between frames: advances the load; true once it is over (switched, or failed).
    bool poll() {
        if (done_ || failed_) return true;
        const float minSeconds = engine_.options().minLoadSeconds;
        const double elapsed = engine_.world().unscaledTime() - startReal_;
        if (!result_) {
            if (elapsed + 1e-6 < minSeconds) {
                progress_ = 0.9f * static_cast<float>(elapsed / minSeconds);
                return false;
            }
            if (!take()) return true;
        }
        if (!allow_) return false;
        engine_.switchTo(result_);
        done_ = true;
        return true;
    }
    // A load nobody can let in any more: waits for the loading thread, still tells a broken
    // level, and lets the prepared scene go.
    void abandon() {
        if (!done_ && !failed_ && !result_) take();
        result_.reset();
    }

private:
    // The loading thread's result (waiting for it); false, with the problems told, if it failed.
    bool take() {
        try {
            result_ = future_.get();
        } catch (const std::exception& e) {
            // Out of memory on the loading thread, say: the load fails, the game goes on.
            result_ = std::make_shared<PreparedScene>();
            result_->problems.push_back("scenes/" + name_ + ".json: /: expected a scene that can be loaded (" + e.what() + ")");
        }
        progress_ = 0.9f;
        if (result_->ok()) return true;
        failed_ = true;
        for (auto& p : result_->problems) engine_.warn(p);
        engine_.warn("scene " + name_ + " could not be loaded");
        return false;
    }

    Engine& engine_;
    std::string name_;
    std::future<std::shared_ptr<PreparedScene>> future_;
    std::shared_ptr<PreparedScene> result_;
    double startReal_ = 0;
    float progress_ = 0;
    bool allow_ = false, done_ = false, failed_ = false;
};

// ------------------------------------------------------------------------------ Engine

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
    gEngine = this;
    sc::random::seed(options_.seed);
    if (options_.contentDir.empty()) options_.contentDir = SC_CONTENT_DIR;
    std::string dataDir = options_.dataDir;
    if (dataDir.empty()) {
        std::string pattern = (fs::temp_directory_path() / "spinnercity-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data())) tempDataDir_ = buf.data();
        dataDir = tempDataDir_;
    }
    if (!options_.logFile.empty() && !logFile_.open(options_.logFile, true))
        std::cerr << "spinnercity: " << options_.logFile << ": cannot be written (" << logFile_.error() << "); nothing is logged to it\n";
    ads_ = std::make_unique<HeadlessAds>(recorder_);
    stores_ = std::make_unique<Stores>(dataDir, [this](const std::string& l) { warn(l); },
                                       [this](const std::string& l) { notify(l); }, options_.configDir);
    auto storeWrites = [this](const char* store) {
        return [this, store](std::string_view key, const nlohmann::json& value) {
            if (!hasEventListeners()) return;
            emit("pref", {{"store", std::string(store)}, {"key", std::string(key)},
                          {"value", value.is_string() ? value.get<std::string>() : value.dump()}});
        };
    };
    stores_->prefs().onWrite = storeWrites("preferences");
    stores_->saveData().onWrite = storeWrites("save");
    content_ = std::make_unique<Content>(options_.contentDir);
    world_.setWarnSink([this](std::string_view line) { warn(line); });
    for (auto& make : subsystemFactories()) world_.addSubsystem(make());
}

Engine::~Engine() {
    for (auto& l : loads_) l->setAllowActivation(false);
    loads_.clear();
    // The stores make a last try at writing what failed before, and may still log it.
    stores_.reset();
    logFile_.close();
    if (!tempDataDir_.empty()) {
        std::error_code ec;
        fs::remove_all(tempDataDir_, ec);
    }
    // The world goes after this body, with the log file closed: what it says then is dropped.
    world_.setWarnSink(nullptr);
    if (gEngine == this) gEngine = nullptr;
}

Engine& Engine::current() { return *gEngine; }
Engine* Engine::currentOrNull() { return gEngine; }

SaveStore& Engine::saveStore() { return stores_->saveStore(); }

void Engine::frame() { frame(options_.frameTime); }

void Engine::frame(float realSeconds) {
    gEngine = this;
    runPendingSwitch();
    {
        // The player may hide the advert stand-ins: the game still asks for them, as ever.
        const nlohmann::json* adverts = stores_->prefs().get(sc::settings::kAdverts);
        ads_->setStandInsShown(!adverts || !adverts->is_number() || adverts->get<int>() != 0);
    }
    world_.frame(realSeconds);
    if (hasEventListeners()) {
        if (world_.timeScale() != lastTimeScale_) {
            lastTimeScale_ = world_.timeScale();
            emit("timescale", {{"scale", static_cast<double>(lastTimeScale_)}});
        }
        emitShownTexts();
    }
    runPendingSwitch();
    pollBackgroundLoads();
    if (!openers_.empty()) reapOpeners();
    recorder_.trim();
    input_.endFrame();
}

void Engine::frames(int n) {
    for (int i = 0; i < n; ++i) frame();
}

void Engine::runFor(float realSeconds) {
    const double end = world_.unscaledTime() + realSeconds - 1e-6;
    while (world_.unscaledTime() < end) frame();
}

bool Engine::loadScene(std::string_view name) {
    auto prepared = content_->prepare(name, &world_);
    if (!prepared->ok()) {
        for (auto& p : prepared->problems) warn(p);
        return false;
    }
    switchTo(prepared);
    return true;
}

bool Engine::loadSceneText(std::string_view json, std::string_view fileName) {
    auto prepared = content_->prepareText(json, fileName, &world_);
    if (!prepared->ok()) {
        for (auto& p : prepared->problems) warn(p);
        return false;
    }
    switchTo(prepared);
    return true;
}

void Engine::switchTo(const std::shared_ptr<PreparedScene>& scene) {
    world_.clearScene();
    // Objects point at the descriptions they were built from: a scene's are kept while any of
    // its objects survives, and let go with the last of them, so that loads do not pile up.
    std::set<const void*> held;
    auto walk = [&held](auto& self, const GameObject* o) -> void {
        held.insert(Content::blueprintOf(o->source));
        for (const GameObject* c : o->children()) self(self, c);
    };
    for (const GameObject* r : world_.roots()) walk(walk, r);
    // A scene loaded again shares its blueprint with the earlier loads: one entry holds it.
    std::erase_if(scenes_, [&held, &scene](const std::shared_ptr<PreparedScene>& s) {
        return !held.count(s->blueprint.get()) || s->blueprint == scene->blueprint;
    });
    scenes_.push_back(scene);
    world_.sceneName = scene->name;
    ++world_.sceneGeneration;
    sceneStartedAt_ = world_.now();
    wonReported_ = lostReported_ = false;
    shownTexts_.clear();
    emit("scene", {{"name", scene->name}});
    content_->build(world_, *scene);
    std::size_t i = 0;
    for (auto& s : world_.subsystems()) {
        std::any none;
        s->sceneStarted(world_, i < scene->subsystemData.size() ? scene->subsystemData[i] : none);
        ++i;
    }
    // Built and started: of all it was, only the descriptions that objects point at stay.
    scene->json = nlohmann::json();
    scene->subsystemData.clear();
}

void Engine::requestSceneLoad(std::string_view name) {
    if (!content_->sceneExists(name)) {
        warn("scene " + std::string(name) + " does not exist");
        return;
    }
    pendingScene_ = std::string(name);
}

void Engine::runPendingSwitch() {
    if (pendingScene_.empty()) return;
    std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    loadScene(name);
}

std::shared_ptr<LoadOperation> Engine::loadInBackground(std::string_view name) {
    if (!content_->sceneExists(name)) {
        warn("scene " + std::string(name) + " does not exist");
        return nullptr;
    }
    auto op = std::make_shared<LoadOperationImpl>(*this, std::string(name));
    loads_.push_back(op);
    return op;
}

void Engine::pollBackgroundLoads() {
    for (std::size_t i = 0; i < loads_.size();) {
        // Held by nobody else and not let in: nothing can ever let it in now (the loading screen
        // that asked for it has gone, say). Kept, its prepared level (about a megabyte) would
        // stay for the rest of the run, one more each time a player backs out of a load.
        // Dropping it waits for the loading thread to finish with it, as closing the game does.
        auto keep = loads_[i];
        const bool abandoned = keep.use_count() == 2 /* loads_ and keep */ && !keep->allowActivation();
        if (abandoned) keep->abandon();
        if (abandoned || keep->poll()) loads_.erase(loads_.begin() + static_cast<long>(i));
        else ++i;
    }
}

GameObject* Engine::spawn(std::string name, GameObject* parent) { return world_.createObject(std::move(name), parent); }

namespace {
// "2026-12-24 07:05:01.042" in local time, for the log file.
std::string timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[40];
    const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    std::snprintf(buf + n, sizeof buf - n, ".%03d", ms);
    return buf;
}
}  // namespace

void Engine::writeLogFile(std::string_view prefix, std::string_view line) {
    if (!logFile_.isOpen()) return;
    std::string text = timestamp();
    text.append(" ").append(prefix).append(line).append("\n");
    logFile_.write(text);  // a failure is told once, and the file written no more
}

void Engine::log(std::string_view line) {
    recorder_.logs.emplace_back(line);
    writeLogFile("", line);
    if (options_.logToStderr) std::cerr << line << '\n';
}

void Engine::warn(std::string_view line) {
    recorder_.logs.emplace_back(line);
    writeLogFile("warning: ", line);
    if (options_.warnToStderr) std::cerr << "spinnercity: " << line << '\n';
}

void Engine::reportOutcome(bool won) {
    bool& reported = won ? wonReported_ : lostReported_;
    if (reported) return;
    reported = true;
    emit(won ? "won" : "lost", {{"scene", world_.sceneName}, {"levelTime", sceneTime()}});
}

void Engine::emit(std::string kind, std::vector<GameEvent::Field> fields) {
    if (listeners_.empty()) return;
    GameEvent e{std::move(kind), std::move(fields), world_.frameCount(), world_.now()};
    for (auto& l : listeners_) l(e);
}

// A text counts as shown when its label is on screen (active, under a switched-on canvas) with
// a text it did not show the frame before.
void Engine::emitShownTexts() {
    std::map<std::uint64_t, std::string> now;
    auto walk = [&](auto& self, GameObject* o, bool underCanvas) -> void {
        if (!o->activeInHierarchy()) return;
        if (auto* c = o->getComponent<Canvas>()) {
            if (!c->enabled()) return;
            underCanvas = true;
        }
        if (underCanvas)
            if (auto* label = o->getComponent<TextLabel>(); label && label->enabled() && !label->text.empty()) {
                now[o->id()] = label->text;
                auto it = shownTexts_.find(o->id());
                if (it == shownTexts_.end() || it->second != label->text) {
                    std::string path;
                    for (const GameObject* g = o; g; g = g->parent()) path = "/" + g->name() + path;
                    emit("text", {{"path", path}, {"text", label->text}});
                }
            }
        for (auto* child : o->children()) self(self, child, underCanvas);
    };
    for (auto* r : world_.roots()) walk(walk, r, false);
    shownTexts_ = std::move(now);
}

void Engine::notify(std::string_view line) {
    warn(line);
    recorder_.notices.emplace_back(line);
    notice_ = {std::string(line), world_.unscaledTime()};
}

const Engine::Notice* Engine::notice(double now) const {
    constexpr double kShownSeconds = 6;
    if (notice_.text.empty() || now < notice_.since || now > notice_.since + kShownSeconds) return nullptr;
    return &notice_;
}

bool openableAddress(std::string_view address) {
    // Only web and mail addresses leave the game: never a file, a program or an option.
    auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
    std::string head;
    for (char c : address.substr(0, 8)) head += lower(c);
    const bool scheme = head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0 || head.rfind("mailto:", 0) == 0;
    if (!scheme || address.size() > 2048) return false;
    for (char c : address)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}

void Engine::openUrl(std::string_view address) {
    if (!openableAddress(address)) {
        warn("not opening \"" + std::string(address.substr(0, 200)) + "\": only http, https and mailto addresses are opened");
        return;
    }
    recorder_.openedUrls.emplace_back(address);
    emit("url", {{"address", std::string(address)}});
    if (options_.headless) return;
    if (options_.urlOpener) {
        if (!options_.urlOpener(std::string(address))) warn("could not open " + std::string(address));
        return;
    }
#ifdef __EMSCRIPTEN__
    warn("could not open " + std::string(address) + ": no opener");  // a page has only its own
#else
    reapOpeners();
    // The address goes to the opener as one argument: no shell ever sees it, and its scheme
    // means it cannot be taken for an option. (xdg-open takes no "--": it would refuse it.)
    std::string a(address);
    char opener[] = "xdg-open";
    char* argv[] = {opener, a.data(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) == 0) openers_.push_back(pid);
    else warn("could not open " + a);
#endif
}

void Engine::reapOpeners() {
    for (std::size_t i = 0; i < openers_.size();) {
        int status;
        if (waitpid(openers_[i], &status, WNOHANG) != 0) openers_.erase(openers_.begin() + static_cast<long>(i));
        else ++i;
    }
}

void Engine::quit() { recorder_.quitRequested = true; }

}  // namespace sc::host
