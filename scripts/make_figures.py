#!/usr/bin/env python3
"""Writes the character figures, content/figures/*.json, and their pose clips,
content/animators/poses/humanoid.json.

Figures are jointed bodies of shaped parts; every kind of character starts from the same
humanoid and changes its colours, bulk and extras (the hero's cape and emblem, the gunmen's
guns). Clips are keyframes per joint, sampled here from smooth curves so that cycles loop
cleanly. Run it after changing either and commit both this script and what it writes:

    python3 scripts/make_figures.py

Conventions of the turns (degrees, Euler x, y, z as placements take them): for a limb hanging
down, +x swings its far end backwards and -x forwards; +z swings it towards the figure's right
(+x), -z towards its left. +x on the torso leans it forwards; +y turns it to the right.
Standard library only, and deterministic.
"""
import json
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "content")

SKIN = [0.93, 0.74, 0.6]
SKIN_DARK = [0.62, 0.43, 0.3]


def part(name, parent, joint, shape, size, offset, color, tinted=False):
    p = {"name": name}
    if parent:
        p["parent"] = parent
    p.update({"joint": joint, "shape": shape, "size": size, "offset": offset, "color": color})
    if tinted:
        p["tinted"] = True
    return p


def humanoid():
    """Feet on the ground at the origin, 1.8 m tall, facing +z. Rounded throughout: a pill of a
    torso over round hips, limbs of capsules, mitten hands with a thumb, shoes, and a face (eyes,
    nose, mouth) that reads from a few metres off. Clothes are the tinted parts; skin and hair
    keep their own colours."""
    cloth = [0.5, 0.5, 0.55]
    trousers = [0.25, 0.25, 0.3]
    parts = [
        part("hips", None, [0, 0.98, 0], "sphere", [0.34, 0.24, 0.22], [0, 0, 0], trousers),
        part("torso", "hips", [0, 0.06, 0], "capsule", [0.4, 0.52, 0.24], [0, 0.24, 0], cloth, tinted=True),
        part("head", "torso", [0, 0.5, 0], "sphere", [0.21, 0.25, 0.23], [0, 0.13, 0.01], SKIN),
        part("hair", "head", [0, 0.0, 0], "sphere", [0.225, 0.15, 0.24], [0, 0.2, -0.02], [0.2, 0.14, 0.1]),
        # The face's small parts are boxes: a few pixels across on screen, a sphere's faces
        # would be wasted on them.
        part("eyeL", "head", [-0.045, 0.15, 0.11], "box", [0.032, 0.04, 0.02], [0, 0, 0], [0.07, 0.06, 0.06]),
        part("eyeR", "head", [0.045, 0.15, 0.11], "box", [0.032, 0.04, 0.02], [0, 0, 0], [0.07, 0.06, 0.06]),
        part("nose", "head", [0, 0.11, 0.115], "box", [0.03, 0.045, 0.04], [0, 0, 0], [0.85, 0.64, 0.52]),
        part("mouth", "head", [0, 0.065, 0.107], "box", [0.07, 0.014, 0.012], [0, 0, 0], [0.45, 0.18, 0.16]),
    ]
    for side, sx in (("L", -1), ("R", 1)):
        parts += [
            part("upperArm" + side, "torso", [0.245 * sx, 0.43, 0], "capsule", [0.13, 0.34, 0.13], [0, -0.15, 0],
                 cloth, tinted=True),
            part("lowerArm" + side, "upperArm" + side, [0, -0.3, 0], "capsule", [0.1, 0.3, 0.1], [0, -0.13, 0], SKIN),
            part("hand" + side, "lowerArm" + side, [0, -0.28, 0], "sphere", [0.085, 0.12, 0.065], [0, -0.045, 0.005], SKIN),
            part("thumb" + side, "hand" + side, [-0.035 * sx, -0.01, 0.03], "box", [0.03, 0.065, 0.03],
                 [0, -0.025, 0.005], SKIN),
            part("upperLeg" + side, "hips", [0.095 * sx, -0.05, 0], "capsule", [0.16, 0.47, 0.16], [0, -0.21, 0],
                 trousers),
            part("lowerLeg" + side, "upperLeg" + side, [0, -0.43, 0], "capsule", [0.13, 0.45, 0.13], [0, -0.2, 0],
                 trousers),
            part("foot" + side, "lowerLeg" + side, [0, -0.44, 0], "sphere", [0.12, 0.1, 0.27], [0, -0.01, 0.06],
                 [0.12, 0.1, 0.1]),
        ]
    return {"clips": "humanoid", "height": 1.8, "parts": parts}


def colors(mapping):
    out = {}
    for names, c in mapping:
        for n in names.split():
            out[n] = c
    return out


CAR_WHEEL = 0.33  # wheel radius of the parked cars, metres
BUS_WHEEL = 0.5   # the bus's, as its vehicle rolls on them


def wheels(parent, x, y, z, radius, width):
    """Four wheels (wheel0 to wheel3) at (+-x, y, +-z) from the parent's joint: a tyre with a square
    hub cap that shows it turning."""
    out = []
    for i, (sx, sz) in enumerate(((-1, 1), (1, 1), (-1, -1), (1, -1))):
        out.append(part("wheel%d" % i, parent, [sx * x, y, sz * z], "sphere", [width, 2 * radius, 2 * radius],
                        [0, 0, 0], [0.08, 0.08, 0.08]))
        out.append(part("hub%d" % i, "wheel%d" % i, [sx * 0.02, 0, 0], "box", [width, radius * 0.9, radius * 0.9],
                        [0, 0, 0], [0.72, 0.73, 0.76]))
    return out


