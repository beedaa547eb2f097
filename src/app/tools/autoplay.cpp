// The autoplay bot. Everything it does goes through the player's own input: the stick, the keys
// and presses of screen controls. In a level it plans its way over the navigation mesh to the
// next thing to do (a mission point that waits for the hero, else the nearest enemy still
// standing), follows the path's corners, and strikes once the enemy is within reach and faced;
// an enemy within a magic attack's reach is felled by magic instead.
#include "app/tools/autoplay.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <ostream>
#include <string>

#include "enemies/DiraEnemyScript.h"
#include "enemies/EnemyScript.h"
#include "enemies/EnemyShoot.h"
#include "hero/PlayerScript.h"
#include "frame/frame.h"
#include "host/engine/engine.h"
#include "host/navigation/navigation.h"
#include "host/ui/bindings.h"
#include "host/ui/focus.h"
#include "missions/GameManager.h"
#include "missions/MissionPoint.h"
#include "city/Waypoint.h"
#include "hero/HumanScript.h"

namespace sc::app {

namespace {

// How often the path is planned again (game seconds), and how far the goal may move meanwhile.
constexpr double kReplanSeconds = 0.5;
constexpr float kReplanDrift = 1.5f;
// A corner counts as reached this close to it.
constexpr float kCornerReach = 0.7f;
// The hero is stuck when he has moved less than this in kStuckSeconds of trying.
constexpr float kStuckDistance = 0.4f;
constexpr double kStuckSeconds = 1.5;
// Close to an enemy the hero turns until he faces him this squarely (the cosine of the angle);
// a fist thrown some 25 degrees off misses, so he strikes only once nearly facing.
constexpr float kFacing = 0.97f;
constexpr float kStrikeFacing = 0.94f;
// The human form's punch lasts this long; the bot waits up to kPunchSpread more between two.
constexpr double kHumanPunchSeconds = 0.62;
constexpr double kPunchSpread = 0.1;
// The attack the bot casts: the first set's first, shown from the start, whose effect stands
// ahead of the hero half a second later and fells every enemy within its reach, for as long as
// it lasts. Cast on any enemy inside, a little short of the reach since they move: a fist
// fight costs health. The reach also covers an enemy at the hero's back, where two brawlers
// whose blows keep him shaken would otherwise stop him turning to fight back.
constexpr const char* kCastAttack = "/Canvas/Controls/Magic/Set1/Attack1";
constexpr const char* kCastEffect = "/Hero/Magic/Effect1";
constexpr float kCastAhead = 2.5f;
constexpr float kCastReach = 4.0f;
constexpr float kCastClose = 1.9f;  // from the hero himself: within the reach whichever way he faces

bool shown(host::Engine& e, std::string_view path) {
    GameObject* o = e.world().findByPath(path);
    return o && o->activeInHierarchy();
}

// Presses a control when it is on screen; true when it was.
bool pressOnScreen(host::Engine& e, std::string_view path) {
    GameObject* o = e.world().findByPath(path);
    if (!o || !o->activeInHierarchy()) return false;
    if (auto* b = o->getComponent<Button>(); b && (!b->interactable || !b->enabled())) return false;
    e.click(path);
    return true;
}

// A fallen enemy keeps its tag and its body; there is nothing left to fight there.
bool fallen(GameObject* enemy) {
    if (auto* s = enemy->getComponent<EnemyScript>()) return s->death;
    if (auto* g = enemy->getComponent<DiraEnemyScript>()) return g->death;
    return false;
}

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

// The health the hero's bar shows, in whichever form he is; -1 for the bus, which has none.
int health(GameObject& hero) {
    if (auto* p = hero.getComponent<PlayerScript>()) return p->currentHealth;
    if (auto* h = hero.getComponent<HumanScript>()) return h->currentHealth;
    return -1;
}

GameManager* gameManager(host::Engine& e) {
    GameObject* o = e.world().findByPath("/Managers/GameManager");
    return o ? o->getComponent<GameManager>() : nullptr;
}

// Mission points that still wait for the hero to walk in.
void waitingMissionPoints(GameObject* o, std::vector<GameObject*>& out) {
    if (!o->activeInHierarchy()) return;
    if (auto* m = o->getComponent<MissionPoint>(); m && !m->Check) out.push_back(o);
    for (GameObject* c : o->children()) waitingMissionPoints(c, out);
}

}  // namespace

void Autoplay::step(host::Engine& e) {
    if (hands_ != Hands::Screen) {
        tappedBefore_ = std::move(taps_);
        taps_.clear();
    }
    if (e.world().sceneName != scene_ || e.world().sceneGeneration != generation_) enterScene(e);
    ++sceneFrame_;
    if (scene_.rfind("Level", 0) == 0 && scene_ != scenes::Level_selection) level(e);
    else menus(e);
    if (hands_ != Hands::Screen) {
        held_.keys = holds_;
        held_.keys.insert(taps_.begin(), taps_.end());
    }
}

bool Autoplay::press(host::Engine& e, std::string_view path) {
    if (hands_ == Hands::Screen) return pressOnScreen(e, path);
    GameObject* o = e.world().findByPath(path);
    if (!o || !o->activeInHierarchy()) return false;
    if (auto* b = o->getComponent<Button>(); b && (!b->interactable || !b->enabled())) return false;
    // A control with a key of its own is pressed by that key; the rest are reached by the focus.
    for (auto& a : host::actions())
        for (auto& c : a.controls)
            if (c == path && a.id != "back") {
                auto* bindings = host::Bindings::current();
                const auto device = hands_ == Hands::Pad ? host::Device::Pad : host::Device::Keyboard;
                const std::string key = bindings ? bindings->binding(a.id, device) : std::string();
                if (key.empty()) return false;
                tap(key);
                return true;
            }
    return reach(e, path);
}

void Autoplay::tap(const std::string& key) {
    if (!tappedBefore_.contains(key)) taps_.insert(key);
}

void Autoplay::stick(host::Engine& e, float h, float v) {
    switch (hands_) {
    case Hands::Screen:
        e.input().setAxis(inputs::Horizontal, h);
        e.input().setAxis(inputs::Vertical, v);
        return;
    case Hands::Pad:
        held_.stickX = h;
        held_.stickY = v;
        return;
    case Hands::Keyboard: break;
    }
    // Keys push all the way or not at all: each that points within some 70 degrees of the push.
    auto* bindings = host::Bindings::current();
    auto key = [&](const char* action) {
        return bindings ? bindings->binding(action, host::Device::Keyboard) : std::string();
    };
    const std::string forward = key("forward"), backward = key("backward"), left = key("left"), right = key("right");
    for (auto* k : {&forward, &backward, &left, &right}) holds_.erase(*k);
    const float most = std::max(std::fabs(h), std::fabs(v));
    if (most < 0.05f) return;
    const float on = 0.38f * most;
    if (v > on) holds_.insert(forward);
    if (v < -on) holds_.insert(backward);
    if (h > on) holds_.insert(right);
    if (h < -on) holds_.insert(left);
}

void Autoplay::punchKey(host::Engine& e, bool held) {
    switch (hands_) {
    case Hands::Screen: e.input().setKey(inputs::KeyX, held); return;
    case Hands::Keyboard:
        if (held) holds_.insert(std::string(inputs::KeyX));
        else holds_.erase(std::string(inputs::KeyX));
        return;
    case Hands::Pad:
        if (held && sceneFrame_ % 8 == 0) press(e, "/Canvas/Controls/PunchButton");
        return;
    }
}

bool Autoplay::reach(host::Engine& e, std::string_view path) {
    auto* focus = host::Focus::current();
    GameObject* target = e.world().findByPath(path);
    if (!focus || !target) return false;
    const auto views = focus->focusable(e.world());
    const host::ControlView* to = nullptr;
    const host::ControlView* from = nullptr;
    for (auto& v : views) {
        if (v.object == target) to = &v;
        if (v.object->id() == focus->focused()) from = &v;
    }
    if (!to) return false;  // not on screen, or covered
    const bool pad = hands_ == Hands::Pad;
    if (from == to) {
        tap(pad ? "pad_a" : "return");
        return true;
    }
    // The keyboard goes round the screen with Tab; the controller points the D-pad at it.
    if (!pad || !from) {
        tap(pad ? "pad_dpdown" : "tab");
        return false;
    }
    const float dx = (to->rect.x0 + to->rect.x1 - from->rect.x0 - from->rect.x1) / 2;
    const float dy = (to->rect.y0 + to->rect.y1 - from->rect.y0 - from->rect.y1) / 2;
    if (std::fabs(dy) >= std::fabs(dx)) tap(dy > 0 ? "pad_dpup" : "pad_dpdown");
    else tap(dx > 0 ? "pad_dpright" : "pad_dpleft");
    return false;
}

void Autoplay::deviceMenus(host::Engine& e) {
    // A step every few frames, each key let go in between.
    if (sceneFrame_ % 6 != 5) return;
    auto* focus = host::Focus::current();
    if (!focus) return;
    auto focusable = [&](std::string_view path) {
        GameObject* o = e.world().findByPath(path);
        for (auto& v : focus->focusable(e.world()))
            if (v.object == o) return true;
        return false;
    };
    auto first = [&](std::initializer_list<std::string_view> paths) {
        for (auto p : paths)
            if (focusable(p)) {
                reach(e, p);
                return;
            }
        // Nothing wanted can be reached yet: a first key shows the focus.
        if (!focus->focused()) tap(hands_ == Hands::Pad ? "pad_dpdown" : "tab");
    };
    if (scene_ == scenes::MainMenu) {
        first({"/Canvas/PrivacyPanel/Accept", "/Canvas/RateUs/Later", "/Canvas/PlayButton"});
    } else if (scene_ == scenes::GamePromo) {
        first({"/Canvas/PlayNow", "/Canvas/PopUp/Close"});
    } else if (scene_ == scenes::Level_selection) {
        if (focusable("/Canvas/RateUs/Later")) return first({"/Canvas/RateUs/Later"});
        if (menuStep_ == 0) {
            for (int i = 10; i >= 1; --i) {
                const std::string level = "/Canvas/Levels/Level" + std::to_string(i) + "/Button";
                if (focusable(level)) {
                    if (reach(e, level)) menuStep_ = 1;
                    return;
                }
            }
        }
        first({"/Canvas/Play"});
    }
}

void Autoplay::enterScene(host::Engine& e) {
    scene_ = e.world().sceneName;
    generation_ = e.world().sceneGeneration;
    sceneFrame_ = 0;
    sceneStart_ = e.world().now();
    decided_ = false;
    path_.clear();
    plannedAt_ = -1;
    unstickUntil_ = 0;
    lastGoal_ = 0;
    dwellUntil_ = 0;
    unsticks_ = 0;
    lastCheck_ = sceneStart_;
    auto* gm = gameManager(e);
    countdown_ = gm ? gm->time : 0;
    lowestHealth_ = -1;
    punchedAt_ = -1e9;
    menuStep_ = 0;
    idle(e);
    if (out_) *out_ << std::fixed << std::setprecision(1) << "[" << e.world().now() << " s] scene " << scene_ << '\n';
}

void Autoplay::menus(host::Engine& e) {
    if (hands_ != Hands::Screen) return deviceMenus(e);
    const long t = sceneFrame_;
    if (scene_ == scenes::MainMenu) {
        if (t % 30 == 10) press(e, "/Canvas/PrivacyPanel/Accept");
        if (t % 30 == 20) press(e, "/Canvas/RateUs/Later");
        if (t % 60 == 50) press(e, "/Canvas/PlayButton");
    } else if (scene_ == scenes::GamePromo) {
        if (t % 60 == 30) press(e, "/Canvas/PlayNow");
    } else if (scene_ == scenes::Level_selection) {
        // The furthest level that is open.
        if (t % 60 == 20) {
            for (int i = 10; i >= 1; --i) {
                std::string level = "/Canvas/Levels/Level" + std::to_string(i);
                GameObject* lock = e.world().findByPath(level + "/Lock");
                GameObject* button = e.world().findByPath(level + "/Button");
                if (button && button->activeInHierarchy() && !(lock && lock->activeInHierarchy())) {
                    press(e, level + "/Button");
                    break;
                }
            }
        }
        if (t % 60 == 40) press(e, "/Canvas/Play");
    }
}

void Autoplay::watchOutcome(host::Engine& e) {
    if (decided_) return;
    const bool won = shown(e, "/Canvas/WinPanel");
    const bool lost = shown(e, "/Canvas/LosePanel");
    if (!won && !lost) return;
    decided_ = true;
    Outcome o{scene_, won, e.world().now() - sceneStart_, countdown_, lowestHealth_};
    outcomes_.push_back(o);
    if (!out_) return;
    *out_ << std::fixed << std::setprecision(1) << "[" << e.world().now() << " s] " << scene_
          << (won ? " won" : " lost") << " after " << o.seconds << " s of its " << o.countdown << " s";
    if (o.lowestHealth >= 0) *out_ << ", health at least " << o.lowestHealth;
    *out_ << '\n';
}

void Autoplay::idle(host::Engine& e) {
    stick(e, 0, 0);
    punchKey(e, false);
}

void Autoplay::level(host::Engine& e) {
    if (GameObject* hero = e.world().findWithTag(tags::Player)) {
        const int hp = health(*hero);
        if (hp >= 0) lowestHealth_ = lowestHealth_ < 0 ? hp : std::min(lowestHealth_, hp);
    }
    watchOutcome(e);
    const long t = sceneFrame_;
    // The level's end screens: go on to the next level, or try again.
    if (decided_) {
        idle(e);
        if (t % 60 == 59) {
            if (!press(e, "/Canvas/WinPanel/Next")) press(e, "/Canvas/LosePanel/Restart");
        }
        return;
    }
    // The task panel says what the level asks; read, it is closed.
    if (t % 30 == 29 && press(e, "/Canvas/TaskPanel/Close")) return;

    GameObject* hero = e.world().findWithTag(tags::Player);
    if (!hero) return;
    if (auto* vehicle = hero->getComponent<Vehicle>()) {
        driveRoute(e, *hero, *vehicle);
        return;
    }
    float reach = 0;
    GameObject* target = chooseTarget(e, *hero, reach);
    if (!target) {
        idle(e);
        return;
    }
    const Vec3 goal = target->transform().position();
    const bool there = walkTo(e, *hero, goal, reach);
    // Strike once the enemy is within the fist's reach and in front.
    bool strike = false;
    if (there && target->compareTag(tags::Enemy)) {
        Vec3 fwd = flat(hero->transform().forward()).normalized();
        Vec3 to = flat(goal - hero->transform().position()).normalized();
        strike = dot(fwd, to) > kStrikeFacing;
    }
    // A gunman is not walked up to under fire when a Spinner can reach him: face him and throw.
    GameObject* eyes = target->findChild("Detection");
    if (!there && eyes && eyes->getComponent<EnemyShoot>() && hero->getComponent<PlayerScript>()) {
        const Vec3 to = flat(goal - hero->transform().position());
        const float d = to.length();
        if (d > 3 && d < 12 && dot(flat(hero->transform().forward()).normalized(), to.normalized()) > 0.97f &&
            t % 45 == 0)
            press(e, "/Canvas/Controls/SpinnerButton");
    }
    // A full rage bar is spent on the giant, whom a raging blow costs twice as much.
    if (there && target->getComponent<DiraEnemyScript>() && t % 30 == 0) press(e, "/Canvas/Controls/RageButton");
    if (auto* player = hero->getComponent<PlayerScript>(); player && !player->flying && t % 6 == 0)
        castOnEnemies(e, *hero);
    // The human form has no key for its punch: its screen button, which starts the punch
    // afresh, so a press waits for the last punch to be through. An enemy's blow cuts a punch
    // short; pressed at a steady beat, the punches could fall in step with his blows and never
    // land, so each wait is drawn anew.
    if (hero->getComponent<HumanScript>()) {
        const double now = e.world().now();
        if (strike && now - punchedAt_ >= punchWait_ && press(e, "/Canvas/Controls/PunchButton")) {
            punchedAt_ = now;
            punchWait_ = kHumanPunchSeconds + kPunchSpread * nextUnit();
        }
        return;
    }
    punchKey(e, strike);
}

double Autoplay::nextUnit() {
    draws_ = draws_ * 1664525u + 1013904223u;
    return (draws_ >> 8) / double(1u << 24);
}

void Autoplay::castOnEnemies(host::Engine& e, GameObject& hero) {
    if (!shown(e, kCastAttack) || shown(e, kCastEffect)) return;  // still playing: it would add nothing
    const Vec3 at = flat(hero.transform().position());
    const Vec3 centre = at + flat(hero.transform().forward()).normalized() * kCastAhead;
    for (GameObject* enemy : e.world().findAllWithTag(tags::Enemy)) {
        const Vec3 p = flat(enemy->transform().position());
        if (enemy->getComponent<EnemyScript>() && !fallen(enemy) &&
            (distance(p, centre) < kCastReach || distance(p, at) < kCastClose)) {
            press(e, kCastAttack);
            return;
        }
    }
}

void Autoplay::driveRoute(host::Engine& e, GameObject& bus, Vehicle& vehicle) {
    const double now = e.world().now();
    if (sceneFrame_ % 30 == 15) press(e, "/Canvas/StopPanel/Close");
    // The pointer over the roof shows the next stop, as the player sees it.
    Transform* goalT = nullptr;
    for (GameObject* c : bus.children())
        if (auto* w = c->getComponent<Waypoint>()) goalT = w->target.get();
    if (!goalT) {
        stick(e, 0, 0);
        return;
    }
    const Vec3 goal = goalT->position();
    const Vec3 at = bus.transform().position();
    // The pointer moved on: the bus has arrived; it waits in the bay while the passenger boards.
    if (goalT->id() != lastGoal_) {
        if (lastGoal_ != 0) dwellUntil_ = now + 3;
        lastGoal_ = goalT->id();
        plannedAt_ = -1;
    }
    const float speed = vehicle.speed_;
    if (now < dwellUntil_) {
        stick(e, 0, speed > 1 ? -1.0f : 0.0f);
        return;
    }
    auto* nav = e.world().subsystem<host::Navigation>();
    if (nav && (plannedAt_ < 0 || now - plannedAt_ > 1.0)) {
        path_ = nav->findPath(at, goal);
        corner_ = 0;
        plannedAt_ = now;
    }
    while (corner_ + 1 < path_.size() && distance(flat(path_[corner_]), flat(at)) < 5) ++corner_;
    const Vec3 next = corner_ + 1 < path_.size() ? path_[corner_] : goal;
    const Vec3 dir = flat(next - at).normalized();
    const Vec3 fwd = flat(bus.transform().forward()).normalized();
    const float angle = std::atan2(cross(fwd, dir).y, dot(fwd, dir)) * kRadToDeg;  // > 0: to the right
    const float left = distance(flat(goal), flat(at));
    // Slow for sharp turns and for the bay; brake hard in it.
    float wanted = std::fabs(angle) > 45 ? 4.0f : 9.0f;
    if (left < 16) wanted = std::min(wanted, 4.0f);
    float throttle = speed < wanted ? 1.0f : (speed > wanted + 2 ? -0.5f : 0.0f);
    // Stuck against a wall: back off with the wheels turned the other way.
    if (now < unstickUntil_) {
        stick(e, -unstickDir_.x, -1);
        return;
    }
    if (std::fabs(speed) > 1 || now - lastCheck_ < 0) lastCheck_ = now;
    else if (now - lastCheck_ > 2.5) {
        unstickUntil_ = now + 2;
        unstickDir_ = {angle > 0 ? 1.0f : -1.0f, 0, 0};
        lastCheck_ = now + 2;
    }
    stick(e, std::clamp(angle / 25.0f, -1.0f, 1.0f), throttle);
}

GameObject* Autoplay::chooseTarget(host::Engine& e, GameObject& hero, float& reach) {
    // A mission point first: the hostage is freed only if the hero goes there.
    std::vector<GameObject*> points;
    for (GameObject* r : e.world().roots()) waitingMissionPoints(r, points);
    const Vec3 at = hero.transform().position();
    GameObject* best = nullptr;
    float bestDistance = 1e9f;
    for (GameObject* p : points) {
        float d = distance(p->transform().position(), at);
        if (d < bestDistance) bestDistance = d, best = p;
    }
    if (best) {
        reach = 0.5f;
        return best;
    }
    for (GameObject* enemy : e.world().findAllWithTag(tags::Enemy)) {
        if (fallen(enemy)) continue;
        float d = distance(enemy->transform().position(), at);
        if (d < bestDistance) bestDistance = d, best = enemy;
    }
    if (best) {
        // A brawler stops a little short of the fist's reach; the giant is broad.
        reach = best->getComponent<DiraEnemyScript>() ? 2.6f : 1.9f;
    }
    return best;
}

bool Autoplay::walkTo(host::Engine& e, GameObject& hero, Vec3 goal, float reach) {
    const double now = e.world().now();
    const Vec3 at = hero.transform().position();
    const float left = distance(flat(goal), flat(at));
    if (left <= reach) {
        steer(e, hero, goal - at, false);
        return true;
    }
    auto* nav = e.world().subsystem<host::Navigation>();
    if (nav && (plannedAt_ < 0 || now - plannedAt_ > kReplanSeconds || distance(goal, pathGoal_) > kReplanDrift)) {
        path_ = nav->findPath(at, goal);
        corner_ = 0;
        pathGoal_ = goal;
        plannedAt_ = now;
    }
    // The next corner that is not yet behind us; off the mesh, straight at the goal.
    while (corner_ < path_.size() && distance(flat(path_[corner_]), flat(at)) < kCornerReach) ++corner_;
    Vec3 next = corner_ < path_.size() ? path_[corner_] : goal;
    if (corner_ + 1 >= path_.size()) next = goal;

    // Stuck against something the mesh does not know (a car, another fighter): step aside for a
    // moment, then plan again. Only time spent running counts; turning on the spot is no sign.
    const float h = e.input().axis(inputs::Horizontal), v = e.input().axis(inputs::Vertical);
    const bool running = h * h + v * v > 0.25f;
    if (!running || now < unstickUntil_) {
        lastPos_ = at;
        lastCheck_ = now;
    } else if (now - lastCheck_ > kStuckSeconds) {
        if (distance(flat(at), flat(lastPos_)) < kStuckDistance) {
            const Vec3 fwd = flat(hero.transform().forward()).normalized();
            ++unsticks_;
            unstickDir_ = (unsticks_ % 2 ? cross(Vec3::up(), fwd) : cross(fwd, Vec3::up())) - fwd * 0.3f;
            unstickUntil_ = now + 1.2;
            plannedAt_ = -1;
        }
        lastPos_ = at;
        lastCheck_ = now;
    }
    if (now < unstickUntil_) {
        steer(e, hero, unstickDir_, true);
        return false;
    }
    steer(e, hero, next - at, true);
    return false;
}

void Autoplay::steer(host::Engine& e, GameObject& hero, Vec3 towards, bool run) {
    const Vec3 dir = flat(towards).normalized();
    const Vec3 facing = flat(hero.transform().forward()).normalized();
    // The stick steers as the camera sees it: push it the way the goal lies on screen. Close to
    // an enemy a light push only turns the hero to face him (and creeps him a little nearer).
    GameObject* cam = hero.findChild("MainCamera");
    Vec3 view = cam && cam->activeInHierarchy() ? flat(cam->transform().forward()).normalized() : facing;
    if (view.lengthSquared() == 0) view = facing;
    const Vec3 right = cross(Vec3::up(), view);
    const float ahead = dot(facing, dir);
    const float push = run ? 1.0f : (ahead > kFacing ? 0.0f : 0.25f);
    float h = dot(dir, right) * push, v = dot(dir, view) * push;
    // The human form walks backwards when the stick is pulled back: for a goal behind, push
    // forward and hard to its side, and it turns round as it walks.
    if (push > 0 && v < 0.3f * push && hero.getComponent<HumanScript>()) {
        h = (h < 0 ? -1.0f : 1.0f) * push;
        v = 0.3f * push;
    }
    stick(e, h, v);
}

}  // namespace sc::app
