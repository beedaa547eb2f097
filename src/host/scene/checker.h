// The scene room's checker: reads object descriptions of one scene or template file against the
// class schemas, the built-in kinds, the layer table and the content folders, and makes their
// blueprints. It never touches the world, so background loads run it on the loading thread.
// Every problem is reported as "file: /json/pointer: what was expected".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/scene/blueprint.h"

namespace sc::host {

class Content;
class CheckerImpl;

// Objects one scene or template file may make, its templates' objects included. The largest
// shipped level makes a few hundred.
constexpr int kMaxObjectsPerFile = 10000;

class Checker {
public:
    Checker(Content& content, std::string file, bool isTemplate);
    ~Checker();

    std::vector<std::string> problems;

    void problem(const std::string& pointer, const std::string& what);
    // One object description and its children, at JSON pointer `ptr`.
    std::unique_ptr<Node> object(const nlohmann::json& j, const std::string& ptr, Node* parent);
    // The scene file's "settings".
    void settings(const nlohmann::json& st);
    // References are resolved once the whole tree is known.
    void resolveAll(const std::vector<std::unique_ptr<Node>>& roots);

private:
    std::unique_ptr<CheckerImpl> impl_;
};

}  // namespace sc::host