def bus():
    """The city bus of the bus route: 10 m long, 2.6 m wide, 3.4 m to its roof unit; the body in
    the renderer's colour over its collider (0.4 m to 3.2 m), glass all round, a lit destination
    sign over the windscreen, a dark doorway at the front right where the game's own door panels
    open and close, and wheels on the axles the vehicle's springs hold (3.2 m fore and aft, their
    centres 0.48 m up at rest)."""
    glass = [0.16, 0.22, 0.3]
    dark = [0.12, 0.12, 0.14]
    y0 = 1.8  # the body's joint; the rest hang from it
    parts = [
        part("body", None, [0, y0, 0], "box", [2.6, 2.8, 10.0], [0, 0, 0], [0.95, 0.75, 0.1], tinted=True),
        part("stripe", "body", [0, 1.25 - y0, 0], "box", [2.62, 0.16, 9.9], [0, 0, 0], dark),
        part("glass", "body", [0, 2.35 - y0, 0.1], "box", [2.63, 1.05, 8.9], [0, 0, 0], glass),
        part("windscreen", "body", [0, 2.07 - y0, 5.0], "box", [2.3, 1.55, 0.04], [0, 0, 0.01], glass),
        part("rearWindow", "body", [0, 2.4 - y0, -5.0], "box", [2.2, 0.8, 0.04], [0, 0, -0.01], glass),
    ]
    parts += [part("pillar%d" % i, "body", [0, 2.35 - y0, z], "box", [2.65, 1.07, 0.14], [0, 0, 0],
                   [0.95, 0.75, 0.1], tinted=True) for i, z in enumerate((-3.4, -1.6, 0.2, 1.95, 3.65))]
    parts += [
        part("roof", "body", [0, 3.25 - y0, 0], "box", [2.45, 0.12, 9.7], [0, 0, 0], [0.92, 0.92, 0.9]),
        part("roofUnit", "roof", [0, 0.15, -2.5], "box", [1.5, 0.3, 2.2], [0, 0.05, 0], [0.72, 0.74, 0.78]),
        part("bumperF", "body", [0, 0.55 - y0, 5.0], "box", [2.64, 0.3, 0.14], [0, 0, 0.04], dark),
        part("bumperB", "body", [0, 0.55 - y0, -5.0], "box", [2.64, 0.3, 0.14], [0, 0, -0.04], dark),
        part("headL", "body", [-0.9, 0.95 - y0, 5.0], "box", [0.42, 0.2, 0.04], [0, 0, 0.02], [1, 0.96, 0.8]),
        part("headR", "body", [0.9, 0.95 - y0, 5.0], "box", [0.42, 0.2, 0.04], [0, 0, 0.02], [1, 0.96, 0.8]),
        part("tailL", "body", [-1.0, 0.95 - y0, -5.0], "box", [0.3, 0.3, 0.04], [0, 0, -0.02], [0.85, 0.05, 0.05]),
        part("tailR", "body", [1.0, 0.95 - y0, -5.0], "box", [0.3, 0.3, 0.04], [0, 0, -0.02], [0.85, 0.05, 0.05]),
        # The destination sign: amber lights on black, seen from ahead, and the route plate at the back.
        part("sign", "body", [0, 2.98 - y0, 5.0], "box", [2.0, 0.3, 0.05], [0, 0, 0.02], [0.04, 0.04, 0.05]),
        part("signText", "sign", [0, 0, 0.02], "box", [1.6, 0.14, 0.05], [0, 0, 0.01], [1, 0.65, 0.1]),
        part("plate", "body", [0, 2.95 - y0, -5.0], "box", [0.9, 0.25, 0.05], [0, 0, -0.02], [1, 0.65, 0.1]),
        part("doorway", "body", [1.3, 1.5 - y0, 2.8], "box", [0.04, 2.1, 1.3], [0, 0, 0], [0.06, 0.06, 0.08]),
        part("archF", "body", [0, 0.7 - y0, 3.2], "box", [2.63, 0.55, 1.25], [0, 0, 0], [0.05, 0.05, 0.05]),
        part("archB", "body", [0, 0.7 - y0, -3.2], "box", [2.63, 0.55, 1.25], [0, 0, 0], [0.05, 0.05, 0.05]),
    ]
    # Wheels hang from the ground frame, not the body, at the height the springs hold them.
    parts += wheels(None, 1.18, 0.48, 3.2, BUS_WHEEL, 0.3)
    return {"clips": "bus", "height": 3.4, "parts": parts}


LIMBS_ARM = "upperArmL upperArmR"
LEGS = "hips upperLegL upperLegR lowerLegL lowerLegR"

