// Scene and template files: checking them whole, then building objects from what was checked.
#include "host/content.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "frame/behaviour.h"
#include "frame/components.h"
#include "frame/services.h"
#include "host/world.h"

namespace sc::host {

namespace fs = std::filesystem;
using nlohmann::json;

// ------------------------------------------------------------------------------ blueprints

// How to fill one setting once the objects exist: plain values are ready, references wait for
// the object they name.
struct RefTarget {
    // Points into the tree being checked. Nodes are held by unique_ptr, so the address stays good
    // while vectors of children grow, but the blueprint has to outlive every use of this pointer.
    const struct Node* node = nullptr;  // inside the same blueprint
    std::string absolutePath;           // a path into the running scene (templates)
    // False means that nothing was named or that the path was not resolved. The build then writes
    // an empty reference instead of looking anything up.
    bool present() const { return node || !absolutePath.empty(); }
};

// One deferred write to a component. The second argument turns a RefTarget into the object made
// for it in this particular build, so the same plan can serve a scene and any number of clones.
struct Assign {
    std::function<void(Component*, const std::function<GameObject*(const RefTarget&)>&)> apply;
};

// Everything needed to create one component later without going back to the JSON. The assigns run
// in the order they were added, after make() has run for every object in the tree.
struct ComponentPlan {
    std::string kind;
    // Stays null for built-in kinds. The binding check uses that to skip components that cannot
    // have bound methods.
    const ClassInfo* cls = nullptr;  // behaviours
    std::function<std::unique_ptr<Component>()> make;
    bool enabled = true;
    std::vector<Assign> assigns;
};

// The checked form of one object description. Parents own their children, and the parent pointer
// is only a way back up for ".." in paths. The defaults here are what an object gets when neither
// its entry nor its template says otherwise.
struct Node {
    std::string name, tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{}, rotation{}, scale{1, 1, 1};
    std::vector<ComponentPlan> components;
    std::vector<std::unique_ptr<Node>> children;
    Node* parent = nullptr;
    // Mutable because the build works on a const blueprint. A clone reads it to reach scene
    // objects that lie outside the cloned part.
    mutable ObjectId built = 0;  // the scene object made from this node by the scene's own build
};

// A scene has one root for each entry in "objects"; a template has exactly one, and instantiate
// uses the first.
struct Blueprint {
    std::vector<std::unique_ptr<Node>> roots;
    bool isTemplate = false;
};

namespace {

// Sets ok from opening the file, before reading, so an empty file still counts as read. When the
// file can't be opened the result is an empty string.
std::string readFile(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Accepts 1 to 128 letters, digits, underscores and hyphens. With no dots or slashes allowed, a
// name joined to a folder and an extension cannot lead out of that folder, so names are tested
// here before a path is made from them.
bool validName(std::string_view n) {
    if (n.empty() || n.size() > 128) return false;
    // The cast matters: isalnum is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    for (char c : n)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

// Whole numbers count too, so [1, 2.5, 0] passes. toVec3 relies on this test having been made and
// does not check again.
bool isVec3(const json& j) {
    return j.is_array() && j.size() == 3 && j[0].is_number() && j[1].is_number() && j[2].is_number();
}
Vec3 toVec3(const json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }
bool isColor(const json& j) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    for (auto& v : j)
        if (!v.is_number()) return false;
    return true;
}
// Expects a value that isColor accepted. Three numbers mean full opacity: [1, 0.5, 0] becomes 1,
// 0.5, 0 with alpha 1.
Color toColor(const json& j) {
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
}

}  // namespace

// ------------------------------------------------------------------------------ built-in kinds

struct Setting {
    // Completes the sentence "expected ..." in a problem message, so it has to read well after
    // that word.
    std::string expect;
    // Runs while checking, and apply runs much later while building. Apply repeats none of the
    // tests, so whatever valid lets through must be something apply can convert.
    std::function<bool(const json&, Content&)> valid;
    std::function<void(Component*, const json&)> apply;
};

// The settings map doubles as the list of allowed keys: a key that is not in it is reported as a
// problem by the checker.
struct KindInfo {
    std::function<std::unique_ptr<Component>()> make;
    std::map<std::string, Setting, std::less<>> settings;
};

namespace {

// Picks the test, the message and the conversion from the type M at compile time. A type without a
// branch below would leave valid empty, and calling an empty std::function throws, so a new
// setting type needs its own branch here.
template <class M> Setting valueSetting(std::function<void(Component*, M)> set) {
    Setting s;
    if constexpr (std::is_same_v<M, bool>) {
        s.expect = "true or false";
        s.valid = [](const json& j, Content&) { return j.is_boolean(); };
    } else if constexpr (std::is_same_v<M, int>) {
        s.expect = "a whole number";
        // Strict about how the number is written: 2 passes, while 2.0 and 2.5 do not, because the
        // parser stores those as floating point.
        s.valid = [](const json& j, Content&) { return j.is_number_integer(); };
    } else if constexpr (std::is_same_v<M, float>) {
        s.expect = "a number";
        // Takes whole numbers as well, so 3 is fine for a float setting.
        s.valid = [](const json& j, Content&) { return j.is_number(); };
    } else if constexpr (std::is_same_v<M, std::string>) {
        s.expect = "a text";
        s.valid = [](const json& j, Content&) { return j.is_string(); };
    } else if constexpr (std::is_same_v<M, Vec3>) {
        s.expect = "[x, y, z]";
        s.valid = [](const json& j, Content&) { return isVec3(j); };
    } else if constexpr (std::is_same_v<M, Color>) {
        s.expect = "[r, g, b] or [r, g, b, a]";
        s.valid = [](const json& j, Content&) { return isColor(j); };
    } else if constexpr (std::is_same_v<M, std::vector<float>>) {
        s.expect = "a list of numbers";
        s.valid = [](const json& j, Content&) {
            if (!j.is_array()) return false;
            for (auto& v : j)
                if (!v.is_number()) return false;
            return true;
        };
    } else if constexpr (std::is_same_v<M, std::vector<Vec3>>) {
        s.expect = "a list of [x, y, z]";
        s.valid = [](const json& j, Content&) {
            if (!j.is_array()) return false;
            for (auto& v : j)
                if (!isVec3(v)) return false;
            return true;
        };
    }
    // Vectors and colours go through the local converters because the JSON library has no
    // conversion of its own for them. The other types use the library's get.
    s.apply = [set](Component* c, const json& j) {
        if constexpr (std::is_same_v<M, Vec3>) set(c, toVec3(j));
        else if constexpr (std::is_same_v<M, Color>) set(c, toColor(j));
        else if constexpr (std::is_same_v<M, std::vector<Vec3>>) {
            std::vector<Vec3> v;
            for (auto& e : j) v.push_back(toVec3(e));
            set(c, v);
        } else set(c, j.get<M>());
    };
    return s;
}

// Makes a setting that writes straight into a data member. The static_cast is unchecked and holds
// only because the setting is filed under a kind whose make() creates a T or something derived
// from it.
template <class T, class M> Setting member(M T::*m) {
    return valueSetting<M>([m](Component* c, M v) { static_cast<T*>(c)->*m = std::move(v); });
}

// The position in names is the enum's number, so the list must follow the order of the enum's
// values. With {"Left", "Center", "Right"}, both "Center" and 1 store the value 1.
template <class T, class E> Setting enumMember(E T::*m, std::vector<std::string> names) {
    Setting s;
    s.expect = "one of";
    for (auto& n : names) s.expect += " \"" + n + "\"";
    s.valid = [names](const json& j, Content&) {
        // The number must be an index into names: with three names 0, 1 and 2 pass, and 3 and -1
        // are refused.
        if (j.is_number_integer()) return j.get<int>() >= 0 && j.get<int>() < static_cast<int>(names.size());
        return j.is_string() && std::find(names.begin(), names.end(), j.get<std::string>()) != names.end();
    };
    s.apply = [m, names](Component* c, const json& j) {
        // The search can't miss here, because valid has already refused texts that are not in
        // names. A miss would give an index one past the last name.
        int i = j.is_number_integer() ? j.get<int>()
                                      : static_cast<int>(std::find(names.begin(), names.end(), j.get<std::string>()) - names.begin());
        static_cast<T*>(c)->*m = static_cast<E>(i);
    };
    return s;
}

// Tells whether the folder under the content directory holds the name with at least one of the
// extensions. It looks only for the file; what is inside is not read here.
bool assetExists(Content& content, const char* folder, const std::string& name, std::initializer_list<const char*> exts) {
    if (!validName(name)) return false;
    for (auto* ext : exts)
        if (fs::exists(fs::path(content.dir()) / folder / (name + ext))) return true;
    return false;
}

// Starts a kind with a way to create it and no settings. Left like that, it accepts just "kind"
// and "enabled", apart from the binding keys the checker handles itself.
template <class T> KindInfo kind() {
    KindInfo k;
    k.make = [] { return std::make_unique<T>(); };
    return k;
}

// Shared by Collider and CharacterController. The setters cast to Collider, so any kind passed
// through here has to derive from it.
void colliderSettings(KindInfo& k) {
    k.settings["shape"] = enumMember(&Collider::shape, {"Box", "Sphere", "Capsule", "Mesh", "Heightfield"});
    k.settings["isTrigger"] = member(&Collider::isTrigger);
    k.settings["center"] = member(&Collider::center);
    k.settings["size"] = member(&Collider::size);
    k.settings["radius"] = member(&Collider::radius);
    k.settings["height"] = member(&Collider::height);
    k.settings["meshVertices"] = member(&Collider::meshVertices);
    k.settings["heightRows"] = member(&Collider::heightRows);
    k.settings["heightCols"] = member(&Collider::heightCols);
    k.settings["heightCellSize"] = member(&Collider::heightCellSize);
    k.settings["heights"] = member(&Collider::heights);
}

// Built once, on first use, and never changed afterwards, so references into the table stay good
// for the rest of the run. To add a built-in kind, add an entry here; the checker needs no change
// unless the kind has bindings.
const std::map<std::string, KindInfo, std::less<>>& builtinKinds() {
    static const auto kinds = [] {
        std::map<std::string, KindInfo, std::less<>> m;
        {
            auto k = kind<Collider>();
            colliderSettings(k);
            m["Collider"] = std::move(k);
        }
        {
            auto k = kind<CharacterController>();
            colliderSettings(k);
            k.settings["stepOffset"] = member(&CharacterController::stepOffset);
            k.settings["slopeLimit"] = member(&CharacterController::slopeLimit);
            k.settings["skinWidth"] = member(&CharacterController::skinWidth);
            m["CharacterController"] = std::move(k);
        }
        {
            auto k = kind<RigidBody>();
            k.settings["mass"] = member(&RigidBody::mass);
            k.settings["drag"] = member(&RigidBody::drag);
            k.settings["angularDrag"] = member(&RigidBody::angularDrag);
            k.settings["useGravity"] = member(&RigidBody::useGravity);
            k.settings["isKinematic"] = member(&RigidBody::isKinematic);
            k.settings["freezeRotation"] = member(&RigidBody::freezeRotation);
            m["RigidBody"] = std::move(k);
        }
        {
            auto k = kind<Animator>();
            // Keeps the ordinary text setter and replaces only the message and the test, so a
            // controller that has no file is reported while checking instead of when the scene is
            // built.
            Setting c = member(&Animator::controller);
            c.expect = "the name of a controller in animators/";
            c.valid = [](const json& j, Content& content) {
                return j.is_string() && assetExists(content, "animators", j.get<std::string>(), {".json"});
            };
            k.settings["controller"] = c;
            k.settings["applyRootMotion"] = member(&Animator::applyRootMotion);
            m["Animator"] = std::move(k);
        }
        {
            auto k = kind<NavAgent>();
            k.settings["speed"] = member(&NavAgent::speed);
            k.settings["acceleration"] = member(&NavAgent::acceleration);
            k.settings["angularSpeed"] = member(&NavAgent::angularSpeed);
            k.settings["stoppingDistance"] = member(&NavAgent::stoppingDistance);
            k.settings["radius"] = member(&NavAgent::radius);
            k.settings["height"] = member(&NavAgent::height);
            m["NavAgent"] = std::move(k);
        }
        {
            auto k = kind<ParticleEffect>();
            k.settings["playOnAwake"] = member(&ParticleEffect::playOnAwake);
            k.settings["duration"] = member(&ParticleEffect::duration);
            k.settings["loop"] = member(&ParticleEffect::loop);
            k.settings["color"] = member(&ParticleEffect::color);
            m["ParticleEffect"] = std::move(k);
        }
        {
            auto k = kind<LineRenderer>();
            k.settings["width"] = member(&LineRenderer::width);
            k.settings["color"] = member(&LineRenderer::color);
            // The two ends are written into existing elements, so a new LineRenderer must come
            // with at least two points.
            k.settings["start"] = valueSetting<Vec3>([](Component* c, Vec3 v) { static_cast<LineRenderer*>(c)->points[0] = v; });
            k.settings["end"] = valueSetting<Vec3>([](Component* c, Vec3 v) { static_cast<LineRenderer*>(c)->points[1] = v; });
            m["LineRenderer"] = std::move(k);
        }
        {
            auto k = kind<Light>();
            k.settings["color"] = member(&Light::color);
            k.settings["intensity"] = member(&Light::intensity);
            k.settings["range"] = member(&Light::range);
            m["Light"] = std::move(k);
        }
        {
            auto k = kind<Camera>();
            k.settings["depth"] = member(&Camera::depth);
            k.settings["fieldOfView"] = member(&Camera::fieldOfView);
            k.settings["nearPlane"] = member(&Camera::nearPlane);
            k.settings["farPlane"] = member(&Camera::farPlane);
            m["Camera"] = std::move(k);
        }
        {
            auto k = kind<Renderer>();
            k.settings["mesh"] = enumMember(&Renderer::mesh, {"Box", "Sphere", "Capsule", "Plane", "None"});
            k.settings["size"] = member(&Renderer::size);
            k.settings["offset"] = member(&Renderer::offset);
            k.settings["color"] = member(&Renderer::color_);
            m["Renderer"] = std::move(k);
        }
        {
            auto k = kind<AudioSource>();
            Setting clip;
            clip.expect = "the name of a sound in sounds/";
            clip.valid = [](const json& j, Content& content) {
                // Null is allowed and means no clip. A name passes when either a .json or a .wav
                // file of that name is in sounds/.
                return j.is_null() || (j.is_string() && assetExists(content, "sounds", j.get<std::string>(), {".json", ".wav"}));
            };
            clip.apply = [](Component* c, const json& j) {
                // The clip is fetched when the component is filled, not when the scene is checked,
                // so checking never asks the audio service for anything.
                static_cast<AudioSource*>(c)->clip = j.is_string() ? audio::clip(j.get<std::string>()) : nullptr;
            };
            k.settings["clip"] = clip;
            k.settings["playOnEnable"] = member(&AudioSource::playOnEnable);
            k.settings["loop"] = member(&AudioSource::loop);
            k.settings["volume"] = member(&AudioSource::volume);
            m["AudioSource"] = std::move(k);
        }
        {
            auto k = kind<RectLayout>();
            k.settings["anchorX"] = member(&RectLayout::anchorX);
            k.settings["anchorY"] = member(&RectLayout::anchorY);
            k.settings["offsetX"] = member(&RectLayout::offsetX);
            k.settings["offsetY"] = member(&RectLayout::offsetY);
            k.settings["width"] = member(&RectLayout::width);
            k.settings["height"] = member(&RectLayout::height);
            m["RectLayout"] = std::move(k);
        }
        {
            auto k = kind<Canvas>();
            k.settings["referenceWidth"] = member(&Canvas::referenceWidth);
            k.settings["referenceHeight"] = member(&Canvas::referenceHeight);
            k.settings["sortOrder"] = member(&Canvas::sortOrder);
            m["Canvas"] = std::move(k);
        }
        {
            auto k = kind<Slider>();
            k.settings["minValue"] = member(&Slider::minValue);
            k.settings["maxValue"] = member(&Slider::maxValue);
            k.settings["value"] = member(&Slider::value);
            m["Slider"] = std::move(k);
        }
        {
            auto k = kind<Image>();
            k.settings["color"] = member(&Image::color);
            k.settings["fillAmount"] = member(&Image::fillAmount);
            m["Image"] = std::move(k);
        }
        {
            auto k = kind<TextLabel>();
            k.settings["text"] = member(&TextLabel::text);
            k.settings["fontSize"] = member(&TextLabel::fontSize);
            k.settings["color"] = member(&TextLabel::color);
            k.settings["align"] = enumMember(&TextLabel::align, {"Left", "Center", "Right"});
            m["TextLabel"] = std::move(k);
        }
        {
            auto k = kind<Button>();
            k.settings["interactable"] = member(&Button::interactable);
            // The move has to come last in each block, since k is left without its contents
            // afterwards.
            m["Button"] = std::move(k);  // onClick is read with the bindings
        }
        // Has no entries in its settings table because its two keys hold object paths, which can
        // only be resolved once the whole tree is known. The checker sends them to bindings().
        m["PointerEvents"] = kind<PointerEvents>();
        {
            auto k = kind<MinimapMarker>();
            k.settings["color"] = member(&MinimapMarker::color);
            m["MinimapMarker"] = std::move(k);
        }
        m["TerrainDeformer"] = kind<TerrainDeformer>();
        {
            auto k = kind<SelfDeactivate>();
            k.settings["seconds"] = member(&SelfDeactivate::seconds);
            m["SelfDeactivate"] = std::move(k);
        }
        {
            auto k = kind<PostProcessProfile>();
            k.settings["vignette"] = member(&PostProcessProfile::vignette);
            k.settings["vignetteIntensity"] = member(&PostProcessProfile::vignetteIntensity);
            m["PostProcessProfile"] = std::move(k);
        }
        return m;
    }();
    return kinds;
}

// Layer names from content/layers.json: either a list of names indexed by number, or an object
// mapping names to numbers (possibly under "layers").
std::map<std::string, int, std::less<>> readLayers(const std::string& dir) {
    std::map<std::string, int, std::less<>> out;
    bool ok;
    std::string text = readFile(dir + "/layers.json", ok);
    if (!ok) return out;
    // With exceptions turned off, bad JSON gives a discarded value that is neither array nor
    // object. The function then returns an empty map, and only numbers work as layers.
    json j = json::parse(text, nullptr, false);
    // The assignment takes its argument by value, so the inner part is copied out before the old
    // contents of j are dropped.
    if (j.is_object() && j.contains("layers")) j = j["layers"];
    if (j.is_array()) {
        for (std::size_t i = 0; i < j.size(); ++i) {
            // A list entry that is a text gets its position as its number: in ["Default", "Water",
            // "Ground"], "Ground" is 2. An entry can also be an object with its own "name" and
            // "number", and then its position does not matter.
            if (j[i].is_string()) out[j[i].get<std::string>()] = static_cast<int>(i);
            else if (j[i].is_object() && j[i].contains("name") && j[i].contains("number") && j[i]["name"].is_string() &&
                     j[i]["number"].is_number_integer())
                out[j[i]["name"].get<std::string>()] = j[i]["number"].get<int>();
        }
    } else if (j.is_object()) {
        for (auto& [k, v] : j.items()) {
            // Handles {"Ground": 10}. The other direction, with the number as the key, is handled
            // below.
            if (v.is_number_integer()) out[k] = v.get<int>();
            else if (v.is_string()) {
                // "10": "Ground"
                char* end = nullptr;
                long n = std::strtol(k.c_str(), &end, 10);
                // The whole key must be a number, so "10" counts and "10a" is skipped. When two
                // keys give the same layer name, the one visited last wins.
                if (end && *end == '\0') out[v.get<std::string>()] = static_cast<int>(n);
            }
        }
    }
    return out;
}

}  // namespace

// ------------------------------------------------------------------------------ the checker

class Checker {
public:
    // Turns descriptions into Nodes and gathers every problem instead of stopping at the first.
    // Call object() for each root, put the results in their final vector, then call resolveAll()
    // once. The blueprint may be used only if problems is still empty after that.
    Checker(Content& content, std::string file, bool isTemplate)
        : content_(content), file_(std::move(file)), isTemplate_(isTemplate), layers_(readLayers(content.dir())) {}

