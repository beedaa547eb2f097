/*
 * Walks the class registry and prints each class with its fields and methods indented beneath;
 * fields not flagged as set by scenes are left out, and a method's suffix shows its argument.
 */
#include "app/tools/classes.h"

#include <ostream>

#include "frame/schema.h"

namespace sc::app {

void listClasses(std::ostream& out) {
    for (auto& [name, cls] : ClassRegistry::instance().all()) {
        out << name << (cls.isStateHook ? " (state hook)" : "") << '\n';
        for (auto& f : cls.fields)
            if (f.sceneSet) out << "  field " << f.name << (f.refKind.empty() ? "" : " -> " + f.refKind) << '\n';
        for (auto& m : cls.methods)
            out << "  method " << m.name << (m.arg == ArgType::Int ? "(int)" : m.arg == ArgType::Placement ? "(placement)" : "()") << '\n';
    }
}

}  // namespace sc::app