FIGURES = {
    "humanoid": humanoid(),
    # The hero: red suit, blue legs, a yellow emblem and belt, red boots and gloves, a black mask
    # over the eyes and a cape from the shoulders in three hinged lengths, so it can hang, curve
    # and stream out behind him.
    "hero": {
        "base": "humanoid",
        "colors": colors([("torso upperArmL upperArmR", [0.8, 0.1, 0.12]), (LEGS, [0.12, 0.2, 0.55]),
                          ("footL footR", [0.75, 0.08, 0.1]), ("hair", [0.12, 0.08, 0.05]),
                          ("lowerArmL lowerArmR", [0.8, 0.1, 0.12]),
                          ("handL handR thumbL thumbR", [0.75, 0.08, 0.1]), ("eyeL eyeR", [0.95, 0.95, 0.95])]),
        "parts": [
            {"name": "eyeL", "joint": [-0.045, 0.15, 0.125]}, {"name": "eyeR", "joint": [0.045, 0.15, 0.125]},
            {"name": "torso", "tinted": False},
            {"name": "upperArmL", "tinted": False}, {"name": "upperArmR", "tinted": False},
            part("mask", "head", [0, 0.15, 0.095], "box", [0.17, 0.06, 0.04], [0, 0, 0], [0.08, 0.06, 0.08]),
            part("emblem", "torso", [0, 0.3, 0.115], "box", [0.16, 0.14, 0.03], [0, 0, 0.01], [1, 0.85, 0.1]),
            part("belt", "hips", [0, 0.07, 0], "box", [0.35, 0.06, 0.23], [0, 0, 0], [1, 0.8, 0.1]),
            part("cape", "torso", [0, 0.46, -0.13], "box", [0.36, 0.34, 0.025], [0, -0.16, -0.02], [0.75, 0.05, 0.08]),
            part("cape2", "cape", [0, -0.32, -0.02], "box", [0.44, 0.33, 0.025], [0, -0.16, 0], [0.72, 0.05, 0.08]),
            part("cape3", "cape2", [0, -0.31, 0], "box", [0.52, 0.33, 0.025], [0, -0.16, 0], [0.68, 0.04, 0.07]),
        ],
    },
    # The hero's human form: an ordinary young man in a blue shirt and jeans.
    "human": {
        "base": "humanoid",
        "colors": colors([("torso upperArmL upperArmR", [0.2, 0.45, 0.75]), (LEGS, [0.2, 0.25, 0.4]),
                          ("hair", [0.3, 0.18, 0.08]), ("footL footR", [0.85, 0.85, 0.82])]),
        "parts": [{"name": "torso", "tinted": False}, {"name": "upperArmL", "tinted": False},
                  {"name": "upperArmR", "tinted": False}],
    },
    # Street thugs: broad, bald, a vest in the scene's colour over bare arms, a red headband.
    "brawler": {
        "base": "humanoid",
        "bulk": 1.14,
        "colors": colors([("upperArmL upperArmR", SKIN_DARK),
                          ("lowerArmL lowerArmR handL handR thumbL thumbR head nose", SKIN_DARK),
                          (LEGS, [0.18, 0.18, 0.2]), ("hair", [0.1, 0.08, 0.06])]),
        "parts": [{"name": "upperArmL", "tinted": False}, {"name": "upperArmR", "tinted": False},
                  {"name": "hair", "size": [0.2, 0.06, 0.22], "offset": [0, 0.22, -0.03]},
                  part("band", "head", [0, 0.165, 0], "sphere", [0.222, 0.05, 0.24], [0, 0, 0.01], [0.75, 0.1, 0.1])],
    },
    # Gunmen: a jacket in the scene's colour, dark glasses, a cap, a pistol in the right hand.
    "gunman": {
        "base": "humanoid",
        "colors": colors([(LEGS, [0.15, 0.15, 0.18]), ("handL handR thumbL thumbR", [0.12, 0.12, 0.12])]),
        "parts": [
            {"name": "eyeL", "size": [0.06, 0.035, 0.02]}, {"name": "eyeR", "size": [0.06, 0.035, 0.02]},
            part("cap", "head", [0, 0.2, 0], "box", [0.24, 0.08, 0.26], [0, 0.02, 0.0], [0.12, 0.12, 0.14]),
            part("peak", "cap", [0, 0, 0.13], "box", [0.22, 0.03, 0.12], [0, -0.02, 0.04], [0.12, 0.12, 0.14]),
            part("gun", "handR", [0, -0.06, 0.02], "box", [0.05, 0.3, 0.09], [0, -0.12, 0.02], [0.1, 0.1, 0.1]),
        ],
    },
    # Ray gunmen: the same men with a heavy glowing ray gun.
    "raygunman": {
        "base": "gunman",
        "colors": colors([("cap peak", [0.15, 0.35, 0.4])]),
        "parts": [
            part("gun", "handR", [0, -0.06, 0.02], "box", [0.08, 0.42, 0.12], [0, -0.16, 0.02], [0.2, 0.22, 0.25]),
            part("gunGlow", "gun", [0, -0.36, 0.02], "sphere", [0.09, 0.09, 0.09], [0, 0, 0], [0.3, 1, 1]),
        ],
    },
    # The giant: a hunched green brute, as broad as a doorway, with a small head sunk between
    # huge shoulders under a heavy brow, tusks, burning eyes, a belly, long arms ending in
    # great fists, iron plates on the shoulders and a loincloth under a studded belt.
    "giant": {
        "base": "humanoid",
        "bulk": 1.5,
        "colors": colors([("head nose lowerArmL lowerArmR handL handR thumbL thumbR upperArmL upperArmR",
                           [0.36, 0.52, 0.28]), (LEGS, [0.3, 0.22, 0.15]), ("footL footR", [0.36, 0.52, 0.28]),
                          ("hair", [0.1, 0.1, 0.08]), ("eyeL eyeR", [1.0, 0.75, 0.1]), ("mouth", [0.2, 0.08, 0.06])]),
        "parts": [
            {"name": "upperArmL", "tinted": False, "size": [0.16, 0.38, 0.16]},
            {"name": "upperArmR", "tinted": False, "size": [0.16, 0.38, 0.16]},
            {"name": "lowerArmL", "size": [0.15, 0.36, 0.15], "offset": [0, -0.15, 0]},
            {"name": "lowerArmR", "size": [0.15, 0.36, 0.15], "offset": [0, -0.15, 0]},
            {"name": "handL", "joint": [0, -0.32, 0], "size": [0.13, 0.15, 0.12]},
            {"name": "handR", "joint": [0, -0.32, 0], "size": [0.13, 0.15, 0.12]},
            {"name": "torso", "size": [0.48, 0.56, 0.3], "offset": [0, 0.26, -0.02]},
            {"name": "head", "joint": [0, 0.42, 0.1], "size": [0.19, 0.2, 0.21]},
            {"name": "hair", "size": [0.12, 0.05, 0.12], "offset": [0, 0.19, -0.04]},
            {"name": "eyeL", "joint": [-0.04, 0.13, 0.1], "size": [0.035, 0.02, 0.02]},
            {"name": "eyeR", "joint": [0.04, 0.13, 0.1], "size": [0.035, 0.02, 0.02]},
            {"name": "footL", "size": [0.14, 0.1, 0.26]}, {"name": "footR", "size": [0.14, 0.1, 0.26]},
            part("brow", "head", [0, 0.16, 0.1], "box", [0.17, 0.04, 0.05], [0, 0, 0], [0.28, 0.42, 0.22]),
            part("tuskL", "head", [-0.045, 0.05, 0.1], "box", [0.02, 0.06, 0.02], [0, 0.03, 0], [0.95, 0.92, 0.8]),
            part("tuskR", "head", [0.045, 0.05, 0.1], "box", [0.02, 0.06, 0.02], [0, 0.03, 0], [0.95, 0.92, 0.8]),
            part("belly", "hips", [0, 0.12, 0.05], "sphere", [0.36, 0.3, 0.26], [0, 0, 0], [0.34, 0.5, 0.27]),
            part("plateL", "upperArmL", [0, 0.02, 0], "sphere", [0.22, 0.12, 0.22], [0, 0.03, 0], [0.4, 0.4, 0.42]),
            part("plateR", "upperArmR", [0, 0.02, 0], "sphere", [0.22, 0.12, 0.22], [0, 0.03, 0], [0.4, 0.4, 0.42]),
            part("belt", "hips", [0, 0.0, 0], "box", [0.36, 0.07, 0.24], [0, 0, 0], [0.22, 0.16, 0.1]),
            part("loin", "belt", [0, -0.04, 0.1], "box", [0.18, 0.22, 0.03], [0, -0.1, 0.02], [0.45, 0.3, 0.18]),
        ],
    },
    # Passers-by: a shirt in the scene's colour, trousers, hair.
    "civilian": {
        "base": "humanoid",
        "colors": colors([(LEGS, [0.35, 0.3, 0.25]), ("hair", [0.35, 0.22, 0.1])]),
    },
    # Bus passengers: a long coat and a bag.
    "passenger": {
        "base": "humanoid",
        "colors": colors([(LEGS, [0.22, 0.2, 0.18]), ("hair", [0.55, 0.5, 0.45])]),
        "parts": [
            part("coat", "torso", [0, 0.0, 0], "capsule", [0.44, 0.76, 0.27], [0, 0.1, -0.005], [0.45, 0.35, 0.2]),
            part("bag", "handL", [0, -0.08, 0], "box", [0.08, 0.22, 0.3], [0, -0.1, 0], [0.3, 0.18, 0.1]),
        ],
    },
    # The parked cars that blows knock away: a body in the scene's colour, a cabin with glass,
    # wheels and lights. 1.2 m high, 1.8 m wide, 4 m long, as the props' colliders are.
    "car": {
        "clips": "car",
        "height": 1.2,
        "parts": [
            part("body", None, [0, 0.55, 0], "box", [1.8, 0.55, 4.0], [0, 0, 0], [0.7, 0.1, 0.1], tinted=True),
            part("cabin", "body", [0, 0.27, -0.2], "box", [1.6, 0.42, 2.1], [0, 0.19, 0], [0.7, 0.1, 0.1], tinted=True),
            part("glass", "cabin", [0, 0.19, 0], "box", [1.62, 0.3, 1.9], [0, 0, 0], [0.15, 0.2, 0.28]),
            part("bumperF", "body", [0, -0.2, 2.0], "box", [1.82, 0.2, 0.12], [0, 0, 0], [0.2, 0.2, 0.2]),
            part("bumperB", "body", [0, -0.2, -2.0], "box", [1.82, 0.2, 0.12], [0, 0, 0], [0.2, 0.2, 0.2]),
            part("lightL", "body", [-0.62, 0.05, 2.01], "box", [0.35, 0.14, 0.04], [0, 0, 0], [1, 0.95, 0.75]),
            part("lightR", "body", [0.62, 0.05, 2.01], "box", [0.35, 0.14, 0.04], [0, 0, 0], [1, 0.95, 0.75]),
            part("tailL", "body", [-0.65, 0.05, -2.01], "box", [0.3, 0.12, 0.04], [0, 0, 0], [0.8, 0.05, 0.05]),
            part("tailR", "body", [0.65, 0.05, -2.01], "box", [0.3, 0.12, 0.04], [0, 0, 0], [0.8, 0.05, 0.05]),
        ] + wheels("body", 0.82, -0.22, 1.3, CAR_WHEEL, 0.28),
    },
    "bus": bus(),
}


