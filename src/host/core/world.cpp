// The running world: object lifecycle, tag index, scheduler and the frame loop.
#include "host/core/world.h"

#include "frame/assert.h"
#include "host/core/contracts.h"

#include <algorithm>
#include <cassert>

#include "frame/services.h"

namespace sc::host {

namespace {
World* gCurrent = nullptr;

// The tagSlot of an object that stands in no tag list.
constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

// Behaviours receive their events only while their object takes part in the scene.
bool takesPart(const Behaviour* b) { return b->gameObject().activeInHierarchy() && !b->gameObject().destroyRequested(); }
}  // namespace

// ------------------------------------------------------------------------------ HandlerList

void HandlerList::add(Behaviour* b) {
    // A slot holds place + 1, with 0 meaning not listed, so adding a behaviour twice leaves one
    // entry.
    if (b->handlerSlots[which_]) return;
    items_.push_back(b);
    b->handlerSlots[which_] = items_.size();
}

void HandlerList::remove(Behaviour* b) {
    std::size_t slot = b->handlerSlots[which_];
    if (!slot) return;
    // Leaving a hole keeps the places of the others, so a walk in progress neither skips nor
    // repeats anyone. With ten items, five holes are left alone and the sixth brings a sweep,
    // unless a walk is running.
    items_[slot - 1] = nullptr;
    b->handlerSlots[which_] = 0;
    ++holes_;
    // Walks step over holes, so they are swept out only once they make up half the list: a scene
    // of thousands going at once would otherwise sweep the whole list for each behaviour.
    if (walking_ == 0 && holes_ * 2 > items_.size()) sweep();
}

// Closes the holes in place, keeps the order and renumbers the slots: [A, hole, B] becomes [A, B]
// and B's slot goes from 3 to 2. It moves entries, so it must not run during a walk.
void HandlerList::sweep() {
    std::size_t out = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (Behaviour* b = items_[i]) {
            items_[out++] = b;
            b->handlerSlots[which_] = out;
        }
    }
    items_.resize(out);
    holes_ = 0;
}

// ------------------------------------------------------------------------------ World

World::World() { gCurrent = this; }

World::~World() {
    // Tear down every object while the world is still current, so component hooks can find it.
    World* previous = gCurrent;
    gCurrent = this;
    // The subsystems let go of the scene first, as at a scene switch: the physics then drops its
    // touching pairs at once rather than combing them for each collider that goes.
    for (auto& s : subsystems_) s->sceneEnding(*this);
    // Walks a copy, because destroyNow takes each root out of roots_. The subsystems are still
    // there at this point, and go only after the objects and routines.
    for (auto* r : std::vector<GameObject*>(roots_)) destroyNow(r);
    for (auto& slot : routines_)
        if (slot.handle) slot.handle.destroy();
    routines_.clear();
    subsystems_.clear();
    // If another world was current, it stays so; if this one was, there is none afterwards.
    gCurrent = previous == this ? nullptr : previous;
}

World* World::current() { return gCurrent; }

void World::mayChange() const {
    SC_ASSERT(!InParallelJob::now(), "the world was changed from inside a parallel job, whose items may only read it");
    SC_ASSERT(std::this_thread::get_id() == owner_, "the world was changed off the game thread that made it");
}

void World::addSubsystem(std::unique_ptr<Subsystem> s) {
    subsystems_.push_back(std::move(s));
    // The sort is stable, so subsystems with the same order() run in the order they were added.
    std::stable_sort(subsystems_.begin(), subsystems_.end(),
                     [](const auto& a, const auto& b) { return a->order() < b->order(); });
}

// ---- objects

