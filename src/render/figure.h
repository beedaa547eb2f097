// Jointed figures: the bodies that characters are drawn with.
//
// A figure is data, content/figures/NAME.json: a tree of parts, each a shaped solid (box,
// sphere or capsule) hung from a joint. A part's joint sits at `joint` in its parent's frame (the
// figure's own frame, feet on the ground at the origin, for a root part); its solid is centred
// at `offset` from the joint and spans `size`. Poses turn the joints; the solids follow.
//
//   {
//     "base": "humanoid",              optional: start from that figure's parts
//     "clips": "humanoid",             the pose clips, content/animators/poses/NAME.json
//     "height": 1.8,                   height of the standing figure, for fitting it to a body
//     "bulk": 1.2,                     optional: widens every part across (x and z)
//     "colors": {"torso": [r, g, b]},  optional: recolours parts of the base
//     "parts": [ {"name": "torso", "parent": "hips", "joint": [0, 0.1, 0],
//                 "shape": "box", "size": [0.4, 0.5, 0.24], "offset": [0, 0.25, 0],
//                 "color": [0.8, 0.1, 0.1], "tinted": false} ]
//   }
//
// Parts named in a figure that has a base replace the base's part of that name; new names are
// added. Plain code with no GL, so that posing is testable without a window.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "frame/math.h"

namespace sc::render {

// How tall a figure may stand, in metres: it is scaled by its character's height over this.
constexpr float kMinFigureHeight = 0.05f, kMaxFigureHeight = 100;

enum class PartShape { Box, Sphere, Capsule };

struct FigurePart {
    std::string name;
    int parent = -1;  // index into Figure::parts; parents come before their children
    Vec3 joint{};
    PartShape shape = PartShape::Box;
    Vec3 size{0.1f, 0.1f, 0.1f};
    Vec3 offset{};
    Color color = Color::white();
    // Takes the colour of the character's own renderer (a shirt, a jacket), so one figure
    // serves characters that the scene colours apart.
    bool tinted = false;
};

struct Figure {
    std::string name;
    std::string clips = "humanoid";
    float height = 1.8f;
    std::vector<FigurePart> parts;

    // Index of the named part, -1 when the figure has none.
    int part(std::string_view n) const;
};

// Loads figures from a content folder once each, resolving bases. A figure that is missing or
// broken yields nullptr and one line in `problems` (the caller draws its plain shape instead).
class FigureLibrary {
public:
    explicit FigureLibrary(std::string contentDir) : dir_(std::move(contentDir)) {}
    std::shared_ptr<const Figure> get(const std::string& name);
    const std::vector<std::string>& problems() const { return problems_; }

private:
    std::shared_ptr<const Figure> load(const std::string& name, int depth);
    std::string dir_;
    std::map<std::string, std::shared_ptr<const Figure>, std::less<>> figures_;
    std::vector<std::string> problems_;
};

// Names of figures and clip files come from content and name files: letters, digits, "_" and
// "-" only, so that they stay inside their folder.
bool plainName(std::string_view name);
// False, with "AT/KEY: expected one of ..." in `error`, when object `j` has a key not in `keys`.
bool onlyKeys(const nlohmann::json& j, std::initializer_list<const char*> keys, const std::string& at, std::string& error);

// Parses one figure description. `baseOf` resolves the name in "base" (nullptr when there is no
// such figure). Returns false and says why in `error` when the description is not usable.
bool parseFigure(const std::string& text, const std::string& name,
                 const std::function<std::shared_ptr<const Figure>(const std::string&)>& baseOf, Figure& out,
                 std::string& error);

// Checks every figure in `contentDir`/figures/ (and that its clips exist) and every pose clip
// file in animators/poses/, for the content check.
std::vector<std::string> checkFigures(const std::string& contentDir);

}  // namespace sc::render
