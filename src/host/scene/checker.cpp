// Checking object descriptions: names, tags, layers, components and their settings, behaviour
// fields against the class schemas, references by path, templates, sounds and animators.
#include "host/scene/checker.h"

#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

#include "frame/behaviour.h"
#include "frame/components.h"
#include "frame/services.h"
#include "host/scene/content.h"
#include "host/scene/kinds.h"
#include "host/scene/values.h"

namespace sc::host {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace scenefile;

// Turns JSON object descriptions into a tree of Nodes and records each fault as a line of text,
// going on where it can so that one run tells as much as possible. The work has two passes:
// object() walks the tree, plans components and queues every reference in pending_, then
// resolveAll() runs that queue once all names exist. Planned settings are closures that the build
// runs later; a reference's closure shares its RefTarget with the queued one, so what the second
// pass writes is what the build reads. file_ and isTemplate_ say whose description is being read
// and change while a template is expanded.
class CheckerImpl {
public:
    CheckerImpl(std::vector<std::string>& problems, Content& content, std::string file, bool isTemplate)
        : problems(problems), content_(content), file_(std::move(file)), isTemplate_(isTemplate), layers_(readLayers(content.dir())) {}

    // Bound to the list the constructor was given, so that list must outlive this object. Problems
    // from expanded templates land in the same list.
    std::vector<std::string>& problems;

    // Names the file being read at this moment, which holds only during the walk; queued checks
    // must use problemIn() with the file they remembered. An empty pointer means the top of the
    // description and is written as "/".
    void problem(const std::string& pointer, const std::string& what) {
        problems.push_back(file_ + ": " + (pointer.empty() ? "/" : pointer) + ": " + what);
    }

