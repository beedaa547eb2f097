// The shipped screens laid out on four window shapes (16:9, 4:3, 21:9 and portrait) with the
// advert banner showing: no two controls a player can see overlap, none sits under the banner or
// off the screen, the joystick keeps clear of them all, and a dialog's controls stand on its
// card. Checked on the laid-out rectangles, without a window; a full-screen dimmer in front
// hides what is behind it, as a dialog does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/frame.h"
#include "host/engine/engine.h"
#include "host/ui/ui.h"

using namespace sc;

namespace {

struct Shape {
    const char* name;
    float w, h;
};
constexpr Shape kShapes[] = {{"16:9", 1280, 720}, {"4:3", 800, 600}, {"21:9", 1680, 720}, {"portrait", 720, 1280}};

std::string pathOf(const GameObject& o) {
    std::string p;
    for (const GameObject* g = &o; g; g = g->parent()) p = "/" + g->name() + p;
    return p;
}

// What a player reads or presses as one thing: buttons, held buttons, sliders, the minimap,
// gauges and labels that stand on their own. Icons and labels inside these belong to them.
bool isControl(const GameObject& o) {
    return o.getComponent<Button>() || o.getComponent<PointerEvents>() || o.getComponent<Slider>() ||
           o.getComponent<Minimap>() || o.getComponent<HealthGauge>() || o.getComponent<TextLabel>();
}

bool isDimmer(const host::ControlView& v) {
    auto* r = v.object->getComponent<RectLayout>();
    auto* i = v.object->getComponent<Image>();
    return r && r->stretch && i && i->enabled() && i->color.a > 0;
}

struct Seen {
    std::string path;
    host::ScreenRect rect;
    const GameObject* object = nullptr;
};

// The card of the dialog a control belongs to: a sibling named "Card" of the control or of one
// of its parents, as laid out; null when it is on no dialog.
const host::ScreenRect* cardOf(const GameObject& control, const std::vector<host::ControlView>& all) {
    for (const GameObject* g = &control; g && g->parent(); g = g->parent())
        for (const GameObject* sibling : g->parent()->children())
            if (sibling != g && sibling->name() == "Card")
                for (auto& v : all)
                    if (v.object == sibling) return &v.rect;
    return nullptr;
}

// The controls in front, after the last full-screen dimmer.
std::vector<Seen> visibleControls(host::Engine& engine) {
    auto* ui = host::ScreenControls::current();
    std::vector<host::ControlView> front;
    for (auto& v : ui->layout(engine.world())) {
        if (isDimmer(v)) front.clear();
        else if (isControl(*v.object)) front.push_back(v);
    }
    // A control wholly under a later one with a visible face is covered, as a lock covers its
    // level's button: the player sees and presses only the cover.
    auto covered = [&](std::size_t i) {
        const auto& a = front[i].rect;
        for (std::size_t k = i + 1; k < front.size(); ++k) {
            const auto& b = front[k].rect;
            auto* face = front[k].object->getComponent<Image>();
            if (face && face->enabled() && face->color.a > 0.5f && b.x0 <= a.x0 + 0.5f && b.y0 <= a.y0 + 0.5f &&
                b.x1 >= a.x1 - 0.5f && b.y1 >= a.y1 - 0.5f)
                return true;
        }
        return false;
    };
    std::vector<Seen> out;
    for (std::size_t i = 0; i < front.size(); ++i) {
        const auto& v = front[i];
        if (covered(i)) continue;
        bool inner = false;
        for (auto& other : front)
            for (const GameObject* g = v.object->parent(); g && !inner; g = g->parent()) inner = g == other.object;
        if (!inner) out.push_back({pathOf(*v.object), v.rect, v.object});
    }
    return out;
}

bool overlap(const host::ScreenRect& a, const host::ScreenRect& b) {
    const float e = 0.5f;  // touching edges are fine
    return a.x0 < b.x1 - e && b.x0 < a.x1 - e && a.y0 < b.y1 - e && b.y0 < a.y1 - e;
}

void expectApart(host::Engine& engine, const std::string& state) {
    auto* ui = host::ScreenControls::current();
    ASSERT_NE(ui, nullptr);
    const bool hero = engine.world().findWithTag("Player") != nullptr;
    for (const Shape& shape : kShapes) {
        ui->setScreenSize(shape.w, shape.h);
        const std::string where = state + " at " + shape.name;
        const auto seen = visibleControls(engine);
        const auto all = ui->layout(engine.world());
        EXPECT_FALSE(seen.empty()) << where;
        const host::ScreenRect banner = host::bannerRect(shape.w, shape.h);
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const auto& r = seen[i].rect;
            EXPECT_TRUE(r.x0 >= -0.5f && r.y0 >= -0.5f && r.x1 <= shape.w + 0.5f && r.y1 <= shape.h + 0.5f)
                << seen[i].path << " leaves the screen, " << where;
            EXPECT_FALSE(overlap(r, banner)) << seen[i].path << " is under the banner, " << where;
            if (const host::ScreenRect* card = cardOf(*seen[i].object, all)) {
                EXPECT_TRUE(r.x0 >= card->x0 - 0.5f && r.y0 >= card->y0 - 0.5f && r.x1 <= card->x1 + 0.5f &&
                            r.y1 <= card->y1 + 0.5f)
                    << seen[i].path << " stands off its dialog's card, " << where;
            }
            if (hero && !ui->compactHud()) {
                EXPECT_FALSE(overlap(r, ui->stick().grabRect())) << seen[i].path << " is on the stick, " << where;
            }
            for (std::size_t k = i + 1; k < seen.size(); ++k)
                EXPECT_FALSE(overlap(r, seen[k].rect)) << seen[i].path << " overlaps " << seen[k].path << ", " << where;
        }
    }
    ui->setScreenSize(1280, 720);
}

