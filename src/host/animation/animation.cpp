/*
 * Reads animator controllers from JSON into assets that animators share, and plays them. Loading
 * checks the whole description and gives no asset if it finds a problem; names become indexes,
 * which playback then uses. Each animator's own playback state is made on first use and remade
 * when its controller name changes. Every update runs a waiting entry hook, moves the clip time
 * on, sends the events it passed and takes at most one transition. Events and hooks run game code
 * that may switch the state or remove the animator, so a serial number, raised on each entry,
 * tells the walk when to stop.
 */
#include "host/animation/animation.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "frame/services.h"
#include "host/core/json_read.h"
#include "host/engine/engine.h"
#include "host/core/world.h"

namespace sc::host {

using nlohmann::json;

// A hook that plays another state, whose hook plays another... stops this deep.
constexpr int kMaxNestedEntries = 8;
namespace fs = std::filesystem;

namespace {

// The constant is there for its initialiser, which registers the subsystem while the program's
// statics are set up.
const bool kRegistered [[maybe_unused]] = registerSubsystem([] { return std::make_unique<Animation>(); });

// Passes through one clip time per frame are bounded, so a huge frame on a tiny looping clip
// cannot stall the game.
constexpr int kMaxLoopsPerFrame = 64;

// A running engine's content folder wins if it is set; otherwise the one built in at compile time
// serves, so controllers can be loaded with no engine at all.
std::string defaultContentDir() {
    if (Engine* e = Engine::currentOrNull(); e && !e->options().contentDir.empty()) return e->options().contentDir;
    return SC_CONTENT_DIR;
}

// Notes problems instead of throwing, so one load can list many mistakes, each with its JSON
// pointer. It keeps references only: the file name and the list must outlive it.
struct Reader {
    const std::string& file;
    std::vector<std::string>& problems;
    void problem(const std::string& ptr, const std::string& what) { problems.push_back(file + ": " + ptr + ": expected " + what); }