    std::vector<std::string> problems;

    // Uses the file being read at this moment, which changes while a template is being expanded.
    // Work that runs later has to use problemIn with a saved Where instead.
    void problem(const std::string& pointer, const std::string& what) { problems.push_back(file_ + ": " + pointer + ": " + what); }

    // Always returns a node, even for a broken description, so callers can store it without a null
    // test and the check can go on to find further problems. The pointer text grows with each
    // level, as in "/objects/0/children/2", and is empty for a template's root.
    std::unique_ptr<Node> object(const json& j, const std::string& ptr, Node* parent, int depth = 0) {
        auto node = std::make_unique<Node>();
        node->parent = parent;
        if (!j.is_object()) {
            problem(ptr, "expected an object description");
            return node;
        }
        // Limits the recursion, and so the stack. Expanding a template counts as a level just like
        // a child does.
        if (depth > 64) {
            problem(ptr, "expected objects nested less than 64 deep");
            return node;
        }
        static const std::vector<std::string> keys = {"name", "tag", "layer", "active", "position", "rotation",
                                                      "scale", "template", "components", "children"};
        // Unknown keys are reported because a misspelt one would otherwise be ignored without a
        // word. The check goes on with the remaining keys.
        for (auto& [k, v] : j.items())
            if (std::find(keys.begin(), keys.end(), k) == keys.end())
                problem(ptr + "/" + k, "expected one of name, tag, layer, active, position, rotation, scale, template, components, children");

        if (j.contains("template")) {
            const json& t = j["template"];
            if (!t.is_string()) problem(ptr + "/template", "expected the name of a template");
            else if (const ObjectTemplate* tmpl = content_.findTemplate(t.get<std::string>())) {
                // Start from the template's own description; this entry adds to it. Problems
                // inside it are reported against the template's own file.
                std::string outerFile = std::move(file_);
                // Both values are put back after the call. They decide the file named in messages
                // and how paths starting with "/" are treated, so a forgotten restore would make
                // the rest of the scene be read as part of the template.
                bool outerTemplate = isTemplate_;
                file_ = tmpl->file();
                isTemplate_ = true;
                // Expands the description anew for each use, so every use has its own nodes. The
                // fresh node made above is replaced; what follows then overrides the template's
                // name, tag, layer, active flag and transform, and adds to its components and
                // children.
                node = object(tmpl->description(), "", parent, depth + 1);
                file_ = std::move(outerFile);
                isTemplate_ = outerTemplate;
                node->parent = parent;
            } else {
                // Also reached when templates contain each other in a circle, since a template
                // that is still being loaded is not handed out.
                problem(ptr + "/template", "expected the name of a template in templates/ (\"" + t.get<std::string>() + "\" is missing or broken)");
            }
        }
        if (j.contains("name")) {
            if (j["name"].is_string()) node->name = j["name"].get<std::string>();
            else problem(ptr + "/name", "expected a text");
        } else if (!j.contains("template")) {
            // A template's root had to have a name of its own, so an entry built on a template may
            // leave it out and keep that one.
            problem(ptr, "expected a \"name\"");
        }
        if (j.contains("tag")) {
            if (j["tag"].is_string()) node->tag = j["tag"].get<std::string>();
            else problem(ptr + "/tag", "expected a text");
        }
        if (j.contains("layer")) {
            const json& l = j["layer"];
            // A number is taken as it is from 0 to 31, and a text is looked up in layers.json.
            // Anything else leaves the layer as it was and is reported.
            if (l.is_number_integer() && l.get<int>() >= 0 && l.get<int>() < 32) node->layer = l.get<int>();
            else if (l.is_string() && layers_.count(l.get<std::string>())) node->layer = layers_.find(l.get<std::string>())->second;
            else problem(ptr + "/layer", "expected a layer name from layers.json or a number from 0 to 31");
        }
        if (j.contains("active")) {
            if (j["active"].is_boolean()) node->active = j["active"].get<bool>();
            else problem(ptr + "/active", "expected true or false");
        }
        // Leaves the target alone when the key is missing, so a value from the template, or the
        // default such as scale 1, 1, 1, remains.
        auto vec = [&](const char* key, Vec3& out) {
            if (!j.contains(key)) return;
            if (isVec3(j[key])) out = toVec3(j[key]);
            else problem(ptr + "/" + key, "expected [x, y, z]");
        };
        vec("position", node->position);
        vec("rotation", node->rotation);
        vec("scale", node->scale);

        if (j.contains("components")) {
            const json& cs = j["components"];
            if (!cs.is_array()) problem(ptr + "/components", "expected a list of components");
            else
                for (std::size_t i = 0; i < cs.size(); ++i)
                    component(cs[i], ptr + "/components/" + std::to_string(i), *node);
        }
        if (j.contains("children")) {
            const json& ch = j["children"];
            if (!ch.is_array()) problem(ptr + "/children", "expected a list of objects");
            else
                for (std::size_t i = 0; i < ch.size(); ++i)
                    node->children.push_back(object(ch[i], ptr + "/children/" + std::to_string(i), node.get(), depth + 1));
        }
        return node;
    }

