/*
 * Looks up scripted classes and their members by name. Classes enter one process-wide registry
 * through add; find then yields a ClassInfo, whose field and method scan in declaration order.
 * Misses return nullptr.
 */
#include "frame/schema.h"

#include <cassert>

namespace sc {

const FieldInfo* ClassInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* ClassInfo::method(std::string_view n) const {
    for (auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

ClassRegistry& ClassRegistry::instance() {
    static ClassRegistry r;
    return r;
}

void ClassRegistry::add(ClassInfo info) {
    assert(!classes_.count(info.name) && "a class registered twice");
    // The name is copied out first because info is moved whole; emplace keeps the existing entry
    // on a duplicate.
    std::string name = info.name;
    classes_.emplace(std::move(name), std::move(info));
}

const ClassInfo* ClassRegistry::find(std::string_view name) const {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : &it->second;
}

const ClassInfo* ClassRegistry::find(const std::type_info& type) const {
    for (auto& [n, c] : classes_)
        if (c.type && *c.type == type) return &c;
    return nullptr;
}

}  // namespace sc
