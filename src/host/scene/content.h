// Room scene: scene and template files, parsed and checked (checker, kinds) apart from being
// built (build.cpp). Uses frame/ and core/ (the world it builds into).
//
// Scene files and templates: parsing, checking and building.
//
// Loading is two-phase. `prepare` reads and checks a scene file against the class schemas and
// the content folders, and lets the subsystems prepare their data (a navigation mesh); it never
// touches the world, so background loads run it on a worker thread. `build` then creates the
// objects on the game thread. A file with any problem builds nothing: every problem is reported
// as "file: /json/pointer: what was expected".
#pragma once

#include <any>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "frame/assets.h"
#include "frame/math.h"
#include "frame/object.h"

namespace sc::host {

class World;

struct PreparedScene {
    std::string name;
    std::string fileName;
    nlohmann::json json;
    std::vector<std::string> problems;
    std::vector<std::any> subsystemData;  // one entry per subsystem, in the world's order
    std::shared_ptr<struct Blueprint> blueprint;  // what `build` makes
    bool ok() const { return problems.empty(); }
};

struct Blueprint;

class ObjectTemplate : public Template {
public:
    std::shared_ptr<Blueprint> blueprint;  // checked once, reused by every clone
    ObjectTemplate(std::string name, nlohmann::json desc, std::string file)
        : name_(std::move(name)), desc_(std::move(desc)), file_(std::move(file)) {}
    const std::string& name() const override { return name_; }
    const nlohmann::json& description() const { return desc_; }
    const std::string& file() const { return file_; }

private:
    std::string name_;
    nlohmann::json desc_;
    std::string file_;
};

// A check another room adds to every scene file's own, run once the file itself is sound (the
// navigation build's limit, so that what `--check` passes loads in bounded time). It returns
// the problems it finds as (JSON pointer, what was expected). Rooms announce theirs from a
// static initialiser:
//   static const bool reg = sc::host::registerSceneCheck([](const nlohmann::json& scene, const std::string& dir) { ... });
using SceneProblems = std::vector<std::pair<std::string, std::string>>;
using SceneCheck = std::function<SceneProblems(const nlohmann::json& scene, const std::string& contentDir)>;
bool registerSceneCheck(SceneCheck check);

class Content {
public:
    explicit Content(std::string dir);
    const std::string& dir() const { return dir_; }

    bool sceneExists(std::string_view name) const;
    std::vector<std::string> sceneNames() const;

    // Thread-safe; does not touch the world.
    std::shared_ptr<PreparedScene> prepare(std::string_view sceneName, World* forSubsystems = nullptr);
    std::shared_ptr<PreparedScene> prepareText(std::string_view text, std::string_view fileName,
                                               World* forSubsystems = nullptr);
    // Builds and activates the objects of a checked scene in the world. Created events run here.
    void build(World& world, const PreparedScene& scene);

    // Templates by name (content/templates/NAME.json), loaded once; nullptr when missing or broken.
    const ObjectTemplate* findTemplate(std::string_view name);
    // A new active object from a template, or a copy of a scene object built from its
    // description (`GameObject::source`); its created events run at once.
    GameObject* instantiate(World& world, const ObjectTemplate& tmpl, Vec3 position, Quat rotation);
    GameObject* instantiate(World& world, const void* source, Vec3 position, Quat rotation);

    // The blueprint (of a scene or template) that an object made from `source` came from, so
    // that the engine knows which scenes' descriptions live objects still point at.
    static const void* blueprintOf(const void* source);

    // Why a template cannot be had: its own problems (or that it contains itself, naming the
    // ring of templates); empty when it was never asked for or loaded well.
    std::vector<std::string> templateProblems(std::string_view name);

    // Called on the loading thread once it has taken a template to read, before reading it:
    // lets a test hold two loading threads at the point where their templates can meet.
    void setTemplateReadHook(std::function<void(const std::string& name)> hook) { templateReadHook_ = std::move(hook); }

    // Checks every scene and template; the problems found, each once, empty when all is well.
    std::vector<std::string> checkAll();
    // Checks one object description (used by tests and the checker).
    std::vector<std::string> checkObject(const nlohmann::json& desc, const std::string& file);

private:
    std::string dir_;
    std::mutex mutex_;
    std::map<std::string, std::unique_ptr<ObjectTemplate>, std::less<>> templates_;
    std::map<std::string, std::vector<std::string>, std::less<>> brokenTemplates_;
    std::map<std::string, std::thread::id, std::less<>> loadingTemplates_;  // being read, by whom
    // Each loading thread's templates, outermost first, and the one it waits for another to read:
    // enough to see a ring of templates naming one another across threads before it deadlocks.
    std::map<std::thread::id, std::vector<std::string>> loadingStacks_;
    std::map<std::thread::id, std::string> waitingFor_;
    std::map<std::thread::id, std::map<std::string, std::string, std::less<>>> ringsFound_;
    std::condition_variable templateLoaded_;
    std::function<void(const std::string&)> templateReadHook_;
    std::vector<std::string> waitRing(const std::string& name) const;
    struct LastBlueprint {
        std::string text;
        std::weak_ptr<Blueprint> blueprint;
    };
    std::map<std::string, LastBlueprint, std::less<>> lastBlueprints_;  // by file name
};

}  // namespace sc::host
