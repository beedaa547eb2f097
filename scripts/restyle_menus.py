#!/usr/bin/env python3
"""Restyles the hand-written menu scenes (MainMenu, GamePromo, Level_selection, LoadingLevel):
backdrops that reach the screen's edges, icons on the buttons, rounded cards behind dialogs with
a dimmer that keeps presses off the screen behind them, and the level selection's lock icons and
ticks on won levels. It only adds and restyles presentation: names, paths and bindings stay.
Run it once after editing those scenes by hand; running it again changes nothing."""
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENES = os.path.join(ROOT, "content", "scenes")


# A scene edited by hand may have lost an object the restyle knows of: that step is skipped, so the
# rest of the scenes are still restyled and a second run still changes nothing.
def comp(o, kind):
    if o is None:
        return None
    for c in o.get("components", []):
        if c["kind"] == kind:
            return c
    return None


def child(o, name):
    if o is None:
        return None
    for c in o.get("children", []):
        if c["name"] == name:
            return c
    return None


def put(component, key, value):
    if component is not None:
        component[key] = value


def rect(ax, ay, w, h, ox=0, oy=0, **extra):
    r = {"kind": "RectLayout", "anchorX": ax, "anchorY": ay, "offsetX": ox, "offsetY": oy, "width": w, "height": h}
    r.update(extra)
    return r


def stretch(o):
    r = comp(o, "RectLayout")
    if r is not None:
        r["stretch"] = True


def iconize(o, sprite, font=None):
    """A button with its label becomes an icon and a label side by side (or stacked when square)."""
    if o is None or child(o, "Icon") or comp(o, "RectLayout") is None:
        return
    r = comp(o, "RectLayout")
    label = comp(o, "TextLabel")
    w, h = r["width"], r["height"]
    kids = []
    if label and w > h * 1.6:
        side = h * 0.58
        kids.append({"name": "Icon", "components": [rect(0, 0.5, side, side, h * 0.55), {"kind": "Image", "sprite": sprite}]})
        text = dict(label)
        if font:
            text["fontSize"] = font
        kids.append({"name": "Label", "components": [rect(0.5, 0.5, w - h * 1.1, h * 0.8, h * 0.28), text]})
    elif label and label.get("text") and not (sprite == "close" and label["text"].strip().lower() == "x"):
        # (A close button's "X" is what its icon already shows: the icon stands alone.)
        side = h * 0.5
        kids.append({"name": "Icon", "components": [rect(0.5, 0.5, side, side, 0, h * 0.12), {"kind": "Image", "sprite": sprite}]})
        text = dict(label)
        text["fontSize"] = font or 20
        kids.append({"name": "Label", "components": [rect(0.5, 0, w * 0.9, h * 0.3, 0, h * 0.2), text]})
    else:
        side = min(w, h) * 0.62
        kids.append({"name": "Icon", "components": [rect(0.5, 0.5, side, side), {"kind": "Image", "sprite": sprite}]})
    if label:
        o["components"].remove(label)
    o["children"] = kids + o.get("children", [])


def dialog(o):
    """A dialog card over a dimmer; the dimmer takes the presses that miss the card."""
    if o is None or child(o, "Dim") or comp(o, "RectLayout") is None:
        return
    image = comp(o, "Image")
    r = comp(o, "RectLayout")
    card_color = image["color"] if image else [0.1, 0.1, 0.15, 0.95]
    if image:
        o["components"].remove(image)
    dim = {"name": "Dim", "components": [rect(0.5, 0.5, 1280, 720, stretch=True), {"kind": "Image", "color": [0, 0, 0, 0.55]}]}
    card = {"name": "Card", "components": [rect(0.5, 0.5, r["width"], r["height"]),
                                           {"kind": "Image", "sprite": "panel", "color": card_color}]}
    o["children"] = [dim, card] + o.get("children", [])


def load(name):
    with open(os.path.join(SCENES, name + ".json")) as f:
        return json.load(f)


def save(name, scene):
    with open(os.path.join(SCENES, name + ".json"), "w") as f:
        json.dump(scene, f, indent=1, ensure_ascii=False)
        f.write("\n")


def canvas(scene):
    for o in scene["objects"]:
        if o["name"] == "Canvas":
            return o
    raise SystemExit("no canvas")