# ------------------------------------------------------------------ clips

def cycle(n, fn):
    """Keys at n even phases over one loop (the last equals the first)."""
    return [round(i / n, 4) for i in range(n + 1)], [fn(i / n) for i in range(n + 1)]


def sin(p, k=1.0, shift=0.0):
    return math.sin(2 * math.pi * (p * k + shift))


def keys_from(times, values):
    return [[t] + [round(x, 2) for x in v] for t, v in zip(times, values)]


def with_cape(joints):
    """The cape's lower lengths follow its top with a lag and a little more swing, so that it
    curves rather than sticking out like a board, unless a clip moves them itself."""
    if "cape" in joints and "cape2" not in joints:
        top = joints["cape"]
        joints["cape2"] = lambda p: (0.35 * top(p - 0.08)[0] - 0.3 * (top(p)[0] - top(p - 0.08)[0]), 0, 0)
        joints["cape3"] = lambda p: (0.25 * top(p - 0.16)[0] - 0.3 * (top(p)[0] - top(p - 0.16)[0]), 0, 0)
    return joints


def looped(n, joints, root=None, **extra):
    """A looping clip from functions of the phase: joints maps a name to p -> (x, y, z)."""
    joints = with_cape(joints)
    clip = {"loop": True}
    clip.update(extra)
    clip["joints"] = {name: keys_from(*cycle(n, fn)) for name, fn in joints.items()}
    if root:
        clip["root"] = keys_from(*cycle(n, root))
    return clip


def timed(joint_keys, root_keys=None):
    """A clip that plays once: joint_keys maps a name to [(phase, (x, y, z)), ...]."""
    if "cape" in joint_keys and "cape2" not in joint_keys:
        joint_keys["cape2"] = [(t, (0.4 * v[0], 0, 0)) for t, v in joint_keys["cape"]]
        joint_keys["cape3"] = [(t, (0.3 * v[0], 0, 0)) for t, v in joint_keys["cape"]]
    clip = {"loop": False, "joints": {n: [[t] + list(v) for t, v in ks] for n, ks in joint_keys.items()}}
    if root_keys:
        clip["root"] = [[t] + list(v) for t, v in root_keys]
    return clip


def arms_down(extra=0.0):
    return {"upperArmL": lambda p: (0, 0, -7 - extra), "upperArmR": lambda p: (0, 0, 7 + extra),
            "lowerArmL": lambda p: (-10, 0, 0), "lowerArmR": lambda p: (-10, 0, 0)}


def idle():
    j = {
        "torso": lambda p: (2 + 1.5 * sin(p), 0, 0),
        "head": lambda p: (-1 - 1.5 * sin(p), 3 * sin(p, 1, 0.2), 0),
        "upperArmL": lambda p: (2 * sin(p), 0, -7 - 2 * sin(p)),
        "upperArmR": lambda p: (2 * sin(p), 0, 7 + 2 * sin(p)),
        "lowerArmL": lambda p: (-12, 0, 0), "lowerArmR": lambda p: (-12, 0, 0),
        "upperLegL": lambda p: (0, 0, -2), "upperLegR": lambda p: (0, 0, 2),
        "cape": lambda p: (4 + 2 * sin(p), 0, 0),
    }
    return looped(8, j, root=lambda p: (0, 0.008 * sin(p), 0, 0, 0, 0))


def gait(stride, swing, knee, arm, elbow, lean, bob, cape, reverse=False):
    d = -1 if reverse else 1

    def leg(shift):
        return lambda p: (-swing * sin(p * d, 1, shift + 0.25) * 1.0, 0, 0)

    def shin(shift):
        # The knee bends while the leg swings forward, and stays nearly straight in support.
        return lambda p: (knee * max(0.0, sin(p * d, 1, shift)) + 8, 0, 0)

    j = {
        "upperLegL": leg(0.0), "upperLegR": leg(0.5),
        "lowerLegL": shin(0.0), "lowerLegR": shin(0.5),
        "footL": lambda p: (-10 * max(0.0, sin(p * d, 1, 0.75)), 0, 0),
        "footR": lambda p: (-10 * max(0.0, sin(p * d, 1, 0.25)), 0, 0),
        "upperArmL": lambda p: (arm * sin(p * d, 1, 0.25), 0, -8),
        "upperArmR": lambda p: (arm * sin(p * d, 1, 0.75), 0, 8),
        "lowerArmL": lambda p: (-elbow, 0, 0), "lowerArmR": lambda p: (-elbow, 0, 0),
        "torso": lambda p: (lean, 6 * sin(p * d, 1, 0.25), 0),
        "hips": lambda p: (0, -6 * sin(p * d, 1, 0.25), 0),
        "head": lambda p: (-lean * 0.6, 0, 0),
        # The cape lifts behind him with his pace, its lower lengths dropping back down so it
        # curves, and flutters at twice the stride.
        "cape": lambda p: (cape * 0.6 + 5 * sin(p, 2), 0, 0),
        "cape2": lambda p: (-cape * 0.25 + 7 * sin(p, 2, 0.15), 0, 0),
        "cape3": lambda p: (-cape * 0.12 + 9 * sin(p, 2, 0.3), 0, 0),
    }
    return looped(12, j, root=lambda p: (0, bob * abs(sin(p * d, 1)) - bob * 0.5, 0, 0, 0, 0), stride=stride)