    // References are resolved once the whole tree is known.
    void resolveAll(const std::vector<std::unique_ptr<Node>>& roots) {
        // Keeps only a pointer, so the vector must stay alive and unchanged while the pending work
        // runs.
        roots_ = &roots;
        // A reference may name an object that comes later in the file, which is why this waits. It
        // can add more problems, so the list is final only after this loop.
        for (auto& p : pending_) p();
    }

private:
    // Checks one entry of "components" and appends a plan for it. A bad setting is reported and
    // left out while the rest is still checked; an entry without a known kind adds no plan at all.
    void component(const json& c, const std::string& ptr, Node& node) {
        if (!c.is_object() || !c.contains("kind") || !c["kind"].is_string()) {
            problem(ptr, "expected a component with a \"kind\"");
            return;
        }
        const std::string kindName = c["kind"].get<std::string>();
        ComponentPlan plan;
        plan.kind = kindName;
        if (c.contains("enabled")) {
            if (c["enabled"].is_boolean()) plan.enabled = c["enabled"].get<bool>();
            else problem(ptr + "/enabled", "expected true or false");
        }
        auto& kinds = builtinKinds();
        // Built-in kinds are looked up first, so a behaviour class with the same name as one of
        // them cannot be reached from a scene.
        if (auto it = kinds.find(kindName); it != kinds.end()) {
            plan.make = it->second.make;
            for (auto& [k, v] : c.items()) {
                if (k == "kind" || k == "enabled") continue;
                // These keys bypass the settings table because they name other objects and need
                // the pending step.
                if ((kindName == "Button" && k == "onClick") || (kindName == "PointerEvents" && (k == "onPointerDown" || k == "onPointerUp"))) {
                    bindings(v, ptr + "/" + k, node, plan, kindName, k);
                    continue;
                }
                auto s = it->second.settings.find(k);
                if (s == it->second.settings.end()) {
                    problem(ptr + "/" + k, "expected a setting of " + kindName);
                    continue;
                }
                if (!s->second.valid(v, content_)) {
                    problem(ptr + "/" + k, "expected " + s->second.expect);
                    continue;
                }
                auto apply = s->second.apply;
                // Both the value and its setter are copied into the plan, so that it does not
                // depend on the JSON it came from, which is moved elsewhere once a template has
                // been checked.
                json value = v;
                plan.assigns.push_back({[apply, value](Component* comp, auto&) { apply(comp, value); }});
            }
        } else if (const ClassInfo* cls = ClassRegistry::instance().find(kindName); cls && !cls->isStateHook) {
            plan.cls = cls;
            // Sets the class info straight away, because the binding code later asks each
            // behaviour for its class and methods. This also runs while checking, when nodeHasKind
            // makes throwaway instances.
            plan.make = [cls] {
                auto b = cls->makeBehaviour();
                b->setClassInfo(cls);
                return std::unique_ptr<Component>(std::move(b));
            };
            for (auto& [k, v] : c.items()) {
                if (k == "kind" || k == "enabled") continue;
                // The closures made from this keep the pointer until build time, so the registry's
                // field descriptions have to stay in place as long as the blueprint is in use.
                const FieldInfo* f = cls->field(k);
                if (!f) {
                    problem(ptr + "/" + k, "expected a field of " + kindName);
                    continue;
                }
                // A field can exist in the class and still be closed to scenes. It gets a message
                // of its own, so that it is not mistaken for a misspelt name.
                if (!f->sceneSet) {
                    problem(ptr + "/" + k, "expected a field that scenes set (" + k + " is not)");
                    continue;
                }
                field(*f, v, ptr + "/" + k, node, plan);
            }
        } else {
            problem(ptr + "/kind", "expected a component kind or a behaviour class (\"" + kindName + "\" is neither)");
            return;
        }
        node.components.push_back(std::move(plan));
    }