    // Hands back a node even for a faulty description, so the caller can store it without a null
    // test and the walk goes on to the next object. The result is fit for building only if no
    // problem was recorded.
    std::unique_ptr<Node> object(const json& j, const std::string& ptr, Node* parent, int depth = 0) {
        auto node = std::make_unique<Node>();
        node->parent = parent;
        if (!j.is_object()) {
            problem(ptr, "expected an object description");
            return node;
        }
        // Children and template expansion both pass depth + 1, so this bounds the recursion
        // through either of them, or through a mix of the two.
        if (depth > 64) {
            problem(ptr, "expected objects nested less than 64 deep");
            return node;
        }
        // Templates inside templates multiply: a few small files could ask for millions of
        // objects. One file makes at most so many, its templates' objects included.
        if (++objects_ > kMaxObjectsPerFile) {
            // The count keeps rising past the limit, but it equals the limit plus one just once,
            // so a huge file gets one line here rather than thousands. An entry that names a
            // template counts twice: once for itself and once for the template's root.
            if (objects_ == kMaxObjectsPerFile + 1)
                problem(ptr, "expected at most " + std::to_string(kMaxObjectsPerFile) + " objects in one file, templates included");
            return node;
        }
        static const std::vector<std::string> keys = {"name", "tag", "layer", "active", "position", "rotation",
                                                      "scale", "template", "components", "children"};
        for (auto& [k, v] : j.items())
            if (std::find(keys.begin(), keys.end(), k) == keys.end())
                problem(ptr + "/" + pointerKey(k), "expected one of name, tag, layer, active, position, rotation, scale, template, components, children");

        // Must come before the other keys are read: a found template replaces the whole node, and
        // anything already set on it would be lost. Read in this order, the entry's own name, tag
        // and placement override the template's, while its components and children are added after
        // the template's.
        if (j.contains("template")) {
            const json& t = j["template"];
            if (!t.is_string()) problem(ptr + "/template", "expected the name of a template");
            else if (const ObjectTemplate* tmpl = content_.findTemplate(t.get<std::string>())) {
                // Start from the template's own description; this entry adds to it. Problems
                // inside it are reported against the template's own file.
                std::string outerFile = std::move(file_);
                // Both values are put back after the nested call, so that problems and references
                // further down in this entry belong to the outer file again.
                bool outerTemplate = isTemplate_;
                file_ = tmpl->file();
                isTemplate_ = true;
                // The pointer starts again at "" because it counts from the top of the template's
                // own file. Assigning the unique_ptr does not move the Node itself, so parent
                // pointers and queued references made inside the call stay valid.
                node = object(tmpl->description(), "", parent, depth + 1);
                file_ = std::move(outerFile);
                isTemplate_ = outerTemplate;
                node->parent = parent;
            } else {
                templateFault(t.get<std::string>(), ptr + "/template");
            }
        }
        if (j.contains("name")) {
            if (j["name"].is_string()) node->name = j["name"].get<std::string>();
            else problem(ptr + "/name", "expected a text");
        } else if (!j.contains("template")) {
            // Only an entry without a template needs a name, since otherwise the template's name
            // stands. A template that could not be had has been reported already and gets no
            // second line here.
            problem(ptr, "expected a \"name\"");
        }
        if (j.contains("tag")) {
            if (j["tag"].is_string()) node->tag = j["tag"].get<std::string>();
            else problem(ptr + "/tag", "expected a text");
        }
        if (j.contains("layer")) {
            const json& l = j["layer"];
            if (isInt(l) && l.get<int>() >= 0 && l.get<int>() < 32) node->layer = l.get<int>();
            else if (l.is_string() && layers_.count(l.get<std::string>())) node->layer = layers_.find(l.get<std::string>())->second;
            else problem(ptr + "/layer", "expected a layer name from layers.json or a number from 0 to 31");
        }
        if (j.contains("active")) {
            if (j["active"].is_boolean()) node->active = j["active"].get<bool>();
            else problem(ptr + "/active", "expected true or false");
        }
        // A missing or malformed key leaves the vector as it was, which keeps the template's
        // value, or the Node's default when there is no template.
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
            // The new node's address serves as the children's parent. It stays good when the list
            // grows or the node is handed up, because lists and callers hold unique_ptrs to Nodes,
            // not Nodes.
            if (!ch.is_array()) problem(ptr + "/children", "expected a list of objects");
            else
                for (std::size_t i = 0; i < ch.size(); ++i)
                    node->children.push_back(object(ch[i], ptr + "/children/" + std::to_string(i), node.get(), depth + 1));
        }
        return node;
    }

    // References are resolved once the whole tree is known.
    void resolveAll(const std::vector<std::unique_ptr<Node>>& roots) {
        // Kept as a pointer: absolute paths and ".." above a root search this list, so it must be
        // set before the queue runs.
        roots_ = &roots;
        // The queued closures hold raw pointers to nodes, so the tree must still be alive here.
        // The queue is not emptied afterwards; a second call would repeat each check and its
        // problem, so call this once, after the last object().
        for (auto& p : pending_) p();
    }