def dance():
    j = {
        "hips": lambda p: (0, 0, 8 * sin(p, 2)),
        "torso": lambda p: (0, 15 * sin(p, 1), -10 * sin(p, 2)),
        "head": lambda p: (8 * sin(p, 4), 0, 6 * sin(p, 2)),
        "upperArmL": lambda p: (-30 - 60 * max(0.0, sin(p, 1)), 0, -50 - 30 * sin(p, 2)),
        "upperArmR": lambda p: (-30 - 60 * max(0.0, sin(p, 1, 0.5)), 0, 50 + 30 * sin(p, 2)),
        "lowerArmL": lambda p: (-60 - 30 * sin(p, 2), 0, 0),
        "lowerArmR": lambda p: (-60 + 30 * sin(p, 2), 0, 0),
        "upperLegL": lambda p: (-20 * max(0.0, sin(p, 2)), 0, -5),
        "upperLegR": lambda p: (-20 * max(0.0, sin(p, 2, 0.5)), 0, 5),
        "lowerLegL": lambda p: (35 * max(0.0, sin(p, 2)), 0, 0),
        "lowerLegR": lambda p: (35 * max(0.0, sin(p, 2, 0.5)), 0, 0),
        "cape": lambda p: (8 + 6 * sin(p, 2), 0, 0),
    }
    return looped(16, j, root=lambda p: (0, 0.04 * abs(sin(p, 2)), 0, 0, 12 * sin(p, 1), 0))


def fly():
    # Body level along the flight, the right fist ahead, the cape streaming out behind.
    j = {
        "upperArmR": lambda p: (-170, 0, 4), "lowerArmR": lambda p: (-5, 0, 0),
        "upperArmL": lambda p: (10 + 4 * sin(p), 0, -12), "lowerArmL": lambda p: (-15, 0, 0),
        "upperLegL": lambda p: (4 + 5 * sin(p), 0, -3), "upperLegR": lambda p: (4 - 5 * sin(p), 0, 3),
        "lowerLegL": lambda p: (12, 0, 0), "lowerLegR": lambda p: (18, 0, 0),
        "footL": lambda p: (30, 0, 0), "footR": lambda p: (30, 0, 0),
        "head": lambda p: (-60, 0, 0),
        "cape": lambda p: (-75 + 8 * sin(p, 3), 0, 0),
    }
    return looped(12, j, root=lambda p: (0, 0.9 + 0.05 * sin(p), 0, 78, 0, 3 * sin(p)))


def hover():
    # Hanging still in the air: upright, legs loose with one knee bent, arms a little out, a slow
    # bob, the cape hanging and stirring.
    j = {
        "torso": lambda p: (3 + 2 * sin(p), 0, 0), "head": lambda p: (-4, 0, 0),
        "upperArmL": lambda p: (-8 + 4 * sin(p), 0, -22 - 4 * sin(p)), "upperArmR": lambda p: (-8 + 4 * sin(p), 0, 22 + 4 * sin(p)),
        "lowerArmL": lambda p: (-25, 0, 0), "lowerArmR": lambda p: (-25, 0, 0),
        "upperLegL": lambda p: (-6 + 3 * sin(p), 0, -4), "upperLegR": lambda p: (-22 + 3 * sin(p), 0, 4),
        "lowerLegL": lambda p: (14, 0, 0), "lowerLegR": lambda p: (45, 0, 0),
        "footL": lambda p: (35, 0, 0), "footR": lambda p: (30, 0, 0),
        "cape": lambda p: (6 + 5 * sin(p), 0, 0), "cape2": lambda p: (4 + 4 * sin(p, 1, 0.2), 0, 0),
        "cape3": lambda p: (4 + 5 * sin(p, 1, 0.4), 0, 0),
    }
    return looped(8, j, root=lambda p: (0, 0.05 + 0.05 * sin(p), 0, 4, 0, 0))


def fly_climb():
    # Going straight up: the body upright and stretched, both fists overhead, the right ahead,
    # legs together with the toes pointed, the cape streaming down along the legs.
    j = {
        "upperArmR": lambda p: (-172, 0, 6), "lowerArmR": lambda p: (-4, 0, 0),
        "upperArmL": lambda p: (-160, 0, -10), "lowerArmL": lambda p: (-20, 0, 0),
        "head": lambda p: (-18, 0, 0), "torso": lambda p: (-4, 0, 0),
        "upperLegL": lambda p: (3 + 2 * sin(p), 0, -1), "upperLegR": lambda p: (6 - 2 * sin(p), 0, 1),
        "lowerLegL": lambda p: (6, 0, 0), "lowerLegR": lambda p: (14, 0, 0),
        "footL": lambda p: (45, 0, 0), "footR": lambda p: (45, 0, 0),
        "cape": lambda p: (8 + 4 * sin(p, 3), 0, 0), "cape2": lambda p: (-4 + 6 * sin(p, 3, 0.2), 0, 0),
        "cape3": lambda p: (-6 + 8 * sin(p, 3, 0.4), 0, 0),
    }
    return looped(12, j, root=lambda p: (0, 0.25 + 0.04 * sin(p), 0.1, -6, 0, 2 * sin(p)))


def fly_dive():
    # Head first down, both arms ahead of him, legs together behind, the cape whipping back.
    j = {
        "upperArmR": lambda p: (-170, 0, 8), "lowerArmR": lambda p: (-3, 0, 0),
        "upperArmL": lambda p: (-170, 0, -8), "lowerArmL": lambda p: (-3, 0, 0),
        "head": lambda p: (-55, 0, 0),
        "upperLegL": lambda p: (4 + 3 * sin(p), 0, -2), "upperLegR": lambda p: (4 - 3 * sin(p), 0, 2),
        "lowerLegL": lambda p: (10, 0, 0), "lowerLegR": lambda p: (16, 0, 0),
        "footL": lambda p: (40, 0, 0), "footR": lambda p: (40, 0, 0),
        "cape": lambda p: (-40 + 8 * sin(p, 4), 0, 0), "cape2": lambda p: (-12 + 8 * sin(p, 4, 0.2), 0, 0),
        "cape3": lambda p: (-8 + 10 * sin(p, 4, 0.4), 0, 0),
    }
    return looped(12, j, root=lambda p: (0, 1.45, -0.3, 118, 0, 3 * sin(p)))