    // Checks one value against a field type; on success returns how to apply it.
    std::function<void(void*, const std::function<GameObject*(const RefTarget&)>&, const std::function<void(const FieldValue&)>&)>
    value(const FieldInfo& f, FieldType type, const json& v, const std::string& ptr, Node& node) {
        using Apply = std::function<void(void*, const std::function<GameObject*(const RefTarget&)>&, const std::function<void(const FieldValue&)>&)>;
        // For values that are complete at check time. The returned function passes them to put,
        // which knows whether they go into a whole field or into one element of a list.
        auto plain = [](FieldValue fv) -> Apply { return [fv](void*, auto&, auto& put) { put(fv); }; };
        FieldValue fv;
        // Two ways out on failure: break leads to the general "expected ..." message below, while
        // an empty return means a more exact message was already given. Callers test for the empty
        // function and add no message themselves.
        switch (type) {
            case FieldType::Bool:
                if (!v.is_boolean()) break;
                fv.b = v.get<bool>();
                return plain(fv);
            case FieldType::Int:
                if (!v.is_number_integer()) break;
                fv.i = v.get<int>();
                return plain(fv);
            case FieldType::Float:
                if (!v.is_number()) break;
                fv.f = v.get<float>();
                return plain(fv);
            case FieldType::Text:
                if (!v.is_string()) break;
                fv.s = v.get<std::string>();
                return plain(fv);
            case FieldType::Vec3:
                if (!isVec3(v)) break;
                fv.v = toVec3(v);
                return plain(fv);
            case FieldType::Color:
                if (!isColor(v)) break;
                fv.c = toColor(v);
                return plain(fv);
            case FieldType::Template: {
                // Null is valid for templates, clips and references, and stores the default
                // FieldValue, which names nothing.
                if (v.is_null()) return plain(fv);
                if (!v.is_string()) break;
                // Loads and checks the named template now, so a broken one is found before
                // anything is built. The pointer stored in the field belongs to Content's template
                // cache.
                const ObjectTemplate* t = content_.findTemplate(v.get<std::string>());
                if (!t) {
                    problem(ptr, "expected the name of a template in templates/ (\"" + v.get<std::string>() + "\" is missing or broken)");
                    return {};
                }
                fv.tmpl.asset = t;
                return plain(fv);
            }
            case FieldType::Clip: {
                if (v.is_null()) return plain(fv);
                if (!v.is_string()) break;
                std::string name = v.get<std::string>();
                if (!assetExists(content_, "sounds", name, {".json", ".wav"})) {
                    problem(ptr, "expected the name of a sound in sounds/ (\"" + name + "\" is missing)");
                    return {};
                }
                // Only the name is kept. The clip itself is fetched each time the field is
                // written, once for every object built from this plan.
                return [name](void*, auto&, auto& put) {
                    FieldValue c;
                    c.clip = audio::clip(name);
                    put(c);
                };
            }
            case FieldType::ObjectRef:
            case FieldType::ComponentRef: {
                if (v.is_null()) return plain(fv);
                if (!v.is_string()) break;
                // Shared by two closures: the pending one fills it in resolveAll, and the returned
                // one reads it at build time, when the Checker no longer exists. Copying the value
                // instead would give the build an empty target.
                auto target = std::make_shared<RefTarget>();
                std::string path = v.get<std::string>();
                const bool wantObject = type == FieldType::ObjectRef;
                const FieldInfo* fi = &f;
                Node* from = &node;
                // Saves the current file and template flag by value. By the time this runs, any
                // template expansion has ended and the checker's own fields describe the outer
                // file again.
                pending_.push_back([this, target, path, ptr, from, fi, wantObject, where = where()] {
                    *target = resolve(path, from, ptr, where);
                    // Tested only for objects inside the tree. A template's path into the running
                    // scene has no node yet, so a component missing there shows up as an empty
                    // reference when the clone is made.
                    if (target->node && !wantObject && !nodeHasKind(*target->node, *fi))
                        problemIn(where, ptr, "expected an object with a " + fi->refKind + " (\"" + path + "\" has none)");
                });
                return [target, wantObject, fi](void*, auto& find, auto& put) {
                    FieldValue r;
                    // Stores ids, not pointers. For a component reference, the first component on
                    // the object that the field accepts is taken, in the order they were added.
                    if (GameObject* o = target->present() ? find(*target) : nullptr) {
                        if (wantObject) r.ref = o->id();
                        else
                            for (auto& c : o->components())
                                if (fi->accepts && fi->accepts(c.get())) {
                                    r.ref = c->id();
                                    break;
                                }
                    }
                    put(r);
                };
            }
            // Lists are taken apart by field(), so this is reached only for a list inside a list,
            // which ends in the general message.
            case FieldType::List:
                break;
        }
        std::string what = "a value of the field's type";
        switch (type) {
            case FieldType::Bool: what = "true or false"; break;
            case FieldType::Int: what = "a whole number"; break;
            case FieldType::Float: what = "a number"; break;
            case FieldType::Text: what = "a text"; break;
            case FieldType::Vec3: what = "[x, y, z]"; break;
            case FieldType::Color: what = "[r, g, b] or [r, g, b, a]"; break;
            case FieldType::Template: what = "the name of a template"; break;
            case FieldType::Clip: what = "the name of a sound"; break;
            case FieldType::ObjectRef: what = "a path to an object"; break;
            case FieldType::ComponentRef: what = "a path to an object with a " + f.refKind; break;
            default: break;
        }
        problem(ptr, "expected " + what);
        return {};
    }