void World::registerObject(Object* o) {
    mayChange();
    ObjectSlot* s = objects::slotOf(o->id());
    if (!s || s->id != o->id()) return;
    std::uint32_t kinds = 0;
    if (dynamic_cast<GameObject*>(o)) kinds |= kKindGameObject;
    if (dynamic_cast<Component*>(o)) kinds |= kKindComponent;
    if (dynamic_cast<Behaviour*>(o)) kinds |= kKindBehaviour;
    if (dynamic_cast<Collider*>(o)) kinds |= kKindCollider;
    if (dynamic_cast<Transform*>(o)) kinds |= kKindTransform;
    if (dynamic_cast<Animator*>(o)) kinds |= kKindAnimator;
    auto* effect = dynamic_cast<ParticleEffect*>(o);
    if (effect) kinds |= kKindParticleEffect;
    s->object = o;
    s->world = this;
    s->kinds = kinds;
    // The check on `listed` keeps an effect that is registered again from entering the list twice.
    if (effect && !s->listed) {
        particleEffects_.push_back(effect);
        s->listed = static_cast<std::uint32_t>(particleEffects_.size());
    }
}

void World::unregisterObject(ObjectId id) {
    mayChange();
    ObjectSlot* s = objects::slotOf(id);
    if (!s || s->id != id || s->world != this) return;
    s->world = nullptr;
    if (s->listed) {
        // The last effect takes the place of the one leaving.
        const std::uint32_t at = s->listed - 1;
        ParticleEffect* last = particleEffects_.back();
        particleEffects_[at] = last;
        // When the leaving effect is itself the last, this writes to its own slot, so `listed`
        // must be set to 0 after this line and not before.
        objects::slotOf(last->id())->listed = at + 1;
        particleEffects_.pop_back();
        s->listed = 0;
    }
}

GameObject* World::createObject(std::string name, GameObject* parent, bool activateNow) {
    auto owned = std::make_unique<GameObject>();
    GameObject* o = owned.get();
    o->setName(std::move(name));
    // The map owns the object from here on; the pointer handed back is good until destroyNow
    // erases the entry.
    objects_[o->id()] = std::move(owned);
    registerObject(o);
    registerObject(&o->transform());
    if (parent) o->setParentRaw(parent);
    else roots_.push_back(o);
    if (activateNow) activate(o);
    return o;
}

// Works in two passes: refreshHierarchy first settles the active flags and the tag index of the
// whole subtree and gathers the components affected, then applyLiveChanges calls their hooks. A
// handler therefore sees the final flags of the subtree, not half-switched ones.
void World::activate(GameObject* root) {
    if (!alive(root)) return;
    bool parentActive = root->parent() ? root->parent()->activeInHierarchy() : true;
    std::vector<Component*> changed;
    refreshHierarchy(root, parentActive, changed);
    applyLiveChanges(changed);
}

void World::attachComponent(GameObject* object, Component* c) {
    registerObject(c);
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        // A behaviour that came through addBehaviour already has its class info; others are looked
        // up by their dynamic type. It must be set before the handler bits are read below.
        if (!b->classInfoSet())
            if (const ClassInfo* info = ClassRegistry::instance().find(typeid(*b))) b->setClassInfo(info);
        object->handlerMask |= b->classInfo().handlers;
    }
    c->onAttached();
    // On an inactive object nothing is sent yet; refreshHierarchy picks the component up when the
    // object is switched on.
    if (object->activeInHierarchy()) applyLiveChanges({c});
}

Behaviour* World::addBehaviour(GameObject* object, const ClassInfo& cls,
                               const std::function<void(Behaviour&)>& configure) {
    if (!cls.makeBehaviour) return nullptr;
    std::unique_ptr<Behaviour> b = cls.makeBehaviour();
    b->setClassInfo(&cls);
    b->attachTo(object);
    // Runs before the component is handed to the object, so the values it sets are in place when
    // the created handler is called.
    if (configure) configure(*b);
    return static_cast<Behaviour*>(object->addComponent(std::move(b)));
}

void World::setActive(GameObject* object, bool on) {
    mayChange();
    if (!alive(object)) return;
    if (object->activeSelf() == on) return;
    object->setActiveSelfFlag(on);
    activate(object);
}

void World::parentChanged(GameObject* o) {
    // Erasing first keeps a root from being listed twice; an object that was a root and remains
    // one moves to the end. The new parent may differ in being active, so the subtree is worked
    // out again.
    std::erase(roots_, o);
    if (!o->parent()) roots_.push_back(o);
    activate(o);
}