    // On failure `out` is left as it was, so the field keeps its default while the rest of the
    // file is read.
    bool number(const json& j, const std::string& ptr, float& out, bool nonNegative = false) {
        if (!fitsFloat(j) || (nonNegative && j.get<double>() < 0)) {
            problem(ptr, nonNegative ? "a number of at least 0" : "a number");
            return false;
        }
        out = j.get<float>();
        return true;
    }
    bool text(const json& j, const std::string& ptr, std::string& out) {
        if (!j.is_string() || j.get<std::string>().empty()) {
            problem(ptr, "a name");
            return false;
        }
        out = j.get<std::string>();
        return true;
    }
    // A misspelt key is a problem, not something passed over: "lenght" in the first state is
    // reported at "/states/0/lenght" with the list of keys allowed there.
    void onlyKeys(const json& j, const std::string& ptr, std::initializer_list<const char*> keys) {
        for (auto& [k, v] : j.items()) {
            bool known = false;
            for (const char* key : keys) known |= k == key;
            if (!known) {
                std::string list;
                for (const char* key : keys) list += (list.empty() ? "" : ", ") + std::string(key);
                problem(ptr + "/" + pointerKey(k), "one of " + list);
            }
        }
    }
};

// A parameter's place in `c.params` is its identity from here on: conditions store that index, and
// each animator's `values` run in the same order.
void readParams(Reader& r, const json& j, ControllerAsset& c) {
    if (!j.is_array()) return r.problem("/parameters", "a list of parameters");
    for (std::size_t i = 0; i < j.size(); ++i) {
        const std::string ptr = "/parameters/" + std::to_string(i);
        const json& p = j[i];
        if (!p.is_object()) {
            r.problem(ptr, "an object with name and type");
            continue;
        }
        r.onlyKeys(p, ptr, {"name", "type", "default"});
        ControllerAsset::Param param;
        if (!p.contains("name") || !r.text(p["name"], ptr + "/name", param.name)) continue;
        // A repeated name is still added, which does no harm: the problem noted here makes
        // `parseController` give no asset.
        if (c.param(param.name) >= 0) r.problem(ptr + "/name", "a name not used by another parameter");
        const std::string type = p.contains("type") && p["type"].is_string() ? p["type"].get<std::string>() : "";
        if (type == "bool") param.kind = ParamKind::Bool;
        else if (type == "trigger") param.kind = ParamKind::Trigger;
        else if (type == "float") param.kind = ParamKind::Float;
        else r.problem(ptr + "/type", "\"bool\", \"trigger\" or \"float\"");
        // All kinds share one float: true is 1, false is 0, and a trigger that starts set is 1
        // too.
        if (p.contains("default")) {
            const json& d = p["default"];
            if (param.kind == ParamKind::Float) r.number(d, ptr + "/default", param.initial);
            else if (d.is_boolean()) param.initial = d.get<bool>() ? 1.0f : 0.0f;
            else r.problem(ptr + "/default", "true or false");
        }
        c.params.push_back(std::move(param));
    }
}

// Resolves the class and converts the field values once, at load, so `ensure` has only to make the
// hook and set them for each animator.
void readHook(Reader& r, const json& h, const std::string& ptr, ControllerAsset::State& s) {
    if (!h.is_object()) return r.problem(ptr, "an object with class and fields");
    r.onlyKeys(h, ptr, {"class", "fields"});
    std::string name;
    if (!h.contains("class") || !r.text(h["class"], ptr + "/class", name)) return;
    ControllerAsset::Hook hook;
    hook.cls = ClassRegistry::instance().find(name);
    // `ensure` calls `makeHook` without a test of its own, so a class that lacks it must be
    // refused here.
    if (!hook.cls || !hook.cls->isStateHook || !hook.cls->makeHook)
        return r.problem(ptr + "/class", "the name of an animation state hook class");
    if (h.contains("fields")) {
        const json& f = h["fields"];
        if (!f.is_object()) return r.problem(ptr + "/fields", "an object of field values");
        for (auto& [k, v] : f.items()) {
            const std::string fptr = ptr + "/fields/" + pointerKey(k);
            const FieldInfo* fi = hook.cls->field(k);
            // Only a field the class opens to scenes, and that has a setter, may be given;
            // `ensure` calls `set` unchecked.
            if (!fi || !fi->sceneSet || !fi->set) {
                r.problem(fptr, "a field that " + name + " lets the controller set");
                continue;
            }
            FieldValue val;
            bool ok = true;
            // The comma expression stores the value only after the type test has passed, and then
            // yields true, so a stored false or 0 is not mistaken for a failure.
            switch (fi->type) {
            case FieldType::Bool: ok = v.is_boolean() && (val.b = v.get<bool>(), true); break;
            case FieldType::Int: ok = fitsInt(v) && (val.i = v.get<int>(), true); break;
            case FieldType::Float: ok = fitsFloat(v) && (val.f = v.get<float>(), true); break;
            case FieldType::Text: ok = v.is_string() && (val.s = v.get<std::string>(), true); break;
            default: ok = false;
            }
            if (!ok) {
                r.problem(fptr, fi->type == FieldType::Int ? (fi->isEnum ? "the enumerator's number" : "a whole number")
                                                           : "a value of the field's type");
                continue;
            }
            hook.fields.emplace_back(fi, std::move(val));
        }
    }
    s.hooks.push_back(std::move(hook));
}

// States are kept in file order, and their index is what transitions, hooks and `current` refer
// to.
void readStates(Reader& r, const json& j, ControllerAsset& c) {
    if (!j.is_array() || j.empty()) return r.problem("/states", "a list of at least one state");
    for (std::size_t i = 0; i < j.size(); ++i) {
        const std::string ptr = "/states/" + std::to_string(i);
        const json& sj = j[i];
        if (!sj.is_object()) {
            r.problem(ptr, "an object with name and length");
            continue;
        }
        r.onlyKeys(sj, ptr, {"name", "length", "loop", "speed", "rootMotion", "events", "hooks"});
        ControllerAsset::State s;
        if (!sj.contains("name") || !r.text(sj["name"], ptr + "/name", s.name)) {
            s.name = std::to_string(i);
            s.name.insert(0, 1, '#');  // a stand-in no transition can name
        }
        // `readTransitions` reads "*" as any state before it looks up names, so a state called
        // that could not be left by name.
        if (s.name == "*") r.problem(ptr + "/name", "a name other than \"*\" (it stands for any state)");
        if (c.state(s.name) >= 0) r.problem(ptr + "/name", "a name not used by another state");
        // The reader refuses a negative length, and the last test catches exactly 0, which it lets
        // through. Playback divides by the length, so 0 must not get into an asset.
        if (sj.contains("length") && r.number(sj["length"], ptr + "/length", s.length, true) && s.length <= 0)
            r.problem(ptr + "/length", "a length above 0 seconds");
        if (sj.contains("loop")) {
            if (sj["loop"].is_boolean()) s.loop = sj["loop"].get<bool>();
            else r.problem(ptr + "/loop", "true or false");
        }
        // Speed may be 0, which holds the clip still, but not negative: the event search in
        // `advance` takes it that time only goes forward.
        if (sj.contains("speed")) r.number(sj["speed"], ptr + "/speed", s.speed, true);
        if (sj.contains("rootMotion")) {
            const json& m = sj["rootMotion"];
            if (!m.is_object()) r.problem(ptr + "/rootMotion", "an object with forward and turn");
            else {
                r.onlyKeys(m, ptr + "/rootMotion", {"forward", "turn", "lift", "steer", "throttle"});
                if (m.contains("forward")) r.number(m["forward"], ptr + "/rootMotion/forward", s.forward);
                if (m.contains("turn")) r.number(m["turn"], ptr + "/rootMotion/turn", s.turn);
                if (m.contains("lift")) r.number(m["lift"], ptr + "/rootMotion/lift", s.lift, true);
                // Both flags are read alike, through a pointer to the member each key fills; a key
                // left out keeps the member's default.
                for (auto [key, flag] : {std::pair{"steer", &s.steer}, std::pair{"throttle", &s.throttle}}) {
                    if (!m.contains(key)) continue;
                    if (m[key].is_boolean()) *flag = m[key].get<bool>();
                    else r.problem(ptr + "/rootMotion/" + key, "true or false");
                }
            }
        }
        if (sj.contains("events")) {
            const json& ev = sj["events"];
            if (!ev.is_array()) r.problem(ptr + "/events", "a list of events");
            else
                for (std::size_t e = 0; e < ev.size(); ++e) {
                    const std::string eptr = ptr + "/events/" + std::to_string(e);
                    if (!ev[e].is_object()) {
                        r.problem(eptr, "an object with time and method");
                        continue;
                    }
                    r.onlyKeys(ev[e], eptr, {"time", "method"});
                    ControllerAsset::Event event;
                    bool ok = ev[e].contains("time") && r.number(ev[e]["time"], eptr + "/time", event.time, true);
                    if (!ev[e].contains("time")) r.problem(eptr + "/time", "the clip time in seconds");
                    // A time equal to the length is allowed: on a clip that doesn't loop,
                    // `advance` sends such an event as the clip reaches its end.
                    if (ok && event.time > s.length) r.problem(eptr + "/time", "a time within the clip's length");
                    if (!ev[e].contains("method") || !r.text(ev[e]["method"], eptr + "/method", event.method)) ok = false;
                    if (ok) s.events.push_back(std::move(event));
                }
            // Playback sends events in list order, so they must be in order of time. The stable
            // sort keeps file order between events at the same time.
            std::stable_sort(s.events.begin(), s.events.end(), [](auto& a, auto& b) { return a.time < b.time; });
        }
        if (sj.contains("hooks")) {
            const json& hooks = sj["hooks"];
            if (!hooks.is_array()) r.problem(ptr + "/hooks", "a list of hooks");
            else
                for (std::size_t h = 0; h < hooks.size(); ++h) readHook(r, hooks[h], ptr + "/hooks/" + std::to_string(h), s);
            // Lets `ensure` skip the hook tables altogether for a controller that has none.
            c.hasHooks |= !s.hooks.empty();
        }
        c.states.push_back(std::move(s));
    }
}

// Names are turned into indexes here, so the parameters and states must already have been read.
void readTransitions(Reader& r, const json& j, ControllerAsset& c) {
    if (!j.is_array()) return r.problem("/transitions", "a list of transitions");
    for (std::size_t i = 0; i < j.size(); ++i) {
        const std::string ptr = "/transitions/" + std::to_string(i);
        const json& tj = j[i];
        if (!tj.is_object()) {
            r.problem(ptr, "an object with from and to");
            continue;
        }
        r.onlyKeys(tj, ptr, {"from", "to", "when", "exitTime"});
        ControllerAsset::Transition t;
        std::string from, to;
        bool ok = tj.contains("from") && r.text(tj["from"], ptr + "/from", from);
        if (!tj.contains("from")) r.problem(ptr + "/from", "a state name or \"*\"");
        // "*" is not looked up and leaves `t.from` at its starting value; further down, a negative
        // `from` files the transition under any state.
        if (ok && from != "*" && (t.from = c.state(from)) < 0) {
            r.problem(ptr + "/from", "the name of a state of this controller or \"*\"");
            ok = false;
        }
        if (!tj.contains("to") || !r.text(tj["to"], ptr + "/to", to) || (t.to = c.state(to)) < 0) {
            r.problem(ptr + "/to", "the name of a state of this controller");
            ok = false;
        }
        // A negative exit time is refused because `advance` reads a negative value as no exit
        // time. The unit is clip lengths: 0.9 on a 2 s clip is 1.8 s.
        if (tj.contains("exitTime") && !r.number(tj["exitTime"], ptr + "/exitTime", t.exitTime, true)) ok = false;
        if (tj.contains("when")) {
            const json& w = tj["when"];
            if (!w.is_array()) {
                r.problem(ptr + "/when", "a list of conditions");
                ok = false;
            } else
                for (std::size_t k = 0; k < w.size(); ++k) {
                    const std::string cptr = ptr + "/when/" + std::to_string(k);
                    const json& cj = w[k];
                    ControllerAsset::Condition cond;
                    std::string pname;
                    if (!cj.is_object() || !cj.contains("parameter") || !r.text(cj["parameter"], cptr + "/parameter", pname) ||
                        (cond.param = c.param(pname)) < 0) {
                        r.problem(cptr + "/parameter", "the name of a parameter of this controller");
                        ok = false;
                        continue;
                    }
                    r.onlyKeys(cj, cptr, {"parameter", "equals", "greater", "less"});
                    const ParamKind kind = c.params[static_cast<std::size_t>(cond.param)].kind;
                    if (kind == ParamKind::Trigger) {
                        // A trigger is tested for being set, with no value to compare; the
                        // transition that uses it clears it.
                        cond.op = ControllerAsset::Condition::IsSet;
                        if (cj.size() > 1) r.problem(cptr, "only the parameter: a trigger condition holds while it is set");
                    } else if (kind == ParamKind::Bool) {
                        cond.op = ControllerAsset::Condition::Equals;
                        if (!cj.contains("equals") || !cj["equals"].is_boolean()) {
                            r.problem(cptr + "/equals", "true or false");
                            ok = false;
                        } else cond.value = cj["equals"].get<bool>() ? 1.0f : 0.0f;
                    } else if (cj.contains("greater") && r.number(cj["greater"], cptr + "/greater", cond.value)) {
                        // One condition holds one comparison. A range takes two entries, such as
                        // greater 1 and less 3 on the same parameter, since all conditions of a
                        // transition must hold.
                        cond.op = ControllerAsset::Condition::Greater;
                    } else if (cj.contains("less") && r.number(cj["less"], cptr + "/less", cond.value)) {
                        cond.op = ControllerAsset::Condition::Less;
                    } else {
                        r.problem(cptr, "\"greater\" or \"less\" with a number for a float parameter");
                        ok = false;
                    }
                    t.when.push_back(cond);
                }
        }
        // A transition with an unresolved name is dropped here, before its index is handed out, so
        // the index lists never hold a state or parameter index of -1.
        if (!ok) continue;
        // The index is taken before the push, so it is the place the transition is about to get.
        // Each list keeps file order, which is the order of precedence in `advance`.
        const int index = static_cast<int>(c.transitions.size());
        if (t.from < 0) c.anyState.push_back(index);
        else c.states[static_cast<std::size_t>(t.from)].transitions.push_back(index);
        c.transitions.push_back(std::move(t));
    }
}

}  // namespace

// Gives the index of the first parameter of that name, or -1; callers must test for -1 before
// indexing `values`.
int ControllerAsset::param(std::string_view n) const {
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i].name == n) return static_cast<int>(i);
    return -1;
}

