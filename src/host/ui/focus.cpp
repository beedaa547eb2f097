#include "host/ui/focus.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "frame/components.h"
#include "frame/services.h"
#include "host/engine/engine.h"
#include "host/core/world.h"
#include "host/ui/bindings.h"

namespace sc::host {

namespace {

const bool kRegistered [[maybe_unused]] = registerSubsystem([] { return std::make_unique<Focus>(); });

// The keys and buttons the focus uses while it is on a screen.
constexpr std::string_view kUp[] = {"up", "pad_dpup"};
constexpr std::string_view kDown[] = {"down", "pad_dpdown"};
constexpr std::string_view kLeft[] = {"left", "pad_dpleft"};
constexpr std::string_view kRight[] = {"right", "pad_dpright"};
constexpr std::string_view kPress[] = {"return", "keypad_enter", "space", "pad_a"};
constexpr std::string_view kTab = "tab";
constexpr std::string_view kPadBack = "pad_b";

// The left stick (or the keys that steer) past this much of its travel points a way; back
// under the lower mark it rests, so one push moves the focus once.
constexpr float kStickOn = 0.5f, kStickOff = 0.3f;

bool isFocusKey(std::string_view key) {
    for (auto* set : {&kUp, &kDown, &kLeft, &kRight})
        for (auto k : *set)
            if (k == key) return true;
    for (auto k : kPress)
        if (k == key) return true;
    return key == kTab || key == kPadBack;
}

std::string pathOf(const GameObject& o) {
    std::string p;
    for (const GameObject* g = &o; g; g = g->parent()) p = "/" + g->name() + p;
    return p;
}

bool pressesSomething(const GameObject& o) {
    auto* b = o.getComponent<Button>();
    return b && b->live() && b->interactable && !b->onClick.empty();
}

Vec3 centre(const ScreenRect& r) { return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2, 0}; }

bool contains(const std::vector<ObjectId>& ids, ObjectId id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

Focus* Focus::current() {
    auto* e = Engine::currentOrNull();
    return e ? e->world().subsystem<Focus>() : nullptr;
}

bool Focus::ringShown() const {
    auto* e = Engine::currentOrNull();
    if (!e || !focused_) return false;
    const InputDevice d = e->input().lastDevice();
    return d == InputDevice::Keyboard || d == InputDevice::Pad;
}

bool Focus::takes(std::string_view key) const {
    if (!active() || !isFocusKey(key)) return false;
    // With one control there is nowhere to move: the arrows and the D-pad keep their own work
    // (under the task panel the hero can be walked while its OK waits for Return or A).
    auto in = [&](auto& keys) { return std::find(std::begin(keys), std::end(keys), key) != std::end(keys); };
    const bool moves = in(kUp) || in(kDown) || in(kLeft) || in(kRight) || key == kTab;
    return !moves || order_.size() > 1;
}

bool Focus::backHeld() const {
    auto* e = Engine::currentOrNull();
    return active() && e && e->input().rawKeyHeld(kPadBack);
}

void Focus::sortInScreenOrder(std::vector<ControlView>& views) {
    // By their tops, then row by row (a control whose middle lies within the first of a row's
    // height joins that row) from left to right.
    std::stable_sort(views.begin(), views.end(),
                     [](const ControlView& a, const ControlView& b) { return a.rect.y1 > b.rect.y1; });
    for (std::size_t start = 0; start < views.size();) {
        std::size_t end = start + 1;
        const ScreenRect& first = views[start].rect;
        while (end < views.size() && centre(views[end].rect).y >= first.y0) ++end;
        std::stable_sort(views.begin() + static_cast<long>(start), views.begin() + static_cast<long>(end),
                         [](const ControlView& a, const ControlView& b) { return a.rect.x0 < b.rect.x0; });
        start = end;
    }
}

std::vector<ControlView> Focus::focusable(World& world) const {
    std::vector<ControlView> out;
    auto* ui = world.subsystem<ScreenControls>();
    if (!ui) return out;
    const auto views = ui->layout(world);
    for (std::size_t i = 0; i < views.size(); ++i) {
        GameObject* o = views[i].object;
        // Controls a key of their own presses (the HUD's) are left to their keys.
        if (!pressesSomething(*o) || actionOfControl(pathOf(*o))) continue;
        // What a tap on its middle would press: a control under a dialog is left alone.
        const Vec3 c = centre(views[i].rect);
        GameObject* hit = nullptr;
        for (std::size_t j = views.size(); j-- > 0;)
            if (views[j].rect.contains(c) && takesPresses(*views[j].object)) {
                hit = views[j].object;
                break;
            }
        while (hit && hit != o) hit = hit->parent();
        if (hit) out.push_back(views[i]);
    }
    sortInScreenOrder(out);
    return out;
}

void Focus::refresh(World& world) {
    views_ = focusable(world);
    order_.clear();
    for (auto& v : views_) order_.push_back(v.object->id());
    ObjectId firstNew = 0;
    for (ObjectId id : order_)
        if (!contains(known_, id)) {
            firstNew = id;
            break;
        }
    // A panel opened (or a screen begun): its first control. The control with the focus gone
    // (pressed away, covered): the first of those shown.
    if (firstNew) focused_ = firstNew;
    else if (!contains(order_, focused_)) focused_ = order_.empty() ? 0 : order_.front();
    known_ = order_;
}

void Focus::move(World&, float dx, float dy) {
    const ControlView* from = nullptr;
    for (auto& v : views_)
        if (v.object->id() == focused_) from = &v;
    if (!from) return;
    const Vec3 a = centre(from->rect);
    const ControlView* best = nullptr;
    float bestScore = 0;
    for (auto& v : views_) {
        if (&v == from) continue;
        const Vec3 b = centre(v.rect);
        const float along = (b.x - a.x) * dx + (b.y - a.y) * dy;
        if (along <= 1) continue;
        // The nearest that way, and of those the one most in line.
        const float across = std::fabs((b.x - a.x) * dy - (b.y - a.y) * dx);
        const float score = along + 2 * across;
        if (!best || score < bestScore) best = &v, bestScore = score;
    }
    if (best) focused_ = best->object->id();
}

void Focus::step(int by) {
    auto it = std::find(order_.begin(), order_.end(), focused_);
    if (it == order_.end()) return;
    const long n = static_cast<long>(order_.size());
    const long at = ((it - order_.begin()) + by + n) % n;
    focused_ = order_[static_cast<std::size_t>(at)];
}

void Focus::press(World& world) {
    for (auto& v : views_)
        if (v.object->id() == focused_) {
            Engine::current().input().queued.push_back({pathOf(*v.object), InputState::Press::Click});
            return;
        }
    (void)world;
}

bool Focus::edge(std::string_view key) {
    auto& in = Engine::current().input();
    const bool was = std::find(wasHeld_.begin(), wasHeld_.end(), key) != wasHeld_.end();
    return in.rawKeyHeld(key) && !was;
}

void Focus::deliverInput(World& world) {
    auto* e = Engine::currentOrNull();
    if (!e) return;
    InputState& in = e->input();
    const InputDevice device = in.lastDevice();
    if (device != InputDevice::Keyboard && device != InputDevice::Pad) {
        // Pointing and touching need no focus; the next key finds it afresh.
        order_.clear();
        views_.clear();
        known_.clear();
        focused_ = 0;
        wasHeld_.clear();
        return;
    }
    const ObjectId before = focused_;
    refresh(world);
    std::vector<std::string> heldNow;
    for (auto& [key, held] : in.keys())
        if (held && isFocusKey(key)) heldNow.push_back(key);
    auto any = [&](auto& keys) {
        for (auto k : keys)
            if (edge(k)) return true;
        return false;
    };
    int stick[2] = {0, 0};
    const float axes[2] = {in.axis("Horizontal"), in.axis("Vertical")};
    for (int i = 0; i < 2; ++i) {
        stick[i] = axes[i] > kStickOn ? 1 : axes[i] < -kStickOn ? -1 : std::fabs(axes[i]) < kStickOff ? 0 : stickWas_[i];
    }
    // While the settings wait for a new key, every key is theirs. The first move after the focus
    // was nowhere only shows where it is now.
    auto* bindings = world.subsystem<Bindings>();
    if (active() && !(bindings && bindings->capturing())) {
        if (before) {
            const ObjectId from = focused_;
            if (any(kUp) || (stick[1] > 0 && stickWas_[1] <= 0)) move(world, 0, 1);
            if (any(kDown) || (stick[1] < 0 && stickWas_[1] >= 0)) move(world, 0, -1);
            if (any(kLeft) || (stick[0] < 0 && stickWas_[0] >= 0)) move(world, -1, 0);
            if (any(kRight) || (stick[0] > 0 && stickWas_[0] <= 0)) move(world, 1, 0);
            if (edge(kTab)) step(in.rawKeyHeld("left_shift") || in.rawKeyHeld("right_shift") ? -1 : 1);
            // The player hears the ring move as well as seeing it; a panel taking the focus on
            // its own stays quiet.
            if (from && focused_ != from) audio::play("ui_focus");
        }
        if (any(kPress)) press(world);
    }
    stickWas_[0] = stick[0];
    stickWas_[1] = stick[1];
    wasHeld_ = std::move(heldNow);
}

void Focus::sceneEnding(World&) {
    order_.clear();
    views_.clear();
    known_.clear();
    focused_ = 0;
}

}  // namespace sc::host