void World::refreshHierarchy(GameObject* o, bool parentActive, std::vector<Component*>& changed) {
    const bool now = parentActive && o->activeSelf() && !o->destroyRequested();
    if (now != o->activeInHierarchy()) {
        o->setActiveInHierarchy(now);
        if (now) tagIndexAdd(o);
        else tagIndexRemove(o);
        // Switching an object off ends its routines for good; switching it on again does not bring
        // them back.
        if (!now) stopRoutinesOf(o->id());
    }
    for (auto& c : o->components()) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        // The second half catches a behaviour that is disabled on an active object: its live state
        // has not changed, yet it is still owed its created event.
        if (c->live() != c->wasLive() || (b && now && !b->createdDone)) changed.push_back(c.get());
    }
    for (auto* child : std::vector<GameObject*>(o->children())) refreshHierarchy(child, now, changed);
}

void World::applyLiveChanges(const std::vector<Component*>& changed) {
    // Created events first, for the whole subtree, so that a behaviour's created handler already
    // sees its siblings and children switched on.
    std::vector<ObjectId> ids;
    ids.reserve(changed.size());
    // Ids are kept instead of pointers, since a handler called below may destroy components
    // further down the list; those no longer resolve and are skipped.
    for (auto* c : changed) ids.push_back(c->id());
    for (ObjectId id : ids) {
        auto* c = resolveAs<Component>(id);
        if (!c) continue;
        // Compared again here because an earlier handler may already have switched this component
        // and had the change applied.
        if (c->live() != c->wasLive()) liveChanged(c);
        auto* b = dynamic_cast<Behaviour*>(c);
        if (b && !b->createdDone && takesPart(b)) {
            // Set before the call, so that a handler which switches its own object off and on does
            // not get a second created event.
            b->createdDone = true;
            if (b->classInfo().handlers & kCreated) b->created();
        }
    }
}

void World::componentEnabledChanged(Component* c) {
    if (!resolve(c->id())) return;
    if (c->live() != c->wasLive()) liveChanged(c);
}

void World::liveChanged(Component* c) {
    const bool live = c->live();
    // Recorded before the hooks run, so a nested refresh from inside them does not take this
    // change for a new one.
    c->setWasLive(live);
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        if (live) becameLive(b);
        else stoppedLive(b);
    }
    c->onLiveChanged(live);
}

void World::becameLive(Behaviour* b) {
    const unsigned h = b->classInfo().handlers;
    if (h & kEveryFrame) everyFrame_.add(b);
    if (h & kAfterFrame) afterFrame_.add(b);
    if (h & kPhysicsStep) physicsStep_.add(b);
    // The first frame is only queued here and runs in flushFirstFrames. The flag keeps a behaviour
    // that goes off and on before then from being queued twice.
    if (!b->firstFrameDone && !b->firstFrameQueued) {
        b->firstFrameQueued = true;
        pendingFirstFrame_.push_back(b->id());
    }
}

void World::stoppedLive(Behaviour* b) {
    everyFrame_.remove(b);
    afterFrame_.remove(b);
    physicsStep_.remove(b);
}

void World::flushFirstFrames() {
    // First frames may activate more objects; those join this same flush.
    for (std::size_t i = 0; i < pendingFirstFrame_.size(); ++i) {
        auto* b = resolveAs<Behaviour>(pendingFirstFrame_[i]);
        if (!b) continue;
        // Cleared before the live check: a behaviour found switched off is dropped from this
        // queue, and becameLive must be able to queue it again.
        b->firstFrameQueued = false;
        if (b->firstFrameDone) continue;
        if (!b->live()) continue;  // queued again when it next becomes live
        b->firstFrameDone = true;
        if (b->classInfo().handlers & kFirstFrame) b->firstFrame();
    }
    pendingFirstFrame_.clear();
}

