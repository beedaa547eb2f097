#!/usr/bin/env python3
"""Writes the ten level scenes, content/scenes/Level1.json to Level10.json.

Every level is built from the same pieces (ground, city blocks, hero, cameras, HUD, managers,
enemies) and differs in its size, countdown, enemy count and the extras it carries (gunmen,
the giant, civilians, props, a mission point, falling shells). Run it after changing a piece and commit both
this script and what it writes:

    python3 scripts/make_levels.py

Standard library only, and deterministic: the same script always writes the same files.
"""
import json
import os
import random
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "content")
LEVELS = 10

# Layers by name once the content folder names them, by number before that (same numbers).
LAYER_NUMBERS = {"Default": 0, "Ignore Raycast": 2, "Hero": 8, "Enemy": 9, "Ground": 10, "Props": 11}


def _layer_names():
    try:
        with open(os.path.join(CONTENT, "layers.json")) as f:
            j = json.load(f)
    except (OSError, ValueError):
        return set()
    if isinstance(j, dict) and "layers" in j:
        j = j["layers"]
    if isinstance(j, list):
        return {n for n in j if isinstance(n, str) and n}
    if isinstance(j, dict):
        return set(j.keys()) | {v for v in j.values() if isinstance(v, str)}
    return set()


KNOWN_LAYERS = _layer_names()


def layer(name):
    return name if name in KNOWN_LAYERS else LAYER_NUMBERS[name]


# ------------------------------------------------------------------ small builders

def obj(name, components=(), children=(), **placement):
    o = {"name": name}
    for key in ("tag", "layer", "active", "position", "rotation", "scale", "template"):
        if key in placement:
            o[key] = placement[key]
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def comp(kind, **settings):
    c = {"kind": kind}
    c.update(settings)
    return c


def call(target, method, cls=None, arg=None):
    b = {"target": target, "method": method}
    if cls:
        b["class"] = cls
    if arg is not None:
        b["arg"] = arg
    return b


def rect(ax, ay, w, h, ox=0, oy=0, stretch=False):
    r = comp("RectLayout", anchorX=ax, anchorY=ay, offsetX=ox, offsetY=oy, width=w, height=h)
    if stretch:
        r["stretch"] = True  # spans the whole screen: backdrops and dimmers
    return r


def face(text, w, h, icon, font):
    """The inside of a button: an icon with a small label under it (or beside it when wide)."""
    if not icon:
        return [], [comp("TextLabel", text=text, fontSize=font)]
    if w > h * 1.6:
        side = h * 0.58
        return [obj("Icon", [rect(0, 0.5, side, side, h * 0.55), comp("Image", sprite=icon)]),
                obj("Label", [rect(0.5, 0.5, w - h * 1.1, h * 0.8, h * 0.28), comp("TextLabel", text=text, fontSize=font)])], []
    kids = [obj("Icon", [rect(0.5, 0.5, h * 0.5, h * 0.5, 0, h * 0.12 if text else 0), comp("Image", sprite=icon)])]
    if text:
        kids.append(obj("Label", [rect(0.5, 0, w * 0.9, h * 0.3, 0, h * 0.2), comp("TextLabel", text=text, fontSize=20)]))
    return kids, []


def button(name, text, ax, ay, w, h, bindings, color=(0.15, 0.15, 0.2, 0.8), extra=(), active=True, font=30, icon=None,
           ox=0, oy=0):
    kids, label = face(text, w, h, icon, font)
    comps = [rect(ax, ay, w, h, ox, oy), comp("Image", color=list(color))] + label + [comp("Button", onClick=bindings)]
    comps.extend(extra)
    o = obj(name, comps, kids, active=active)
    return o


def hold_button(name, text, ax, ay, w, h, down, up, extra=(), active=True, icon=None, ox=0, oy=0):
    """A button that acts while it is held (pointer down and up)."""
    kids, label = face(text, w, h, icon, 30)
    comps = [rect(ax, ay, w, h, ox, oy), comp("Image", color=[0.15, 0.3, 0.5, 0.8])] + label + [
        comp("PointerEvents", onPointerDown=down, onPointerUp=up)]
    comps.extend(extra)
    return obj(name, comps, kids, active=active)


# ------------------------------------------------------------------ the city

STREET = 22.0      # distance between street centre lines
BLOCK = 12.0       # side of a city block


# Each district has its own ground and stone.
GROUND_COLORS = [[0.32, 0.36, 0.3, 1], [0.36, 0.34, 0.3, 1], [0.3, 0.32, 0.36, 1], [0.38, 0.33, 0.28, 1],
                 [0.28, 0.34, 0.3, 1]]
BLOCK_TINTS = [[0, 0, 0.05], [0.06, 0.03, 0], [-0.03, 0, 0.06], [0.08, 0.04, 0.02], [0.02, 0.05, 0.02]]


def ground(half, district, craters=False):
    size = [2 * half, 1, 2 * half]
    comps = [
        comp("Collider", shape="Box", size=size, center=[0, -0.5, 0]),
        comp("Renderer", mesh="Box", size=size, offset=[0, -0.5, 0],
             color=GROUND_COLORS[district % len(GROUND_COLORS)]),
    ]
    if craters:
        comps.append(comp("TerrainDeformer"))
    # "Floor": flight's descent stops above it.
    return obj("Ground", comps, tag="Floor", layer=layer("Ground"))


def spinner_ally(half):
    """A friend on a low roof at the end of the avenue who throws a Spinner down it every few
    seconds: whoever stands in the avenue ahead of him falls."""
    return obj("Ally", [
        comp("Collider", shape="Box", size=[4, 3, 4], center=[0, 1.5, 0]),
        comp("Renderer", mesh="Box", size=[4, 3, 4], offset=[0, 1.5, 0], color=[0.45, 0.42, 0.4, 1]),
    ], [
        obj("Thrower", [
            comp("Renderer", mesh="Capsule", size=[0.8, 1.8, 0.8], offset=[0, 0.9, 0], color=[0.2, 0.7, 0.4, 1],
                 figure="human"),
            comp("Animator", controller="thrower"),
            comp("SpinnerThrow", spinner="Spinner", shootSpeed=900, Captain="./Hand", anim="."),
        ], [obj("Hand", position=[0, 1.4, 0.8], rotation=[4, 0, 0])], position=[0, 3, 0]),
    ], position=[0, 0, -(half - 6)])


def bombardment():
    """Shells keep falling on a crossing a few streets from the start."""
    return obj("Bombardment", [comp("Bombardment", shell="Bomb", width=18, depth=18, rate=1.2)],
               position=[STREET, 40, 2 * STREET])


def city_edge(half):
    """Walls around the ground, so that nobody runs (or flies) off the edge of the world. They
    stand taller than they look: flight climbs high."""
    walls = []
    for name, pos, size in (("North", [0, 0, half + 1], [2 * half + 4, 0, 2]),
                            ("South", [0, 0, -half - 1], [2 * half + 4, 0, 2]),
                            ("East", [half + 1, 0, 0], [2, 0, 2 * half + 4]),
                            ("West", [-half - 1, 0, 0], [2, 0, 2 * half + 4])):
        seen = [size[0], 10, size[2]]
        solid = [size[0], 120, size[2]]
        walls.append(obj(name, [
            comp("Collider", shape="Box", size=solid, center=[0, 60, 0]),
            comp("Renderer", mesh="Box", size=seen, offset=[0, 5, 0], color=[0.4, 0.36, 0.33, 1]),
        ], position=pos))
    return obj("Edge", children=walls)