// The same search over states, with -1 for a name not found.
int ControllerAsset::state(std::string_view n) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

// Warns once for each kind and name, so a script that sets a missing parameter every frame doesn't
// flood the log. The record sits in the shared asset, so animators on one controller share the
// single warning. The kind is part of the key: "state:Run" and "parameter:Run" are reported
// separately.
void ControllerAsset::warnMissing(std::string_view what, std::string_view n) const {
    std::string key = std::string(what) + ":" + std::string(n);
    if (warned.count(key)) return;
    warned.insert(key);
    warn("animator " + name + ": no " + std::string(what) + " \"" + std::string(n) + "\"; ignored");
}

std::shared_ptr<const ControllerAsset> parseController(const json& j, const std::string& name, const std::string& file,
                                                       std::vector<std::string>& problems) {
    // The list may already hold problems from other files, as in `checkControllers`, so only
    // growth during this call counts as failure.
    const std::size_t before = problems.size();
    Reader r{file, problems};
    auto c = std::make_shared<ControllerAsset>();
    c->name = name;
    if (!j.is_object()) {
        r.problem("/", "an object with parameters, states and transitions");
        return nullptr;
    }
    r.onlyKeys(j, "", {"parameters", "defaultState", "states", "transitions"});
    // The order matters: transitions look up both parameters and states, and the default state is
    // looked up among the states.
    if (j.contains("parameters")) readParams(r, j["parameters"], *c);
    if (j.contains("states")) readStates(r, j["states"], *c);
    else r.problem("/states", "a list of at least one state");
    if (j.contains("transitions")) readTransitions(r, j["transitions"], *c);
    if (j.contains("defaultState")) {
        std::string d;
        if (r.text(j["defaultState"], "/defaultState", d) && (c->defaultState = c->state(d)) < 0)
            r.problem("/defaultState", "the name of a state of this controller");
    }
    // One problem is enough to withhold the asset, so playback can index states and parameters
    // without checking the file's contents again.
    if (problems.size() != before) return nullptr;
    return c;
}

