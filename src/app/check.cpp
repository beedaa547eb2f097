/*
 * Gathers the problems of five checks on one content folder into a single list before printing
 * any, so a fault found by one check doesn't hide those of the next.
 */
#include "app/check.h"

#include <ostream>

#include "host/animation/animation.h"
#include "host/engine/engine.h"
#include "host/physics/physics.h"
#include "host/scene/content.h"
#include "host/sound/sound.h"
#include "render/figure.h"

namespace sc::app {

int checkContent(const std::string& contentDir, std::ostream& out, std::ostream& err) {
    host::EngineOptions o;
    o.contentDir = contentDir;
    host::Engine engine(o);
    auto problems = engine.content().checkAll();
    // These checks take the folder from the engine, not from contentDir, so they look at the same
    // one that its own content check used.
    for (auto& p : host::checkControllers(engine.content().dir())) problems.push_back(p);
    for (auto& p : host::checkLayerFile(engine.content().dir() + "/layers.json")) problems.push_back(p);
    for (auto& p : host::ClipLibrary::shared().checkAll(engine.content().dir())) problems.push_back(p);
    for (auto& p : render::checkFigures(engine.content().dir())) problems.push_back(p);
    for (auto& p : problems) err << p << '\n';
    out << (problems.empty() ? "content is sound" : std::to_string(problems.size()) + " problems") << " in "
        << engine.content().dir() << '\n';
    return problems.empty() ? 0 : 1;
}

}  // namespace sc::app
