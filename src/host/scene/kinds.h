// The built-in component kinds a scene object can carry (colliders, bodies, lights, screen
// controls, ...), each with the settings a scene file may give it: how to check a value and how
// to apply it. Internal to the scene room: the checker reads it, the builder applies it.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "frame/object.h"

namespace sc::host {

class Content;


struct Setting {
    std::string expect;
    std::function<bool(const nlohmann::json&, Content&)> valid;
    std::function<void(Component*, const nlohmann::json&)> apply;
};

struct KindInfo {
    std::function<std::unique_ptr<Component>()> make;
    std::map<std::string, Setting, std::less<>> settings;
};

// Removes its object a set time of game time after the object first takes part in the scene:
// shots that hit nothing, and anything else that would otherwise lie about a level for ever.
class Lifetime : public Component {
public:
    static constexpr const char* kKindName = "Lifetime";
    float seconds = 5;
    void onLiveChanged(bool live) override;

private:
    bool counting_ = false;
};

namespace scenefile {

const std::map<std::string, KindInfo, std::less<>>& builtinKinds();
// Whether content/FOLDER/NAME with one of the extensions exists (NAME a plain name).
bool assetExists(Content& content, const char* folder, const std::string& name, std::initializer_list<const char*> exts);
// Layer names from content/layers.json: either a list of names indexed by number, or an object
// mapping names to numbers (possibly under "layers").
std::map<std::string, int, std::less<>> readLayers(const std::string& dir);

}  // namespace scenefile
}  // namespace sc::host
