/*
 * Turns JSON descriptions of jointed figures into checked part lists, and keeps the finished
 * figures by name. A lookup goes from get to load, which reads the text and gives parseFigure a
 * callback for the base; that callback re-enters load one level deeper and fills the same map.
 * Errors come back as one string naming the file and the key, which load adds to the library's
 * list. The order of steps in parseFigure matters: the base is copied first, then parts are laid
 * over it, then colours, and bulk last, so each step sees the result of the ones before.
 */
#include "render/figure.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace sc::render {

namespace fs = std::filesystem;
using json = nlohmann::json;

int Figure::part(std::string_view n) const {
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (parts[i].name == n) return static_cast<int>(i);
    return -1;
}

namespace {

// Binary mode keeps the bytes as they are on disk. When the file can't be opened, `out` is left as
// it was.
bool readText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

bool toVec3(const json& j, Vec3& v) {
    if (!j.is_array() || j.size() != 3) return false;
    for (auto& e : j)
        if (!e.is_number()) return false;
    v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    return true;
}

// Three numbers give an opaque colour, since alpha falls back to 1. On failure `c` keeps its
// value.
bool toColor(const json& j, Color& c) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    for (auto& e : j)
        if (!e.is_number()) return false;
    c = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
    return true;
}

// Reads one part over `p` (which holds the base's part of that name, if any).
bool readPart(const json& j, const Figure& fig, FigurePart& p, const std::string& at, std::string& error) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) {
        error = at + ": expected an object with a \"name\"";
        return false;
    }
    p.name = j["name"].get<std::string>();
    // The lookup sees only parts already in `fig`, so a new part can't name itself or a later one.
    // A part that replaces an existing one can find itself or a later one here, which is why
    // parseFigure checks the index again.
    if (auto it = j.find("parent"); it != j.end()) {
        if (!it->is_string() || (p.parent = fig.part(it->get<std::string>())) < 0) {
            error = at + "/parent: expected the name of a part listed before this one";
            return false;
        }
    }
    // A value that isn't a string becomes empty text, which matches no shape and so ends in the
    // same error.
    if (auto it = j.find("shape"); it != j.end()) {
        const std::string s = it->is_string() ? it->get<std::string>() : "";
        if (s == "box") p.shape = PartShape::Box;
        else if (s == "sphere") p.shape = PartShape::Sphere;
        else if (s == "capsule") p.shape = PartShape::Capsule;
        else {
            error = at + "/shape: expected \"box\", \"sphere\" or \"capsule\"";
            return false;
        }
    }
    // Each key is paired with the field it fills. A missing key leaves the field alone, so it
    // keeps the base's value or the default.
    for (auto [key, field] : {std::pair{"joint", &p.joint}, {"size", &p.size}, {"offset", &p.offset}})
        if (auto it = j.find(key); it != j.end() && !toVec3(*it, *field)) {
            error = at + "/" + key + ": expected three numbers";
            return false;
        }
    if (auto it = j.find("tinted"); it != j.end()) {
        if (!it->is_boolean()) {
            error = at + "/tinted: expected true or false";
            return false;
        }
        p.tinted = it->get<bool>();
    }
    if (auto it = j.find("color"); it != j.end() && !toColor(*it, p.color)) {
        error = at + "/color: expected three or four numbers";
        return false;
    }
    return true;
}

}  // namespace

