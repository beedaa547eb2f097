// Scene and template files: finding them, preparing a scene (checked whole, then the subsystems'
// data) and the template cache. Checking lives in checker.cpp, building in build.cpp.
#include "host/scene/content.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <thread>

#include "host/core/json_read.h"
#include "host/core/world.h"
#include "host/scene/blueprint.h"
#include "host/scene/checker.h"
#include "host/scene/values.h"

namespace sc::host {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace scenefile;

namespace {
std::vector<SceneCheck>& sceneChecks() {
    static std::vector<SceneCheck> checks;
    return checks;
}
}  // namespace

bool registerSceneCheck(SceneCheck check) {
    sceneChecks().push_back(std::move(check));
    return true;
}

Content::Content(std::string dir) : dir_(std::move(dir)) {}

bool Content::sceneExists(std::string_view name) const {
    // Scene names come from stored preferences too: only plain names reach the file system.
    return validName(name) && fs::exists(fs::path(dir_) / "scenes" / (std::string(name) + ".json"));
}

std::vector<std::string> Content::sceneNames() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(fs::path(dir_) / "scenes", ec))
        if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

namespace {
void own(const std::vector<std::unique_ptr<Node>>& nodes, const Blueprint* bp) {
    for (auto& n : nodes) {
        n->owner = bp;
        own(n->children, bp);
    }
}

void prepareSubsystems(PreparedScene& p, World* world) {
    if (!world || !p.ok()) return;
    for (auto& s : world->subsystems()) p.subsystemData.push_back(s->prepareScene(&p.json));
}
}  // namespace

std::shared_ptr<PreparedScene> Content::prepareText(std::string_view text, std::string_view fileName, World* forSubsystems) {
    auto p = std::make_shared<PreparedScene>();
    p->fileName = std::string(fileName);
    p->name = fs::path(p->fileName).stem().string();
    auto parsed = parseJson(text, p->fileName, p->problems);
    if (!parsed) return p;
    p->json = std::move(*parsed);
    // The same file loaded again (a restart, the menu once more) gets the blueprint it had, so
    // that objects kept across loads from many loads of one scene share one description.
    std::shared_ptr<Blueprint> same;
    {
        std::lock_guard lock(mutex_);
        if (auto it = lastBlueprints_.find(p->fileName); it != lastBlueprints_.end() && it->second.text == text)
            same = it->second.blueprint.lock();
    }
    if (same) {
        // Outside the lock: the subsystems' preparation reads templates through it.
        p->blueprint = std::move(same);
        prepareSubsystems(*p, forSubsystems);
        return p;
    }
    Checker check(*this, p->fileName, false);
    auto bp = std::make_shared<Blueprint>();
    try {
        if (!p->json.is_object()) {
            check.problem("/", "expected an object with \"objects\"");
        } else {
            for (auto& [k, v] : p->json.items())
                if (k != "objects" && k != "settings") check.problem("/" + pointerKey(k), "expected one of objects, settings");
            if (!p->json.contains("objects") || !p->json["objects"].is_array()) {
                check.problem("/objects", "expected a list of objects");
            } else {
                const json& objs = p->json["objects"];
                for (std::size_t i = 0; i < objs.size(); ++i)
                    bp->roots.push_back(check.object(objs[i], "/objects/" + std::to_string(i), nullptr));
                check.resolveAll(bp->roots);
            }
            if (p->json.contains("settings")) check.settings(p->json["settings"]);
        }
    } catch (const std::exception& e) {
        // Every value is checked before it is read; this keeps a fault we did not foresee a
        // reported problem rather than the end of the game.
        check.problem("/", std::string("expected a scene the checker can read (") + e.what() + ")");
    }
    if (check.problems.empty())
        for (auto& extra : sceneChecks())
            for (auto& [pointer, what] : extra(p->json, dir_)) check.problem(pointer, what);
    p->problems = std::move(check.problems);
    if (p->ok()) {
        own(bp->roots, bp.get());
        p->blueprint = bp;
        std::lock_guard lock(mutex_);
        // Only a blueprint some object still points at is worth its file's text (a level's is
        // hundreds of kilobytes): the rest go, so a long session holds the scenes it runs, not
        // every scene it ever saw.
        std::erase_if(lastBlueprints_, [](const auto& entry) { return entry.second.blueprint.expired(); });
        lastBlueprints_[p->fileName] = {std::string(text), bp};
    }
    prepareSubsystems(*p, forSubsystems);
    return p;
}

std::shared_ptr<PreparedScene> Content::prepare(std::string_view sceneName, World* forSubsystems) {
    std::string file = "scenes/" + std::string(sceneName) + ".json";
    std::string text, why;
    if (!sceneExists(sceneName) || !readRegularFile(dir_ + "/" + file, text, why, kMaxContentFileBytes)) {
        auto p = std::make_shared<PreparedScene>();
        p->name = std::string(sceneName);
        p->fileName = file;
        p->problems.push_back(file + ": /: expected a scene file (" +
                              (why.empty() ? "there is no scene \"" + std::string(sceneName) + "\"" : why) + ")");
        return p;
    }
    auto p = prepareText(text, file, forSubsystems);
    p->name = std::string(sceneName);
    return p;
}