def city_blocks(half, rng, plaza, district):
    """Blocks stand between the streets; the streets run along multiples of STREET. None stands
    on the open square around the hero's start."""
    blocks = []
    n = int((half - BLOCK) // STREET)
    for i in range(-n, n):
        for j in range(-n, n):
            cx = (i + 0.5) * STREET
            cz = (j + 0.5) * STREET
            if abs(cx) > half - BLOCK / 2 or abs(cz) > half - BLOCK / 2:
                continue
            # The block's nearest corner to the centre.
            near = (max(abs(cx) - BLOCK / 2, 0) ** 2 + max(abs(cz) - BLOCK / 2, 0) ** 2) ** 0.5
            if near < plaza:
                continue
            h = float(rng.choice([6, 8, 10, 14, 18, 24]))
            shade = rng.choice([0.45, 0.52, 0.6, 0.68])
            size = [BLOCK, h, BLOCK]
            blocks.append(obj("Block_%d_%d" % (i, j), [
                comp("Collider", shape="Box", size=size, center=[0, h / 2, 0]),
                comp("Renderer", mesh="Box", size=size, offset=[0, h / 2, 0],
                     color=[round(shade + t, 2) for t in BLOCK_TINTS[district % len(BLOCK_TINTS)]] + [1]),
            ], tag="Floor", position=[cx, 0, cz]))  # a roof to come down on
    return obj("City", children=blocks)


PAVEMENT = 1.8  # round every block, as the renderer lays it


def with_pavements(city):
    """The city and what stands on its pavements: a lamp at each corner of a block, its arm over
    the road, and trees along the sides (four in five places get one). Each is a thin solid that
    bodies bump into and the navigation mesh keeps clear of; rays (the camera's, lock-on,
    gunfire) pass them by. Chosen per block from its own seed, so the level's other random
    choices stay as they were."""
    things = []
    for block in city.get("children", []):
        cx, _, cz = block["position"]
        edge = BLOCK / 2 + PAVEMENT
        pick = random.Random("%s %s" % (cx, cz))
        for k, (sx, sz) in enumerate(((-1, -1), (-1, 1), (1, -1), (1, 1))):
            things.append(obj("%s_Lamp%d" % (block["name"], k + 1), [
                comp("Collider", shape="Box", size=[0.25, 5.2, 0.25], center=[0, 2.6, 0]),
                comp("Renderer", mesh="Lamp", size=[0.25, 5.2, 0.25], offset=[0, 2.6, 0], color=[0.2, 0.22, 0.24, 1]),
            ], layer=layer("Ignore Raycast"), position=[round(cx + sx * (edge - 0.5), 2), 0, round(cz + sz * (edge - 0.5), 2)],
                rotation=[0, 90 * sx, 0]))
        spots = []
        for s in (-1, 1):
            for t in (-0.22, 0.22):
                spots += [(s * (edge - 0.7), t * 2 * edge), (t * 2 * edge, s * (edge - 0.7))]
        for k, (dx, dz) in enumerate(spots):
            if pick.random() < 0.8:
                things.append(obj("%s_Tree%d" % (block["name"], k + 1), [
                    comp("Collider", shape="Box", size=[0.4, 2.6, 0.4], center=[0, 1.3, 0]),
                    comp("Renderer", mesh="Tree", size=[0.4, 2.6, 0.4], offset=[0, 1.3, 0], color=[0.36, 0.25, 0.16, 1]),
                ], layer=layer("Ignore Raycast"), position=[round(cx + dx, 2), 0, round(cz + dz, 2)]))
    return [city] + ([obj("Pavements", children=things)] if things else [])


def street_points(half, rng, count, min_dist, plaza=0):
    """Points on the streets or the square (never inside a block), away from the hero's start at
    the origin."""
    lines = [k * STREET for k in range(-int(half // STREET), int(half // STREET) + 1) if abs(k * STREET) < half - 3]
    points = []
    tries = 0
    while len(points) < count and tries < 10000:
        tries += 1
        along = rng.uniform(-(half - 4), half - 4)
        line = rng.choice(lines)
        x, z = (line, along) if rng.random() < 0.5 else (along, line)
        if plaza > min_dist + 4 and rng.random() < 0.7:
            # Out on the open square.
            x, z = rng.uniform(-plaza + 3, plaza - 3), rng.uniform(-plaza + 3, plaza - 3)
            if (x * x + z * z) ** 0.5 > plaza - 3:
                continue
        if (x * x + z * z) ** 0.5 < min_dist:
            continue
        if any((x - px) ** 2 + (z - pz) ** 2 < 9 for px, pz in points):
            continue
        points.append((round(x, 1), round(z, 1)))
    return points


# ------------------------------------------------------------------ the hero

# The magic attacks' effect objects: colour, and how long the ones that switch themselves off
# last (the hero switches off 10, 12, 13 and 15 itself; 3, 5, 6, 9 and 11 only guard attacks).
EFFECTS = {1: ([1, 0.4, 0.1, 1], 2), 2: ([0.3, 0.6, 1, 1], 2), 3: ([1, 1, 1, 1], None), 4: ([0.8, 0.2, 1, 1], 2.5),
           5: ([1, 1, 1, 1], None), 6: ([1, 1, 1, 1], None), 7: ([0.2, 1, 0.6, 1], 1.5), 8: ([1, 0.9, 0.2, 1], 2),
           9: ([1, 1, 1, 1], None), 10: ([1, 0.2, 0.2, 1], None), 11: ([1, 1, 1, 1], None),
           12: ([0.5, 0.9, 1, 1], None), 13: ([0.9, 0.5, 0.1, 1], None), 14: ([0.6, 0.3, 1, 1], 2),
           15: ([0.2, 0.9, 0.9, 1], None)}
# The four sets of the magic chooser, three attacks each: every one of the twelve can be chosen.
MAGIC_SETS = ((1, 2, 3), (4, 5, 6), (7, 8, 9), (10, 11, 12))
MAGIC_NAMES = {1: "Fire", 2: "Frost", 3: "Storm", 4: "Void", 5: "Sun", 6: "Nova", 7: "Quake", 8: "Bolt",
               9: "Tide", 10: "Blaze", 11: "Flare", 12: "Gale"}
# How far each effect that an attack switches on reaches, metres round its centre; the others
# only guard attacks and strike nobody.
EFFECT_REACH = {1: 4.5, 2: 4.5, 4: 5, 7: 4.5, 8: 5, 10: 5, 12: 5, 13: 6, 14: 5, 15: 6}


def magic_effects():
    """The effects stand ahead of the hero; while one is on, every enemy within its reach dies
    by magic. They take no part in rays (lock-on, gunfire, the camera's view)."""
    effects = []
    for n, (color, lasts) in EFFECTS.items():
        comps = [comp("ParticleEffect", playOnAwake=True, duration=lasts or 3, loop=lasts is None, color=color),
                 comp("Light", color=color, intensity=2, range=8)]
        if lasts:
            comps.append(comp("SelfDeactivate", seconds=lasts))
        if n in EFFECT_REACH:
            # The reach meets the characters inside it as contacts: it strikes them, pushing none.
            comps += [comp("Collider", shape="Sphere", radius=EFFECT_REACH[n], isTrigger=True,
                           contactWithCharacters=True), comp("MagicStrike")]
        # Each effect also tells the log what it touches.
        comps.append(comp("MagicDetect"))
        effects.append(obj("Effect%d" % n, comps, active=False, layer=layer("Ignore Raycast"), position=[0, 1, 2.5]))
    return obj("Magic", [comp("EffectsCollection")], children=effects)


def hero():
    model = obj("Model", [comp("Renderer", mesh="Capsule", size=[0.8, 1.8, 0.8], offset=[0, 0.9, 0],
                               color=[0.85, 0.15, 0.15, 1], figure="hero")])
    # The blows' hit volumes stand just in front of the hero and are off until the punch and kick
    # animations switch them on. They reach a little beyond the distance from which an enemy
    # strikes, so a hero who hits first wins the exchange.
    punch = obj("PunchVolume", [comp("Collider", enabled=False, shape="Sphere", radius=0.7, isTrigger=True)],
                tag="Punch", position=[0, 1.2, 1.0])
    kick = obj("KickVolume", [comp("Collider", enabled=False, shape="Sphere", radius=0.75, isTrigger=True)],
               tag="Kick", position=[0, 0.6, 1.1])
    # In a rage each blow lands heavy as well: these stand beside the ordinary volumes and are
    # switched with them (the giant takes the heavy blow on top, passers-by are knocked down).
    heavy_punch = obj("HeavyPunchVolume", [comp("Collider", enabled=False, shape="Sphere", radius=0.7,
                                                isTrigger=True)], tag="HPunch", position=[0, 1.2, 1.0])
    heavy_kick = obj("HeavyKickVolume", [comp("Collider", enabled=False, shape="Sphere", radius=0.75,
                                              isTrigger=True)], tag="HKick", position=[0, 0.6, 1.1])
    # Launch points far enough apart that the three Spinners of a throw do not touch each other.
    shooters = [obj("SpinnerShooter%d" % (i + 1), position=[x, 1.4, 1.0]) for i, x in enumerate((-0.7, 0, 0.7))]
    ray = obj("RayCaster", position=[0, 1.2, 0.6])
    landing = obj("GroundBreak", [comp("ParticleEffect", duration=1, color=[0.5, 0.45, 0.4, 1])], active=False)
    dust = [obj("Dust%d" % i, [comp("ParticleEffect", duration=0.6, color=[0.7, 0.65, 0.55, 1])],
                position=[0, 0.1, 0]) for i in (1, 2, 3)]
    # The camera follows the hero from behind and a little to his right, and the player can turn
    # it round him; the close-up camera waits, switched off, for a lock-on.
    main_cam = obj("MainCamera", [comp("Camera", depth=0, fieldOfView=60), comp("PostProcessProfile"),
                                  comp("FollowCamera", distance=6.5, height=1.8, side=0.9, pitch=14)],
                   position=[0.9, 3.4, -6.3], rotation=[14, 0, 0])
    # Over the shoulder, along the throw.
    close_up = obj("CameraX", [comp("Camera", enabled=False, depth=1, fieldOfView=45)],
                   position=[1.2, 2.2, -2.5], rotation=[12, -6, 0])
    return obj("Hero", [
        comp("CharacterController", radius=0.4, height=1.8, center=[0, 0.9, 0]),
        comp("Animator", controller="hero", applyRootMotion=True),
        comp("MinimapMarker", color=[0.2, 0.6, 1, 1]),
        comp("PlayerScript",
             groundBreak="./GroundBreak", jumpSpeed=100, startingHealth=100, amount=5,
             healthSlider="/Canvas/HealthBar", youLose="/Canvas/LosePanel", Controls="/Canvas/Controls",
             par1="./Dust1", par2="./Dust2", par3="./Dust3",
             punch="./PunchVolume", kick="./KickVolume",
             punchButton="/Canvas/Controls/PunchButton", kickButton="/Canvas/Controls/KickButton",
             idleTime=1, cc=".", flyingButton="/Canvas/Controls/FlyButton",
             spinner="Spinner", spinner2="Spinner", spinner3="Spinner",
             spinnerShooter="./SpinnerShooter1", spinnerShooter2="./SpinnerShooter2",
             spinnerShooter3="./SpinnerShooter3", shootSpeed=1500, rayheight=5, rayCaster="./RayCaster",
             playerCam="./CameraX", mainCam="./MainCamera", spinnerNumber=15,
             spinnerText="/Canvas/Controls/SpinnerButton/Count",
             **{"Effect%d" % n: "./Magic/Effect%d" % n for n in EFFECTS},
             **{"EffectBtn%d" % (i + 1): "/Canvas/Controls/Magic/Set%d" % (i + 1) for i in range(4)},
             EffectPanel="/Canvas/Controls/MagicPanel", rageSlider="/Canvas/RageBar"),
        comp("RageMeter", rageSlider="/Canvas/RageBar", rageButton="/Canvas/Controls/RageButton",
             heavyPunch="./HeavyPunchVolume", heavyKick="./HeavyKickVolume", perBlow=20, duration=8),
        comp("FallenBody"),
    ], [model, punch, kick, heavy_punch, heavy_kick] + shooters + [ray, landing] + dust +
        [main_cam, close_up, magic_effects(), free_camera()],
        tag="Player", layer=layer("Hero"), position=[0, 0, 0])


def human():
    """The human form, the player's character in the level played on foot: no Spinners, magic or
    flight, only fists, feet and a jump. Its blows land heavy ("HPunch", "HKick"), so an enemy
    takes a few of them. It rides a character controller with a kinematic body: the jump's push
    goes to the controller, and its contacts with the ground tell it when it has landed. It keeps
    the name Hero, so the enemies, cameras and panels of the level find it where they find him."""
    model = obj("Model", [comp("Renderer", mesh="Capsule", size=[0.8, 1.8, 0.8], offset=[0, 0.9, 0],
                               color=[0.3, 0.45, 0.8, 1], figure="human")])
    punch = obj("PunchVolume", [comp("Collider", enabled=False, shape="Sphere", radius=0.7, isTrigger=True)],
                tag="HPunch", position=[0, 1.2, 1.0])
    kick = obj("KickVolume", [comp("Collider", enabled=False, shape="Sphere", radius=0.75, isTrigger=True)],
               tag="HKick", position=[0, 0.6, 1.1])
    dust = [obj("Dust%d" % i, [comp("ParticleEffect", duration=0.6, color=[0.7, 0.65, 0.55, 1])],
                position=[0, 0.1, 0]) for i in (1, 2, 3)]
    main_cam = obj("MainCamera", [comp("Camera", depth=0, fieldOfView=60), comp("PostProcessProfile"),
                                  comp("FollowCamera", distance=6.5, height=1.8, side=0.9, pitch=14)],
                   position=[0.9, 3.4, -6.3], rotation=[14, 0, 0])
    return obj("Hero", [
        comp("CharacterController", radius=0.4, height=1.8, center=[0, 0.9, 0]),
        comp("RigidBody", mass=1, isKinematic=True, freezeRotation=True),
        comp("Animator", controller="human", applyRootMotion=True),
        comp("MinimapMarker", color=[0.2, 0.6, 1, 1]),
        comp("HumanScript", jumpSpeed=325, startingHealth=100, amount=5, healthSlider="/Canvas/HealthBar",
             youLose="/Canvas/LosePanel", Controls="/Canvas/Controls", par1="./Dust1", par2="./Dust2",
             par3="./Dust3", punch="./PunchVolume", kick="./KickVolume"),
    ], [model, punch, kick] + dust + [main_cam, free_camera()], tag="Player", layer=layer("Hero"),
        position=[0, 0, 0])


def human_controls():
    me = "/Hero"
    return obj("Controls", children=[
        hud_button("PunchButton", "Punch", 0, 0, [call(me, "Punch", "HumanScript")], "punch",
                   color=(0.75, 0.2, 0.15, 0.85)),
        hud_button("KickButton", "Kick", 1, 0, [call(me, "Kick", "HumanScript")], "kick",
                   color=(0.85, 0.45, 0.1, 0.85)),
        hud_button("JumpButton", "Jump", 0, 1, [call(me, "Jump", "HumanScript")], "jump",
                   color=(0.15, 0.5, 0.3, 0.85)),
    ])


# ------------------------------------------------------------------ enemies

def enemy(name, pos, kind="brawler", heavy_hit=10, extra=()):
    """An enemy fighter. It waits at its post until the hero comes within its detection volume,
    then runs at him and punches (a gunman stops short and shoots), and stands for one
    "Surrender" marker until it dies. Its run needs the hero on his feet: enemies wait below a
    flying hero. A dead enemy's body stays where it fell, which is why ordinary enemies are not
    steered by a navigation agent (nothing stops an agent at an ordinary enemy's death)."""
    gunman = kind in ("gunman", "raygunman")
    raygun = kind == "raygunman"
    color = [0.25, 0.25, 0.3, 1] if not gunman else [0.35, 0.3, 0.15, 1] if not raygun else [0.2, 0.3, 0.4, 1]
    children = [
        obj("Model", [comp("Renderer", mesh="Capsule", size=[0.8, 1.8, 0.8], offset=[0, 0.9, 0], color=color,
                           figure="raygunman" if raygun else "gunman" if gunman else "brawler")]),
        # The marker counts him while he stands; it also carries what the hero locks on to and
        # what starts the slow motion as a Spinner comes at him, so both end with his death.
        obj("Surrender", tag="Surrender", children=[
            obj("LockOn", [comp("Collider", shape="Sphere", radius=0.9, center=[0, 1.1, 0], isTrigger=True),
                           comp("SpinnerDetection", mainCam="/Hero/MainCamera", enemy="../..")], tag="Target"),
        ]),
        # The Spinner kill is watched from in front and to the side, facing him.
        obj("DeathCam", [comp("Camera", depth=2, fieldOfView=50)], active=False,
            position=[2.6, 2.2, 3.2], rotation=[13.6, 219.1, 0]),
        obj("PunchVolume", [comp("Collider", enabled=False, shape="Sphere", radius=0.5, isTrigger=True)],
            tag="EPunch", position=[0, 1.2, 0.8]),
    ]
    script = dict(target="/Hero", character="/Hero", Surrender="./Surrender", Camerax="./DeathCam",
                  MainCam="/Hero/MainCamera", Punch="./PunchVolume", forceImpact=100, playerHit=heavy_hit)
    detection = comp("DetectPlayer", anim="..", enemy="..", enemyScript="..", captain="/Hero", cc="/Hero",
                     distancemin=1.6, speed=4)
    if gunman:
        children += [
            obj("Muzzle", [comp("Light", enabled=False, color=[1, 0.8, 0.4, 1], intensity=2, range=4),
                           comp("ParticleEffect", duration=0.15, color=[1, 0.8, 0.3, 1])],
                position=[0, 1.4, 0.6]),
        ]
        script.update(bullet="EnemyBullet", bulletShooter="./Muzzle", shootSpeed=600,
                      gunLight="./Muzzle", gunParticles="./Muzzle")
        detection = comp("EnemyShoot", anim="..", enemy="..", enemyScript="..", captain="/Hero", cc="/Hero",
                         distancemin=10, speed=3, mainCam="/Hero/MainCamera")
    if raygun:
        # The ray gun hits at once along its barrel. Its own animation fires it (and swings the
        # butt through the punch volume at close quarters), and it is carried under the enemy's
        # "Surrender" marker, so it falls silent the moment he falls.
        del script["bullet"]
        gun = obj("Gun", [comp("Animator", controller="raygun"), comp("Light", enabled=False, color=[0.4, 0.8, 1, 1],
                                                                     intensity=2, range=5),
                          comp("LineRenderer", enabled=False, width=0.05, color=[0.4, 0.9, 1, 1]),
                          comp("GunShoot", damagePerShot=3, range=40),
                          comp("AnimationEvents", Punch="../../PunchVolume")], position=[0, 1.4, 0.5])
        children[1]["children"].append(gun)
        detection = comp("EnemyShoot", anim="../Surrender/Gun", enemy="..", enemyScript="..", captain="/Hero",
                         cc="/Hero", distancemin=14, speed=3, mainCam="/Hero/MainCamera")
    # Rays (the hero's lock-on, the camera's view) pass through the range he watches.
    children.append(obj("Detection", [comp("Collider", shape="Sphere", radius=16 if gunman else 11, isTrigger=True),
                                      detection], layer=layer("Ignore Raycast")))
    return obj(name, [
        comp("CharacterController", radius=0.4, height=1.8, center=[0, 0.9, 0]),
        # Light enough that a blow's knock-back throws him a metre or two.
        comp("RigidBody", mass=0.5, freezeRotation=True, isKinematic=True),
        comp("Animator", controller="gunman" if gunman else "enemy"),
        comp("MinimapMarker", color=[1, 0.2, 0.2, 1]),
        comp("EnemyScript", **script),
        comp("FallenBody"),
    ] + list(extra), children, tag="Enemy", layer=layer("Enemy"), position=[pos[0], 0, pos[1]], rotation=[0, 180, 0])


def giant(pos):
    """The giant hunts the hero along the navigation mesh from the start and takes every blow as
    lost health; its death stops its agent."""
    children = [
        obj("Model", [comp("Renderer", mesh="Capsule", size=[2.4, 6, 2.4], offset=[0, 3, 0],
                           color=[0.3, 0.45, 0.25, 1], figure="giant")]),
        obj("Surrender", tag="Surrender"),
        obj("PunchVolume", [comp("Collider", enabled=False, shape="Sphere", radius=1.4, isTrigger=True)],
            tag="EPunch", position=[0, 2.5, 2]),
        obj("Detection", [comp("Collider", shape="Sphere", radius=4, isTrigger=True),
                          comp("DiraDetectScript", enemy="..", distancemin=3.5)], layer=layer("Ignore Raycast")),
    ]
    return obj("Giant", [
        comp("CharacterController", radius=1.2, height=6, center=[0, 3, 0]),
        comp("RigidBody", mass=1, freezeRotation=True, isKinematic=True),
        comp("Animator", controller="giant"),
        comp("NavAgent", speed=2, stoppingDistance=3, radius=1.2, height=6, angularSpeed=120),
        comp("NavFollow"),
        comp("MinimapMarker", color=[1, 0.5, 0, 1]),
        comp("DiraEnemyScript", target="/Hero", character="/Hero", Surrender="./Surrender", Punch="./PunchVolume",
             forceImpact=100, playerHit=10),
        comp("FallenBody"),
    ], children, tag="Enemy", layer=layer("Enemy"), position=[pos[0], 0, pos[1]], rotation=[0, 180, 0])


# ------------------------------------------------------------------ a mission

def mission(last=False):
    """A mission point on the avenue ahead of the hero: walking into it cuts to the squad that
    holds a hostage, then wakes the squad. The hostage goes free once nobody is left standing
    anywhere in the level, which also wins it."""
    squad_at = 2 * STREET
    squad = [enemy("Squad%d" % (i + 1), (x, squad_at + dz)) for i, (x, dz) in enumerate(((-2.5, 0), (2.5, 0), (0, 3)))]
    return obj("Mission", children=[
        obj("MissionPoint", [
            comp("Collider", shape="Box", size=[4, 3, 4], center=[0, 1.5, 0], isTrigger=True),
            comp("Renderer", mesh="Box", size=[4, 0.05, 4], offset=[0, 0.03, 0], color=[1, 0.85, 0.1, 0.6]),
            comp("MinimapMarker", color=[1, 0.85, 0.1, 1]),
            # The last mission of the game is the last kind of mission point: its cut-away
            # banner goes when the squad wakes.
            comp("LastMissionScript" if last else "MissionPointScript", mainCam="/Hero/MainCamera",
                 npcCam="/Mission/SquadCam",
                 enemies=["/Mission/Squad"], Image="/Canvas/MissionImage", enemyCount=3,
                 youWin="/Canvas/MissionDone", Civi="/Mission/Hostage", Civi2="/Mission/Freed",
                 Capsule="/Mission/Beacon"),
        ], position=[0, 0, 10]),
        obj("SquadCam", [comp("Camera", depth=3, fieldOfView=50)], active=False,
            position=[0, 6, squad_at - 12], rotation=[20, 0, 0]),
        obj("Squad", children=squad, active=False),
        obj("Hostage", [comp("Renderer", mesh="Capsule", size=[0.7, 1.7, 0.7], offset=[0, 0.85, 0],
                             color=[0.9, 0.8, 0.3, 1], figure="civilian"),
                        comp("MinimapMarker", color=[1, 1, 0.3, 1])], position=[0, 0, squad_at + 6]),
        obj("Freed", [comp("Renderer", mesh="Sphere", size=[1, 1, 1], offset=[0, 2.5, 0], color=[0.3, 1, 0.4, 1])],
            active=False, position=[0, 0, squad_at + 6]),
        obj("Beacon", [comp("Light", color=[0.3, 1, 0.4, 1], intensity=3, range=15)], active=False,
            position=[0, 4, squad_at + 6]),
    ])


# ------------------------------------------------------------------ screen

# The HUD keeps to the corners of the screen: each group is anchored to its corner with offsets
# in reference pixels, so on any screen shape the groups move apart and never onto each other.
COL = (-90, -244, -398)   # the right-hand button columns, from the screen's right edge
ROW = (85, 225, 365)      # their rows, from the bottom of the safe area
HUD_BUTTON = (140, 110)


def hud_button(name, text, col, row, bindings, icon, **kw):
    return button(name, text, 1, 0, HUD_BUTTON[0], HUD_BUTTON[1], bindings, ox=COL[col], oy=ROW[row], icon=icon,
                  color=kw.pop("color", (0.12, 0.14, 0.2, 0.78)), **kw)


def card(w, h, color=(0.1, 0.11, 0.16, 0.96)):
    return obj("Card", [rect(0.5, 0.5, w, h), comp("Image", sprite="panel", color=list(color))])


def dimmer(alpha=0.55):
    return [rect(0.5, 0.5, 1280, 720, stretch=True), comp("Image", color=[0, 0, 0, alpha])]


def task_panel(task):
    """What the level asks, shown as it starts; its button closes it."""
    # Above the thumbs' reach and clear of every HUD group, so play can go on while it shows.
    return obj("TaskPanel", [rect(0.5, 1, 560, 170, -100, -320), comp("Image", sprite="panel", color=[0.05, 0.08, 0.15, 0.9])], [
        obj("Heading", [rect(0.5, 0.5, 520, 36, 0, 55), comp("TextLabel", text="Your task", fontSize=28)]),
        obj("Text", [rect(0.5, 0.5, 520, 56, 0, 8), comp("TextLabel", text=task, fontSize=42)]),
        button("Close", "OK", 0.5, 0.5, 170, 52, [call("/Canvas/TaskPanel/Close", "close", "TaskCloseScript")],
               extra=[comp("TaskCloseScript", image="/Canvas/TaskPanel")], color=(0.15, 0.55, 0.25, 1), icon="tick",
               oy=-52, font=26),
    ])


# Looking around from the pause menu: the view goes to the free camera rig (drag turns it, the
# second button pans, the third moves it forward and back) until the back button. The menus'
# own small behaviours do the switching: backtomain shows or hides the rig, Pause shows a panel,
# close_dialogue hides one.
def look_button(camera):
    here = "/Canvas/PauseMenu/Look"
    return button("Look", "Look around", 0.5, 0.5, 320, 80, [
        call(here, "back", "backtomain"), call(here, "OnMouseDown", "Pause"),
        call(here, "OnMouseDown", "close_dialogue")],
        extra=[comp("backtomain", exitGUI=camera), comp("Pause", pausemenu="/Canvas/LookBack"),
               comp("close_dialogue", dialogbox="/Canvas/PauseMenu")], icon="more", oy=-200,
        color=(0.3, 0.3, 0.5, 1))


def look_back(camera):
    here = "/Canvas/LookBack"
    # Top left, under the health bar: the stick keeps the bottom-left corner.
    return button("LookBack", "Back", 0, 1, 160, 80, [
        call(here, "no", "backtomain"), call(here, "OnMouseDown", "Pause"),
        call(here, "OnMouseDown", "close_dialogue")],
        extra=[comp("backtomain", exitGUI=camera), comp("Pause", pausemenu="/Canvas/PauseMenu"),
               comp("close_dialogue", dialogbox="/Canvas/LookBack")], active=False, icon="back", ox=100, oy=-190)


def free_camera():
    """The free camera rig rides with the player's character, above and behind, switched off
    until the player looks around."""
    return obj("FreeCamera", [comp("Camera", depth=5, fieldOfView=60),
                              comp("RotateCamera", turnSpeed=4, panSpeed=4, zoomSpeed=4)],
               active=False, position=[0, 6, -10], rotation=[20, 0, 0])


def hud(level, with_mission=False, with_giant=False, task="Beat every enemy", free_camera_path="/Hero/FreeCamera",
        controls=None, extra=(), hero_bars=True):
    """The level's screen. A level played without the hero gives its own `controls`, leaves out
    the hero's bars and adds its own panels in `extra`."""
    nxt = "Level%d" % min(level + 1, LEVELS)
    gm = "/Managers/GameManager"
    hero_path = "/Hero"
    hero_buttons = obj("Controls", children=[
        hud_button("PunchButton", "Punch", 0, 0, [call(hero_path, "Punch", "PlayerScript")], "punch",
                   color=(0.75, 0.2, 0.15, 0.85)),
        hud_button("KickButton", "Kick", 1, 0, [call(hero_path, "Kick", "PlayerScript")], "kick",
                   color=(0.85, 0.45, 0.1, 0.85)),
        hud_button("JumpButton", "Jump", 0, 1, [call(hero_path, "Jump", "PlayerScript")], "jump",
                   color=(0.15, 0.5, 0.3, 0.85)),
        hud_button("SpinnerButton", "Spinner", 1, 1, [call(hero_path, "animate", "PlayerScript")], "spinner",
                   color=(0.15, 0.4, 0.7, 0.85)),
        hud_button("FlyButton", "Fly", 2, 0, [call(gm, "flyFunction", "GameManager")], "fly", active=False,
                   color=(0.2, 0.55, 0.75, 0.85)),
        # Shows once the rage bar is full; pressed, the hero's blows land heavy for a while.
        hud_button("RageButton", "Rage!", 1, 2, [call(gm, "rageFull", "GameManager"), call(hero_path, "Rage", "RageMeter")],
                   "punch", color=(0.85, 0.35, 0.05, 0.92), active=False),
        hold_button("FlyUp", "Up", 1, 0, HUD_BUTTON[0], HUD_BUTTON[1],
                    [call("/Canvas/Controls/FlyUp", "buttonpress", "FlyUpScript")],
                    [call("/Canvas/Controls/FlyUp", "buttonpressN", "FlyUpScript")],
                    extra=[comp("FlyUpScript", tron=hero_path, upSpeed=8)], active=False, icon="up",
                    ox=COL[0], oy=ROW[2]),
        hold_button("FlyDown", "Down", 1, 0, HUD_BUTTON[0], HUD_BUTTON[1],
                    [call("/Canvas/Controls/FlyDown", "buttonpress", "FlyDown")],
                    [call("/Canvas/Controls/FlyDown", "buttonpressN", "FlyDown")],
                    extra=[comp("FlyDown", tron=hero_path, downSpeed=8, rayheight=1.2, groundCheck=hero_path)],
                    active=False, icon="down", ox=COL[0], oy=ROW[0]),
    ])
    # One set of three magic attacks shows at a time, in the free places of the button grid (the
    # climb button's place is free on the ground); the chooser beside them swaps the set for
    # another, so every one of the twelve can be had.
    slots = ((2, 1), (2, 2), (0, 2))
    sets = []
    for k, attacks in enumerate(MAGIC_SETS):
        sets.append(obj("Set%d" % (k + 1), children=[
            hud_button("Attack%d" % a, MAGIC_NAMES[a], slots[slot][0], slots[slot][1],
                       [call(hero_path, "MajicEffect1", "PlayerScript", arg=a)], "magic",
                       color=(0.42, 0.12, 0.55, 0.88), font=22)
            for slot, a in enumerate(attacks)], active=k == 0))
    hero_buttons["children"].append(obj("Magic", children=sets))
    hero_buttons["children"].append(button("MagicChooser", "", 1, 0, 80, 50,
                                       [call(hero_path, "EffectPanelTurnOn", "PlayerScript")], icon="dots",
                                       ox=COL[2] - 125, oy=ROW[1]))
    # The chooser's panel opens along the bottom between the stick and the buttons.
    hero_buttons["children"].append(obj("MagicPanel", [rect(0.5, 0, 520, 170, -110, 100),
                                                   comp("Image", sprite="panel", color=[0.1, 0.05, 0.15, 0.92])], [
        button("Choice%d" % (k + 1), MAGIC_NAMES[attacks[0]], 0.5, 0.5, 110, 100,
               [call(hero_path, "ChangeMagicEffect", "PlayerScript", arg=k + 1)], color=(0.42, 0.12, 0.55, 1),
               icon="magic", font=20, ox=-187.5 + 125 * k)
        for k, attacks in enumerate(MAGIC_SETS)], active=False))
    # The Spinner stock sits in a badge on its button.
    spinner = hero_buttons["children"][3]
    spinner["children"].append(obj("Stock", [rect(1, 1, 48, 34, -18, -10), comp("Image", sprite="round",
                                                                                 color=[0.05, 0.06, 0.1, 0.85])]))
    spinner["children"].append(obj("Count", [rect(1, 1, 48, 34, -18, -10), comp("TextLabel", text="15", fontSize=22)]))
    if controls is None:
        controls = hero_buttons
    pause_menu = obj("PauseMenu", dimmer(0.6), [
        card(440, 600),
        obj("Title", [rect(0.5, 0.5, 400, 90, 0, 235), comp("TextLabel", text="Paused", fontSize=60)]),
        button("Resume", "Resume", 0.5, 0.5, 320, 90,
               [call("/Canvas/PauseMenu/Resume", "OnMouseDown", "resume")],
               extra=[comp("resume", pausemenu="/Canvas/PauseMenu")], icon="play", oy=130, color=(0.15, 0.55, 0.25, 1)),
        button("Restart", "Restart", 0.5, 0.5, 320, 90, [call("/Canvas/PauseMenu/Restart", "OnMouseDown", "restartlevel")],
               extra=[comp("restartlevel")], icon="restart", oy=25, color=(0.2, 0.35, 0.65, 1)),
        button("Home", "Home", 0.5, 0.5, 320, 90, [call("/Canvas/PauseMenu/Home", "back", "backtomain")],
               extra=[comp("backtomain", exitGUI="/Canvas/Leave", pausemenu="/Canvas/PauseMenu")], icon="home", oy=-80,
               color=(0.35, 0.35, 0.42, 1)),
        look_button(free_camera_path),
        button("SettingsButton", "Settings", 0.88, 0.88, 220, 70, [call("/Canvas/PauseMenu/SettingsButton", "Open", "OpenSettings")],
               extra=[comp("OpenSettings", panel="Settings")], font=26),
    ], active=False)
    leave = obj("Leave", dimmer(0.5), [
        card(700, 360),
        obj("Question", [rect(0.5, 0.5, 640, 80, 0, 80), comp("TextLabel", text="Leave the level?", fontSize=44)]),
        button("Yes", "Yes", 0.5, 0.5, 220, 90, [call("/Canvas/PauseMenu/Home", "yes", "backtomain")], icon="home",
               ox=-130, oy=-70, color=(0.6, 0.2, 0.15, 1)),
        button("No", "No", 0.5, 0.5, 220, 90, [call("/Canvas/PauseMenu/Home", "no", "backtomain")], icon="back",
               ox=130, oy=-70, color=(0.35, 0.35, 0.42, 1)),
    ], active=False)
    win = obj("WinPanel", dimmer(0.5), [
        card(620, 520, (0.08, 0.16, 0.1, 0.96)),
        obj("Title", [rect(0.5, 0.5, 560, 100, 0, 185), comp("TextLabel", text="Level complete!", fontSize=60)]),
    ] + [obj("Star%d" % (i + 1), [rect(0.5, 0.5, 90 if i == 1 else 72, 90 if i == 1 else 72, (i - 1) * 100,
                                       90 if i == 1 else 75), comp("Image", sprite="star", color=[1, 0.82, 0.2, 1])])
         for i in range(3)] + [
        button("Next", "Next level", 0.5, 0.5, 360, 100, [call("/Canvas/WinPanel/Next", "nextlevel", "resume")],
               extra=[comp("resume", levelname=nxt)], color=(0.15, 0.6, 0.22, 1), icon="next", oy=-45),
        button("Home", "Home", 0.5, 0.5, 300, 90, [call("/Canvas/WinPanel/Home", "OnMouseDown", "mainlevel")],
               extra=[comp("mainlevel")], icon="home", oy=-165, color=(0.35, 0.35, 0.42, 1)),
    ], active=False)
    lose = obj("LosePanel", dimmer(0.55), [
        card(620, 470, (0.2, 0.06, 0.06, 0.96)),
        obj("Title", [rect(0.5, 0.5, 560, 100, 0, 150), comp("TextLabel", text="You lost", fontSize=64)]),
        button("Restart", "Restart", 0.5, 0.5, 320, 100, [call("/Canvas/LosePanel/Restart", "OnMouseDown", "restartlevel")],
               extra=[comp("restartlevel")], color=(0.75, 0.25, 0.12, 1), icon="restart", oy=10),
        button("Home", "Home", 0.5, 0.5, 300, 90, [call("/Canvas/LosePanel/Home", "OnMouseDown", "mainlevel")],
               extra=[comp("mainlevel")], icon="home", oy=-115, color=(0.35, 0.35, 0.42, 1)),
    ], active=False)
    pause = button("PauseButton", "", 1, 1, 80, 80, [call("/Canvas/PauseButton", "OnMouseDown", "Pause")],
                   extra=[comp("Pause", pausemenu="/Canvas/PauseMenu")], icon="pause", ox=-60, oy=-55)
    top = [
        obj("Level", [rect(0, 1, 220, 46, 130, -38), comp("TextLabel", text="Level %d" % level, fontSize=32,
                                                          align="Left")]),
        obj("Timer", [rect(0.5, 1, 200, 60, 0, -45), comp("TextLabel", text="0:00", fontSize=44)]),
    ] + ([
        obj("HealthBar", [rect(0, 1, 360, 30, 210, -92), comp("Slider", minValue=0, maxValue=100, value=100),
                          comp("Image", sprite="heart", color=[0.85, 0.1, 0.1, 1])]),
        obj("RageBar", [rect(0, 1, 300, 18, 180, -122), comp("Slider", minValue=0, maxValue=100, value=0),
                        comp("Image", sprite="star", color=[1, 0.55, 0.1, 1])]),
    ] if hero_bars else []) + [
        obj("Minimap", [rect(1, 1, 180, 180, -200, -105), comp("Minimap", range=60)]),
    ]
    if with_giant:
        top.append(obj("GiantBar", [rect(0.5, 1, 420, 26, 0, -100), comp("Image", color=[0.95, 0.45, 0.1, 1]),
                                    comp("HealthGauge", source="/Enemies/Giant")], [
            obj("Name", [rect(0.5, 0.5, 200, 22), comp("TextLabel", text="GIANT", fontSize=18)])]))
    return obj("Canvas", [comp("Canvas", referenceWidth=1280, referenceHeight=720)], top + [controls, pause] + ([
        obj("MissionImage", [rect(0.5, 1, 640, 70, 0, -175), comp("Image", sprite="panel", color=[0, 0, 0, 0.6]),
                             comp("TextLabel", text="Free the hostage!", fontSize=40)], active=False),
        obj("MissionDone", [rect(0.5, 1, 640, 70, 0, -175), comp("Image", sprite="panel", color=[0, 0.2, 0, 0.6]),
                            comp("TextLabel", text="Hostage freed!", fontSize=40)], active=False),
    ] if with_mission else []) + list(extra) + [task_panel(task), pause_menu, look_back(free_camera_path), leave,
                                                 win, lose])


def managers(level, hero=True, time_limit=None, human=False):
    time_limit = time_limit or 120 + 20 * (level - 1)
    if human:
        return obj("Managers", children=[obj("GameManager", [comp(
            "GameManager", youWin="/Canvas/WinPanel", humanDira="/Hero", HumanPunch="/Canvas/Controls/PunchButton",
            HumanKick="/Canvas/Controls/KickButton", HumanJump="/Canvas/Controls/JumpButton",
            timerLabel="/Canvas/Timer", time=time_limit, time2=0, youLose="/Canvas/LosePanel",
            Controls="/Canvas/Controls", controls2="/Canvas/PauseButton")])])
    if not hero:
        # Played without the hero: the clock and the panels only.
        return obj("Managers", children=[obj("GameManager", [comp(
            "GameManager", youWin="/Canvas/WinPanel", timerLabel="/Canvas/Timer", time=time_limit, time2=0,
            youLose="/Canvas/LosePanel", Controls="/Canvas/Controls", controls2="/Canvas/PauseButton")])])
    return obj("Managers", children=[
        obj("GameManager", [comp("GameManager",
                                 youWin="/Canvas/WinPanel", Dira="/Hero",
                                 rageSlider="/Canvas/RageBar", rageButton="/Canvas/Controls/RageButton",
                                 Punch="/Canvas/Controls/PunchButton", Kick="/Canvas/Controls/KickButton",
                                 Jump="/Canvas/Controls/JumpButton", flyButton="/Canvas/Controls/FlyButton",
                                 spinnerButton="/Canvas/Controls/SpinnerButton", playerScript="/Hero",
                                 flyUp="/Canvas/Controls/FlyUp", flyDown="/Canvas/Controls/FlyDown",
                                 anim="/Hero", timerLabel="/Canvas/Timer", time=time_limit, time2=0,
                                 youLose="/Canvas/LosePanel", Controls="/Canvas/Controls",
                                 controls2="/Canvas/PauseButton", post="/Hero/MainCamera",
                                 # Take-off hides all four, landing shows the second and fourth again:
                                 # the magic sets (the one chosen still the one shown) and the chooser;
                                 # the chooser's panel stays shut.
                                 MagicDetectButton1="/Canvas/Controls/MagicPanel",
                                 MagicDetectButton2="/Canvas/Controls/Magic",
                                 MagicDetectButton3="/Canvas/Controls/MagicPanel",
                                 MagicDetectButton4="/Canvas/Controls/MagicChooser")]),
    ])


def audio():
    return obj("Audio", [
        comp("AudioSource"),
        comp("AudioManager", adSource=["/Audio", "/Audio/Music"], ButtonClick="click", ButtonClick1="click2",
             LevelFialSound="fail", LevelCompleteSound="fanfare", textSound="tick", enemyDiedSound="death",
             Shoot="shot", enemyPunch="punch", playerPunch="hurt"),
    ], [obj("Music", [comp("AudioSource", clip="music", loop=True, playOnEnable=True, volume=0.35)])])


def sun():
    return obj("Sun", [comp("Light", color=[1, 0.96, 0.88, 1], intensity=1.0, range=1000)],
               position=[0, 60, 0], rotation=[50, 30, 0])


# ------------------------------------------------------------------ the bus route

# The stops in the order the pointer shows them, on the open square and the avenue beyond it,
# and the depot the pointer turns to once the route is done.
BUS_STOPS = [(0, 30), (28, 14), (-24, -22)]
BUS_DEPOT = (0, -6)


def bus():
    """The player's bus: a rigid body on four sprung wheels that the stick drives. Its body
    entering a stop's bay is the arrival (one collider only, so that a stop is met once); the
    camera rides behind it, looking ahead."""
    size = [2.6, 3.0, 10.0]
    here = "/Bus"
    return obj("Bus", [
        comp("RigidBody", mass=1500, angularDrag=0.5),
        comp("Collider", shape="Box", size=size, center=[0, 1.9, 0]),
        # Drawn as a city bus from the ground to its roof unit; the collider is its body.
        comp("Renderer", mesh="Box", size=[2.6, 3.4, 10.0], offset=[0, 1.7, 0], color=[0.95, 0.75, 0.1, 1],
             figure="bus"),
        comp("Vehicle", halfTrack=1.1, frontAxle=3.2, rearAxle=-3.2, mountHeight=0.9, wheelRadius=0.5,
             suspensionRest=0.5, engineForce=12000, brakeForce=400, maxSteer=34, topSpeed=14),
        comp("MinimapMarker", color=[0.2, 0.6, 1, 1]),
        comp("busparking", otherobj="./Pointer", Passenger="/Passenger",
             points=["/Stops/Stop%d" % (i + 1) for i in range(len(BUS_STOPS))] + ["/Depot"],
             target="./Door", fade="/Canvas/Fade", door1="./DoorOpen", door="./DoorClosed",
             mainCamera="./MainCamera", panel="/Canvas/StopPanel"),
        # A bump from a passenger (or anyone in the way) flashes the screen.
        comp("AnimatorController1", Fade="/Canvas/Bump"),
        comp("AnimatorController", Fade="/Canvas/Bump"),
    ], [
        # The glass door leaves over the figure's doorway: shut across it, or folded to its front.
        obj("DoorClosed", [comp("Renderer", mesh="Box", size=[0.1, 2.2, 1.4], offset=[0, 1.5, 0],
                                color=[0.28, 0.36, 0.42, 1])], position=[1.33, 0, 2.8]),
        obj("DoorOpen", [comp("Renderer", mesh="Box", size=[0.1, 2.2, 0.3], offset=[0, 1.5, 0],
                              color=[0.28, 0.36, 0.42, 1])], active=False, position=[1.33, 0, 3.4]),
        obj("Door", position=[2.4, 0, 2.8]),
        # The pointer floats over the roof and turns to the next stop.
        obj("Pointer", [comp("Renderer", mesh="Box", size=[0.4, 0.4, 2.4], offset=[0, 0, 0.8],
                             color=[0.1, 1, 0.3, 1]), comp("Waypoint")], position=[0, 4.4, 1]),
        obj("LookAhead", position=[0, 1.5, 14]),
        obj("MainCamera", [comp("Camera", depth=0, fieldOfView=65), comp("PostProcessProfile"),
                           comp("Camerainsidebus", target=here + "/LookAhead")],
            position=[0, 6.5, -13]),
        free_camera(),
    ], tag="Player", layer=layer("Hero"), position=[0, 0.4, 0])


def bus_stop(i, pos, last):
    """A stop: a bay on the street tagged "Target" that the bus parks in, a waiting passenger who
    stands for the stop's "Surrender" marker, and a camera that watches him board. The next stop
    appears once this one is served."""
    name = "Stop%d" % (i + 1)
    here = "/Stops/" + name
    return obj(name, [
        comp("Collider", shape="Box", size=[5, 3, 12], center=[0, 1.5, 0], isTrigger=True),
        comp("Renderer", mesh="Box", size=[5, 0.05, 12], offset=[0, 0.03, 0], color=[1, 0.85, 0.1, 0.6]),
        comp("MinimapMarker", color=[1, 0.85, 0.1, 1]),
        comp("LastMissionScript", mainCam="/Bus/MainCamera", npcCam=here + "/StopCam", Image=here + "/Waiting",
             enemies=[] if last else ["/Stops/Stop%d" % (i + 2)], enemyCount=1, youWin="/Canvas/RouteDone",
             Civi=here),
    ], [
        obj("Waiting", [comp("Renderer", mesh="Capsule", size=[0.7, 1.7, 0.7], offset=[0, 0.85, 0],
                             color=[0.3, 0.7, 0.9, 1], figure="passenger")], [obj("Surrender", tag="Surrender")], position=[4, 0, 0]),
        obj("StopCam", [comp("Camera", depth=3, fieldOfView=50)], active=False, position=[12, 5, -8],
            rotation=[15, -55, 0]),
    ], tag="Target", active=i == 0, position=[pos[0], 0, pos[1]])


def bus_hud(level):
    banner = lambda name, text, color, active=False, ay=0.8: obj(
        name, [rect(0.5, ay, 700, 80), comp("Image", color=color), comp("TextLabel", text=text, fontSize=40)],
        active=active)
    stop_panel = obj("StopPanel", [rect(0.5, 0.8, 700, 90), comp("Image", color=[0, 0.2, 0.1, 0.8])], [
        obj("Text", [rect(0.4, 0.5, 520, 70), comp("TextLabel", text="Passenger aboard! On to the next stop",
                                                    fontSize=30)]),
        button("Close", "OK", 0.9, 0.5, 100, 60, [call("/Canvas/StopPanel/Close", "close", "TaskCloseScript")],
               extra=[comp("TaskCloseScript", image="/Canvas/StopPanel")], font=26),
    ], active=False)
    extra = [
        banner("Fade", "", [0, 0, 0, 0.45], ay=0.5),
        banner("Bump", "Mind the road!", [0.5, 0.1, 0, 0.6], ay=0.65),
        stop_panel,
        banner("RouteDone", "Route complete!", [0, 0.25, 0, 0.7]),
    ]
    return hud(level, task="Serve %d stops" % len(BUS_STOPS), free_camera_path="/Bus/FreeCamera",
               controls=obj("Controls"), extra=extra, hero_bars=False)


def bus_level(n, plan):
    rng = random.Random(1000 + n)
    half = 44 + 11 * (n // 2)
    plaza = plan.get("plaza", 36)
    district = n - 1
    stops = [bus_stop(i, p, i == len(BUS_STOPS) - 1) for i, p in enumerate(BUS_STOPS)]
    passenger = obj("Passenger", [
        comp("Renderer", mesh="Capsule", size=[0.7, 1.7, 0.7], offset=[0, 0.85, 0], color=[0.9, 0.5, 0.7, 1],
             figure="passenger"),
        comp("Animator", controller="passenger"),
        comp("NavAgent", speed=2.5, radius=0.35, height=1.7, stoppingDistance=0.3),
        comp("PassengerWalk"),
    ], tag="Passenger", position=[BUS_STOPS[0][0] + 5, 0, BUS_STOPS[0][1] + 2])
    objects = [sun(), ground(half, district), city_edge(half), *with_pavements(city_blocks(half, rng, plaza, district)), bus(),
               audio(), managers(n, hero=False, time_limit=plan.get("time")), bus_hud(n), obj("Stops", children=stops), passenger,
               obj("Depot", [comp("Renderer", mesh="Box", size=[6, 0.05, 12], offset=[0, 0.03, 0],
                                  color=[0.3, 0.3, 0.35, 1])], position=[BUS_DEPOT[0], 0, BUS_DEPOT[1]])]
    return {
        "settings": {"navigation": {"agentRadius": 0.4, "agentHeight": 2, "cellSize": 0.4}},
        "objects": objects,
    }


# ------------------------------------------------------------------ levels

# Per level: enemy count, gunmen among them, giant, civilians, props.
PLAN = {
    1: dict(enemies=3, plaza=34),  # the first fight is out in the open
    2: dict(enemies=4, civilians=4, plaza=24),
    # On foot, as a plain human: fists, feet and a jump, no powers.
    3: dict(enemies=5, civilians=4, props=4, human=True, task="No powers here: beat every enemy with your fists"),
    4: dict(enemies=6, gunmen=2, crates=4),
    5: dict(enemies=6, giant=True, props=4),
    6: dict(bus=True, time=100),  # no fight: the bus route against the clock
    # Ray gunmen (the last of the gunmen) hit at once; a guard keeps to the first crate.
    7: dict(enemies=9, gunmen=3, raygunmen=1, props=6, mission=True),
    8: dict(enemies=9, gunmen=3, raygunmen=2, giant=True, bombs=True, crates=4, guard=True),
    9: dict(enemies=11, gunmen=4, raygunmen=2, civilians=6, props=4, mission=True, crates=3, guard=True),
    # The last level gives the hero a friend who throws Spinners down the avenue.
    10: dict(enemies=12, gunmen=5, raygunmen=3, giant=True, civilians=4, props=4, bombs=True, crates=4, guard=True,
             ally=True),
}


def level(n):
    plan = PLAN[n]
    if plan.get("bus"):
        return bus_level(n, plan)
    rng = random.Random(1000 + n)
    half = 44 + 11 * (n // 2)  # grounds grow with the level
    plaza = plan.get("plaza", 12)
    district = n - 1
    on_foot = plan.get("human", False)
    objects = [sun(), ground(half, district, plan.get("bombs", False)), city_edge(half),
               *with_pavements(city_blocks(half, rng, plaza, district)), human() if on_foot else hero(), audio(),
               managers(n, human=on_foot),
               hud(n, plan.get("mission", False), plan.get("giant", False),
                   task=plan.get("task", "Free the hostage" if plan.get("mission") else "Beat every enemy"),
                   controls=human_controls() if on_foot else None)]

    count = plan["enemies"]
    gunmen = plan.get("gunmen", 0)
    spots = street_points(half, rng, count + (1 if plan.get("giant") else 0), min_dist=14, plaza=plaza)
    enemies = []
    raygunmen = plan.get("raygunmen", 0)
    names = {"brawler": "Enemy", "gunman": "Gunman", "raygunman": "RayGunman"}
    for i in range(count):
        kind = "raygunman" if i >= count - raygunmen else "gunman" if i >= count - gunmen else "brawler"
        enemies.append(enemy("%s%d" % (names[kind], i + 1), spots[i], kind, heavy_hit=70 if on_foot else 10))
    if plan.get("giant"):
        enemies.append(giant(spots[count]))
    extras = []
    for i, (x, z) in enumerate(street_points(half, rng, plan.get("civilians", 0), min_dist=6)):
        extras.append(obj("Civilian%d" % (i + 1), template="Civilian", position=[x, 0, z],
                          rotation=[0, rng.choice([0, 90, 180, 270]), 0]))
    for i, (x, z) in enumerate(street_points(half, rng, plan.get("props", 0), min_dist=6)):
        extras.append(obj("Car%d" % (i + 1), template="Prop", layer=layer("Props"), position=[x, 0, z],
                          rotation=[0, rng.choice([0, 90]), 0]))
    # Crates that a Spinner smashes; in the later levels a guard keeps to the first one.
    crates = street_points(half, rng, plan.get("crates", 0), min_dist=10)
    for i, (x, z) in enumerate(crates):
        # Stacked high enough to stand in a Spinner's flight.
        extras.append(obj("Crate%d" % (i + 1), template="BreakableCube", position=[x, 0, z],
                          rotation=[0, rng.choice([0, 30, 60]), 0], scale=[1.4, 2, 1.4]))
    if plan.get("guard") and crates:
        # He starts a little way up the street from it and walks back to it.
        x, z = crates[0]
        along_z = abs(x / STREET - round(x / STREET)) < 1e-6
        enemies.append(enemy("CrateGuard", (x, z + 6) if along_z else (x + 6, z), extra=[
            comp("NavAgent", speed=2.5, radius=0.4, height=1.8, stoppingDistance=1.0),
            comp("CubeFollow", cube="/Street/Crate1")]))
    objects.append(obj("Enemies", children=enemies))
    if extras:
        objects.append(obj("Street", children=extras))
    if plan.get("mission"):
        objects.append(mission(last=n == max(k for k, p in PLAN.items() if p.get("mission"))))
    if plan.get("bombs"):
        objects.append(bombardment())
    if plan.get("ally"):
        objects.append(spinner_ally(half))

    return {
        "settings": {"navigation": {"agentRadius": 0.4, "agentHeight": 2, "cellSize": 0.4}},
        "objects": objects,
    }


def main():
    # An output folder may be given (the build's check writes into a temporary one and compares).
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(CONTENT, "scenes")
    for n in range(1, LEVELS + 1):
        path = os.path.join(out, "Level%d.json" % n)
        with open(path, "w") as f:
            json.dump(level(n), f, indent=1)
            f.write("\n")
        print("wrote", os.path.relpath(path, ROOT) if len(sys.argv) <= 1 else path)


if __name__ == "__main__":
    main()