    // The scene's own settings: only the navigation build's, each a number it can use.
    void settings(const json& st) {
        if (!st.is_object()) return problem("/settings", "expected an object with navigation");
        for (auto& [k, v] : st.items()) {
            if (k != "navigation") {
                problem("/settings/" + pointerKey(k), "expected navigation");
                continue;
            }
            if (!v.is_object()) {
                problem("/settings/navigation", "expected an object of navigation settings");
                continue;
            }
            struct Range {
                const char* key;
                float lo, hi;
            };
            // Both ends are allowed: an agentSlope of 89 passes and 89.5 does not. The values are
            // only checked here and stored nowhere.
            static const Range ranges[] = {{"agentRadius", 0.05f, 10}, {"agentHeight", 0.1f, 20}, {"agentClimb", 0, 10},
                                           {"agentSlope", 0, 89},      {"cellSize", 0, 10}};
            for (auto& [nk, nv] : v.items()) {
                const std::string at = "/settings/navigation/" + pointerKey(nk);
                if (nk == "walkableLayers") {
                    // Handled apart from the ranges because it is a list. The test stops mattering
                    // after the first bad entry, and the whole list gets a single problem; an
                    // empty list passes.
                    bool ok = nv.is_array();
                    if (ok)
                        for (auto& l : nv)
                            ok = ok && ((isInt(l) && l.get<int>() >= 0 && l.get<int>() < 32) || (l.is_string() && layers_.count(l.get<std::string>())));
                    if (!ok) problem(at, "expected a list of layer names from layers.json or numbers from 0 to 31");
                    continue;
                }
                const Range* r = nullptr;
                for (auto& c : ranges)
                    if (nk == c.key) r = &c;
                if (!r) problem(at, "expected one of agentRadius, agentHeight, agentClimb, agentSlope, cellSize, walkableLayers");
                else if (!isFloat(nv) || nv.get<float>() < r->lo || nv.get<float>() > r->hi)
                    problem(at, "expected a number from " + fmt(r->lo) + " to " + fmt(r->hi));
            }
        }
    }

private:
    // A stream writes the limits in short form, 10 rather than 10.000000, as they appear in the
    // table above.
    static std::string fmt(float v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }

    // A template that cannot be had: missing, or broken with its own problems told here too (once
    // per file), so that the game's log shows why without a separate check.
    void templateFault(const std::string& name, const std::string& ptr) {
        // The name is tested before it becomes part of a path. A name that fails the test is
        // reported as missing, just like one without a file; what remains is a template that has a
        // file but could not be loaded.
        if (!validName(name) || !fs::exists(fs::path(content_.dir()) / "templates" / (name + ".json"))) {
            problem(ptr, "expected the name of a template in templates/ (\"" + name + "\" is missing)");
            return;
        }
        problem(ptr, "expected the name of a template that loads (\"" + name + "\" is broken)");
        // The line above is told at each place that uses the template, the template's own problems
        // only the first time. They are added unchanged, without this file's name in front.
        if (!toldTemplates_.insert(name).second) return;
        for (auto& line : content_.templateProblems(name)) problems.push_back(line);
    }

