#include "app/desktop/events.h"

#include <cctype>

#include "frame/services.h"
#include "host/core/json_read.h"
#include "host/engine/engine.h"
#include "host/stores/stores.h"
#include "host/ui/bindings.h"
#include "host/ui/focus.h"
#include "host/ui/ui.h"

namespace sc::desktop {

std::string keyName(SDL_Keycode key) {
    if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) return "Escape";
    std::string n = SDL_GetKeyName(key);
    for (char& c : n) c = c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return n;
}

bool storedFlag(host::JsonStore& prefs, const char* key, bool fallback) {
    auto* v = prefs.get(key);
    return v && v->is_number() ? v->get<int>() != 0 : fallback;
}

float storedFloat(host::JsonStore& prefs, const char* key, float fallback) {
    // A fraction, as the settings screen shows it: what it would show as 500 % plays as its default.
    auto* v = prefs.get(key);
    return v && host::fitsFloat(*v) && v->get<float>() >= 0 && v->get<float>() <= 1 ? v->get<float>() : fallback;
}

// ------------------------------------------------------------------------------------ Stick

void Stick::place(const host::StickPlace& at) {
    radius = at.radius;
    centre = at.centre;
}

bool Stick::grabs(Vec3 p) const { return distance(p, centre) <= host::StickPlace{centre, radius}.grabRadius(); }

void Stick::move(Vec3 p) {
    const Vec3 d = (p - centre) / radius;
    knob = d.length() > 1 ? d.normalized() : d;
}

void Stick::apply(host::InputState& in) {
    if (!held && !steering) return;
    steering = held;
    in.setAxis("Horizontal", held ? knob.x : 0.0f);
    in.setAxis("Vertical", held ? knob.y : 0.0f);
}

// ------------------------------------------------------------------------------------ Events

namespace {

int mouseButton(Uint8 b) { return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1; }

}  // namespace

Events::Events(host::Engine& engine, host::JsonStore& prefs, bool forcedFullscreen)
    : engine_(engine), input_(engine.input()), prefs_(prefs), forcedFullscreen_(forcedFullscreen) {}

bool Events::wantsFullscreen() const { return forcedFullscreen_ || storedFlag(prefs_, settings::kFullscreen, false); }

void Events::beginFrame(const View& view) {
    view_ = view;
    // A press and its release inside one frame still give the game a frame with it held.
    for (int b = 0; b < 3; ++b)
        if (pendingUp_[b]) input_.setPointerButton(b, false), pendingUp_[b] = false;
    if (auto* ui = host::ScreenControls::current()) stick.place(ui->stick());
    if (!view.showStick) stick.held = false;
}

// Mouse positions come in window units from the top left; the game's pointer is in drawable
// pixels from the bottom left.
Vec3 Events::mousePoint(int x, int y) const {
    const float sx = view_.windowWidth > 0 ? static_cast<float>(view_.width) / view_.windowWidth : 1;
    const float sy = view_.windowHeight > 0 ? static_cast<float>(view_.height) / view_.windowHeight : 1;
    return {x * sx, (view_.windowHeight - y) * sy, 0};
}

// A press on the stick's ring (and on no control) steers instead of pressing.
bool Events::grabStick(Vec3 p, SDL_FingerID finger) {
    if (!view_.showStick || view_.advertShown || !stick.grabs(p)) return false;
    auto* ui = host::ScreenControls::current();
    if (ui && ui->controlAt(engine_.world(), p)) return false;
    stick.held = true;
    stick.finger = finger;
    stick.move(p);
    return true;
}

void Events::press(int b, bool down) {
    if (view_.advertShown) {
        // The advert covers the game: a tap closes it and goes no further.
        if (!down) closeAdvert = true;
        return;
    }
    if (down) input_.setPointerButton(b, true);
    else if (input_.pointerHeld(b) && !input_.pointerPressed(b)) input_.setPointerButton(b, false);
    else pendingUp_[b] = true;
}

