// The layer table: 32 numbered layers whose names come from content/layers.json. Layer 2 is the
// one ray casts skip unless a mask asks for it, whatever it is called.
#include <memory>
#include <mutex>

#include <nlohmann/json.hpp>

#include "frame/services.h"
#include "host/core/json_read.h"
#include "host/physics/physics.h"

namespace sc::host {

namespace {

std::mutex gLayerMutex;
std::shared_ptr<const LayerTable> gLayers;

// A table to run with when the file cannot be used: only the layers the engine itself knows.
std::shared_ptr<const LayerTable> fallbackTable() {
    auto t = std::make_shared<LayerTable>();
    t->names[0] = "Default";
    t->names[2] = "Ignore Raycast";
    return t;
}

std::shared_ptr<LayerTable> parse(const std::string& file, std::vector<std::string>& problems) {
    std::string text, why;
    if (!readRegularFile(file, text, why, kMaxContentFileBytes)) {
        problems.push_back(file + ": /: expected a layer table file (" + why + ")");
        return nullptr;
    }
    auto parsed = parseJson(text, file, problems);
    if (!parsed) return nullptr;
    const nlohmann::json& j = *parsed;
    if (!j.is_object() || !j.contains("layers")) {
        problems.push_back(file + ": /layers: expected an array of 32 layer names");
        return nullptr;
    }
    for (auto& [key, value] : j.items())
        if (key != "layers") problems.push_back(file + ": /" + pointerKey(key) + ": expected nothing but \"layers\"");
    const auto& list = j["layers"];
    if (!list.is_array() || list.size() != 32) {
        problems.push_back(file + ": /layers: expected an array of 32 layer names (\"\" for an unnamed layer)");
        return nullptr;
    }
    auto t = std::make_shared<LayerTable>();
    for (int i = 0; i < 32; ++i) {
        const std::string where = file + ": /layers/" + std::to_string(i);
        if (!list[i].is_string()) {
            problems.push_back(where + ": expected a layer name (a string)");
            continue;
        }
        std::string name = list[i].get<std::string>();
        for (int k = 0; k < i && !name.empty(); ++k)
            if (t->names[k] == name) problems.push_back(where + ": expected a name not used before (\"" + name + "\" is layer " + std::to_string(k) + ")");
        t->names[i] = std::move(name);
    }
    return problems.empty() ? t : nullptr;
}

std::string defaultFile() { return std::string(SC_CONTENT_DIR) + "/layers.json"; }

}  // namespace

const LayerTable& layerTable() {
    std::lock_guard lock(gLayerMutex);
    if (!gLayers) {
        std::vector<std::string> problems;
        auto t = parse(defaultFile(), problems);
        gLayers = t ? std::shared_ptr<const LayerTable>(t) : fallbackTable();
    }
    // Tables are never changed in place and old ones are kept alive below, so handing out a
    // reference stays valid even if another table is loaded later.
    return *gLayers;
}

bool loadLayerTable(const std::string& file, std::vector<std::string>* problems) {
    std::vector<std::string> local;
    auto t = parse(file, local);
    if (problems) problems->insert(problems->end(), local.begin(), local.end());
    if (!t) return false;
    std::lock_guard lock(gLayerMutex);
    static std::vector<std::shared_ptr<const LayerTable>> retired;
    if (gLayers) retired.push_back(gLayers);
    gLayers = t;
    return true;
}

std::vector<std::string> checkLayerFile(const std::string& file) {
    std::vector<std::string> problems;
    parse(file, problems);
    return problems;
}

}  // namespace sc::host