namespace {
std::shared_ptr<const ControllerAsset> loadControllerFile(const std::string& dir, const std::string& name,
                                                          std::vector<std::string>& problems) {
    const std::string file = "animators/" + name + ".json";
    std::string text, why;
    if (!readRegularFile(dir + "/" + file, text, why, kMaxContentFileBytes)) {
        problems.push_back(file + ": /: expected a controller file (" + why + ")");
        return nullptr;
    }
    auto j = parseJson(text, file, problems);
    if (!j) return nullptr;
    try {
        return parseController(*j, name, file, problems);
    } catch (const std::exception& e) {
        // Every value is checked before it is read; a fault we did not foresee is still a problem
        // reported, not the end of the game.
        problems.push_back(file + ": /: expected a controller the reader can use (" + e.what() + ")");
        return nullptr;
    }
}
}  // namespace

// Loads each controller only for the problems it gives and drops the asset. A missing folder gives
// an empty list, because the error code form of the iterator doesn't throw when it can't open it.
std::vector<std::string> checkControllers(const std::string& contentDir) {
    std::vector<std::string> problems;
    std::error_code ec;
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(contentDir + "/animators", ec))
        if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
    // Directory order is unspecified; sorting makes the report come out the same from run to run.
    std::sort(names.begin(), names.end());
    for (auto& n : names) loadControllerFile(contentDir, n, problems);
    return problems;
}