std::vector<std::string> Content::waitRing(const std::string& name) const {
    // Follow who holds the template, what that thread waits for, who holds that, ...: back to
    // this thread is a ring that no waiting ends. The names along it, as each holder loads them.
    const auto me = std::this_thread::get_id();
    std::vector<std::string> ring;
    std::string at = name;
    for (std::size_t hops = 0; hops <= loadingTemplates_.size(); ++hops) {
        const auto owner = loadingTemplates_.find(at);
        if (owner == loadingTemplates_.end()) return {};
        if (auto stack = loadingStacks_.find(owner->second); stack != loadingStacks_.end())
            ring.insert(ring.end(), std::find(stack->second.begin(), stack->second.end(), at), stack->second.end());
        if (owner->second == me) {
            ring.push_back(name);
            return ring;
        }
        const auto waits = waitingFor_.find(owner->second);
        if (waits == waitingFor_.end()) return {};
        at = waits->second;
    }
    return {};
}

const ObjectTemplate* Content::findTemplate(std::string_view name) {
    std::string key(name);
    const auto me = std::this_thread::get_id();
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (auto it = templates_.find(key); it != templates_.end()) return it->second.get();
            if (brokenTemplates_.count(key) || !validName(key)) return nullptr;
            if (!loadingTemplates_.count(key)) break;
            // A template that names itself on the way down from itself, on this thread or through
            // others waiting on this one: it can never be built, and waiting would never end.
            if (auto ring = waitRing(key); !ring.empty()) {
                std::string names;
                for (auto& n : ring) names += (names.empty() ? "" : " -> ") + n;
                ringsFound_[me][key] = "templates/" + key + ".json: /: expected a template that does not contain itself (" + names + ")";
                return nullptr;
            }
            // Another thread is reading it: its answer is ours.
            waitingFor_[me] = key;
            templateLoaded_.wait(lock);
            waitingFor_.erase(me);
        }
        loadingTemplates_[key] = me;
        loadingStacks_[me].push_back(key);
    }
    if (templateReadHook_) templateReadHook_(key);
    std::string file = "templates/" + key + ".json";
    std::string text, why;
    std::vector<std::string> problems;
    json desc;
    auto bp = std::make_shared<Blueprint>();
    bp->isTemplate = true;
    if (!readRegularFile(dir_ + "/" + file, text, why, kMaxContentFileBytes)) {
        problems.push_back(file + ": /: expected a template file (" + why + ")");
    } else if (auto parsed = parseJson(text, file, problems)) {
        desc = std::move(*parsed);
        Checker check(*this, file, true);
        try {
            bp->roots.push_back(check.object(desc, "", nullptr));
            check.resolveAll(bp->roots);
        } catch (const std::exception& e) {
            check.problem("/", std::string("expected a template the checker can read (") + e.what() + ")");
        }
        problems = std::move(check.problems);
    }
    std::lock_guard lock(mutex_);
    loadingTemplates_.erase(key);
    if (auto stack = loadingStacks_.find(me); stack != loadingStacks_.end()) {
        stack->second.pop_back();
        if (stack->second.empty()) {
            loadingStacks_.erase(stack);
            ringsFound_.erase(me);
        }
    }
    templateLoaded_.notify_all();
    if (!problems.empty()) {
        brokenTemplates_[key] = problems;
        return nullptr;
    }
    own(bp->roots, bp.get());
    auto t = std::make_unique<ObjectTemplate>(key, std::move(desc), file);
    t->blueprint = bp;
    auto* raw = t.get();
    templates_[key] = std::move(t);
    return raw;
}

const void* Content::blueprintOf(const void* source) {
    return source ? static_cast<const Node*>(source)->owner : nullptr;
}

std::vector<std::string> Content::templateProblems(std::string_view name) {
    const std::string key(name);
    std::lock_guard lock(mutex_);
    if (auto rings = ringsFound_.find(std::this_thread::get_id()); rings != ringsFound_.end())
        if (auto it = rings->second.find(key); it != rings->second.end()) return {it->second};
    if (auto it = brokenTemplates_.find(key); it != brokenTemplates_.end()) return it->second;
    return {};
}

// ------------------------------------------------------------------------------ checking all

std::vector<std::string> Content::checkObject(const json& desc, const std::string& file) {
    Checker check(*this, file, true);
    std::vector<std::unique_ptr<Node>> roots;
    roots.push_back(check.object(desc, "", nullptr));
    check.resolveAll(roots);
    return check.problems;
}

std::vector<std::string> Content::checkAll() {
    // A broken template is told once, however many files name it.
    std::vector<std::string> problems;
    std::set<std::string> told;
    auto add = [&](const std::vector<std::string>& lines) {
        for (auto& l : lines)
            if (told.insert(l).second) problems.push_back(l);
    };
    std::error_code ec;
    for (auto& e : fs::directory_iterator(fs::path(dir_) / "templates", ec)) {
        if (e.path().extension() != ".json") continue;
        std::string name = e.path().stem().string();
        if (!validName(name)) add({"templates/" + name + ".json: /: expected a template with a plain file name"});
        else if (!findTemplate(name)) add(templateProblems(name));
    }
    for (auto& name : sceneNames()) add(prepare(name)->problems);
    return problems;
}

}  // namespace sc::host