def jump():
    j = {
        "upperLegL": lambda p: (-55, 0, -4), "upperLegR": lambda p: (-20, 0, 4),
        "lowerLegL": lambda p: (80, 0, 0), "lowerLegR": lambda p: (50, 0, 0),
        "upperArmL": lambda p: (-40 + 5 * sin(p), 0, -35), "upperArmR": lambda p: (-140 + 5 * sin(p), 0, 20),
        "lowerArmL": lambda p: (-30, 0, 0), "lowerArmR": lambda p: (-20, 0, 0),
        "torso": lambda p: (6, 0, 0), "cape": lambda p: (-30 + 10 * sin(p, 2), 0, 0),
    }
    return looped(8, j, root=lambda p: (0, 0.1, 0, 0, 0, 0))


def punch():
    return timed({
        "upperArmR": [(0, (0, 0, 8)), (0.2, (20, 0, 10)), (0.38, (-88, 0, 4)), (0.6, (-86, 0, 4)), (1, (0, 0, 8))],
        "lowerArmR": [(0, (-10, 0, 0)), (0.2, (-110, 0, 0)), (0.38, (-4, 0, 0)), (0.6, (-6, 0, 0)), (1, (-10, 0, 0))],
        "upperArmL": [(0, (0, 0, -8)), (0.3, (-45, 0, -10)), (0.8, (-40, 0, -10)), (1, (0, 0, -8))],
        "lowerArmL": [(0, (-10, 0, 0)), (0.3, (-110, 0, 0)), (0.8, (-100, 0, 0)), (1, (-10, 0, 0))],
        "torso": [(0, (0, 0, 0)), (0.2, (4, 20, 0)), (0.38, (8, -28, 0)), (0.7, (6, -20, 0)), (1, (0, 0, 0))],
        "upperLegL": [(0, (0, 0, 0)), (0.3, (-20, 0, 0)), (0.8, (-20, 0, 0)), (1, (0, 0, 0))],
        "lowerLegL": [(0, (5, 0, 0)), (0.3, (20, 0, 0)), (0.8, (20, 0, 0)), (1, (5, 0, 0))],
        "upperLegR": [(0, (0, 0, 0)), (0.3, (15, 0, 0)), (0.8, (15, 0, 0)), (1, (0, 0, 0))],
        "head": [(0, (0, 0, 0)), (0.38, (0, 20, 0)), (1, (0, 0, 0))],
    }, [(0, (0, 0, 0, 0, 0, 0)), (0.38, (0, -0.04, 0.08, 0, 0, 0)), (1, (0, 0, 0, 0, 0, 0))])


def kick():
    return timed({
        "upperLegR": [(0, (0, 0, 0)), (0.25, (-70, 0, 0)), (0.42, (-95, 0, 0)), (0.65, (-90, 0, 0)), (1, (0, 0, 0))],
        "lowerLegR": [(0, (5, 0, 0)), (0.25, (100, 0, 0)), (0.42, (5, 0, 0)), (0.65, (10, 0, 0)), (1, (5, 0, 0))],
        "footR": [(0, (0, 0, 0)), (0.42, (35, 0, 0)), (1, (0, 0, 0))],
        "lowerLegL": [(0, (5, 0, 0)), (0.3, (15, 0, 0)), (1, (5, 0, 0))],
        "torso": [(0, (0, 0, 0)), (0.42, (-18, 0, 0)), (0.65, (-15, 0, 0)), (1, (0, 0, 0))],
        "upperArmL": [(0, (0, 0, -8)), (0.42, (-30, 0, -50)), (1, (0, 0, -8))],
        "upperArmR": [(0, (0, 0, 8)), (0.42, (20, 0, 45)), (1, (0, 0, 8))],
        "lowerArmL": [(0, (-10, 0, 0)), (0.42, (-60, 0, 0)), (1, (-10, 0, 0))],
        "lowerArmR": [(0, (-10, 0, 0)), (0.42, (-40, 0, 0)), (1, (-10, 0, 0))],
        "cape": [(0, (5, 0, 0)), (0.42, (25, 0, 0)), (1, (5, 0, 0))],
    })


def throw():
    return timed({
        "upperArmR": [(0, (0, 0, 8)), (0.3, (-170, 0, 20)), (0.48, (-60, 0, 5)), (0.7, (-40, 0, 5)), (1, (0, 0, 8))],
        "lowerArmR": [(0, (-10, 0, 0)), (0.3, (-90, 0, 0)), (0.48, (-5, 0, 0)), (1, (-10, 0, 0))],
        "torso": [(0, (0, 0, 0)), (0.3, (-8, 25, 0)), (0.48, (14, -25, 0)), (1, (0, 0, 0))],
        "upperArmL": [(0, (0, 0, -8)), (0.3, (-60, 0, -20)), (0.48, (10, 0, -15)), (1, (0, 0, -8))],
        "upperLegL": [(0, (0, 0, 0)), (0.4, (-25, 0, 0)), (1, (0, 0, 0))],
        "lowerLegL": [(0, (5, 0, 0)), (0.4, (25, 0, 0)), (1, (5, 0, 0))],
    })