// ------------------------------------------------------------------------------ the subsystem

Animation::Animation() = default;

// Animators may outlive the subsystem. Clearing `owner` keeps their destructors from calling
// `remove` on an object that is gone.
Animation::~Animation() {
    for (Animator* a : live_)
        if (a && a->state) a->state->owner = nullptr;
}

// A failed load is cached as null too, so a broken file is read and warned about once, not at each
// animator that names it. On success all animators naming the controller share one asset.
std::shared_ptr<const ControllerAsset> Animation::controller(const std::string& name) {
    if (auto it = controllers_.find(name); it != controllers_.end()) return it->second;
    std::vector<std::string> problems;
    auto c = loadControllerFile(contentDir_.empty() ? defaultContentDir() : contentDir_, name, problems);
    for (auto& p : problems) warn(p);
    controllers_[name] = c;
    return c;
}

// Needs the playback state to exist, and does nothing if the animator is already listed here. The
// slot remembered lets `remove` find the entry without a search.
void Animation::add(Animator* a) {
    AnimatorState* s = a->state;
    if (!s || s->owner == this) return;
    s->owner = this;
    s->slot = live_.size();
    live_.push_back(a);
}

void Animation::remove(Animator* a) {
    AnimatorState* s = a->state;
    if (!s || s->owner != this) return;
    if (s->slot < live_.size() && live_[s->slot] == a) {
        // Leaves a hole instead of erasing: `update` may be walking the list by index, and the
        // other animators' slots must stay right.
        live_[s->slot] = nullptr;
        ++holes_;
    }
    s->owner = nullptr;
    s->slot = static_cast<std::size_t>(-1);
}