void Events::key(const SDL_KeyboardEvent& k, bool down) {
    if (k.repeat) return;
    if (down) {
        const SDL_Keycode code = k.keysym.sym;
        const bool alt = (k.keysym.mod & KMOD_ALT) != 0;
        if (code == SDLK_F11 || (alt && (code == SDLK_RETURN || code == SDLK_KP_ENTER))) {
            // Toggled through the stored setting, as the settings screen does.
            prefs_.set(settings::kFullscreen, wantsFullscreen() ? 0 : 1);
            forcedFullscreen_ = false;
            return;  // the window's own keys are not the game's
        }
        if (code == SDLK_F12) {
            wantScreenshot = true;
            return;
        }
    }
    // The stick keys too: the game's bindings turn them into the stick, as for scripted keys.
    input_.setKey(keyName(k.keysym.sym), down);
}

void Events::finger(const SDL_TouchFingerEvent& f, Uint32 type) {
    const Vec3 p{f.x * view_.width, (1 - f.y) * view_.height, 0};
    if (stick.held && stick.finger == f.fingerId) {
        if (type == SDL_FINGERUP) stick.held = false;
        else stick.move(p);
        return;
    }
    if (type == SDL_FINGERDOWN && grabStick(p, f.fingerId)) return;
    if (pinch_.on && (f.fingerId == pinch_.a || f.fingerId == pinch_.b)) {
        if (type == SDL_FINGERUP) {
            pinch_.on = false;
        } else {
            const float before = distance(pinch_.at, pinch_.bt);
            (f.fingerId == pinch_.a ? pinch_.at : pinch_.bt) = p;
            // One notch for every quarter of the screen's height the fingers spread (or close).
            if (view_.height > 0) input_.addZoom((distance(pinch_.at, pinch_.bt) - before) * 4 / view_.height);
        }
        if (type == SDL_FINGERUP && f.fingerId == pointerFinger_) pointerFinger_ = -1, pointerSpent_ = false;
        return;
    }
    // A second finger beside the pointer's starts a pinch; the pointer's press is let go, so
    // that the pinch is not a drag too.
    if (type == SDL_FINGERDOWN && pointerFinger_ >= 0 && !pointerSpent_ && f.fingerId != pointerFinger_) {
        pinch_ = {pointerFinger_, f.fingerId, input_.pointer(), p, true};
        pointerSpent_ = true;
        press(0, false);
        return;
    }
    // One finger at a time is the pointer; the stick's finger is apart from it.
    if (type == SDL_FINGERDOWN && pointerFinger_ < 0) pointerFinger_ = f.fingerId;
    if (f.fingerId != pointerFinger_) return;
    if (type == SDL_FINGERUP) {
        if (!pointerSpent_) press(0, false);
        pointerFinger_ = -1;
        pointerSpent_ = false;
        return;
    }
    if (pointerSpent_) return;
    input_.setPointer(p);
    if (type == SDL_FINGERDOWN) press(0, true);
}

void Events::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT: quit = true; break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED: away = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
            // Back from elsewhere: the level waits on its pause menu until the player resumes.
            if (away)
                if (auto* b = host::Bindings::current()) b->pressAction(engine_.world(), "pause");
            away = false;
            break;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: key(e.key, e.type == SDL_KEYDOWN); break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // fingers are handled as fingers
        input_.noteDevice(host::InputDevice::Mouse);
        input_.setPointer(mousePoint(e.motion.x, e.motion.y));
        if (stick.held && stick.finger < 0) stick.move(input_.pointer());
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        input_.noteDevice(host::InputDevice::Mouse);
        const Vec3 p = mousePoint(e.button.x, e.button.y);
        const int b = mouseButton(e.button.button);
        if (b < 0) break;
        if (b == 0 && e.type == SDL_MOUSEBUTTONUP && stick.held && stick.finger < 0) {
            stick.held = false;
            break;
        }
        if (b == 0 && e.type == SDL_MOUSEBUTTONDOWN && grabStick(p, -1)) break;
        input_.setPointer(p);
        press(b, e.type == SDL_MOUSEBUTTONDOWN);
        break;
    }
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID || view_.advertShown) break;
        // Away from the player is forward, whichever way the system turns the wheel.
        const float notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY;
        input_.addZoom(notches);
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        input_.noteDevice(host::InputDevice::Touch);
        finger(e.tfinger, e.type);
        break;
    default: break;
    }
}

}  // namespace sc::desktop