void World::requestDestroy(GameObject* object, float delay) {
    mayChange();
    if (!alive(object)) return;
    if (delay > 0) {
        // The delay runs in game time, so it stretches in slow motion and stands still while the
        // time scale is 0.
        timedDestroys_.push_back({time_ + delay, object->id()});
        return;
    }
    // Without a delay the object still lasts until endOfFrame. Asking twice does no harm, because
    // the second id no longer resolves once the object has gone.
    pendingDestroy_.push_back(object->id());
}

void World::keepAcrossLoads(GameObject* object) {
    if (!alive(object)) return;
    GameObject* root = object;
    while (root->parent()) root = root->parent();
    // The mark goes on the root, since clearScene looks at roots alone and spares or destroys a
    // whole tree.
    root->markKeptAcrossLoads();
}

void World::destroyNow(GameObject* object) {
    if (!object || resolve(object->id()) != object) return;
    object->markDestroyRequested();
    // Children first, so that every component still finds its parents while it goes.
    for (auto* child : std::vector<GameObject*>(object->children())) destroyNow(child);
    if (object->activeInHierarchy()) {
        object->setActiveInHierarchy(false);
        tagIndexRemove(object);
    }
    stopRoutinesOf(object->id());
    // Two passes over the components: those that were live are told they went off before the first
    // is told it is destroyed, so an onDestroyed hook does not run beside siblings that are still
    // switched on.
    for (auto& c : object->components()) {
        if (c->wasLive()) {
            c->setWasLive(false);
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) stoppedLive(b);
            c->onLiveChanged(false);
        }
    }
    for (auto& c : object->components()) {
        c->onDestroyed();
        unregisterObject(c->id());
    }
    if (object->parent()) object->setParentRaw(nullptr);
    else std::erase(roots_, object);
    unregisterObject(object->id());
    routinesByObject_.erase(object->id());
    // This frees the object and its components; `object` must not be used after it.
    objects_.erase(object->id());
}

// ---- queries

GameObject* World::findByName(std::string_view name) const {
    // Depth first over the scene in its own order, so the same scene always gives the same answer.
    std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // An inactive object is passed over together with everything below it.
        if (!o->activeInHierarchy()) continue;
        if (o->name() == name) return o;
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}

// The tag lists hold active objects only. Removal moves the last entry into the gap, so the front
// one need not be the one that has been there longest.
GameObject* World::findWithTag(std::string_view tag) const {
    auto it = byTag_.find(tag);
    return it == byTag_.end() || it->second.empty() ? nullptr : it->second.front();
}

std::size_t World::countWithTag(std::string_view tag) const {
    auto it = byTag_.find(tag);
    return it == byTag_.end() ? 0 : it->second.size();
}

// Gives the live list itself, which changes as objects with the tag are switched, retagged or
// destroyed. A caller that does such things while walking it needs the copy from findAllWithTag.
const std::vector<GameObject*>& World::withTag(std::string_view tag) const {
    static const std::vector<GameObject*> none;
    auto it = byTag_.find(tag);
    return it == byTag_.end() ? none : it->second;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
    auto it = byTag_.find(tag);
    return it == byTag_.end() ? std::vector<GameObject*>{} : it->second;
}

GameObject* World::findByPath(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // "/City/Bank/Door" splits into "City" and "Bank/Door". Several roots may share a name, so
    // when one lacks the rest of the path the search goes on to the next. The root may be inactive
    // here, unlike in findByName.
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (auto* r : roots_)
        if (r->name() == first) {
            if (rest.empty()) return r;
            if (auto* found = r->findChild(rest)) return found;
        }
    return nullptr;
}

void World::tagIndexAdd(GameObject* o) {
    auto& list = byTag_[o->tag()];
    o->tagSlot = list.size();
    list.push_back(o);
}

void World::tagIndexRemove(GameObject* o) { tagIndexRemove(o, o->tag()); }

// Swaps the object out of its tag's list by the slot it keeps, so removal costs the same
// whatever the list's length.
void World::tagIndexRemove(GameObject* o, const std::string& tag) {
    if (o->tagSlot == kNoSlot) return;
    auto& list = byTag_[tag];
    std::size_t slot = o->tagSlot;
    if (slot < list.size() && list[slot] == o) {
        // Removing A from [A, B, C] gives [C, B], and C's slot becomes 0. If the object is itself
        // the last, the slot written to it here is overwritten by kNoSlot below.
        list[slot] = list.back();
        list[slot]->tagSlot = slot;
        list.pop_back();
    }
    o->tagSlot = kNoSlot;
}