// Moves one animator through a frame. Whenever a hook or event has changed the state or removed
// the animator it returns at once, since the clip it was working through is no longer the one
// playing.
void Animation::advance(World& world, Animator& a, float dt) {
    AnimatorState& s = AnimatorState::ensure(a);  // the controller may have been named since
    if (!s.asset || s.current < 0) return;
    const ObjectId id = a.id();
    // The id is resolved first because `a` may have been destroyed; only if it still names this
    // very animator may `a.state` be read. Being taken off the live list also counts as gone.
    auto stillHere = [&] { return world.resolve(id) == &a && a.state->owner == this; };
    if (s.entryPending) {
        // `ensure` leaves the default state's hooks waiting for the first frame. The flag is
        // cleared before they run, so they aren't run a second time.
        s.entryPending = false;
        const unsigned serial = s.serial;
        AnimatorState::runHooks(a, s.current);
        if (!stillHere() || s.serial != serial) return;
    }
    // Placed after the entry hooks, so they run even in a frame of no length; such a frame moves
    // no time and takes no transition.
    if (dt <= 0) return;

    // An event may rename the controller, so the asset is held from the first event on; held for
    // every animator every frame, its count would be two atomic steps each (threads run beside).
    std::shared_ptr<const ControllerAsset> keep;
    const ControllerAsset& c = *s.asset;
    const ControllerAsset::State& st = c.states[static_cast<std::size_t>(s.current)];
    const unsigned serial = s.serial;
    const double from = s.time;
    const double to = from + static_cast<double>(dt) * st.speed;
    const double length = st.length;
    GameObject& object = a.gameObject();
    // Each event fires once for every pass of the clip through its time, in clip order.
    auto fire = [&](const std::string& method) {
        if (!keep) keep = s.asset;  // still the asset `c` is: nothing has run since
        world.sendAnimationEvent(object, method);
        // False tells the loops below to return without storing `s.time`: a newly entered state
        // has already set its own time, and the animator may no longer exist.
        return stillHere() && a.state->serial == serial;
    };
    if (st.loop) {
        // Time on a looping clip isn't wrapped, so dividing by the length numbers the pass. With a
        // 1 s clip going from 0.9 to 2.1, passes 0 to 2 are searched, and an event at 0.25 fires
        // once, at 1.25: 0.25 is before the frame and 2.25 after it.
        const long firstLoop = static_cast<long>(std::floor(from / length));
        // Past the bound the events are dropped, but the time still goes all the way to `to`.
        const long lastLoop = std::min(static_cast<long>(std::floor(to / length)), firstLoop + kMaxLoopsPerFrame);
        for (long loop = firstLoop; loop <= lastLoop; ++loop)
            for (auto& e : st.events) {
                const double at = static_cast<double>(loop) * length + e.time;
                // The span includes its start and leaves out its end, so an event exactly where
                // two frames meet belongs to the later one and isn't sent twice.
                if (at >= from && at < to && !fire(e.method)) return;
            }
        // Kept growing on purpose of the exit test: an exit time of 1.5 is met halfway through the
        // second pass.
        s.time = to;
    } else {
        for (auto& e : st.events) {
            const bool crossed = e.time >= from && e.time < to && e.time < length;
            // The time stops at the length, so an event at the very end would never lie before
            // `to` in a later frame. It fires on arrival instead, and only once, since the next
            // frame no longer starts before the end: on a 1 s clip, going from 0.95 to 1.05 sends
            // an event at 1.
            const bool reachedEnd = e.time >= length && from < length && to >= length;
            if ((crossed || reachedEnd) && !fire(e.method)) return;
        }
        // The finished clip rests at its end, so the normalised time stays at 1 and an exit time
        // of 1.5 is not met on it.
        s.time = std::min(to, length);
    }

    // One transition per frame: from any state first, then from this one, each in file order.
    const double normalised = s.time / length;
    auto holds = [&](const ControllerAsset::Transition& t) {
        // The small allowance keeps rounding from holding a transition back a frame when the time
        // falls a hair short of the exit time.
        if (t.exitTime >= 0 && normalised + 1e-6 < t.exitTime) return false;
        // Every condition must hold. With none, and no exit time, the transition is taken the
        // first time it is tried.
        for (auto& cond : t.when) {
            const float v = s.values[static_cast<std::size_t>(cond.param)];
            switch (cond.op) {
            case ControllerAsset::Condition::Equals: if ((v != 0) != (cond.value != 0)) return false; break;
            case ControllerAsset::Condition::IsSet: if (v == 0) return false; break;
            case ControllerAsset::Condition::Greater: if (!(v > cond.value)) return false; break;
            case ControllerAsset::Condition::Less: if (!(v < cond.value)) return false; break;
            }
        }
        return true;
    };
    const ControllerAsset::Transition* chosen = nullptr;
    for (int i : c.anyState) {
        const auto& t = c.transitions[static_cast<std::size_t>(i)];
        // An any-state transition into the current state is passed over; otherwise one on a bool
        // that stays true would restart its state every frame. A state's own transition to itself
        // has no such test and does restart it.
        if (t.to != s.current && holds(t)) {
            chosen = &t;
            break;
        }
    }
    if (!chosen)
        for (int i : st.transitions)
            if (holds(c.transitions[static_cast<std::size_t>(i)])) {
                chosen = &c.transitions[static_cast<std::size_t>(i)];
                break;
            }
    if (!chosen) return;
    // Only the triggers of the chosen transition are used up; others stay set for a later frame.
    // They are cleared before the state is entered, so a trigger set anew by an entry hook is
    // kept.
    for (auto& cond : chosen->when)
        if (c.params[static_cast<std::size_t>(cond.param)].kind == ParamKind::Trigger)
            s.values[static_cast<std::size_t>(cond.param)] = 0;
    AnimatorState::enter(a, chosen->to);
}

