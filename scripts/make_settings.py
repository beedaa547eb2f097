#!/usr/bin/env python3
"""Writes the settings screen, content/templates/Settings.json: a canvas over everything with the
sound, window and advert settings on the left and the key and button of every action on the
right. Its controls call SettingsMenu on the template's root. Run it after changing the layout
(or the actions, src/host/ui/bindings.cpp) and commit both:

    python3 scripts/make_settings.py [OUT_DIR]
"""
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# In the order of the bindings' action table.
ACTIONS = ["forward", "backward", "left", "right", "jump", "punch", "kick", "spinner", "magic", "magic2", "magic3",
           "chooser", "set1", "set2", "set3", "set4", "fly", "climb", "descend", "rage", "pause", "back"]


def rect(ax, ay, w, h, ox=0, oy=0):
    return {"kind": "RectLayout", "anchorX": ax, "anchorY": ay, "offsetX": ox, "offsetY": oy, "width": w, "height": h}


def label(name, text, ax, ay, w, h, font=26, ox=0, oy=0):
    return {"name": name, "components": [rect(ax, ay, w, h, ox, oy), {"kind": "TextLabel", "text": text, "fontSize": font}]}


def button(name, text, ax, ay, w, h, method, arg=None, font=26, to_root="../..", ox=0, oy=0):
    call = {"target": to_root, "class": "SettingsMenu", "method": method}
    if arg is not None:
        call["arg"] = arg
    return {"name": name, "components": [
        rect(ax, ay, w, h, ox, oy), {"kind": "Image", "color": [0.18, 0.2, 0.3, 0.95]},
        {"kind": "TextLabel", "text": text, "fontSize": font}, {"kind": "Button", "onClick": [call]}]}


def stepper(name, text, y, down, up):
    return {"name": name, "components": [rect(0.22, y, 420, 70)], "children": [
        label("Value", text, 0.5, 0.5, 220, 60),
        button("Down", "-", 0.5, 0.5, 70, 60, down, to_root="../../..", ox=-170),
        button("Up", "+", 0.5, 0.5, 70, 60, up, to_root="../../..", ox=170)]}


def keys():
    rows = []
    # Every row fits between the titles and the bottom edge, however many actions there are.
    top = 0.84
    step = min(0.049, (top - 0.06) / (len(ACTIONS) - 1))
    high = round(step * 720) - 3
    for i, action in enumerate(ACTIONS):
        y = top - i * step
        rows.append(label("Name%d" % i, action, 0.6, y, 190, high, font=min(22, high - 8)))
        rows.append(button("Key%d" % i, "", 0.76, y, 170, high, "RebindKey", arg=i, font=min(20, high - 8),
                           to_root="../../.."))
        rows.append(button("Pad%d" % i, "", 0.91, y, 170, high, "RebindPad", arg=i, font=min(20, high - 8),
                           to_root="../../.."))
    rows.append(label("KeyTitle", "Key", 0.76, top + 0.055, 170, 34, font=22))
    rows.append(label("PadTitle", "Controller", 0.91, top + 0.055, 170, 34, font=22))
    return {"name": "Keys", "components": [rect(0.5, 0.5, 1280, 720)], "children": rows}


# The game page, in the order of SettingsMenu::options().
OPTIONS = ["Resolution", "Shadows", "Anti-aliasing", "Frame cap", "Camera left-right", "Camera up-down",
           "Camera speed", "Text size", "Captions", "Colour-blind colours", "Level clock", "Capes"]


def options():
    rows = []
    for i, name in enumerate(OPTIONS):
        col, row = i % 2, i // 2
        rows.append(button("Option%d" % i, name, 0.665 + col * 0.225, 0.80 - row * 0.125, 280, 64, "Cycle", arg=i,
                           font=22, to_root="../../.."))
    return {"name": "Options", "active": False, "components": [rect(0.5, 0.5, 1280, 720)], "children": rows}


def settings():
    panel = {"name": "Panel", "components": [rect(0.5, 0.5, 1280, 720), {"kind": "Image", "color": [0.05, 0.06, 0.11, 1]}],
             "children": [
                 # The left column stays above the stick's corner, so no press meant for a
                 # setting lands where the thumb steers; leaving and the default keys sit on top.
                 label("Title", "Settings", 0.13, 0.925, 280, 70, font=46),
                 button("Reset", "Default keys", 0.34, 0.925, 220, 56, "ResetBindings", font=24),
                 button("Close", "Close", 0.5, 0.925, 180, 56, "Close", font=28),
                 button("KeysTab", "Keys", 0.70, 0.955, 200, 44, "ShowKeys", font=22),
                 button("OptionsTab", "Game", 0.86, 0.955, 200, 44, "ShowOptions", font=22),
                 stepper("Music", "Music 100%", 0.8, "MusicDown", "MusicUp"),
                 stepper("Effects", "Effects 100%", 0.69, "EffectsDown", "EffectsUp"),
                 button("Fullscreen", "Fullscreen: off", 0.22, 0.585, 420, 60, "ToggleFullscreen"),
                 button("Vsync", "Vertical sync: on", 0.22, 0.495, 420, 60, "ToggleVsync"),
                 button("Adverts", "Adverts: shown", 0.22, 0.405, 420, 60, "ToggleAdverts"),
                 keys(),
                 options(),
             ]}
    # An opaque backdrop to every edge of the screen, whatever its shape: the screen the settings
    # were opened from does not show through, nor beside the panel on a wide or tall screen.
    backdrop = {"name": "Backdrop", "components": [dict(rect(0.5, 0.5, 1280, 720), stretch=True),
                                                   {"kind": "Image", "color": [0.03, 0.04, 0.08, 1]}]}
    return {"name": "Settings",
            "components": [{"kind": "Canvas", "referenceWidth": 1280, "referenceHeight": 720, "sortOrder": 100},
                           {"kind": "SettingsMenu"}],
            "children": [backdrop, panel]}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "content", "templates")
    path = os.path.join(out, "Settings.json")
    with open(path, "w") as f:
        json.dump(settings(), f, indent=1)
        f.write("\n")
    print("wrote", path)


if __name__ == "__main__":
    main()