void World::tagChanged(GameObject* o, const std::string& oldTag) {
    if (!o->activeInHierarchy() || o->tagSlot == kNoSlot) return;
    // The object already carries its new tag, so the list it stands in can be found only through
    // the old one.
    tagIndexRemove(o, oldTag);
    tagIndexAdd(o);
}

// ---- scheduling

namespace {
std::size_t methodIndex(const Behaviour* b, const MethodInfo* m) {
    // `m` must point into this behaviour's own class table, as the result of method() does; its
    // place there picks the cancel stamp.
    return static_cast<std::size_t>(m - b->classInfo().methods.data());
}
}  // namespace

void World::invoke(Behaviour* b, std::string_view name, float delay, float interval) {
    if (!b || !resolve(b->id())) return;
    const MethodInfo* m = b->classInfo().method(name);
    if (!m || m->arg != ArgType::None) {
        std::string key = b->classInfo().name + "." + std::string(name);
        if (!warnedMethods_[key]) {
            warnedMethods_[key] = true;
            warn("no parameterless method " + key + " to call later");
        }
        return;
    }
    // The call remembers the method's cancel stamp as it is now, and runDueCalls drops it if the
    // stamp has moved since. A negative interval means the call runs once.
    std::uint32_t stamp = b->cancelStamp(methodIndex(b, m));
    calls_.push(time_ + std::max(0.0f, delay), PendingCall{callOrder_++, b->id(), m, interval, stamp});
}

void World::cancelInvoke(Behaviour* b, std::string_view name) {
    if (!b) return;
    const MethodInfo* m = b->classInfo().method(name);
    if (!m) return;
    // Nothing is searched for in the queue. A call queued at stamp 3 finds 4 when it comes up and
    // is dropped, while one queued after the cancel carries 4 and runs.
    b->bumpCancelStamp(methodIndex(b, m));
}

void World::runDueCalls() {
    calls_.fireDue(time_, frameFirstCall_, [this](const PendingCall& call, double due) {
        auto* b = resolveAs<Behaviour>(call.behaviour);
        if (!b || b->gameObject().destroyRequested()) return;
        const std::uint32_t stamp = b->cancelStamp(methodIndex(b, call.method));
        if (stamp != call.cancelStamp) return;
        if (call.interval >= 0) {
            // A repeating call keeps its cancel key, so one cancel stops the whole series.
            PendingCall next = call;
            next.order = callOrder_++;
            // Counted from the time the call was due, not from now, so late frames add no drift:
            // with an interval of 0.5, a call due at 2.0 but run at 2.03 is next due at 2.5. The
            // lower bound makes an interval of 0 still move forward. It is queued before the
            // method runs, so a cancel from inside the method stops it too.
            calls_.push(due + std::max(call.interval, 1e-4f), next);
        }
        call.method->call(b, MethodArg{});
    });
}

void World::startRoutine(Behaviour* b, Routine r) {
    if (!r) return;
    // The handle is ours from here, so a routine that is refused must be destroyed by hand.
    Routine::Handle h = r.release();
    if (!b || !resolve(b->id()) || !b->gameObject().activeInHierarchy()) {
        h.destroy();
        return;
    }
    std::uint32_t slot;
    if (!freeRoutineSlots_.empty()) {
        slot = freeRoutineSlots_.back();
        freeRoutineSlots_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(routines_.size());
        routines_.push_back({});
    }
    RoutineSlot& s = routines_[slot];
    s.handle = h;
    s.behaviour = b->id();
    s.object = b->gameObject().id();
    // Wakes still queued for the slot's former routine carry an older generation and no longer
    // match.
    ++s.generation;
    s.live = true;
    routinesByObject_[s.object].push_back(slot);
    ++routineCount_;
    // The routine runs at once, up to its first wait, before startRoutine returns.
    resumeRoutine(slot);
}

