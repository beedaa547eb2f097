// The autoplay bot for the headless demo: it walks the menus the way a player would, then runs
// the hero at the nearest enemy and punches until the level is over, and moves on to the next.
#include <cmath>
#include <string>

#include "enemies/DiraEnemyScript.h"
#include "enemies/EnemyScript.h"
#include "frame/frame.h"
#include "host/core/engine.h"

namespace sc::app {

namespace {

struct Bot {
    long frame = 0;
    std::string scene;
    long sceneFrame = 0;
};

Bot& bot() {
    static Bot b;
    return b;
}

// Presses a control when it is on screen; true when it was.
bool press(host::Engine& e, std::string_view path) {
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

void fight(host::Engine& e, long t) {
    auto& in = e.input();
    GameObject* hero = e.world().findWithTag(tags::Player);
    // The level's end screens: go on to the next level, or try again.
    for (auto path : {"/Canvas/WinPanel/Next", "/Canvas/LosePanel/Restart", "/HUD/WinPanel/Next", "/HUD/LosePanel/Restart"})
        if (t % 60 == 59 && press(e, path)) return;
    if (!hero) return;
    GameObject* target = nullptr;
    float best = 1e9f;
    for (auto* enemy : e.world().findAllWithTag(tags::Enemy)) {
        if (fallen(enemy)) continue;
        float d = distance(enemy->transform().position(), hero->transform().position());
        if (d < best) best = d, target = enemy;
    }
    if (!target) {
        in.setAxis(inputs::Horizontal, 0);
        in.setAxis(inputs::Vertical, 0);
        in.setKey(inputs::KeyX, false);
        return;
    }
    Vec3 to = target->transform().position() - hero->transform().position();
    to.y = 0;
    Vec3 fwd = hero->transform().forward();
    fwd.y = 0;
    const Vec3 dir = to.normalized();
    const Vec3 facing = fwd.normalized();
    const float side = cross(facing, dir).y;  // > 0: the target is to the right
    const float ahead = dot(facing, dir);
    // The hero turns only on the spot (a run carries no turn, and a stick pushed sideways keeps
    // a run going), so let go to stop, turn, then run.
    const bool onTarget = ahead > 0.96f;
    auto* anim = hero->getComponent<Animator>();
    const bool running = anim && anim->getBool(params::Run);
    in.setAxis(inputs::Horizontal, onTarget || running ? 0.0f : (side >= 0 ? 1.0f : -1.0f));
    // Strike once the enemy is within the fist's reach (a brawler stops a little short of it).
    const bool inReach = best <= 1.95f && ahead > 0.8f;
    in.setAxis(inputs::Vertical, onTarget && best > 1.7f ? 1.0f : 0.0f);
    in.setKey(inputs::KeyX, inReach);
}

}  // namespace

void autoplayStep(host::Engine& e) {
    Bot& b = bot();
    ++b.frame;
    if (e.world().sceneName != b.scene) {
        b.scene = e.world().sceneName;
        b.sceneFrame = 0;
    }
    const long t = ++b.sceneFrame;
    if (b.scene == scenes::MainMenu) {
        if (t % 30 == 10) press(e, "/Canvas/PrivacyPanel/Accept");
        if (t % 30 == 20) press(e, "/Canvas/RateUs/Later");
        if (t % 60 == 50) press(e, "/Canvas/PlayButton");
    } else if (b.scene == scenes::GamePromo) {
        if (t % 60 == 30) press(e, "/Canvas/PlayNow");
    } else if (b.scene == scenes::Level_selection) {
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
    } else if (b.scene.rfind("Level", 0) == 0) {
        fight(e, t);
    }
}

}  // namespace sc::app