void Animation::update(World& world, float dt) {
    ++walking_;
    // The count is fixed at the start, so an animator added by a hook or event waits for the next
    // update. Indexing is needed because adding may move the list's storage.
    const std::size_t n = live_.size();
    for (std::size_t i = 0; i < n; ++i)
        if (Animator* a = live_[i]) advance(world, *a, dt);
    // Holes are closed only when the outermost walk has ended, as moving entries would upset any
    // walk still going on.
    if (--walking_ == 0 && holes_) {
        std::size_t out = 0;
        for (Animator* a : live_)
            if (a) {
                // Slots are rewritten along with the entries: from A, hole, C, the animator C
                // moves from slot 2 to slot 1 and the list shrinks to two.
                a->state->slot = out;
                live_[out++] = a;
            }
        live_.resize(out);
        holes_ = 0;
    }
}

}  // namespace sc::host

// ------------------------------------------------------------------------------ the component

namespace sc {

using host::ControllerAsset;
using host::ParamKind;

void AnimatorState::runHooks(Animator& a, int stateIndex) {
    AnimatorState& s = *a.state;
    // The hook table is empty when the controller has no hooks, so the index is tested against the
    // table, not against the number of states.
    if (stateIndex < 0 || static_cast<std::size_t>(stateIndex) >= s.hooks.size()) return;
    // At the limit the state is still entered, but its hooks are skipped, which ends a chain of
    // hooks that play one another's states before it exhausts the stack.
    if (s.enterDepth >= host::kMaxNestedEntries) return;  // hooks that keep switching state
    const unsigned serial = s.serial;
    ++s.enterDepth;
    for (auto& hook : s.hooks[static_cast<std::size_t>(stateIndex)]) {
        hook->stateEntered(a);
        // The state that was entered last has run its own hooks by now; going on would run the old
        // state's remaining hooks after them.
        if (s.serial != serial) break;  // the hook switched state itself
    }
    --s.enterDepth;
}

// State, time and serial are set before the hooks run, so a hook sees the new state and may switch
// it again. Entering the state already playing restarts it and raises the serial too. Hooks still
// waiting for the default state are dropped if another state is entered first.
void AnimatorState::enter(Animator& a, int stateIndex) {
    AnimatorState& s = *a.state;
    s.current = stateIndex;
    s.time = 0;
    ++s.serial;
    s.entryPending = false;
    runHooks(a, stateIndex);
}

namespace {

host::Animation* animationOf() {
    host::World* w = host::World::current();
    return w ? w->subsystem<host::Animation>() : nullptr;
}

}  // namespace

// The playback state, made (or remade after the controller name changed) on first use.
AnimatorState& AnimatorState::ensure(const Animator& constAnimator) {
    // Reading a parameter or state name may be the first use, so the getters, which are const,
    // must be able to make the state too.
    auto& a = const_cast<Animator&>(constAnimator);
    if (!a.state) a.state = new AnimatorState;
    AnimatorState& s = *a.state;
    // The usual path: as long as the name is unchanged, calling this on every access costs a
    // comparison.
    if (s.ready && s.loadedFor == a.controller) return s;
    // Marked before the asset is sought, so a controller that can't be had isn't asked for again
    // on each call, only after the name changes.
    s.ready = true;
    s.loadedFor = a.controller;
    s.asset = nullptr;
    s.values.clear();
    s.hooks.clear();
    s.current = -1;
    if (!a.controller.empty())
        if (host::Animation* anim = s.owner ? s.owner : animationOf()) s.asset = anim->controller(a.controller);
    // With no asset, `current` stays -1 and the parameter calls fall back on the values kept by
    // name.
    if (!s.asset) return s;
    const ControllerAsset& c = *s.asset;
    for (auto& p : c.params) s.values.push_back(p.initial);
    if (c.hasHooks) {
        // The asset is shared and const, while hooks may hold data, so each animator gets hooks of
        // its own, grouped by state index.
        s.hooks.resize(c.states.size());
        for (std::size_t i = 0; i < c.states.size(); ++i)
            for (auto& h : c.states[i].hooks) {
                std::unique_ptr<StateHook> hook = h.cls->makeHook();
                hook->setClassInfo(h.cls);
                // The setter takes an untyped address. The cast to void gives the start of the
                // complete hook object, which the base pointer need not be.
                for (auto& [field, value] : h.fields) field->set(dynamic_cast<void*>(hook.get()), value);
                s.hooks[i].push_back(std::move(hook));
            }
    }
    s.current = c.defaultState;
    s.time = 0;
    ++s.serial;
    // The hooks aren't run here because this may be called from a plain getter; `advance` runs
    // them in the next update.
    s.entryPending = true;
    return s;
}

namespace {

AnimatorState& ensure(const Animator& a) { return AnimatorState::ensure(a); }

void setParam(Animator& a, std::string_view name, float value) {
    AnimatorState& s = ensure(a);
    if (!s.asset) {
        // Without a controller the value is remembered by name, so a getter still gives back what
        // was set.
        s.loose[std::string(name)] = value;
        return;
    }
    const int i = s.asset->param(name);
    if (i < 0) return s.asset->warnMissing("parameter", name);
    // The kind isn't checked: all are floats, and a bool or trigger counts as true for any value
    // but 0.
    s.values[static_cast<std::size_t>(i)] = value;
}

// A parameter that was not set, or that the controller lacks, reads as 0, which is false for a
// bool; the latter also gives the warning.
float getParam(const Animator& a, std::string_view name) {
    AnimatorState& s = ensure(a);
    if (!s.asset) {
        auto it = s.loose.find(name);
        return it == s.loose.end() ? 0.0f : it->second;
    }
    const int i = s.asset->param(name);
    if (i < 0) {
        s.asset->warnMissing("parameter", name);
        return 0;
    }
    return s.values[static_cast<std::size_t>(i)];
}

// The pointer leads into the shared asset, so use it at once: changing the controller may release
// the asset. Null means there is no controller or no current state.
const ControllerAsset::State* currentOf(const Animator& a) {
    AnimatorState& s = ensure(a);
    if (!s.asset || s.current < 0) return nullptr;
    return &s.asset->states[static_cast<std::size_t>(s.current)];
}

}  // namespace

Animator::~Animator() {
    // `remove` reads the slot from the state, so it must come before the delete. It also keeps
    // `update` from meeting a dead pointer.
    if (state && state->owner) state->owner->remove(this);
    delete state;
}

void Animator::setBool(std::string_view n, bool v) { setParam(*this, n, v ? 1.0f : 0.0f); }
// The trigger stays set across frames until a transition that tests it is taken or `resetTrigger`
// clears it.
void Animator::setTrigger(std::string_view n) { setParam(*this, n, 1.0f); }
void Animator::resetTrigger(std::string_view n) { setParam(*this, n, 0.0f); }
void Animator::setFloat(std::string_view n, float v) { setParam(*this, n, v); }
bool Animator::getBool(std::string_view n) const { return getParam(*this, n) != 0; }
float Animator::getFloat(std::string_view n) const { return getParam(*this, n); }
bool Animator::triggerSet(std::string_view n) const { return getParam(*this, n) != 0; }

// Enters the state at once, with its hooks run inside this call, and bypasses transitions and
// their conditions. Without a controller only the name is kept, for `currentStateName` to give
// back.
void Animator::play(std::string_view name) {
    AnimatorState& s = ensure(*this);
    if (!s.asset) {
        s.looseState = std::string(name);
        return;
    }
    const int i = s.asset->state(name);
    if (i < 0) return s.asset->warnMissing("state", name);
    AnimatorState::enter(*this, i);
}

// Makes a copy, for callers that keep the name beyond the next change of state or controller.
std::string Animator::currentState() const { return std::string(currentStateName()); }

// The view points into the asset or the remembered name and copies nothing, so it is good only
// while those stay unchanged.
std::string_view Animator::currentStateName() const {
    AnimatorState& s = ensure(*this);
    if (!s.asset) return s.looseState;
    const auto* st = currentOf(*this);
    return st ? std::string_view(st->name) : std::string_view();
}

float Animator::rootForwardSpeed() const {
    const auto* st = currentOf(*this);
    return st ? st->forward : 0.0f;
}

float Animator::rootTurnRate() const {
    const auto* st = currentOf(*this);
    return st ? st->turn : 0.0f;
}

void Animator::onLiveChanged(bool live) {
    // The state must exist before `add`, which does nothing without one. Going off and on again
    // leaves the clip time and parameters alone, so playback carries on where it stopped.
    AnimatorState& s = ensure(*this);
    if (live) {
        if (host::Animation* anim = animationOf()) anim->add(this);
    } else if (s.owner) {
        // Uses the owner noted when it was added, not the current world's subsystem, so it leaves
        // the very list it is in.
        s.owner->remove(this);
    }
}

}  // namespace sc
