/*
 * Turns a figure's JSON into a list of named parts, stopping at the first fault with a message
 * that gives the file and the place in it. parseFigure works on text alone and asks for a base
 * figure through a callback; FigureLibrary supplies that callback, reads the files, keeps results
 * by name and gathers the messages. A figure starts as a copy of its base, and its own keys are
 * laid over the copy in a fixed order: parts, then colours, then bulk. checkFigures runs the same
 * loading over a whole content folder.
 */
#include "render/figure.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "host/core/json_read.h"
#include "render/pose.h"

namespace sc::render {

namespace fs = std::filesystem;
using json = nlohmann::json;

// The index found here is what a part's `parent` holds, so parts must keep their places once
// others refer to them. An unknown name gives -1.
int Figure::part(std::string_view n) const {
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (parts[i].name == n) return static_cast<int>(i);
    return -1;
}

// Names are joined into file paths, so dots and slashes are refused: "../x" cannot lead out of the
// content folder. The cast matters because isalnum is undefined for negative chars.
bool plainName(std::string_view n) {
    if (n.empty() || n.size() > 128) return false;
    for (char c : n)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

// Makes a misspelt key an error instead of a silently ignored one. `j` must already be known to be
// an object, and `at` is the message's prefix up to the slash before the key.
bool onlyKeys(const json& j, std::initializer_list<const char*> keys, const std::string& at, std::string& error) {
    for (auto& item : j.items()) {
        const std::string& k = item.key();
        if (std::any_of(keys.begin(), keys.end(), [&k](const char* name) { return k == name; })) continue;
        std::string list;
        for (const char* name : keys) list += std::string(list.empty() ? "" : ", ") + name;
        error = at + "/" + host::pointerKey(k) + ": expected one of " + list;
        return false;
    }
    return true;
}

namespace {

// A figure's parts are the size of a body or a bus, in metres: anything past this is no figure
// the camera could frame.
constexpr float kMaxPartMetres = 100;

// `v` is written only after all three numbers pass, so a refused value leaves the inherited one
// alone. The limits themselves, -100 and 100, are accepted.
bool toVec3(const json& j, Vec3& v) {
    if (!j.is_array() || j.size() != 3) return false;
    for (auto& e : j)
        if (!host::fitsFloat(e) || std::fabs(e.get<float>()) > kMaxPartMetres) return false;
    v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    return true;
}

// Three numbers mean opaque: alpha becomes 1 even where the colour being replaced had another
// alpha.
bool toColor(const json& j, Color& c) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    for (auto& e : j)
        if (!host::fitsFloat(e)) return false;
    c = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
    return true;
}

// Reads one part over `p` (which holds the base's part of that name, if any).
bool readPart(const json& j, const Figure& fig, FigurePart& p, const std::string& at, std::string& error) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) {
        error = at + ": expected an object with a \"name\"";
        return false;
    }
    if (!onlyKeys(j, {"name", "parent", "joint", "shape", "size", "offset", "color", "tinted"}, at, error)) return false;
    p.name = j["name"].get<std::string>();
    if (auto it = j.find("parent"); it != j.end()) {
        // The search covers only the parts gathered so far, those of the base included, so a new
        // part's parent has a lower index than its own.
        if (!it->is_string() || (p.parent = fig.part(it->get<std::string>())) < 0) {
            error = at + "/parent: expected the name of a part listed before this one";
            return false;
        }
    }
    if (auto it = j.find("shape"); it != j.end()) {
        // A shape that is not a string becomes the empty text, which matches no shape and ends in
        // the same error.
        const std::string s = it->is_string() ? it->get<std::string>() : "";
        if (s == "box") p.shape = PartShape::Box;
        else if (s == "sphere") p.shape = PartShape::Sphere;
        else if (s == "capsule") p.shape = PartShape::Capsule;
        else {
            error = at + "/shape: expected \"box\", \"sphere\" or \"capsule\"";
            return false;
        }
    }
    // A key that is absent leaves its field as it came in, so a part that overrides a base's need
    // list only what differs.
    for (auto [key, field] : {std::pair{"joint", &p.joint}, {"size", &p.size}, {"offset", &p.offset}})
        if (auto it = j.find(key); it != j.end() && !toVec3(*it, *field)) {
            error = at + "/" + key + ": expected three numbers from -100 to 100";
            return false;
        }
    // toVec3 lets negatives through, which joints and offsets need; a size is held to the narrower
    // range here.
    if (p.size.x < 0 || p.size.y < 0 || p.size.z < 0) {
        error = at + "/size: expected three numbers from 0 to 100";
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

// On failure `out` may be half filled, so the caller must drop it, as FigureLibrary::load does.
// `baseOf` returns null for a base that cannot be had.
bool parseFigure(const std::string& text, const std::string& name,
                 const std::function<std::shared_ptr<const Figure>(const std::string&)>& baseOf, Figure& out,
                 std::string& error) {
    const std::string file = "figures/" + name + ".json";
    std::vector<std::string> problems;
    const auto parsed = host::parseJson(text, file, problems);
    if (!parsed) {
        error = problems.front();
        return false;
    }
    const json& j = *parsed;
    if (!j.is_object()) {
        error = file + ": /: expected a JSON object";
        return false;
    }
    if (!onlyKeys(j, {"base", "clips", "height", "bulk", "colors", "parts"}, file + ": ", error)) return false;
    out = Figure{};
    if (auto it = j.find("base"); it != j.end()) {
        auto base = it->is_string() ? baseOf(it->get<std::string>()) : nullptr;
        if (!base) {
            error = file + ": /base: expected the name of another figure";
            return false;
        }
        out = *base;
    }
    // Set after the base is copied, since the copy brings the base's name with it.
    out.name = name;
    if (auto it = j.find("clips"); it != j.end()) {
        if (!it->is_string() || !plainName(it->get<std::string>())) {
            error = file + ": /clips: expected the name of a pose clip file";
            return false;
        }
        out.clips = it->get<std::string>();
    }
    if (auto it = j.find("height"); it != j.end()) {
        // The figure is scaled to its character's body by this: a height of nothing would blow
        // it up past the camera, one of 1e39 shrink it to a point.
        if (!host::fitsFloat(*it) || it->get<float>() < kMinFigureHeight || it->get<float>() > kMaxFigureHeight) {
            error = file + ": /height: expected metres from 0.05 to 100";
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
            // The name is needed before readPart has checked it, to find the part to start from. A
            // missing or wrong one becomes empty here, and readPart then reports it.
            const std::string pn = pj.is_object() && pj.contains("name") && pj["name"].is_string() ? pj["name"].get<std::string>() : "";
            const int existing = out.part(pn);
            FigurePart p = existing >= 0 ? out.parts[static_cast<std::size_t>(existing)] : FigurePart{};
            if (!readPart(pj, out, p, file + ": /parts/" + std::to_string(i), error)) return false;
            if (existing >= 0) {
                // An overridden part keeps its index, so its children still point at it, but its
                // new parent may be found further down the list. Part 2 naming part 4 is refused,
                // as is a part naming itself; this keeps parents before children and rules out
                // loops.
                if (p.parent >= existing) {
                    error = file + ": /parts/" + std::to_string(i) + "/parent: expected a part listed before this one";
                    return false;
                }
                out.parts[static_cast<std::size_t>(existing)] = p;
            } else {
                out.parts.push_back(p);
            }
        }
    }
    // Read after the parts, so that a colour can go to a new part as well as an inherited one.
    if (auto it = j.find("colors"); it != j.end()) {
        if (!it->is_object()) {
            error = file + ": /colors: expected an object of part names and colours";
            return false;
        }
        for (auto& [pn, cj] : it->items()) {
            const int k = out.part(pn);
            if (k < 0 || !toColor(cj, out.parts[static_cast<std::size_t>(k)].color)) {
                error = file + ": /colors/" + host::pointerKey(pn) + ": expected a part's name and three or four numbers";
                return false;
            }
        }
    }
    if (auto it = j.find("bulk"); it != j.end()) {
        if (!host::fitsFloat(*it) || it->get<float>() < 0.1f || it->get<float>() > 10) {
            error = file + ": /bulk: expected a number from 0.1 to 10";
            return false;
        }
        const float b = it->get<float>();
        // Widens the figure sideways and front to back, leaving heights alone. Inherited parts
        // already carry the base's bulk, so the two multiply: a width of 0.4 under a base bulk of
        // 1.5 and an own bulk of 1.2 becomes 0.6, then 0.72. A width the figure states anew as 0.4
        // takes only its own bulk and becomes 0.48.
        for (auto& p : out.parts) {
            p.size.x *= b, p.size.z *= b;
            p.joint.x *= b, p.joint.z *= b;
            p.offset.x *= b, p.offset.z *= b;
        }
    }
    // Inherited parts count, so a figure with a base may leave out "parts" altogether.
    if (out.parts.empty()) {
        error = file + ": /parts: expected at least one part";
        return false;
    }
    return true;
}

// A failed load is kept as null too, so asking again neither reads the file nor repeats its
// message.
std::shared_ptr<const Figure> FigureLibrary::get(const std::string& name) {
    if (auto it = figures_.find(name); it != figures_.end()) return it->second;
    auto f = load(name, 0);
    figures_[name] = f;
    return f;
}

std::shared_ptr<const Figure> FigureLibrary::load(const std::string& name, int depth) {
    const std::string file = "figures/" + name + ".json";
    std::string text, why;
    if (!plainName(name)) {
        problems_.push_back(file + ": /: expected a figure with a plain name");
        return nullptr;
    }
    // Also what ends a loop of bases: a figure is stored only once its load returns, so one that
    // names itself is loaded again at depths 1, 2 and so on until depth 9 is refused here.
    if (depth > 8) {
        problems_.push_back(file + ": /base: expected at most 8 figures under one another");
        return nullptr;
    }
    if (!host::readRegularFile(dir_ + "/" + file, text, why, host::kMaxContentFileBytes)) {
        problems_.push_back(file + ": /: expected a figure file (" + why + ")");
        return nullptr;
    }
    auto fig = std::make_shared<Figure>();
    std::string error;
    // Shares the cache with get but carries the depth on; calling get instead would start again
    // from 0 and a loop of bases would never end.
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
    auto namesIn = [](const fs::path& dir) {
        std::vector<std::string> names;
        std::error_code ec;
        // With the error code passed, a folder that cannot be opened gives an empty list rather
        // than an exception.
        for (auto& e : fs::directory_iterator(dir, ec))
            if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
        // Directory order is unspecified; sorting keeps the report the same from run to run.
        std::sort(names.begin(), names.end());
        return names;
    };
    FigureLibrary figures(contentDir);
    ClipLibrary clips(contentDir);
    std::vector<std::string> problems;
    // Every pose file, named by a figure or not, reads as the renderer would read it.
    for (auto& n : namesIn(fs::path(contentDir) / "animators" / "poses")) clips.get(n);
    for (auto& n : namesIn(fs::path(contentDir) / "figures")) {
        auto f = figures.get(n);
        // A null figure is skipped, as the library already holds the message saying why. The clip
        // name may be inherited, so one missing file can be reported for several figures.
        if (f && !fs::exists(fs::path(contentDir) / "animators" / "poses" / (f->clips + ".json")))
            problems.push_back("figures/" + n + ".json: /clips: expected the name of a file in animators/poses/");
    }
    // Taken only after both loops, since the libraries add messages as files are loaded.
    for (auto& p : figures.problems()) problems.push_back(p);
    for (auto& p : clips.problems()) problems.push_back(p);
    return problems;
}

}  // namespace sc::render