def city_backdrop(s):
    """Behind the main menu, the city at dusk: the hero stands on a roof at the left of the
    picture, his cape stirring, with the streets, towers and lamps going on behind him. The
    backdrop's objects are made afresh each run (from the levels' own pieces), so a second run
    changes nothing. Everything stands on the scenery layer, outside the navigation build."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import make_levels as ml
    import random
    look = dict(ml.LOOKS[10], sun=([1.0, 0.52, 0.34], 0.85, [8, 200, 0]), offset=(11.0, 11.0))
    d = ml.District(0, 66, look, 0)
    city, outskirts = ml.city_blocks(d, random.Random("main menu"))
    for o in [city, outskirts]:
        for b in o.get("children", []):
            b["layer"] = ml.layer("Scenery")
    ground = ml.ground(66, look)
    ground["layer"] = ml.layer("Scenery")
    # The hero's roof: the block at the origin, lower than its neighbours.
    roof = 12.0
    for b in city["children"]:
        if b["name"] == "Block_-1_-1":
            for c in b["components"]:
                c["size"][1] = roof
                c.get("center", c.get("offset"))[1] = roof / 2
    pavements = ml.with_pavements(city)
    for o in pavements[1:]:
        for t in o.get("children", []):
            t["layer"] = ml.layer("Scenery")
    hero = ml.obj("Hero", [ml.comp("Renderer", mesh="Capsule", size=[0.8, 1.8, 0.8], offset=[0, 0.9, 0],
                                   color=[0.85, 0.15, 0.15, 1], figure="hero"),
                           ml.comp("Animator", controller="hero")], position=[-2.5, roof, -3.5], rotation=[0, 205, 0])
    backdrop = ml.obj("Backdrop", children=[ml.sun(look), ground, *pavements, outskirts, hero])
    s["objects"] = [o for o in s["objects"] if o["name"] != "Backdrop"]
    s["objects"].insert(1, backdrop)
    s.setdefault("settings", {})["navigation"] = {"walkableLayers": ["Ground"]}
    cam = next((o for o in s["objects"] if o["name"] == "Main Camera"), None)
    if cam is not None:
        cam["position"] = [1.8, roof + 2.4, -9.5]
        cam["rotation"] = [4, -12, 0]


def main_menu():
    s = load("MainMenu")
    c = canvas(s)
    stretch(child(c, "Background"))
    city_backdrop(s)
    # The backdrop shows through: the plain background only darkens it a little behind the title.
    put(comp(child(c, "Background"), "Image"), "color", [0.02, 0.03, 0.08, 0.35])
    iconize(child(c, "PlayButton"), "play")
    iconize(child(c, "MoreApps"), "more")
    iconize(child(c, "Feedback"), "star")
    sound = child(c, "Sound")
    iconize(child(sound, "On"), "sound_on")
    iconize(child(sound, "Off"), "sound_off")
    for name in ("ExitDialog", "RateUs", "PrivacyPanel"):
        dialog(child(c, name))
    save("MainMenu", s)


def promo():
    s = load("GamePromo")
    c = canvas(s)
    stretch(child(c, "Background"))
    iconize(child(c, "PlayNow"), "play")
    iconize(child(c, "Later"), "next")
    pop = child(c, "PopUp")
    put(comp(pop, "Image"), "sprite", "panel")
    iconize(child(pop, "Close"), "close")
    save("GamePromo", s)


def level_selection():
    s = load("Level_selection")
    c = canvas(s)
    stretch(child(c, "Background"))
    iconize(child(c, "Back"), "back")
    iconize(child(c, "Play"), "play")
    levels = child(c, "Levels")
    for n in range(1, 11):
        level = child(levels, "Level%d" % n)
        button = child(level, "Button")
        lock = child(level, "Lock")
        if lock:
            label = comp(lock, "TextLabel")
            if label:
                lock["components"].remove(label)
            iconize(lock, "lock")
            put(comp(lock, "Image"), "color", [0.06, 0.07, 0.1, 0.92])
        # A won level (the next one is open) wears a tick in its corner; the last level, which
        # opens nothing, while its win is stored.
        if button is not None and not child(button, "Won"):
            shown_while = {"kind": "ShownWhile", "watch": "/Canvas/Levels/Level%d/Lock" % (n + 1), "whenActive": False}
            if n == 10:
                shown_while = {"kind": "ShownWhile", "pref": "lastlevelwon"}
            button.setdefault("children", []).append({
                "name": "Won",
                "components": [rect(1, 1, 52, 52, -14, -14), {"kind": "Image", "sprite": "badge", "color": [0.2, 0.75, 0.3, 1]},
                               shown_while],
                "children": [{"name": "Tick", "components": [rect(0.5, 0.5, 30, 30), {"kind": "Image", "sprite": "tick"}]}]})
    save("Level_selection", s)


def loading():
    s = load("LoadingLevel")
    c = canvas(s)
    stretch(child(c, "Background"))
    back = child(c, "BarBack")
    put(comp(back, "Image"), "sprite", "round")
    # The level comes in at the sixth step: the bar is drawn full by then.
    put(comp(child(back, "Bar"), "Image"), "fullAt", 0.6)
    save("LoadingLevel", s)


if __name__ == "__main__":
    main_menu()
    promo()
    level_selection()
    loading()