    // Checks a field's value and, if it passes, adds one assign for the whole field. A list is
    // written as a unit: a single bad element means that none of it is assigned.
    void field(const FieldInfo& f, const json& v, const std::string& ptr, Node& node, ComponentPlan& plan) {
        if (f.type == FieldType::List) {
            if (!v.is_array()) {
                problem(ptr, "expected a list");
                return;
            }
            // The call inside decltype is never run; it only names the function type that value()
            // returns.
            std::vector<decltype(value(f, f.elemType, v, ptr, node))> elems;
            for (std::size_t i = 0; i < v.size(); ++i) {
                auto e = value(f, f.elemType, v[i], ptr + "/" + std::to_string(i), node);
                // Stops at the first bad element, so later ones in the same list are not reported
                // until it is corrected.
                if (!e) return;
                elems.push_back(std::move(e));
            }
            const FieldInfo* fi = &f;
            plan.assigns.push_back({[fi, elems](Component* c, auto& find) {
                // The list takes exactly the length given in the file, whatever the class set by
                // default. Three elements mean a resize to 3 and writes to 0, 1 and 2; an empty
                // list clears the field.
                fi->resize(c, elems.size());
                for (std::size_t i = 0; i < elems.size(); ++i)
                    elems[i](c, find, [&](const FieldValue& fv) { fi->setElem(c, i, fv); });
            }});
            return;
        }
        auto apply = value(f, f.type, v, ptr, node);
        if (!apply) return;
        const FieldInfo* fi = &f;
        plan.assigns.push_back({[fi, apply](Component* c, auto& find) {
            apply(c, find, [&](const FieldValue& fv) { fi->set(c, fv); });
        }});
    }

