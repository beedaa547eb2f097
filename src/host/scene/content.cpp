// Scene and template files: finding them, preparing a scene (checked whole, then the subsystems'
// data) and the template cache. Checking lives in checker.cpp, building in build.cpp.
#include "host/scene/content.h"

#include <algorithm>
#include <filesystem>

#include "host/core/world.h"
#include "host/scene/blueprint.h"
#include "host/scene/checker.h"
#include "host/scene/values.h"

namespace sc::host {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace scenefile;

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
void prepareSubsystems(PreparedScene& p, World* world) {
    if (!world || !p.ok()) return;
    for (auto& s : world->subsystems()) p.subsystemData.push_back(s->prepareScene(&p.json));
}
}  // namespace

std::shared_ptr<PreparedScene> Content::prepareText(std::string_view text, std::string_view fileName, World* forSubsystems) {
    auto p = std::make_shared<PreparedScene>();
    p->fileName = std::string(fileName);
    p->name = fs::path(p->fileName).stem().string();
    try {
        p->json = json::parse(text);
    } catch (const json::parse_error& e) {
        p->problems.push_back(p->fileName + ": byte " + std::to_string(e.byte) + ": expected valid JSON (" + e.what() + ")");
        return p;
    }
    Checker check(*this, p->fileName, false);
    auto bp = std::make_shared<Blueprint>();
    if (!p->json.is_object()) {
        check.problem("", "expected an object with \"objects\"");
    } else {
        for (auto& [k, v] : p->json.items())
            if (k != "objects" && k != "settings") check.problem("/" + k, "expected one of objects, settings");
        if (!p->json.contains("objects") || !p->json["objects"].is_array()) {
            check.problem("/objects", "expected a list of objects");
        } else {
            const json& objs = p->json["objects"];
            for (std::size_t i = 0; i < objs.size(); ++i)
                bp->roots.push_back(check.object(objs[i], "/objects/" + std::to_string(i), nullptr));
            check.resolveAll(bp->roots);
        }
    }
    p->problems = std::move(check.problems);
    if (p->ok()) p->blueprint = bp;
    prepareSubsystems(*p, forSubsystems);
    return p;
}

std::shared_ptr<PreparedScene> Content::prepare(std::string_view sceneName, World* forSubsystems) {
    std::string file = "scenes/" + std::string(sceneName) + ".json";
    if (!sceneExists(sceneName)) {
        auto p = std::make_shared<PreparedScene>();
        p->name = std::string(sceneName);
        p->fileName = file;
        p->problems.push_back(file + ": expected a scene file (there is no scene \"" + std::string(sceneName) + "\")");
        return p;
    }
    bool ok;
    std::string text = readFile(dir_ + "/" + file, ok);
    auto p = prepareText(text, file, forSubsystems);
    p->name = std::string(sceneName);
    return p;
}

const ObjectTemplate* Content::findTemplate(std::string_view name) {
    std::string key(name);
    {
        std::lock_guard lock(mutex_);
        if (auto it = templates_.find(key); it != templates_.end()) return it->second.get();
        if (brokenTemplates_.count(key) || loadingTemplates_.count(key)) return nullptr;
        if (!validName(key)) return nullptr;
        loadingTemplates_[key] = true;
    }
    std::string file = "templates/" + key + ".json";
    bool ok;
    std::string text = readFile(dir_ + "/" + file, ok);
    std::vector<std::string> problems;
    json desc;
    auto bp = std::make_shared<Blueprint>();
    bp->isTemplate = true;
    if (!ok) problems.push_back(file + ": expected a template file");
    else {
        try {
            desc = json::parse(text);
            Checker check(*this, file, true);
            bp->roots.push_back(check.object(desc, "", nullptr));
            check.resolveAll(bp->roots);
            problems = std::move(check.problems);
        } catch (const json::parse_error& e) {
            problems.push_back(file + ": byte " + std::to_string(e.byte) + ": expected valid JSON");
        }
    }
    std::lock_guard lock(mutex_);
    loadingTemplates_.erase(key);
    if (!problems.empty()) {
        brokenTemplates_[key] = problems;
        return nullptr;
    }
    auto t = std::make_unique<ObjectTemplate>(key, std::move(desc), file);
    t->blueprint = bp;
    auto* raw = t.get();
    templates_[key] = std::move(t);
    return raw;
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
    std::vector<std::string> problems;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(fs::path(dir_) / "templates", ec)) {
        if (e.path().extension() != ".json") continue;
        std::string name = e.path().stem().string();
        if (!findTemplate(name)) {
            std::lock_guard lock(mutex_);
            auto it = brokenTemplates_.find(name);
            if (it != brokenTemplates_.end()) problems.insert(problems.end(), it->second.begin(), it->second.end());
            else problems.push_back("templates/" + name + ".json: expected a template with a plain file name");
        }
    }
    for (auto& name : sceneNames()) {
        auto p = prepare(name);
        problems.insert(problems.end(), p->problems.begin(), p->problems.end());
    }
    return problems;
}

}  // namespace sc::host