    // A bad setting is reported and left out while the rest of the component is still checked and
    // planned. Only a missing or unknown kind drops the component altogether.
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
                // These settings name other objects, so they need the second pass and the object
                // finder. The ordinary settings below are applied with nothing but the component
                // and its value.
                if ((kindName == "Button" && k == "onClick") || (kindName == "PointerEvents" && (k == "onPointerDown" || k == "onPointerUp"))) {
                    bindings(v, ptr + "/" + pointerKey(k), node, plan, kindName, k);
                    continue;
                }
                auto s = it->second.settings.find(k);
                if (s == it->second.settings.end()) {
                    problem(ptr + "/" + pointerKey(k), "expected a setting of " + kindName);
                    continue;
                }
                if (!s->second.valid(v, content_)) {
                    problem(ptr + "/" + pointerKey(k), "expected " + s->second.expect);
                    continue;
                }
                // Both are copied into the closure: v refers into the parsed JSON, which need not
                // exist any more when the build runs.
                auto apply = s->second.apply;
                json value = v;
                plan.assigns.push_back({[apply, value](Component* comp, auto&) { apply(comp, value); }});
            }
        } else if (const ClassInfo* cls = ClassRegistry::instance().find(kindName); cls && !cls->isStateHook) {
            plan.cls = cls;
            plan.make = [cls] {
                auto b = cls->makeBehaviour();
                // Each instance is told its class as soon as it is made, since the bindings ask a
                // behaviour for classInfo() when they look for their target at build time.
                b->setClassInfo(cls);
                return std::unique_ptr<Component>(std::move(b));
            };
            for (auto& [k, v] : c.items()) {
                if (k == "kind" || k == "enabled") continue;
                const FieldInfo* f = cls->field(k);
                if (!f) {
                    problem(ptr + "/" + pointerKey(k), "expected a field of " + kindName);
                    continue;
                }
                if (!f->sceneSet) {
                    problem(ptr + "/" + pointerKey(k), "expected a field that scenes set (" + k + " is not)");
                    continue;
                }
                field(*f, v, ptr + "/" + pointerKey(k), node, plan);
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
        // The last argument, put, decides where the value goes. The same closure can therefore
        // fill a plain field through set() or one list element through setElem(), and value() need
        // not know which.
        auto plain = [](FieldValue fv) -> Apply { return [fv](void*, auto&, auto& put) { put(fv); }; };
        FieldValue fv;
        // Leaving the switch with break means the JSON has the wrong type and gets the general
        // message below. Returning an empty function means a more exact problem has been told
        // already; either way the caller sees an empty function and plans nothing.
        switch (type) {
            case FieldType::Bool:
                if (!v.is_boolean()) break;
                fv.b = v.get<bool>();
                return plain(fv);
            case FieldType::Int:
                if (!isInt(v)) break;
                fv.i = v.get<int>();
                return plain(fv);
            case FieldType::Float:
                if (!isFloat(v)) break;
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
                // null is a legal way to say "none" for templates, sounds and references: the
                // untouched FieldValue is put into the field.
                if (v.is_null()) return plain(fv);
                if (!v.is_string()) break;
                const ObjectTemplate* t = content_.findTemplate(v.get<std::string>());
                if (!t) {
                    templateFault(v.get<std::string>(), ptr);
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
                // Only the name is kept, and the clip is asked for when the setting is applied.
                // Checking a scene just looks for the sound's file.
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
                // Shared by the two closures below: the queued one fills it during resolveAll(),
                // the returned one reads it at build time. A plain copy would stay empty in the
                // returned closure.
                auto target = std::make_shared<RefTarget>();
                std::string path = v.get<std::string>();
                const bool wantObject = type == FieldType::ObjectRef;
                const FieldInfo* fi = &f;
                Node* from = &node;
                // The file and its kind are captured now, because by the time the queue runs file_
                // and isTemplate_ have been put back to the outer file. The kind check is skipped
                // for a path that only the running scene can answer.
                pending_.push_back([this, target, path, ptr, from, fi, wantObject, where = where()] {
                    *target = resolve(path, from, ptr, where);
                    if (target->node && !wantObject && !nodeHasKind(*target->node, *fi))
                        problemIn(where, ptr, "expected an object with a " + fi->refKind + " (\"" + path + "\" has none)");
                });
                return [target, wantObject, fi](void*, auto& find, auto& put) {
                    FieldValue r;
                    // A target that cannot be found puts an empty reference instead of failing the
                    // build. For a component reference the first component the field accepts wins,
                    // in the order the object lists them.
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
            // field() takes a list apart before it comes here, so this is reached only for a list
            // as an element of a list, which is refused.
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

    void field(const FieldInfo& f, const json& v, const std::string& ptr, Node& node, ComponentPlan& plan) {
        if (f.type == FieldType::List) {
            if (!v.is_array()) {
                problem(ptr, "expected a list");
                return;
            }
            // decltype only borrows the return type; value() is not called here, and nothing is
            // queued or reported.
            std::vector<decltype(value(f, f.elemType, v, ptr, node))> elems;
            for (std::size_t i = 0; i < v.size(); ++i) {
                auto e = value(f, f.elemType, v[i], ptr + "/" + std::to_string(i), node);
                // One bad element drops the whole list, and the elements after it are not looked
                // at. References from earlier elements are already queued, so their paths are
                // still checked.
                if (!e) return;
                elems.push_back(std::move(e));
            }
            const FieldInfo* fi = &f;
            // The list gets its size before its elements are set by index: [3, 5] resizes to 2,
            // then sets elements 0 and 1. An empty list in the scene empties the field.
            plan.assigns.push_back({[fi, elems](Component* c, auto& find) {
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

    // Each entry is parsed now, its paths and method are checked in the second pass, and the
    // Binding objects are made only at build time, when objects have ids. A malformed entry is
    // skipped while the others are still checked.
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
            // Null unless the argument was given as a text; the checks below use that to tell a
            // placement from a number.
            std::shared_ptr<RefTarget> placement;
        };
        std::vector<Parsed> out;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& b = list[i];
            std::string p = ptr + "/" + std::to_string(i);
            if (!b.is_object() || !b.contains("target") || !b["target"].is_string() || !b.contains("method") || !b["method"].is_string()) {
                problem(p, "expected {\"target\": path, \"method\": name}");
                continue;
            }
            Parsed pb;
            pb.method = b["method"].get<std::string>();
            if (b.contains("class")) {
                if (b["class"].is_string()) pb.cls = b["class"].get<std::string>();
                else problem(p + "/class", "expected a behaviour class name");
            }
            if (b.contains("arg")) {
                if (isInt(b["arg"])) pb.arg = b["arg"].get<int>();
                else if (b["arg"].is_string()) pb.placement = std::make_shared<RefTarget>();
                else problem(p + "/arg", "expected a whole number or a path to a placement");
            }
            std::string path = b["target"].get<std::string>();
            Node* from = &node;
            auto target = pb.target;
            auto placement = pb.placement;
            std::string placePath = placement ? b["arg"].get<std::string>() : "";
            std::string cls = pb.cls, method = pb.method;
            // The closure copies the shared pointers and the texts, because pb is moved into the
            // list right after this. Filling the targets here also fills them for the copy that
            // the build uses.
            pending_.push_back([this, target, placement, path, placePath, from, p, cls, method, where = where()] {
                *target = resolve(path, from, p + "/target", where);
                if (placement) *placement = resolve(placePath, from, p + "/arg", where);
                // Either the path led nowhere, which resolve() has told, or it is an absolute path
                // in a template, whose object and methods are not known before the build.
                if (!target->node) return;
                // The bound method must exist with the argument the binding gives.
                bool found = false;
                for (auto& c : target->node->components) {
                    if (!c.cls || (!cls.empty() && c.cls->name != cls)) continue;
                    if (const MethodInfo* m = c.cls->method(method)) {
                        // A placement needs a method that takes one. Without a placement, a method
                        // taking nothing or a whole number fits: an "arg" of 3 is accepted for a
                        // method without argument, and a method wanting a number gets 0 when "arg"
                        // is left out.
                        ArgType want = placement ? ArgType::Placement : ArgType::None;
                        if (m->arg == want || (!placement && m->arg == ArgType::Int)) found = true;
                    }
                }
                if (!found)
                    problemIn(where, p, "expected a behaviour" + (cls.empty() ? std::string() : " " + cls) + " with a method " + method +
                                   " on \"" + path + "\"");
            });
            out.push_back(std::move(pb));
        }
        // A binding whose object or behaviour is not found is still added, with its target unset,
        // so the list keeps the length and order of the description. With no class given, the
        // first behaviour that has the method is taken.
        plan.assigns.push_back({[out, kindName, key](Component* c, auto& find) {
            std::vector<Binding> list;
            for (auto& pb : out) {
                Binding b;
                b.method = pb.method;
                b.arg.i = pb.arg;
                if (pb.placement && pb.placement->present())
                    if (GameObject* o = find(*pb.placement)) b.arg.placement = o->transform().id();
                if (GameObject* o = pb.target->present() ? find(*pb.target) : nullptr) {
                    for (auto* beh : o->getComponents<Behaviour>()) {
                        if (!pb.cls.empty() && beh->classInfo().name != pb.cls) continue;
                        if (beh->classInfo().method(pb.method)) {
                            b.target = beh->id();
                            break;
                        }
                    }
                }
                list.push_back(std::move(b));
            }
            // The casts are unchecked and rest on component(), which calls bindings() only for
            // Button and for the two PointerEvents settings.
            if (kindName == "Button") static_cast<Button*>(c)->onClick = std::move(list);
            else if (key == "onPointerDown") static_cast<PointerEvents*>(c)->onPointerDown = std::move(list);
            else static_cast<PointerEvents*>(c)->onPointerUp = std::move(list);
        }});
    }

    // A Transform fits without a look at the plans, because it comes with the object and is not a
    // planned component.
    static bool nodeHasKind(const Node& n, const FieldInfo& f) {
        // Decide with a throwaway instance of each planned component: the field's own test says
        // whether it fits, exactly as it will at build time.
        if (f.refKind == "Transform") return true;
        for (auto& c : n.components) {
            auto probe = c.make();
            if (f.accepts && f.accepts(probe.get())) return true;
        }
        return false;
    }

    // What a queued check must remember about its origin: the file for its messages, and whether a
    // path starting with "/" means this tree or the running scene.
    struct Where {
        std::string file;
        bool isTemplate;
    };
    Where where() const { return {file_, isTemplate_}; }
    void problemIn(const Where& w, const std::string& pointer, const std::string& what) {
        problems.push_back(w.file + ": " + pointer + ": " + what);
    }

    // Gives an empty target after reporting a problem. In a scene, "/Canvas/Panel" is split into
    // the root "Canvas" and the rest "Panel", which walk() follows; among roots of the same name
    // the first one wins. A path without a leading slash starts at the object that holds the
    // reference.
    RefTarget resolve(const std::string& path, Node* from, const std::string& ptr, const Where& w) {
        RefTarget t;
        if (path.empty()) {
            problemIn(w, ptr, "expected a path to an object");
            return t;
        }
        if (path.front() == '/') {
            if (w.isTemplate) {
                t.absolutePath = path;  // found in the running scene when the clone is made
                return t;
            }
            std::string_view rest(path);
            rest.remove_prefix(1);
            auto slash = rest.find('/');
            std::string first(rest.substr(0, slash));
            const Node* at = nullptr;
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
        // True while standing above the roots, where there is no node and at is null. For
        // "../Canvas" from a root, ".." sets it, the loop goes on because of it, and "Canvas" is
        // then looked up among the roots.
        bool top = false;
        while (!path.empty() && (at || top)) {
            auto slash = path.find('/');
            std::string_view part = path.substr(0, slash);
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
            // Doubled slashes and "." change nothing, so "." names the starting object itself.
            if (part.empty() || part == ".") continue;
            if (part == "..") {
                // There is no level above the top, so a second ".." from there leads nowhere.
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
    std::vector<std::function<void()>> pending_;
    const std::vector<std::unique_ptr<Node>>* roots_ = nullptr;
    // Not reset between calls to object(), so the limit covers all roots checked by one Checker
    // together.
    int objects_ = 0;
    std::set<std::string> toldTemplates_;
};
Checker::Checker(Content& content, std::string file, bool isTemplate)
    : impl_(std::make_unique<CheckerImpl>(problems, content, std::move(file), isTemplate)) {}
// Defined here because unique_ptr can destroy only a complete type, and CheckerImpl is complete in
// this file.
Checker::~Checker() = default;

void Checker::problem(const std::string& pointer, const std::string& what) { impl_->problem(pointer, what); }

// Leaves the depth at its default, so nesting is counted afresh from each object handed in here.
std::unique_ptr<Node> Checker::object(const json& j, const std::string& ptr, Node* parent) {
    return impl_->object(j, ptr, parent);
}

void Checker::resolveAll(const std::vector<std::unique_ptr<Node>>& roots) { impl_->resolveAll(roots); }

void Checker::settings(const json& st) { impl_->settings(st); }

}  // namespace sc::host