bool parseFigure(const std::string& text, const std::string& name,
                 const std::function<std::shared_ptr<const Figure>(const std::string&)>& baseOf, Figure& out,
                 std::string& error) {
    const std::string file = "figures/" + name + ".json";
    // The `false` turns exceptions off: bad syntax comes back as a discarded value, tested on the
    // next line.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = file + ": expected a JSON object";
        return false;
    }
    out = Figure{};
    if (auto it = j.find("base"); it != j.end()) {
        auto base = it->is_string() ? baseOf(it->get<std::string>()) : nullptr;
        if (!base) {
            error = file + ": /base: expected the name of another figure";
            return false;
        }
        // A copy, because the base is shared and must not change when this figure's parts do. It
        // also brings the base's clips and height, which stay unless given below.
        out = *base;
    }
    out.name = name;
    if (auto it = j.find("clips"); it != j.end()) {
        if (!it->is_string()) {
            error = file + ": /clips: expected the name of a pose clip file";
            return false;
        }
        out.clips = it->get<std::string>();
    }
    if (auto it = j.find("height"); it != j.end()) {
        if (!it->is_number() || it->get<float>() <= 0) {
            error = file + ": /height: expected a positive number";
            return false;
        }
        out.height = it->get<float>();
    }
    if (auto it = j.find("parts"); it != j.end()) {
        if (!it->is_array()) {
            error = file + ": /parts: expected a list of parts";
            return false;
        }
        for (std::size_t i = 0; i < it->size(); ++i) {
            const json& pj = (*it)[i];
            // The name is read ahead of readPart because it decides which part to start from. A
            // missing name becomes empty here, and readPart then reports it.
            const std::string pn = pj.is_object() && pj.contains("name") && pj["name"].is_string() ? pj["name"].get<std::string>() : "";
            const int existing = out.part(pn);
            // Starting from the existing part lets an entry give only what differs: a "torso" with
            // just a colour keeps its joint, shape and size. A name repeated within one list is
            // laid over its first entry in the same way.
            FigurePart p = existing >= 0 ? out.parts[static_cast<std::size_t>(existing)] : FigurePart{};
            if (!readPart(pj, out, p, file + ": /parts/" + std::to_string(i), error)) return false;
            if (existing >= 0) {
                // Keeps parents ahead of their children. A part at index 2 may hang from 0 or 1,
                // or be a root with -1, but not from 2 itself or from 5.
                if (p.parent >= existing) {
                    error = file + ": /parts/" + std::to_string(i) + "/parent: expected a part listed before this one";
                    return false;
                }
                // Replaced in place, so the parent indices that other parts hold stay right.
                out.parts[static_cast<std::size_t>(existing)] = p;
            } else {
                out.parts.push_back(p);
            }
        }
    }
    // Comes after the parts, so parts added by this figure can be recoloured too.
    if (auto it = j.find("colors"); it != j.end()) {
        if (!it->is_object()) {
            error = file + ": /colors: expected an object of part names and colours";
            return false;
        }
        for (auto& [pn, cj] : it->items()) {
            const int k = out.part(pn);
            if (k < 0 || !toColor(cj, out.parts[static_cast<std::size_t>(k)].color)) {
                error = file + ": /colors/" + pn + ": expected a part's name and three or four numbers";
                return false;
            }
        }
    }
    if (auto it = j.find("bulk"); it != j.end()) {
        if (!it->is_number() || it->get<float>() <= 0) {
            error = file + ": /bulk: expected a positive number";
            return false;
        }
        const float b = it->get<float>();
        // Joints and offsets widen with the sizes, so limbs move outwards with the body instead of
        // sinking into it; y is left alone, so the height holds. With bulk 1.2 a size of 0.4, 0.5,
        // 0.24 becomes 0.48, 0.5, 0.288. A base's bulk is already in its parts, so the two
        // multiply: 1.2 under 1.5 gives 1.8.
        for (auto& p : out.parts) {
            p.size.x *= b, p.size.z *= b;
            p.joint.x *= b, p.joint.z *= b;
            p.offset.x *= b, p.offset.z *= b;
        }
    }
    if (out.parts.empty()) {
        error = file + ": /parts: expected at least one part";
        return false;
    }
    return true;
}

std::shared_ptr<const Figure> FigureLibrary::get(const std::string& name) {
    if (auto it = figures_.find(name); it != figures_.end()) return it->second;
    auto f = load(name, 0);
    // A nullptr is stored as well, so a broken figure isn't read and reported again at the next
    // call.
    figures_[name] = f;
    return f;
}

std::shared_ptr<const Figure> FigureLibrary::load(const std::string& name, int depth) {
    std::string text;
    // The depth limit ends bases that name each other in a circle, since a figure enters the map
    // only after its load has returned. Depths 0 to 8 are read, so a chain may be nine files long.
    if (depth > 8 || !readText(dir_ + "/figures/" + name + ".json", text)) {
        problems_.push_back("figures/" + name + ".json: expected a figure file (there is no figure \"" + name + "\")");
        return nullptr;
    }
    auto fig = std::make_shared<Figure>();
    std::string error;
    // Looks in the shared map first, so a base used by several figures is parsed once and a later
    // get finds it ready.
    auto baseOf = [&](const std::string& b) -> std::shared_ptr<const Figure> {
        if (auto it = figures_.find(b); it != figures_.end()) return it->second;
        auto f = load(b, depth + 1);
        figures_[b] = f;
        return f;
    };
    if (!parseFigure(text, name, baseOf, *fig, error)) {
        problems_.push_back(error);
        return nullptr;
    }
    return fig;
}

std::vector<std::string> checkFigures(const std::string& contentDir) {
    std::vector<std::string> names;
    std::error_code ec;
    // With `ec` a folder that can't be opened gives an empty walk instead of an exception.
    for (auto& e : fs::directory_iterator(contentDir + "/figures", ec))
        if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
    // Directory order is unspecified; sorting keeps the report the same from run to run.
    std::sort(names.begin(), names.end());
    FigureLibrary lib(contentDir);
    std::vector<std::string> problems;
    for (auto& n : names) {
        auto f = lib.get(n);
        // Clips are checked only for figures that loaded; the others have their line in the
        // library's problems, added at the end.
        if (f && !fs::exists(fs::path(contentDir) / "animators" / "poses" / (f->clips + ".json")))
            problems.push_back("figures/" + n + ".json: /clips: expected the name of a file in animators/poses/");
    }
    for (auto& p : lib.problems()) problems.push_back(p);
    return problems;
}

}  // namespace sc::render