void World::resumeRoutine(std::uint32_t slot) {
    RoutineSlot& s = routines_[slot];
    if (!s.live || !s.handle) return;
    auto& promise = s.handle.promise();
    // The last wait is cleared first; if the routine suspends without naming a new one, park()
    // treats it as a wait for the next frame.
    promise.waitKind = WaitKind::None;
    promise.waitOperation.reset();
    // Saved and put back because a routine may start another from inside itself, which comes
    // through here again.
    std::uint32_t outer = runningRoutine_;
    runningRoutine_ = slot;
    s.handle.resume();
    runningRoutine_ = outer;
    RoutineSlot& after = routines_[slot];  // the table may have grown meanwhile
    // `live` is off when the routine's own object was switched off or destroyed while it ran.
    // stopRoutinesOf left the handle alone then, as a coroutine may be destroyed only while
    // suspended, and it is freed here.
    if (!after.live || after.handle.done()) {
        after.handle.destroy();
        after.handle = {};
        if (after.live) {
            after.live = false;
            auto it = routinesByObject_.find(after.object);
            if (it != routinesByObject_.end()) std::erase(it->second, slot);
        }
        ++after.generation;
        freeRoutineSlots_.push_back(slot);
        --routineCount_;
        return;
    }
    park(slot);
}

void World::park(std::uint32_t slot) {
    RoutineSlot& s = routines_[slot];
    auto& p = s.handle.promise();
    switch (p.waitKind) {
        case WaitKind::Seconds:
            // A wait of zero seconds or less falls through to the next-frame wait, so it still
            // gives up the current frame.
            if (p.waitSeconds > 0) {
                timedWakes_.push({time_ + p.waitSeconds, wakeOrder_++, slot, s.generation});
                break;
            }
            [[fallthrough]];
        case WaitKind::NextFrame:
        case WaitKind::None:
            nextFrameWakes_.push_back({slot, s.generation});
            break;
        case WaitKind::Operation:
            opWakes_.push_back({slot, s.generation});
            break;
    }
}

// Wakes of the stopped routines stay in their queues and are ignored when they come up, since the
// slot is no longer live or has a newer generation.
void World::stopRoutinesOf(ObjectId objectId) {
    auto it = routinesByObject_.find(objectId);
    if (it == routinesByObject_.end()) return;
    std::vector<std::uint32_t> slots = std::move(it->second);
    routinesByObject_.erase(it);
    for (std::uint32_t slot : slots) {
        RoutineSlot& s = routines_[slot];
        if (!s.live) continue;
        s.live = false;
        if (slot == runningRoutine_) continue;  // freed once it suspends
        if (s.handle) s.handle.destroy();
        s.handle = {};
        ++s.generation;
        freeRoutineSlots_.push_back(slot);
        --routineCount_;
    }
}

void World::runDueRoutines() {
    // Asked again just before each resume, because a routine resumed earlier in the pass may have
    // stopped this one or let its slot be reused.
    auto current = [this](std::uint32_t slot, std::uint32_t gen) {
        return slot < routines_.size() && routines_[slot].generation == gen && routines_[slot].live;
    };
    // Next-frame waits parked during this frame's routine pass wait for the following frame.
    auto due = std::move(nextFrameWakes_);
    nextFrameWakes_.clear();
    for (auto [slot, gen] : due)
        if (current(slot, gen)) resumeRoutine(slot);

    std::vector<RoutineWake> timed;
    // Due wakes are taken out before the first is resumed, so a timed wait begun during this pass
    // is looked at in a later frame, however short it is.
    while (!timedWakes_.empty() && timedWakes_.top().due <= time_ + 1e-9) {
        timed.push_back(timedWakes_.top());
        timedWakes_.pop();
    }
    for (auto& w : timed)
        if (current(w.slot, w.generation)) resumeRoutine(w.slot);

    auto ops = std::move(opWakes_);
    opWakes_.clear();
    for (auto [slot, gen] : ops) {
        if (!current(slot, gen)) continue;
        auto& op = routines_[slot].handle.promise().waitOperation;
        // Operations are polled once a frame; those not done go back on the list for the next one.
        if (!op || op->isDone()) resumeRoutine(slot);
        else opWakes_.push_back({slot, gen});
    }
}