    // Reads a list of method bindings for a Button or PointerEvents in three stages: the shape of
    // each entry now, its paths and method once the tree is known, and the real ids at build time.
    void bindings(const json& list, const std::string& ptr, Node& node, ComponentPlan& plan, const std::string& kindName,
                  const std::string& key) {
        if (!list.is_array()) {
            problem(ptr, "expected a list of bindings");
            return;
        }
        struct Parsed {
            std::shared_ptr<RefTarget> target = std::make_shared<RefTarget>();
            std::string cls, method;
            int arg = 0;
            // Set only when "arg" is a text, so a non-null pointer also records that the argument
            // is a path and not a number.
            std::shared_ptr<RefTarget> placement;
        };
        std::vector<Parsed> out;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& b = list[i];
            std::string p = ptr + "/" + std::to_string(i);
            if (!b.is_object() || !b.contains("target") || !b["target"].is_string() || !b.contains("method") || !b["method"].is_string()) {
                problem(p, "expected {\"target\": path, \"method\": name}");
                // Skips just this entry, so the remaining bindings are still checked.
                continue;
            }
            Parsed pb;
            pb.method = b["method"].get<std::string>();
            if (b.contains("class")) {
                // The class is optional and narrows the search when one object has several
                // behaviours with a method of the same name.
                if (b["class"].is_string()) pb.cls = b["class"].get<std::string>();
                else problem(p + "/class", "expected a behaviour class name");
            }
            if (b.contains("arg")) {
                if (b["arg"].is_number_integer()) pb.arg = b["arg"].get<int>();
                else if (b["arg"].is_string()) pb.placement = std::make_shared<RefTarget>();
                else problem(p + "/arg", "expected a whole number or a path to a placement");
            }
            std::string path = b["target"].get<std::string>();
            Node* from = &node;
            // Copies of the shared pointers go into the pending closure. Parsed itself is moved
            // into the list below, and a reference to it would not last.
            auto target = pb.target;
            auto placement = pb.placement;
            std::string placePath = placement ? b["arg"].get<std::string>() : "";
            std::string cls = pb.cls, method = pb.method;
            pending_.push_back([this, target, placement, path, placePath, from, p, cls, method, where = where()] {
                *target = resolve(path, from, p + "/target", where);
                if (placement) *placement = resolve(placePath, from, p + "/arg", where);
                // Either the path failed and was reported, or it leads from a template into the
                // running scene. In both cases there are no planned components to look through.
                if (!target->node) return;
                // The bound method must exist with the argument the binding gives.
                bool found = false;
                for (auto& c : target->node->components) {
                    if (!c.cls || (!cls.empty() && c.cls->name != cls)) continue;
                    if (const MethodInfo* m = c.cls->method(method)) {
                        ArgType want = placement ? ArgType::Placement : ArgType::None;
                        // With a path as argument, the method must take a placement. Without one,
                        // methods that take nothing and methods that take a whole number both fit,
                        // and a missing "arg" is sent as 0.
                        if (m->arg == want || (!placement && m->arg == ArgType::Int)) found = true;
                    }
                }
                if (!found)
                    problemIn(where, p, "expected a behaviour" + (cls.empty() ? std::string() : " " + cls) + " with a method " + method +
                                   " on \"" + path + "\"");
            });
            out.push_back(std::move(pb));
        }
        plan.assigns.push_back({[out, kindName, key](Component* c, auto& find) {
            std::vector<Binding> list;
            for (auto& pb : out) {
                Binding b;
                b.method = pb.method;
                b.arg.i = pb.arg;
                // A placement is stored as the id of the object's transform, not of the object.
                if (pb.placement && pb.placement->present())
                    if (GameObject* o = find(*pb.placement)) b.arg.placement = o->transform().id();
                if (GameObject* o = pb.target->present() ? find(*pb.target) : nullptr) {
                    for (auto* beh : o->getComponents<Behaviour>()) {
                        if (!pb.cls.empty() && beh->classInfo().name != pb.cls) continue;
                        // The first behaviour that has the method, and the right class if one was
                        // given, becomes the target. If none is found, the binding is still added,
                        // without a target, so the list keeps its length.
                        if (beh->classInfo().method(pb.method)) {
                            b.target = beh->id();
                            break;
                        }
                    }
                }
                list.push_back(std::move(b));
            }
            // The key matters only for PointerEvents, which has two lists; Button has one. The
            // casts fit because this assign was added to a plan of exactly that kind.
            if (kindName == "Button") static_cast<Button*>(c)->onClick = std::move(list);
            else if (key == "onPointerDown") static_cast<PointerEvents*>(c)->onPointerDown = std::move(list);
            else static_cast<PointerEvents*>(c)->onPointerUp = std::move(list);
        }});
    }

    // Tells whether an object made from this node would have a component the field accepts.
    static bool nodeHasKind(const Node& n, const FieldInfo& f) {
        // Decide with a throwaway instance of each planned component: the field's own test says
        // whether it fits, exactly as it will at build time.
        if (f.refKind == "Transform") return true;
        for (auto& c : n.components) {
            // Runs the component's constructor during a check, with no object or world around it,
            // and destroys it again at the end of the step. Constructors of components therefore
            // must not count on being attached to anything.
            auto probe = c.make();
            if (f.accepts && f.accepts(probe.get())) return true;
        }
        return false;
    }