struct Screens : ::testing::Test {
    host::Engine engine;
    void open(const char* scene) {
        ASSERT_TRUE(engine.loadScene(scene)) << scene;
        // The banner that the menu's advert facade asks for stays over every later scene.
        engine.ads().showBanner(BannerPosition::Bottom, BannerType::Smart);
        engine.frames(2);
    }
    void click(const char* path) {
        engine.click(path);
        engine.frames(2);
    }
    void show(const char* path, bool on = true) {
        GameObject* o = scene::findByPath(path);
        ASSERT_NE(o, nullptr) << path;
        o->setActive(on);
    }
};

}  // namespace

TEST_F(Screens, TheMenusKeepTheirControlsApart) {
    open("MainMenu");
    expectApart(engine, "MainMenu, first run (privacy and rate-us prompts)");
    click("/Canvas/PrivacyPanel/Accept");
    expectApart(engine, "MainMenu, rate-us prompt");
    click("/Canvas/RateUs/Later");
    expectApart(engine, "MainMenu");
    click("/Canvas/SettingsButton");
    expectApart(engine, "MainMenu, settings");
    click("/Settings/Panel/Close");
    show("/Canvas/ExitDialog");
    expectApart(engine, "MainMenu, exit dialog");
    for (const char* scene : {"GamePromo", "Level_selection", "LoadingLevel"}) {
        open(scene);
        expectApart(engine, scene);
    }
}

TEST_F(Screens, LevelSelectionWithLevelsWonKeepsTicksInsideTheirButtons) {
    prefs::setString("savedlevel", "Level6");
    open("Level_selection");
    click("/Canvas/Levels/Level3/Button");
    expectApart(engine, "Level_selection, five levels won");
}

// On the phone's HUD, and on the compact one of a keyboard or controller.
TEST_F(Screens, EveryLevelsHudKeepsItsControlsApartInEveryState) {
    for (int run = 0; run < 20; ++run) {
        const int n = run % 10 + 1;
        const bool compact = run >= 10;
        engine.input().noteDevice(compact ? host::InputDevice::Keyboard : host::InputDevice::Touch);
        const std::string level = "Level" + std::to_string(n) + (compact ? " (compact HUD)" : "");
        open(("Level" + std::to_string(n)).c_str());
        expectApart(engine, level + " telling its task");
        // The bus route and the level played as the human form have none of the hero's powers.
        const bool onFoot = scene::findByPath("/Canvas/Controls/FlyButton") != nullptr;
        if (onFoot) {
            click("/Canvas/Controls/MagicChooser");
            expectApart(engine, level + " choosing magic while telling its task");
        }
        click("/Canvas/TaskPanel/Close");
        expectApart(engine, level + " on the ground");
        if (onFoot) {
            show("/Canvas/Controls/RageButton");
            expectApart(engine, level + " with the rage button up");
            // Take-off is offered in the air; the buttons of flight replace those of the ground.
            show("/Canvas/Controls/FlyButton");
            click("/Canvas/Controls/FlyButton");
            expectApart(engine, level + " flying");
        }
        click("/Canvas/PauseButton");
        expectApart(engine, level + " paused");
        if (n == 1) {
            // The settings over the pause menu: nothing of the level shows through.
            click("/Canvas/PauseMenu/SettingsButton");
            expectApart(engine, level + " settings from the pause menu");
            click("/Settings/Panel/Close");
        }
        click("/Canvas/PauseMenu/Look");
        expectApart(engine, level + " looking around");
        click("/Canvas/LookBack");
        show("/Canvas/PauseMenu", false);
        for (const char* panel : {"/Canvas/WinPanel", "/Canvas/LosePanel"}) {
            show(panel);
            expectApart(engine, level + " " + panel);
            show(panel, false);
        }
    }
}