// ---- events

namespace {

// The behaviours of an object that handle one kind of event, found by their slots rather than
// by a cast, and kept with their ids: a handler may switch off, destroy or add components, so
// each is called only while its id still names it. Most objects carry a behaviour or two.
class Handlers {
public:
    Handlers(const GameObject& to, std::uint32_t which) {
        for (auto& c : to.components()) {
            const ObjectSlot* s = objects::slotOf(c->id());
            if (!s || s->id != c->id() || !(s->kinds & kKindBehaviour)) continue;
            auto* b = static_cast<Behaviour*>(c.get());
            if (!(b->classInfo().handlers & which)) continue;
            if (n_ < kKept) kept_[n_] = {b, b->id()};
            else more_.push_back({b, b->id()});
            ++n_;
        }
    }
    bool empty() const { return n_ == 0; }
    // Calls `f` for each still there and taking part; stops early when `f` says so.
    template <class F> void each(const World& world, F&& f) const {
        for (std::size_t i = 0; i < n_; ++i) {
            // The first six are kept in the object itself without a heap allocation; the seventh,
            // i = 6, is more_[0].
            const Found& h = i < kKept ? kept_[i] : more_[i - kKept];
            if (world.resolve(h.id) != h.behaviour || !takesPart(h.behaviour)) continue;
            if (!f(h.behaviour)) return;
        }
    }

private:
    struct Found {
        Behaviour* behaviour;
        ObjectId id;
    };
    static constexpr std::size_t kKept = 6;
    Found kept_[kKept];
    std::vector<Found> more_;
    std::size_t n_ = 0;
};

}  // namespace

void World::sendTrigger(GameObject& to, Collider& other, HandlerBit which) {
    if (!hasHandler(to, which) || !alive(&to) || !to.activeInHierarchy()) return;
    ++eventCounts.sent;
    const Handlers handlers(to, which);
    const ObjectId otherId = other.id();
    handlers.each(*this, [&](Behaviour* b) {
        // Looked up again for each behaviour: if a handler destroys the other collider, the
        // remaining ones are not called.
        auto* o = resolveAs<Collider>(otherId);
        if (!o) return false;
        ++eventCounts.handled;
        if (which == kTriggerEntered) b->triggerEntered(*o);
        else b->triggerStays(*o);
        return true;
    });
}

void World::sendContact(GameObject& to, const Contact& c, HandlerBit which) {
    if (!hasHandler(to, which) || !alive(&to) || !to.activeInHierarchy()) return;
    ++eventCounts.sent;
    const Handlers handlers(to, which);
    handlers.each(*this, [&](Behaviour* b) {
        ++eventCounts.handled;
        if (which == kContactBegins) b->contactBegins(c);
        else if (which == kContactStays) b->contactStays(c);
        else b->contactEnds(c);
        return true;
    });
}

void World::sendTouched(GameObject& to) {
    if (!hasHandler(to, kTouched) || !alive(&to) || !to.activeInHierarchy()) return;
    Handlers(to, kTouched).each(*this, [](Behaviour* b) {
        b->touched();
        return true;
    });
}

void World::sendAnimationEvent(GameObject& to, std::string_view name) {
    if (!alive(&to)) return;
    // Unlike the other events this one goes by method name, and each behaviour with a
    // parameterless method of that name gets it. The id check skips those that an earlier method
    // destroyed.
    for (auto* b : to.getComponents<Behaviour>()) {
        if (!resolve(b->id())) continue;
        const MethodInfo* m = b->classInfo().method(name);
        if (m && m->arg == ArgType::None) m->call(b, MethodArg{});
    }
}

bool World::callMethod(Behaviour* b, std::string_view name, const MethodArg& arg) {
    if (!b || !resolve(b->id())) return false;
    const MethodInfo* m = b->classInfo().method(name);
    if (!m) return false;
    m->call(b, arg);
    return true;
}