    // The part of the checker's state that changes while templates are expanded, saved so that
    // pending work can report against the right file.
    struct Where {
        std::string file;
        bool isTemplate;
    };
    Where where() const { return {file_, isTemplate_}; }
    void problemIn(const Where& w, const std::string& pointer, const std::string& what) {
        problems.push_back(w.file + ": " + pointer + ": " + what);
    }

    // Turns a path into a target, reporting it if it leads nowhere. A path starting with "/"
    // begins at the top of the scene, and any other begins at the object that holds the reference.
    // On failure the target stays empty.
    RefTarget resolve(const std::string& path, Node* from, const std::string& ptr, const Where& w) {
        RefTarget t;
        if (path.empty()) {
            problemIn(w, ptr, "expected a path to an object");
            return t;
        }
        if (path.front() == '/') {
            // Goes by where the path was written, not where it is used: a "/" path from a template
            // stays a runtime lookup even when the template is expanded inside a scene. It is
            // therefore not checked here.
            if (w.isTemplate) {
                t.absolutePath = path;  // found in the running scene when the clone is made
                return t;
            }
            std::string_view rest(path);
            rest.remove_prefix(1);
            auto slash = rest.find('/');
            // For "/Canvas/Panel/Title" this is "Canvas", and walk gets "Panel/Title". Without a
            // second slash the whole rest is the root's name.
            std::string first(rest.substr(0, slash));
            const Node* at = nullptr;
            // The first root with the name wins, so a later root of the same name can't be reached
            // by path.
            for (auto& r : *roots_)
                if (r->name == first) {
                    at = r.get();
                    break;
                }
            if (at && slash != std::string_view::npos) at = walk(at, rest.substr(slash + 1));
            if (!at) problemIn(w, ptr, "expected a path to an object (\"" + path + "\" leads nowhere)");
            t.node = at;
            return t;
        }
        const Node* at = walk(from, path);
        if (!at) problemIn(w, ptr, "expected a path to an object (\"" + path + "\" leads nowhere)");
        t.node = at;
        return t;
    }

    // Walks a relative path; ".." from a root object reaches the scene's top level, so that
    // "../Canvas" names a sibling at the top too.
    const Node* walk(const Node* at, std::string_view path) const {
        // True while the walk stands above the roots, where there is no node and at is null. From
        // a root, "../Canvas/Panel" first sets top, then finds Canvas among the roots and clears
        // it, then looks for Panel among Canvas's children.
        bool top = false;
        while (!path.empty() && (at || top)) {
            auto slash = path.find('/');
            std::string_view part = path.substr(0, slash);
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
            // Empty parts and "." stay in place, so "a//b" and "./a/b" both mean "a/b".
            if (part.empty() || part == ".") continue;
            if (part == "..") {
                // There is nothing above the top level, so a second step up from there fails.
                if (top) return nullptr;
                if (!at->parent) top = true;
                at = at->parent;
                continue;
            }
            const Node* next = nullptr;
            if (top) {
                if (roots_)
                    for (auto& r : *roots_)
                        if (r->name == part) {
                            next = r.get();
                            break;
                        }
                top = false;
            } else {
                // Names are compared among direct children only, and the first match is taken when
                // siblings share a name.
                for (auto& c : at->children)
                    if (c->name == part) {
                        next = c.get();
                        break;
                    }
            }
            at = next;
        }
        // A path that ends above the roots, such as ".." from a root, names no object.
        return top ? nullptr : at;
    }

    Content& content_;
    std::string file_;
    bool isTemplate_;
    std::map<std::string, int, std::less<>> layers_;
    // Closures that hold raw Node pointers and this checker. They are run while the checker is
    // alive and go away with it.
    std::vector<std::function<void()>> pending_;
    // Null until resolveAll. For a template checked by itself this holds a single root, so a
    // relative path that climbs out of the template finds nothing but that root there.
    const std::vector<std::unique_ptr<Node>>* roots_ = nullptr;
};

// ------------------------------------------------------------------------------ Content

Content::Content(std::string dir) : dir_(std::move(dir)) {}

bool Content::sceneExists(std::string_view name) const {
    // Scene names come from stored preferences too: only plain names reach the file system.
    return validName(name) && fs::exists(fs::path(dir_) / "scenes" / (std::string(name) + ".json"));
}

std::vector<std::string> Content::sceneNames() const {
    std::vector<std::string> out;
    std::error_code ec;
    // The error code keeps a missing scenes folder from throwing; the result is then an empty
    // list.
    for (auto& e : fs::directory_iterator(fs::path(dir_) / "scenes", ec))
        if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
    // Directory order is not defined, so sorting is what makes the list, and the order of messages
    // in checkAll, repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

namespace {
void prepareSubsystems(PreparedScene& p, World* world) {
    // Subsystems are shown only scenes that passed the check, so they never have to deal with a
    // rejected file.
    if (!world || !p.ok()) return;
    // One entry for each subsystem, in the world's order, so an entry can be matched to its
    // subsystem by position. They get the address of the JSON inside the prepared scene, which
    // sits on the heap and stays where it is.
    for (auto& s : world->subsystems()) p.subsystemData.push_back(s->prepareScene(&p.json));
}
}  // namespace

// Checks a scene given as text and returns the result, never null. Nothing is added to the world
// here; a failed check leaves the messages in problems and no blueprint.
std::shared_ptr<PreparedScene> Content::prepareText(std::string_view text, std::string_view fileName, World* forSubsystems) {
    auto p = std::make_shared<PreparedScene>();
    p->fileName = std::string(fileName);
    p->name = fs::path(p->fileName).stem().string();
    try {
        p->json = json::parse(text);
    } catch (const json::parse_error& e) {
        // Nothing else can be checked once parsing fails, so this is the one case that returns
        // early with a single message.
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
            // Comes after the loop because a path in one root may lead into any other. The vector
            // no longer grows from here on.
            check.resolveAll(bp->roots);
        }
    }
    // Has to follow resolveAll, which adds the messages about paths, and come before the test that
    // decides whether the blueprint is kept.
    p->problems = std::move(check.problems);
    if (p->ok()) p->blueprint = bp;
    prepareSubsystems(*p, forSubsystems);
    return p;
}

std::shared_ptr<PreparedScene> Content::prepare(std::string_view sceneName, World* forSubsystems) {
    std::string file = "scenes/" + std::string(sceneName) + ".json";
    if (!sceneExists(sceneName)) {
        // A missing scene gives the same kind of result as a broken one, so callers have one way
        // of handling failure.
        auto p = std::make_shared<PreparedScene>();
        p->name = std::string(sceneName);
        p->fileName = file;
        p->problems.push_back(file + ": expected a scene file (there is no scene \"" + std::string(sceneName) + "\")");
        return p;
    }
    bool ok;
    // The flag is not needed afterwards: a file that can't be opened gives empty text, which
    // prepareText reports as invalid JSON.
    std::string text = readFile(dir_ + "/" + file, ok);
    auto p = prepareText(text, file, forSubsystems);
    p->name = std::string(sceneName);
    return p;
}

// Returns the checked template, loading it on first use, or null if it is missing, broken, badly
// named or still being loaded. Both outcomes are remembered, so a file is not read again, even
// after it failed.
const ObjectTemplate* Content::findTemplate(std::string_view name) {
    std::string key(name);
    {
        std::lock_guard lock(mutex_);
        if (auto it = templates_.find(key); it != templates_.end()) return it->second.get();
        // The loading mark is what ends circles. If a uses b and b uses a, the inner request for a
        // gets null here, b is recorded as broken, and then a is too.
        if (brokenTemplates_.count(key) || loadingTemplates_.count(key)) return nullptr;
        if (!validName(key)) return nullptr;
        // Set under the same lock as the tests above. The lock is then let go, because checking a
        // template that uses another comes back into this function and would wait for itself.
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
            // Checked as a template, so paths starting with "/" are kept for the running scene.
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
        // Kept so that checkAll can list the messages; the caller here only learns that there is
        // no template.
        brokenTemplates_[key] = problems;
        return nullptr;
    }
    // The description can be moved because the plans hold copies of their values. It is kept in
    // the template since each use in a scene or another template expands it again.
    auto t = std::make_unique<ObjectTemplate>(key, std::move(desc), file);
    t->blueprint = bp;
    // Taken before the unique_ptr moves into the map. The object itself does not move, so the
    // pointer stays good as long as the map keeps the entry.
    auto* raw = t.get();
    templates_[key] = std::move(t);
    return raw;
}

// ------------------------------------------------------------------------------ building

namespace {

// Carries out one build of one tree. Call make() for the roots first and components() once
// afterwards, then activate the roots.
struct Builder {
    World& world;
    // Which object stands for which node in this build. Every clone starts with an empty map,
    // which is what makes references inside a clone point to the clone's own parts.
    std::map<const Node*, GameObject*> made;
    bool sceneBuild;