def magic():
    # Both palms thrust out and held while the power pours from them.
    return timed({
        "upperArmL": [(0, (0, 0, -8)), (0.15, (-30, 0, -40)), (0.3, (-88, 0, 8)), (0.85, (-88, 0, 8)), (1, (0, 0, -8))],
        "upperArmR": [(0, (0, 0, 8)), (0.15, (-30, 0, 40)), (0.3, (-88, 0, -8)), (0.85, (-88, 0, -8)), (1, (0, 0, 8))],
        "lowerArmL": [(0, (-10, 0, 0)), (0.15, (-90, 0, 0)), (0.3, (-5, 0, 0)), (0.85, (-5, 0, 0)), (1, (-10, 0, 0))],
        "lowerArmR": [(0, (-10, 0, 0)), (0.15, (-90, 0, 0)), (0.3, (-5, 0, 0)), (0.85, (-5, 0, 0)), (1, (-10, 0, 0))],
        "handL": [(0, (0, 0, 0)), (0.3, (-70, 0, 0)), (0.85, (-70, 0, 0)), (1, (0, 0, 0))],
        "handR": [(0, (0, 0, 0)), (0.3, (-70, 0, 0)), (0.85, (-70, 0, 0)), (1, (0, 0, 0))],
        "torso": [(0, (0, 0, 0)), (0.15, (10, 0, 0)), (0.3, (-8, 0, 0)), (0.85, (-8, 0, 0)), (1, (0, 0, 0))],
        "upperLegL": [(0, (0, 0, 0)), (0.3, (-25, 0, -6)), (0.85, (-25, 0, -6)), (1, (0, 0, 0))],
        "upperLegR": [(0, (0, 0, 0)), (0.3, (18, 0, 6)), (0.85, (18, 0, 6)), (1, (0, 0, 0))],
        "lowerLegL": [(0, (5, 0, 0)), (0.3, (30, 0, 0)), (0.85, (30, 0, 0)), (1, (5, 0, 0))],
        "cape": [(0, (5, 0, 0)), (0.3, (35, 0, 0)), (0.85, (30, 0, 0)), (1, (5, 0, 0))],
    }, [(0, (0, 0, 0, 0, 0, 0)), (0.3, (0, -0.06, 0, 0, 0, 0)), (0.85, (0, -0.06, 0, 0, 0, 0)), (1, (0, 0, 0, 0, 0, 0))])


def hit():
    return timed({
        "torso": [(0, (0, 0, 0)), (0.15, (-25, 10, 0)), (0.5, (-12, 5, 0)), (1, (0, 0, 0))],
        "head": [(0, (0, 0, 0)), (0.15, (-25, 0, 0)), (1, (0, 0, 0))],
        "upperArmL": [(0, (0, 0, -8)), (0.15, (-40, 0, -45)), (1, (0, 0, -8))],
        "upperArmR": [(0, (0, 0, 8)), (0.15, (-35, 0, 50)), (1, (0, 0, 8))],
        "lowerArmL": [(0, (-10, 0, 0)), (0.15, (-50, 0, 0)), (1, (-10, 0, 0))],
        "lowerArmR": [(0, (-10, 0, 0)), (0.15, (-50, 0, 0)), (1, (-10, 0, 0))],
        "upperLegL": [(0, (0, 0, 0)), (0.15, (-15, 0, 0)), (1, (0, 0, 0))],
        "lowerLegL": [(0, (5, 0, 0)), (0.15, (25, 0, 0)), (1, (5, 0, 0))],
        "cape": [(0, (5, 0, 0)), (0.15, (-20, 0, 0)), (1, (5, 0, 0))],
    }, [(0, (0, 0, 0, 0, 0, 0)), (0.15, (0, -0.03, -0.15, 0, 0, 0)), (1, (0, 0, 0, 0, 0, 0))])


def fall_down(backwards):
    """Struck, then down to the ground, pivoting at the feet, and lying still."""
    s = -1 if backwards else 1
    arms = (-120, 0, 0) if not backwards else (-150, 0, 0)
    return timed({
        "torso": [(0, (0, 0, 0)), (0.1, (-20 * s, 0, 0)), (0.4, (10 * s, 0, 0)), (0.5, (0, 0, 0)), (1, (0, 0, 0))],
        "head": [(0, (0, 0, 0)), (0.1, (-25 * s, 0, 0)), (0.45, (10 * s, 0, 8)), (0.55, (0, 20, 8)), (1, (0, 20, 8))],
        "upperArmL": [(0, (0, 0, -8)), (0.2, (arms[0] * 0.4, 0, -40)), (0.45, (arms[0], 0, -70)), (1, (arms[0], 0, -70))],
        "upperArmR": [(0, (0, 0, 8)), (0.2, (arms[0] * 0.3, 0, 45)), (0.45, (arms[0] * 0.8, 0, 60)), (1, (arms[0] * 0.8, 0, 60))],
        "lowerArmL": [(0, (-10, 0, 0)), (0.45, (-30, 0, 0)), (1, (-30, 0, 0))],
        "lowerArmR": [(0, (-10, 0, 0)), (0.45, (-45, 0, 0)), (1, (-45, 0, 0))],
        "upperLegL": [(0, (0, 0, 0)), (0.3, (-30, 0, -5)), (0.5, (-10, 0, -8)), (1, (-10, 0, -8))],
        "upperLegR": [(0, (0, 0, 0)), (0.3, (-10, 0, 5)), (0.5, (-25, 0, 10)), (1, (-25, 0, 10))],
        "lowerLegL": [(0, (5, 0, 0)), (0.3, (40, 0, 0)), (0.5, (15, 0, 0)), (1, (15, 0, 0))],
        "lowerLegR": [(0, (5, 0, 0)), (0.3, (20, 0, 0)), (0.5, (40, 0, 0)), (1, (40, 0, 0))],
        "cape": [(0, (5, 0, 0)), (0.45, (-60 * s, 0, 0)), (0.55, (-80, 0, 0)), (1, (-85, 0, 0))],
    }, [(0, (0, 0, 0, 0, 0, 0)), (0.1, (0, 0, -0.1 * s * -1, 0, 0, 0)), (0.3, (0, -0.05, 0, 40 * s, 0, 0)),
        (0.45, (0, 0.11, 0, 88 * s, 0, 0)), (0.52, (0, 0.16, 0, 84 * s, 0, 0)), (0.6, (0, 0.12, 0, 90 * s, 0, 0)),
        (1, (0, 0.12, 0, 90 * s, 0, 0))])