// ---- frame loop

void World::frame(float realSeconds) {
    mayChange();
    World* previous = gCurrent;
    gCurrent = this;
    ++frame_;
    // Calls numbered from here on were queued during this frame; runDueCalls passes the mark to
    // the queue.
    frameFirstCall_ = callOrder_;
    realTime_ += realSeconds;
    // At a time scale of 0 this is 0: game time stands still and no physics steps run, but input,
    // every-frame handlers and the subsystems' updates go on.
    dt_ = realSeconds * timeScale_;
    time_ += dt_;

    flushFirstFrames();

    if (timeScale_ > 0) {
        physicsClock_ += dt_;
        int steps = 0;
        // Runs as many whole steps as the clock holds and carries the rest over: with a step of
        // 0.02, a frame of 0.05 on an empty clock gives two steps and leaves 0.01. The small
        // tolerance keeps rounding from putting off a step that is just due.
        while (physicsClock_ >= fixedStep_ - 1e-6 && steps < 8) {
            physicsClock_ -= fixedStep_;
            ++steps;
            // Objects made in the step before get their first frame here, ahead of their first
            // physics step.
            flushFirstFrames();
            physicsStep_.each([](Behaviour* b) {
                // A behaviour that became live during this walk has not had its first frame yet
                // and must wait for it; the same check guards the other two walks.
                if (b->firstFrameDone) b->physicsStep();
            });
            for (auto& s : subsystems_) s->physicsStep(*this, fixedStep_);
        }
        if (steps == 8) physicsClock_ = 0;  // a long stall: do not try to catch up for ever
    }

    for (auto& s : subsystems_) s->deliverInput(*this);
    flushFirstFrames();
    for (auto& s : subsystems_) s->everyFrameBegins(*this);
    everyFrame_.each([](Behaviour* b) {
        if (b->firstFrameDone) b->everyFrame();
    });
    for (auto& s : subsystems_) s->everyFrameEnds(*this);
    // Delayed calls and routines come before the subsystems' update, so what they change is taken
    // up by it in the same frame.
    runDueCalls();
    runDueRoutines();
    for (auto& s : subsystems_) s->update(*this, dt_);
    afterFrame_.each([](Behaviour* b) {
        if (b->firstFrameDone) b->afterFrame();
    });
    for (auto& s : subsystems_) s->lateUpdate(*this, dt_);
    endOfFrame();
    // Puts back the world that was current before; if there was none, this one stays current.
    gCurrent = previous ? previous : this;
}

void World::endOfFrame() {
    if (!timedDestroys_.empty()) {
        std::vector<std::pair<double, ObjectId>> keep;
        for (auto& [due, id] : timedDestroys_) {
            if (due <= time_ + 1e-9) pendingDestroy_.push_back(id);
            else keep.push_back({due, id});
        }
        timedDestroys_ = std::move(keep);
    }
    // The list is moved out first, so a destruction asked for while these go waits for the next
    // end of frame. The work list below is treated the same way.
    auto doomed = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (ObjectId id : doomed)
        if (auto* o = resolveAs<GameObject>(id)) destroyNow(o);
    auto work = std::move(endOfFrame_);
    endOfFrame_.clear();
    for (auto& f : work) f();
}

void World::clearScene() {
    // The subsystems let go while the scene's objects still exist.
    for (auto& s : subsystems_) s->sceneEnding(*this);
    for (auto* r : std::vector<GameObject*>(roots_))
        if (!r->keptAcrossLoads()) destroyNow(r);
    pendingDestroy_.clear();
    // Entries for objects that survive the switch keep their due time; those whose object has gone
    // are dropped.
    timedDestroys_.erase(std::remove_if(timedDestroys_.begin(), timedDestroys_.end(),
                                        [this](auto& d) { return resolve(d.second) == nullptr; }),
                         timedDestroys_.end());
    // Pending calls of destroyed behaviours are dropped when they come up; drop them now to keep
    // the queue small across many loads.
    calls_.retain([this](const PendingCall& c) { return resolve(c.behaviour) != nullptr; });
}

}  // namespace sc::host