    // Creates the object and everything below it, without components. Activation is left to the
    // caller, so no object is activated before its components are filled.
    GameObject* make(const Node& n, GameObject* parent) {
        GameObject* o = world.createObject(n.name, parent, false);
        o->setTag(n.tag);
        o->setLayer(n.layer);
        o->setActiveSelfFlag(n.active);
        o->transform().setLocalPosition(n.position);
        o->transform().setLocalEulerAngles(n.rotation);
        o->transform().setLocalScale(n.scale);
        // A bare pointer into the blueprint, which lets the object be cloned from its description
        // later. The blueprint has to outlive the objects built from it.
        o->source = &n;
        // Only the scene's own build records ids. If clones did too, later references would lead
        // to the latest clone instead of the scene's object.
        if (sceneBuild) n.built = o->id();
        made[&n] = o;
        for (auto& c : n.children) make(*c, o);
        return o;
    }

    GameObject* find(const RefTarget& t) {
        if (t.node) {
            if (auto it = made.find(t.node); it != made.end()) return it->second;
            // The node was not part of this build, so it lies outside the cloned part. If a door
            // that refers to a lamp elsewhere in the scene is cloned, the clone refers to the
            // original lamp. Null if the lamp was never built.
            return t.node->built ? dynamic_cast<GameObject*>(world.resolve(t.node->built)) : nullptr;
        }
        return world.findByPath(t.absolutePath);
    }

    void components() {
        // Components are added to every object first and filled afterwards, so that a field can
        // name a component anywhere in the tree.
        std::vector<std::pair<const ComponentPlan*, Component*>> filled;
        // The map is ordered by node address, not by place in the tree. Only the order of
        // components within one object can be relied on.
        for (auto& [node, obj] : made)
            for (auto& plan : node->components) {
                auto c = plan.make();
                Component* raw = c.get();
                obj->addComponent(std::move(c));
                filled.push_back({&plan, raw});
            }
        std::function<GameObject*(const RefTarget&)> finder = [this](const RefTarget& t) { return find(t); };
        for (auto& [plan, c] : filled) {
            for (auto& a : plan->assigns) a.apply(c, finder);
            // Comes after the settings, so a component that starts disabled still has all its
            // values when it is enabled later.
            if (!plan->enabled) c->setEnabled(false);
        }
    }
};

}  // namespace

// Puts a checked scene into the world. A scene with problems is left alone entirely, so there is
// never half a scene.
void Content::build(World& world, const PreparedScene& scene) {
    if (!scene.ok() || !scene.blueprint) return;
    Builder b{world, {}, true};
    std::vector<GameObject*> roots;
    // All roots are made before any component is filled, since fields in one root may refer to
    // objects in another.
    for (auto& r : scene.blueprint->roots) roots.push_back(b.make(*r, nullptr));
    b.components();
    // Last of all, when every reference in the scene has been written. Activating a root any
    // earlier would show it parts of the scene that are not filled yet.
    for (auto* r : roots) world.activate(r);
}

namespace {
GameObject* instantiateNode(World& world, const Node& n, Vec3 position, Quat rotation) {
    // The flag is false, so the ids recorded by the scene build stay as they are.
    Builder b{world, {}, false};
    GameObject* root = b.make(n, nullptr);
    // Replaces the position and rotation from the description, while its scale is kept. It is done
    // before components are filled and activated, so they find the object in its final place.
    root->transform().setPosition(position);
    root->transform().setRotation(rotation);
    b.components();
    world.activate(root);
    return root;
}
}  // namespace

GameObject* Content::instantiate(World& world, const ObjectTemplate& tmpl, Vec3 position, Quat rotation) {
    // A template without a usable tree gives null, so callers need to test the result.
    if (!tmpl.blueprint || tmpl.blueprint->roots.empty()) return nullptr;
    return instantiateNode(world, *tmpl.blueprint->roots.front(), position, rotation);
}

// Source must be the node pointer that make() stored in an object; being a void pointer, it can't
// be checked. The clone follows the original description, not the object's present state, and
// becomes a root even if the original had a parent.
GameObject* Content::instantiate(World& world, const void* source, Vec3 position, Quat rotation) {
    if (!source) return nullptr;
    return instantiateNode(world, *static_cast<const Node*>(source), position, rotation);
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
        // Goes through the same cache as normal loading, so a template already pulled in by an
        // earlier one is not checked twice.
        if (!findTemplate(name)) {
            // Taken only now because findTemplate takes the same lock itself.
            std::lock_guard lock(mutex_);
            auto it = brokenTemplates_.find(name);
            if (it != brokenTemplates_.end()) problems.insert(problems.end(), it->second.begin(), it->second.end());
            else problems.push_back("templates/" + name + ".json: expected a template with a plain file name");
        }
    }
    // A scene file whose name validName refuses is listed too; prepare answers it with a problem,
    // so it appears in the report. A scene that uses a broken template adds a message of its own
    // to the template's.
    for (auto& name : sceneNames()) {
        auto p = prepare(name);
        problems.insert(problems.end(), p->problems.begin(), p->problems.end());
    }
    return problems;
}

}  // namespace sc::host
