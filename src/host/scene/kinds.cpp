// The built-in component kinds and their settings.
#include "host/scene/kinds.h"

#include <filesystem>
#include <cerrno>
#include <functional>

#include "frame/behaviour.h"
#include "frame/components.h"
#include "frame/services.h"
#include "host/scene/content.h"
#include "host/scene/values.h"
#include "frame/sprites.h"

namespace sc::host::scenefile {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Builds a Setting for one value type. M picks the expect text and the check at compile time, and
// set says where the converted value goes. Checking and applying are separate steps: apply
// converts without looking again, so valid must have accepted the same JSON first. A type with no
// branch here would leave expect and valid empty, and calling an empty std::function throws, so a
// new member type needs its own branch.
template <class M> Setting valueSetting(std::function<void(Component*, M)> set) {
    Setting s;
    if constexpr (std::is_same_v<M, bool>) {
        s.expect = "true or false";
        // Only JSON true and false pass; 0, 1 and "true" are refused.
        s.valid = [](const json& j, Content&) { return j.is_boolean(); };
    } else if constexpr (std::is_same_v<M, int>) {
        s.expect = "a whole number";
        // The range counts as well as the type, because apply reads the value with get<int>().
        s.valid = [](const json& j, Content&) { return isInt(j); };
    } else if constexpr (std::is_same_v<M, float>) {
        s.expect = "a number";
        s.valid = [](const json& j, Content&) { return isFloat(j); };
    } else if constexpr (std::is_same_v<M, std::string>) {
        s.expect = "a text";
        s.valid = [](const json& j, Content&) { return j.is_string(); };
    } else if constexpr (std::is_same_v<M, Vec3>) {
        s.expect = "[x, y, z]";
        s.valid = [](const json& j, Content&) { return isVec3(j); };
    } else if constexpr (std::is_same_v<M, Color>) {
        s.expect = "[r, g, b] or [r, g, b, a]";
        // Three or four numbers pass. With three, toColor fills in alpha as 1, so [1, 0, 0]
        // becomes (1, 0, 0, 1).
        s.valid = [](const json& j, Content&) { return isColor(j); };
    } else if constexpr (std::is_same_v<M, std::vector<float>>) {
        s.expect = "a list of numbers";
        s.valid = [](const json& j, Content&) {
            if (!j.is_array()) return false;
            // One bad element refuses the whole list, while an empty list passes.
            for (auto& v : j)
                if (!isFloat(v)) return false;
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
    // set is captured by value because the Setting outlives this call and is kept in the kinds
    // table. The vector and colour types go through the readers in values.h, and the other types
    // through get<M>().
    s.apply = [set](Component* c, const json& j) {
        if constexpr (std::is_same_v<M, Vec3>) set(c, toVec3(j));
        else if constexpr (std::is_same_v<M, Color>) set(c, toColor(j));
        else if constexpr (std::is_same_v<M, std::vector<Vec3>>) {
            // Each point is converted in turn into a fresh vector, so the list replaces what the
            // component held, and an empty list leaves it with no points.
            std::vector<Vec3> v;
            for (auto& e : j) v.push_back(toVec3(e));
            set(c, v);
        } else set(c, j.get<M>());
    };
    return s;
}

// The setting for a plain data member, with M taken from the member pointer, so the member's
// declared type decides which JSON is accepted. The cast down from Component is unchecked: the
// setting may only be applied to a component that really is a T, which holds as long as it is used
// with the make of the same KindInfo.
template <class T, class M> Setting member(M T::*m) {
    return valueSetting<M>([m](Component* c, M v) { static_cast<T*>(c)->*m = std::move(v); });
}

// The setting for an enum member, given in a scene file either by name or by number. A name's
// place in the list becomes the enum value, so names must follow the enumerators in order,
// starting at 0 and without gaps. With {"Left", "Center", "Right"}, both "Right" and 2 store 2,
// while 3 and "right" are refused.
template <class T, class E> Setting enumMember(E T::*m, std::vector<std::string> names) {
    Setting s;
    s.expect = "one of";
    // For the same three names the text reads: one of "Left" "Center" "Right".
    for (auto& n : names) s.expect += " \"" + n + "\"";
    s.valid = [names](const json& j, Content&) {
        // isInt comes first so that a number too large for an int is turned away before get<int>()
        // reads it.
        if (j.is_number_integer()) return isInt(j) && j.get<int>() >= 0 && j.get<int>() < static_cast<int>(names.size());
        return j.is_string() && std::find(names.begin(), names.end(), j.get<std::string>()) != names.end();
    };
    s.apply = [m, names](Component* c, const json& j) {
        // A name not in the list would come out as names.size(), one past the last value; the
        // check in valid is what rules that out.
        int i = isInt(j) ? j.get<int>()
                                      : static_cast<int>(std::find(names.begin(), names.end(), j.get<std::string>()) - names.begin());
        static_cast<T*>(c)->*m = static_cast<E>(i);
    };
    return s;
}

// Starts a kind with no settings. Each call of make gives a new, default-constructed T that the
// caller owns, so a setting the scene file leaves out keeps the default from the class.
template <class T> KindInfo kind() {
    KindInfo k;
    k.make = [] { return std::make_unique<T>(); };
    return k;
}

// Shared by Collider and CharacterController. The member pointers name Collider itself, so the
// cast inside each setting goes to Collider, which also holds for a CharacterController because it
// derives from it.
void colliderSettings(KindInfo& k) {
    // The order here is the order of the enum: "Box" stores 0 and "Heightfield" stores 4.
    // Inserting a name in the middle would shift the ones after it.
    k.settings["shape"] = enumMember(&Collider::shape, {"Box", "Sphere", "Capsule", "Mesh", "Heightfield"});
    k.settings["isTrigger"] = member(&Collider::isTrigger);
    k.settings["contactWithCharacters"] = member(&Collider::contactWithCharacters);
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

}  // namespace

bool assetExists(Content& content, const char* folder, const std::string& name, std::initializer_list<const char*> exts) {
    // The plain-name check comes before any path is built. It refuses slashes and dots, so the
    // lookup stays inside the folder, and it also refuses an empty name and one over 128
    // characters.
    if (!validName(name)) return false;
    // The extension is added here, so scene files give the name without it: "walker" with folder
    // "animators" and ".json" looks for animators/walker.json. One matching extension is enough.
    for (auto* ext : exts)
        if (fs::exists(fs::path(content.dir()) / folder / (name + ext))) return true;
    return false;
}

// The table that ties a kind's name in a scene file to its maker and its settings. The transparent
// comparator std::less<> lets callers look a kind up by string_view or literal without building a
// std::string.
const std::map<std::string, KindInfo, std::less<>>& builtinKinds() {
    // The lambda runs once, on the first call, and the language makes other threads wait until it
    // is done. The table is const after that and lives until the program exits, so references into
    // it stay valid.
    static const auto kinds = [] {
        std::map<std::string, KindInfo, std::less<>> m;
        {
            auto k = kind<Collider>();
            colliderSettings(k);
            // The key is what scene files write, so changing one changes the file format. k is
            // spent after the move, and each kind gets its own block so that the next one starts
            // with a fresh k.
            m["Collider"] = std::move(k);
        }
        {
            auto k = kind<CharacterController>();
            // Adds the settings of the collider part first, then the controller's own below.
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
            // Starts from the plain text setting to keep its apply, then replaces the check and
            // its wording. The new check must test for a string itself, since the one it replaces
            // is gone and get<std::string>() throws on other types. An empty name is refused here,
            // because assetExists refuses it.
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
            // "start" and "end" are not members of their own but the first two entries of points,
            // hence the hand-written setters. Both need points to hold at least two entries by the
            // time they are applied.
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
            // Position gives the value here too, so "None" is 4, not 0, and a new mesh name
            // belongs where its enumerator stands.
            k.settings["mesh"] = enumMember(&Renderer::mesh, {"Box", "Sphere", "Capsule", "Plane", "None", "Lamp", "Tree"});
            k.settings["size"] = member(&Renderer::size);
            k.settings["offset"] = member(&Renderer::offset);
            // The file's key and the member's name may differ: only the key is seen by scene
            // files.
            k.settings["color"] = member(&Renderer::color_);
            Setting figure = member(&Renderer::figure);
            figure.expect = "the name of a figure in figures/";
            figure.valid = [](const json& j, Content& content) {
                // Unlike an Animator's controller, the figure may be empty, and that is let
                // through before the file lookup, which would refuse it.
                return j.is_string() && (j.get<std::string>().empty() ||
                                         assetExists(content, "figures", j.get<std::string>(), {".json"}));
            };
            k.settings["figure"] = figure;
            m["Renderer"] = std::move(k);
        }
        {
            auto k = kind<AudioSource>();
            // Built by hand because the component holds a clip obtained from audio::clip, not the
            // text in the file. JSON null is accepted and leaves the source without a clip; a name
            // needs a .json or a .wav in sounds/.
            Setting clip;
            clip.expect = "the name of a sound in sounds/";
            clip.valid = [](const json& j, Content& content) {
                return j.is_null() || (j.is_string() && assetExists(content, "sounds", j.get<std::string>(), {".json", ".wav"}));
            };
            clip.apply = [](Component* c, const json& j) {
                // After the check, anything that is not a string can only be null.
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
            k.settings["stretch"] = member(&RectLayout::stretch);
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
            Setting sprite = member(&Image::sprite);
            sprite.expect = "a built-in sprite: \"panel\", \"round\" or an icon such as \"lock\", \"tick\", \"punch\"";
            // Sprites are looked up among the built-in ones, not in the content folder, so the
            // Content argument goes unused.
            sprite.valid = [](const json& j, Content&) { return j.is_string() && knownSprite(j.get<std::string>()); };
            k.settings["sprite"] = sprite;
            k.settings["fullAt"] = member(&Image::fullAt);
            m["Image"] = std::move(k);
        }
        {
            auto k = kind<ShownWhile>();
            k.settings["watch"] = member(&ShownWhile::watch);
            k.settings["whenActive"] = member(&ShownWhile::whenActive);
            k.settings["pref"] = member(&ShownWhile::pref);
            m["ShownWhile"] = std::move(k);
        }
        {
            auto k = kind<Minimap>();
            k.settings["range"] = member(&Minimap::range);
            m["Minimap"] = std::move(k);
        }
        {
            auto k = kind<HealthGauge>();
            k.settings["source"] = member(&HealthGauge::source);
            m["HealthGauge"] = std::move(k);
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
            m["Button"] = std::move(k);  // onClick is read with the bindings
        }
        // A kind without settings still needs its entry, so that it can be found and made by name.
        m["PointerEvents"] = kind<PointerEvents>();
        {
            auto k = kind<MinimapMarker>();
            k.settings["color"] = member(&MinimapMarker::color);
            m["MinimapMarker"] = std::move(k);
        }
        {
            auto k = kind<TerrainDeformer>();
            k.settings["heightCellSize"] = member(&TerrainDeformer::heightCellSize);
            m["TerrainDeformer"] = std::move(k);
        }
        {
            auto k = kind<Lifetime>();
            Setting seconds = member(&Lifetime::seconds);
            seconds.expect = "a number of seconds, 0 or more";
            // Zero passes and -1 is refused. isFloat runs first, so get<float>() only sees a
            // number that fits.
            seconds.valid = [](const json& j, Content&) { return isFloat(j) && j.get<float>() >= 0; };
            k.settings["seconds"] = seconds;
            m["Lifetime"] = std::move(k);
        }
        {
            auto k = kind<SelfDeactivate>();
            k.settings["seconds"] = member(&SelfDeactivate::seconds);
            m["SelfDeactivate"] = std::move(k);
        }
        {
            auto k = kind<Vehicle>();
            k.settings["halfTrack"] = member(&Vehicle::halfTrack);
            k.settings["frontAxle"] = member(&Vehicle::frontAxle);
            k.settings["rearAxle"] = member(&Vehicle::rearAxle);
            k.settings["mountHeight"] = member(&Vehicle::mountHeight);
            k.settings["wheelRadius"] = member(&Vehicle::wheelRadius);
            k.settings["suspensionRest"] = member(&Vehicle::suspensionRest);
            k.settings["suspensionStiffness"] = member(&Vehicle::suspensionStiffness);
            k.settings["engineForce"] = member(&Vehicle::engineForce);
            k.settings["brakeForce"] = member(&Vehicle::brakeForce);
            k.settings["maxSteer"] = member(&Vehicle::maxSteer);
            k.settings["topSpeed"] = member(&Vehicle::topSpeed);
            k.settings["driven"] = member(&Vehicle::driven);
            m["Vehicle"] = std::move(k);
        }
        {
            auto k = kind<FollowCamera>();
            k.settings["distance"] = member(&FollowCamera::distance);
            k.settings["minDistance"] = member(&FollowCamera::minDistance);
            k.settings["height"] = member(&FollowCamera::height);
            k.settings["side"] = member(&FollowCamera::side);
            k.settings["pitch"] = member(&FollowCamera::pitch);
            k.settings["ease"] = member(&FollowCamera::ease);
            k.settings["orbitSpeed"] = member(&FollowCamera::orbitSpeed);
            k.settings["stickSpeed"] = member(&FollowCamera::stickSpeed);
            k.settings["recentreAfter"] = member(&FollowCamera::recentreAfter);
            k.settings["holdsAcross"] = member(&FollowCamera::holdsAcross);
            m["FollowCamera"] = std::move(k);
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
    // A missing, unreadable or unparsable file gives an empty map rather than an error, so callers
    // must cope with having no layer names.
    std::map<std::string, int, std::less<>> out;
    bool ok;
    std::string text = readFile(dir + "/layers.json", ok);
    if (!ok) return out;
    std::vector<std::string> ignored;  // the layer file's own check reports its faults
    auto parsed = parseJson(text, "layers.json", ignored);
    if (!parsed) return out;
    json j = std::move(*parsed);
    // The inner value is copied out before j is overwritten, because it lives inside j.
    if (j.is_object() && j.contains("layers")) j = json(j["layers"]);
    // Only the 32 layers there are: a number past them would name no layer at all.
    auto name = [&out](const std::string& n, long number) {
        // Takes a long so the range is tested before narrowing to int. 31 is kept and 32 is
        // dropped without a message; if a name comes twice, the later number wins.
        if (number >= 0 && number < 32) out[n] = static_cast<int>(number);
    };
    if (j.is_array()) {
        // A plain string takes its position as its number, while an object with "name" and
        // "number" brings its own. Other entries are skipped but still use up their position:
        // ["Default", null, "Ground"] gives Default 0 and Ground 2.
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (j[i].is_string()) name(j[i].get<std::string>(), static_cast<long>(i));
            else if (j[i].is_object() && j[i].contains("name") && j[i].contains("number") && j[i]["name"].is_string() &&
                     isInt(j[i]["number"]))
                name(j[i]["name"].get<std::string>(), j[i]["number"].get<int>());
        }
    } else if (j.is_object()) {
        // Both directions are read, and may be mixed in one object: "Ground": 10 and "10":
        // "Ground" each give Ground the number 10.
        for (auto& [k, v] : j.items()) {
            if (isInt(v)) name(k, v.get<int>());
            else if (v.is_string()) {
                // "10": "Ground"
                char* end = nullptr;
                // strtol sets errno on overflow but does not clear it on success, so an old error
                // would otherwise make a good key look bad.
                errno = 0;
                long n = std::strtol(k.c_str(), &end, 10);
                // The whole key must be a number: "10a" stops at the a and is skipped, and so is
                // one too long for a long, which sets errno.
                if (end && *end == '\0' && errno == 0) name(v.get<std::string>(), n);
            }
        }
    }
    return out;
}


}  // namespace sc::host::scenefile

namespace sc::host {

// Starts the countdown the first time the object goes live. counting_ is not cleared here, so
// switching the object off and on again neither restarts the time nor asks for a second removal.
// seconds is read at this moment, so the scene's value must be applied before the object goes
// live; without one, the default of 5 holds.
void Lifetime::onLiveChanged(bool live) {
    if (!live || counting_) return;
    counting_ = true;
    scene::destroy(&gameObject(), seconds);
}

}  // namespace sc::host