def land():
    # Down on one knee with a fist to the ground, the other arm out behind, then up again.
    return timed({
        "upperLegL": [(0, (-40, 0, -4)), (0.25, (-95, 0, -8)), (0.6, (-90, 0, -8)), (1, (0, 0, 0))],
        "upperLegR": [(0, (-30, 0, 4)), (0.25, (10, 0, 8)), (0.6, (10, 0, 8)), (1, (0, 0, 0))],
        "lowerLegL": [(0, (60, 0, 0)), (0.25, (105, 0, 0)), (0.6, (100, 0, 0)), (1, (5, 0, 0))],
        "lowerLegR": [(0, (50, 0, 0)), (0.25, (110, 0, 0)), (0.6, (105, 0, 0)), (1, (5, 0, 0))],
        "footR": [(0, (10, 0, 0)), (0.25, (40, 0, 0)), (0.6, (40, 0, 0)), (1, (0, 0, 0))],
        "torso": [(0, (10, 0, 0)), (0.25, (38, -10, 0)), (0.6, (34, -8, 0)), (1, (0, 0, 0))],
        "head": [(0, (0, 0, 0)), (0.25, (-30, 0, 0)), (0.6, (-28, 0, 0)), (1, (0, 0, 0))],
        "upperArmR": [(0, (-40, 0, 20)), (0.25, (-55, 0, 12)), (0.6, (-50, 0, 12)), (1, (0, 0, 8))],
        "lowerArmR": [(0, (-20, 0, 0)), (0.25, (-5, 0, 0)), (0.6, (-5, 0, 0)), (1, (-10, 0, 0))],
        "upperArmL": [(0, (-30, 0, -30)), (0.25, (40, 0, -55)), (0.6, (35, 0, -50)), (1, (0, 0, -8))],
        "lowerArmL": [(0, (-20, 0, 0)), (0.25, (-10, 0, 0)), (1, (-10, 0, 0))],
        # Draped over his back as he drops, its end falling behind him.
        "cape": [(0, (-20, 0, 0)), (0.25, (2, 0, 0)), (0.6, (2, 0, 0)), (1, (5, 0, 0))],
        "cape2": [(0, (-10, 0, 0)), (0.25, (32, 0, 0)), (0.6, (28, 0, 0)), (1, (3, 0, 0))],
        "cape3": [(0, (-5, 0, 0)), (0.25, (22, 0, 0)), (0.6, (20, 0, 0)), (1, (3, 0, 0))],
    }, [(0, (0, -0.15, 0, 0, 0, 0)), (0.25, (0, -0.5, 0, 0, 0, 0)), (0.6, (0, -0.48, 0, 0, 0, 0)), (1, (0, 0, 0, 0, 0, 0))])


def shoot():
    # Pistol held out at arm's length, a kick of recoil at each shot.
    j = {
        "upperArmR": lambda p: (-88 - 10 * max(0.0, sin(p, 1, 0.25)) ** 4, 0, -4),
        "lowerArmR": lambda p: (-4, 0, 0),
        "upperArmL": lambda p: (-70, 0, 20), "lowerArmL": lambda p: (-40, 0, 0),
        "torso": lambda p: (0, -15, 0), "head": lambda p: (0, 12, 0),
        "upperLegL": lambda p: (-12, 0, -4), "upperLegR": lambda p: (10, 0, 4),
        "lowerLegL": lambda p: (12, 0, 0),
    }
    return looped(8, j)


def turn():
    j = {
        "upperLegL": lambda p: (-15 * max(0.0, sin(p, 2)), 0, -3),
        "upperLegR": lambda p: (-15 * max(0.0, sin(p, 2, 0.5)), 0, 3),
        "lowerLegL": lambda p: (25 * max(0.0, sin(p, 2)), 0, 0),
        "lowerLegR": lambda p: (25 * max(0.0, sin(p, 2, 0.5)), 0, 0),
        "upperArmL": lambda p: (5 * sin(p, 2), 0, -8), "upperArmR": lambda p: (-5 * sin(p, 2), 0, 8),
        "lowerArmL": lambda p: (-15, 0, 0), "lowerArmR": lambda p: (-15, 0, 0),
    }
    return looped(8, j)


def clips():
    return {
        "aliases": {
            "GotHit": "Hit", "Hitimpact": "Hit", "Attack": "Punch",
            "TurnRight": "Run", "TurnLeft": "Run",
            **{"Attack%d" % i: "Magic" for i in range(1, 13)},
        },
        # Flight is one state; how he moves in it picks the pose.
        "moves": {"Fly": {"climb": "FlyClimb", "dive": "FlyDive", "hover": "Hover"}},
        "clips": {
            "Idle": idle(),
            "Walk": gait(stride=1.5, swing=26, knee=40, arm=22, elbow=15, lean=2, bob=0.03, cape=10),
            "WalkBack": gait(stride=1.2, swing=20, knee=35, arm=15, elbow=15, lean=-2, bob=0.025, cape=8, reverse=True),
            "Run": gait(stride=2.8, swing=48, knee=95, arm=50, elbow=80, lean=14, bob=0.07, cape=45),
            "Dance": dance(),
            "Jump": jump(),
            "Land": land(),
            "Fly": fly(),
            "Hover": hover(),
            "FlyClimb": fly_climb(),
            "FlyDive": fly_dive(),
            "Punch": punch(),
            "Kick": kick(),
            "Throw": throw(),
            "Magic": magic(),
            "Hit": hit(),
            "Death": fall_down(backwards=True),
            "Fall": fall_down(backwards=False),
            "Shoot": shoot(),
            "Turn": turn(),
        },
    }


def rolling(radius):
    """Vehicles have no animator: their one clip turns the wheels a full turn for each girth of
    ground covered, backwards when they back up."""
    turn = [[0, 0, 0, 0], [1, 360, 0, 0]]
    return {"clips": {"Idle": {"loop": True, "rolling": True, "stride": round(2 * math.pi * radius, 4),
                               "joints": {"wheel%d" % i: turn for i in range(4)}}}}


def write(path, data, compact_below=None):
    """Indented JSON; under the keys named in compact_below each entry stays on one line."""
    with open(path, "w") as f:
        if compact_below is None:
            json.dump(data, f, indent=1)
        else:
            f.write("{\n")
            tops = list(data.items())
            for i, (key, value) in enumerate(tops):
                f.write(" %s: " % json.dumps(key))
                if key in compact_below and isinstance(value, dict):
                    f.write("{\n")
                    items = list(value.items())
                    for k, (name, entry) in enumerate(items):
                        f.write("  %s: %s%s\n" % (json.dumps(name), json.dumps(entry, separators=(",", ":")),
                                                   "," if k + 1 < len(items) else ""))
                    f.write(" }")
                else:
                    f.write(json.dumps(value, separators=(", ", ": ")))
                f.write(",\n" if i + 1 < len(tops) else "\n")
            f.write("}")
        f.write("\n")
    print("wrote", os.path.relpath(path, ROOT))


def main():
    os.makedirs(os.path.join(CONTENT, "figures"), exist_ok=True)
    os.makedirs(os.path.join(CONTENT, "animators", "poses"), exist_ok=True)
    for name, fig in FIGURES.items():
        write(os.path.join(CONTENT, "figures", name + ".json"), fig)
    write(os.path.join(CONTENT, "animators", "poses", "humanoid.json"), clips(), compact_below={"clips"})
    write(os.path.join(CONTENT, "animators", "poses", "car.json"), rolling(CAR_WHEEL), compact_below={"clips"})
    write(os.path.join(CONTENT, "animators", "poses", "bus.json"), rolling(BUS_WHEEL), compact_below={"clips"})


if __name__ == "__main__":
    main()
