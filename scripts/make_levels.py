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
OUTSKIRTS = 1      # rows of blocks beyond the playing area's edge, so the city goes on in view


class District:
    """One district of the city: where its streets run (a grid offset from the hero's start), how
    tall and what colour its buildings stand, its light, its landmarks, and what lies past its
    edge. Everything that stands in the way is also kept out of the places where enemies,
    passers-by and props are put."""

    def __init__(self, n, half, look, plaza):
        self.n = n
        self.half = half
        self.look = look
        self.plaza = plaza
        self.ox, self.oz = look.get("offset", (0.0, 0.0))
        self.water = look.get("water")  # the side of the ground that meets the water, if any
        self.cleared = set()            # grid cells a landmark stands on instead of a block
        self.keep_out = []              # (x0, z0, x1, z1): no spawn point falls inside
        self.blocks = []                # (x, z, half width, half depth) of every block in play

    def cell(self, i, j):
        return (self.ox + (i + 0.5) * STREET, self.oz + (j + 0.5) * STREET)

    def cell_at(self, x, z):
        return (int((x - self.ox) // STREET), int((z - self.oz) // STREET))

    def clear(self, i, j):
        self.cleared.add((i, j))
        x, z = self.cell(i, j)
        self.keep(x, z, BLOCK / 2 + 1, BLOCK / 2 + 1)

    def keep(self, x, z, hw, hd):
        self.keep_out.append((x - hw, z - hd, x + hw, z + hd))

    def lines(self, offset):
        k0 = -int(self.half // STREET) - 2
        return [round(offset + k * STREET, 2) for k in range(k0, -k0 + 1) if abs(offset + k * STREET) < self.half - 3]

    def in_play(self, x, z):
        return abs(x) <= self.half - BLOCK / 2 and abs(z) <= self.half - BLOCK / 2

    def beyond_water(self, x, z):
        h = self.half
        return {"north": z > h, "south": z < -h, "east": x > h, "west": x < -h}.get(self.water, False)

    def free(self, x, z, margin=1.0):
        """Whether a body can stand here: on the ground, not in a block or a landmark."""
        if abs(x) > self.half - 3 or abs(z) > self.half - 3:
            return False
        for bx, bz, hw, hd in self.blocks:
            if abs(x - bx) < hw + margin + PAVEMENT and abs(z - bz) < hd + margin + PAVEMENT:
                return False
        return not any(x0 - margin < x < x1 + margin and z0 - margin < z < z1 + margin for x0, z0, x1, z1 in self.keep_out)


def box_thing(name, size, pos, color, solid=False, mesh="Box", rotation=None, lyr=None):
    """A plain piece of a landmark: drawn as it is; when `solid`, bodies bump into it and the
    navigation mesh keeps clear of it."""
    comps = []
    if solid:
        comps.append(comp("Collider", shape="Box", size=size, center=[0, size[1] / 2, 0]))
    comps.append(comp("Renderer", mesh=mesh, size=size, offset=[0, size[1] / 2, 0], color=list(color) + [1]))
    kw = {"position": [round(v, 2) for v in pos]}
    if rotation is not None:
        kw["rotation"] = rotation
    if lyr is not None:
        kw["layer"] = layer(lyr)
    return obj(name, comps, **kw)


def ground(half, look, craters=False):
    size = [2 * half, 1, 2 * half]
    comps = [
        comp("Collider", shape="Box", size=size, center=[0, -0.5, 0]),
        comp("Renderer", mesh="Box", size=size, offset=[0, -0.5, 0], color=look["ground"] + [1]),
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


def city_edge(d):
    """The edge of the playing area: a low road barrier all round, standing taller than it looks
    (flight climbs high) so that nobody runs or flies off the world, with the city going on
    beyond it; on a waterfront it is the quay's railing."""
    half = d.half
    walls = []
    for name, pos, size in (("North", [0, 0, half + 1], [2 * half + 4, 0, 0.6]),
                            ("South", [0, 0, -half - 1], [2 * half + 4, 0, 0.6]),
                            ("East", [half + 1, 0, 0], [0.6, 0, 2 * half + 4]),
                            ("West", [-half - 1, 0, 0], [0.6, 0, 2 * half + 4])):
        seen = [size[0], 1.1, size[2]]
        solid = [max(size[0], 2), 120, max(size[2], 2)]
        walls.append(obj(name, [
            comp("Collider", shape="Box", size=solid, center=[0, 60, 0]),
            comp("Renderer", mesh="Box", size=seen, offset=[0, 0.55, 0], color=[0.62, 0.6, 0.56, 1]),
        ], position=pos))
    return obj("Edge", children=walls)


def block_obj(name, x, z, size, color, lyr=None):
    h = size[1]
    kw = {"tag": "Floor", "position": [round(x, 2), 0, round(z, 2)]}  # a roof to come down on
    if lyr:
        kw["layer"] = layer(lyr)
    return obj(name, [
        comp("Collider", shape="Box", size=size, center=[0, h / 2, 0]),
        comp("Renderer", mesh="Box", size=size, offset=[0, h / 2, 0], color=color + [1]),
    ], **kw)


def city_blocks(d, rng):
    """Blocks stand between the streets; none on the open square round the hero's start, nor
    where a landmark stands. Past the edge of the ground the rows go on as scenery, which the
    navigation mesh leaves out."""
    look = d.look
    blocks, outskirts = [], []
    # Every block out to two rows past the edge draws its height and colour, whether or not it
    # stands: how far the outskirts reach does not move what the rest of the level draws.
    n = int(d.half // STREET) + 2 + 1
    palette = look["palette"]
    for i in range(-n - 1, n + 1):
        for j in range(-n - 1, n + 1):
            cx, cz = d.cell(i, j)
            if (i, j) in d.cleared:
                continue
            if abs(cx) > d.half + 2 * STREET - BLOCK / 2 or abs(cz) > d.half + 2 * STREET - BLOCK / 2:
                continue
            h = float(rng.choice(look["heights"]))
            color = [round(c, 2) for c in rng.choice(palette)]
            reach = d.half + OUTSKIRTS * STREET - BLOCK / 2
            if abs(cx) > reach or abs(cz) > reach:
                continue
            if not d.in_play(cx, cz):
                if abs(cx) < d.half + BLOCK / 2 and abs(cz) < d.half + BLOCK / 2:
                    continue  # astride the edge
                if d.beyond_water(cx, cz):
                    continue
                outskirts.append(block_obj("Far_%d_%d" % (i, j), cx, cz, [BLOCK, h * 1.15, BLOCK], color, "Scenery"))
                continue
            # The block's nearest corner to the start.
            near = (max(abs(cx) - BLOCK / 2, 0) ** 2 + max(abs(cz) - BLOCK / 2, 0) ** 2) ** 0.5
            if near < d.plaza:
                continue
            name = "Block_%d_%d" % (i, j)
            tower = look.get("towers", 0)
            if tower and rng.random() < tower:
                # A tower on a low podium: the podium fills the block, the tower rises from it.
                blocks.append(block_obj(name, cx, cz, [BLOCK, 7.0, BLOCK], color))
                th = float(rng.choice(look.get("tower_heights", (36, 48, 60))))
                tc = [round(c, 2) for c in rng.choice(look.get("tower_palette", palette))]
                blocks.append(block_obj(name + "_Tower", cx, cz, [8.0, th, 8.0], tc))
            else:
                blocks.append(block_obj(name, cx, cz, [BLOCK, h, BLOCK], color))
            d.blocks.append((cx, cz, BLOCK / 2, BLOCK / 2))
    return obj("City", children=blocks), obj("Outskirts", children=outskirts)


PAVEMENT = 1.8  # round every block, as the renderer lays it


def with_pavements(city):
    """The city and what stands on its pavements: a lamp at two corners of a block, its arm over
    the road, and trees along the sides (three places in ten get one). Each is a thin solid that
    bodies bump into and the navigation mesh keeps clear of; rays (the camera's, lock-on,
    gunfire) pass them by. Chosen per block from its own seed, so the level's other random
    choices stay as they were."""
    things = []
    for block in city.get("children", []):
        if block["name"].endswith("_Tower"):
            continue
        cx, _, cz = block["position"]
        edge = BLOCK / 2 + PAVEMENT
        pick = random.Random("%s %s" % (cx, cz))
        # Two lamps a block, at opposite corners: every crossing still has two of its four.
        for k, (sx, sz) in enumerate(((-1, -1), (1, 1))):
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
            if pick.random() < 0.3:
                things.append(tree_thing("%s_Tree%d" % (block["name"], k + 1), cx + dx, cz + dz))
    return [city] + ([obj("Pavements", children=things)] if things else [])


def tree_thing(name, x, z):
    return obj(name, [
        comp("Collider", shape="Box", size=[0.4, 2.6, 0.4], center=[0, 1.3, 0]),
        comp("Renderer", mesh="Tree", size=[0.4, 2.6, 0.4], offset=[0, 1.3, 0], color=[0.36, 0.25, 0.16, 1]),
    ], layer=layer("Ignore Raycast"), position=[round(x, 2), 0, round(z, 2)])


def street_points(d, rng, count, min_dist, plaza=0):
    """Points on the streets or the square (never inside a block or a landmark), away from the
    hero's start at the origin."""
    half = d.half
    xs, zs = d.lines(d.ox), d.lines(d.oz)
    points = []
    tries = 0
    while len(points) < count and tries < 20000:
        tries += 1
        along = rng.uniform(-(half - 4), half - 4)
        x, z = (rng.choice(xs), along) if rng.random() < 0.5 else (along, rng.choice(zs))
        if plaza > min_dist + 4 and rng.random() < 0.7:
            # Out on the open square.
            x, z = rng.uniform(-plaza + 3, plaza - 3), rng.uniform(-plaza + 3, plaza - 3)
            if (x * x + z * z) ** 0.5 > plaza - 3:
                continue
        if (x * x + z * z) ** 0.5 < min_dist or not d.free(x, z):
            continue
        if any((x - px) ** 2 + (z - pz) ** 2 < 9 for px, pz in points):
            continue
        points.append((round(x, 1), round(z, 1)))
    return points


# ------------------------------------------------------------------ landmarks

WATER = [0.16, 0.34, 0.42]
STONE = [0.62, 0.6, 0.56]


def water_front(d):
    """The water beyond the edge on the district's water side, with a quay along the edge; the
    city's far shore shows across it."""
    h = d.half
    side = d.water
    span = 2 * h + 600
    if side in ("north", "south"):
        s = 1 if side == "north" else -1
        sea = box_thing("Water", [span, 0.3, 300], [0, -0.26, s * (h + 150)], WATER)
        quay = box_thing("Quay", [2 * h + 4, 0.5, 1.0], [0, 0, s * (h - 0.5)], STONE)
    else:
        s = 1 if side == "east" else -1
        sea = box_thing("Water", [300, 0.3, span], [s * (h + 150), -0.26, 0], WATER)
        quay = box_thing("Quay", [1.0, 0.5, 2 * h + 4], [s * (h - 0.5), 0, 0], STONE)
    return [sea, quay]


def harbour(d):
    """Boats at their moorings off the quay and a lighthouse at the end of a pier."""
    h = d.half
    things = []
    for k, (x, yaw, col) in enumerate(((-26, 8, [0.85, 0.85, 0.8]), (-8, -6, [0.2, 0.35, 0.6]), (14, 4, [0.7, 0.2, 0.15]),
                                       (30, -10, [0.9, 0.75, 0.2]))):
        z = h + 9 + (k % 2) * 5
        things.append(obj("Boat%d" % (k + 1), children=[
            box_thing("Hull", [3.2, 1.4, 10], [0, -0.3, 0], col),
            box_thing("Deck", [2.8, 0.2, 9.4], [0, 1.1, 0], [0.55, 0.4, 0.25]),
            box_thing("Cabin", [2.2, 1.6, 3.2], [0, 1.3, -1.5], [0.92, 0.92, 0.9]),
            box_thing("Mast", [0.2, 7, 0.2], [0, 1.3, 1.8], [0.5, 0.45, 0.4]),
        ], position=[x, 0, z], rotation=[0, yaw, 0]))
    things.append(obj("Pier", children=[
        box_thing("Deck", [4, 0.4, 36], [0, -0.05, 18], [0.5, 0.38, 0.26]),
        box_thing("Head", [10, 0.8, 10], [0, -0.2, 40], STONE),
        box_thing("Tower", [3.6, 17, 3.6], [0, 0.6, 40], [0.95, 0.94, 0.9], mesh="Capsule"),
        box_thing("Band1", [3.9, 1.6, 3.9], [0, 5, 40], [0.8, 0.15, 0.12], mesh="Capsule"),
        box_thing("Band2", [3.7, 1.6, 3.7], [0, 11, 40], [0.8, 0.15, 0.12], mesh="Capsule"),
        box_thing("Gallery", [4.6, 0.4, 4.6], [0, 16.2, 40], [0.25, 0.25, 0.28]),
        box_thing("Lamp", [2.4, 2.4, 2.4], [0, 16.6, 40], [1, 0.92, 0.55], mesh="Sphere"),
    ], position=[-44 if h > 50 else 40, 0, h]))
    return things


def clock_tower(d, i, j):
    """A tall clock tower on the corner of the old square, a clock face on every side."""
    d.clear(i, j)
    x, z = d.cell(i, j)
    parts = [block_obj("Shaft", 0, 0, [7, 30, 7], [0.7, 0.55, 0.42]),
             box_thing("Belfry", [5.6, 4, 5.6], [0, 30, 0], [0.78, 0.68, 0.55]),
             box_thing("Roof", [4, 5, 4], [0, 34, 0], [0.35, 0.42, 0.38], rotation=[0, 45, 0]),
             box_thing("Spire", [0.5, 4, 0.5], [0, 39, 0], [0.85, 0.7, 0.2])]
    for k, (dx, dz, yaw) in enumerate(((0, 3.6, 0), (3.6, 0, 90), (0, -3.6, 180), (-3.6, 0, 270))):
        parts.append(box_thing("Face%d" % (k + 1), [3.4, 3.4, 0.2], [dx, 23, dz], [0.95, 0.93, 0.85], rotation=[0, yaw, 0]))
        parts.append(box_thing("Hand%d" % (k + 1), [0.2, 1.5, 0.25], [dx * 1.03, 24.2, dz * 1.03], [0.1, 0.1, 0.12],
                               rotation=[0, yaw, 0]))
    return [obj("ClockTower", children=parts, position=[x, 0, z])]


def fountain(name, x, z, d):
    d.keep(x, z, 4, 4)
    return obj(name, [comp("Collider", shape="Box", size=[6, 0.8, 6], center=[0, 0.4, 0])], [
        box_thing("Basin", [6, 0.8, 6], [0, 0, 0], STONE),
        box_thing("Pool", [5.2, 0.1, 5.2], [0, 0.72, 0], [0.3, 0.55, 0.7]),
        box_thing("Column", [0.8, 2.6, 0.8], [0, 0.6, 0], [0.7, 0.68, 0.62], mesh="Capsule"),
        box_thing("Spray", [1.8, 1.2, 1.8], [0, 2.6, 0], [0.7, 0.85, 0.95], mesh="Sphere"),
    ], position=[x, 0, z])


def market(d, rows):
    """Rows of market stalls on the square, each a counter under a striped awning, aisles
    between them wide enough to fight in."""
    awnings = [[0.85, 0.2, 0.15], [0.95, 0.75, 0.15], [0.2, 0.5, 0.3], [0.2, 0.4, 0.75], [0.9, 0.5, 0.15]]
    stalls = []
    k = 0
    for (x0, z0, dx, dz, count) in rows:
        for s in range(count):
            x, z = x0 + dx * s, z0 + dz * s
            d.keep(x, z, 1.8, 1.8)
            c = awnings[k % len(awnings)]
            k += 1
            stalls.append(obj("Stall%d" % k, [comp("Collider", shape="Box", size=[2.8, 1.1, 1.4], center=[0, 0.55, 0])], [
                box_thing("Counter", [2.8, 1.1, 1.4], [0, 0, 0], [0.55, 0.4, 0.25]),
                box_thing("Goods", [2.4, 0.3, 1.0], [0, 1.1, 0], [[0.9, 0.5, 0.1], [0.4, 0.7, 0.2], [0.8, 0.15, 0.2]][k % 3]),
                box_thing("PostL", [0.12, 2.4, 0.12], [-1.3, 0, -0.6], [0.35, 0.3, 0.25]),
                box_thing("PostR", [0.12, 2.4, 0.12], [1.3, 0, -0.6], [0.35, 0.3, 0.25]),
                box_thing("Awning", [3.2, 0.15, 2.2], [0, 2.4, 0.1], c, rotation=[-8, 0, 0]),
            ], position=[x, 0, z], rotation=[0, 0 if dz == 0 else 90, 0]))
    return [obj("Market", children=stalls)]


def park(d, cells):
    """A park where blocks would stand: grass, paths, a pond and many trees."""
    things = []
    for n, (i, j) in enumerate(cells):
        d.clear(i, j)
    xs = [d.cell(i, j)[0] for i, j in cells]
    zs = [d.cell(i, j)[1] for i, j in cells]
    x0, x1 = min(xs) - BLOCK / 2 - PAVEMENT, max(xs) + BLOCK / 2 + PAVEMENT
    z0, z1 = min(zs) - BLOCK / 2 - PAVEMENT, max(zs) + BLOCK / 2 + PAVEMENT
    cx, cz, w, dd = (x0 + x1) / 2, (z0 + z1) / 2, x1 - x0, z1 - z0
    d.keep(cx, cz, w / 2, dd / 2)
    things.append(box_thing("Grass", [w, 0.1, dd], [cx, 0, cz], [0.3, 0.5, 0.22]))
    things.append(box_thing("PathA", [w, 0.12, 2.4], [cx, 0, cz], [0.7, 0.64, 0.5]))
    things.append(box_thing("PathB", [2.4, 0.12, dd], [cx, 0, cz], [0.7, 0.64, 0.5]))
    pond = (cx + w * 0.22, cz - dd * 0.22)
    things.append(box_thing("Pond", [w * 0.3, 0.14, dd * 0.25], [pond[0], 0, pond[1]], [0.25, 0.45, 0.55]))
    d.keep(pond[0], pond[1], w * 0.15, dd * 0.125)
    pick = random.Random("park %d" % d.n)
    k = 0
    for t in range(60):
        x, z = pick.uniform(x0 + 2, x1 - 2), pick.uniform(z0 + 2, z1 - 2)
        if abs(x - cx) < 2.5 or abs(z - cz) < 2.5:
            continue  # the paths
        if abs(x - pond[0]) < w * 0.17 and abs(z - pond[1]) < dd * 0.14:
            continue
        k += 1
        things.append(tree_thing("ParkTree%d" % k, x, z))
    for k, (dx, dz) in enumerate(((4, 1.8), (-4, 1.8), (4, -1.8), (-4, -1.8))):
        things.append(box_thing("Bench%d" % (k + 1), [1.8, 0.5, 0.5], [cx + dx, 0, cz + dz], [0.45, 0.3, 0.18]))
    return [obj("Park", children=things)]


def crane(name, x, z, height, yaw, d):
    d.keep(x, z, 2, 2)
    return obj(name, [comp("Collider", shape="Box", size=[2, height, 2], center=[0, height / 2, 0])], [
        box_thing("Mast", [1.6, height, 1.6], [0, 0, 0], [0.95, 0.75, 0.1]),
        box_thing("Cab", [2.2, 2, 2.2], [0, height, 0], [0.9, 0.9, 0.85]),
        box_thing("Jib", [1.0, 1.0, 30], [0, height + 2, 9], [0.95, 0.75, 0.1]),
        box_thing("Counter", [2.4, 1.6, 3], [0, height + 1.6, -7], [0.45, 0.45, 0.45]),
        box_thing("Cable", [0.08, height - 6, 0.08], [0, 8, 18], [0.2, 0.2, 0.2]),
        box_thing("Load", [2.4, 1.2, 1.2], [0, 6.8, 18], [0.55, 0.35, 0.2]),
    ], position=[x, 0, z], rotation=[0, yaw, 0])


def building_site(d, i, j):
    """A block going up: bare floors on columns inside a fence, and a crane over it."""
    d.clear(i, j)
    x, z = d.cell(i, j)
    parts = [obj("Footprint", [comp("Collider", shape="Box", size=[BLOCK, 16, BLOCK], center=[0, 8, 0])])]
    for f in range(4):
        parts.append(box_thing("Floor%d" % (f + 1), [BLOCK, 0.4, BLOCK], [0, f * 4, 0], [0.66, 0.65, 0.62]))
    for cxs in (-1, 1):
        for czs in (-1, 1):
            parts.append(box_thing("Column%d%d" % (cxs + 1, czs + 1), [0.6, 12, 0.6], [cxs * 5.5, 0, czs * 5.5],
                                   [0.6, 0.6, 0.58]))
    for k, (dx, dz, sx, sz) in enumerate(((0, 7.2, 15, 0.2), (0, -7.2, 15, 0.2), (7.2, 0, 0.2, 15), (-7.2, 0, 0.2, 15))):
        parts.append(box_thing("Fence%d" % (k + 1), [sx, 2, sz], [dx, 0, dz], [0.2, 0.45, 0.75]))
    parts.append(box_thing("Sand", [5, 2.2, 4], [-9.5, 0, 9.5], [0.8, 0.68, 0.45], mesh="Sphere"))
    return [obj("Site%d_%d" % (i, j), children=parts, position=[x, 0, z]),
            crane("Crane%d_%d" % (i, j), x + 9.5, z - 9.5, 30, 35 + 30 * i, d)]


def stadium(d, cells):
    """The stadium over four blocks: stands round a pitch, floodlights at the corners."""
    for i, j in cells:
        d.clear(i, j)
    xs = [d.cell(i, j)[0] for i, j in cells]
    zs = [d.cell(i, j)[1] for i, j in cells]
    cx, cz = (min(xs) + max(xs)) / 2, (min(zs) + max(zs)) / 2
    hw = (max(xs) - min(xs)) / 2 + BLOCK / 2
    hd = (max(zs) - min(zs)) / 2 + BLOCK / 2
    d.keep(cx, cz, hw + 1, hd + 1)
    parts = [box_thing("Pitch", [2 * hw - 8, 0.1, 2 * hd - 8], [0, 0, 0], [0.25, 0.55, 0.22]),
             box_thing("Line", [2 * hw - 10, 0.12, 0.3], [0, 0, 0], [0.95, 0.95, 0.95])]
    k = 0
    for side in range(4):
        along_x = side < 2
        s = 1 if side % 2 else -1
        length = 2 * hw if along_x else 2 * hd
        pieces = 3
        for p in range(pieces):
            t = -length / 2 + length * (p + 0.5) / pieces
            k += 1
            # The outer wall is solid; the tiers inside only drawn.
            pos = [t, 0, s * hd] if along_x else [s * hw, 0, t]
            size = [length / pieces - 0.2, 12, 3.2] if along_x else [3.2, 12, length / pieces - 0.2]
            parts.append(box_thing("Wall%d" % k, size, pos, [0.78, 0.78, 0.8], solid=True))
            for tier in range(3):
                inset = 2.8 + tier * 2.2
                tpos = [t, 0, s * (hd - inset)] if along_x else [s * (hw - inset), 0, t]
                tsize = [length / pieces - 0.2, 9 - tier * 3, 2.2] if along_x else [2.2, 9 - tier * 3, length / pieces - 0.2]
                colour = [[0.75, 0.15, 0.15], [0.9, 0.9, 0.9], [0.15, 0.3, 0.7]][(tier + p) % 3]
                parts.append(box_thing("Tier%d_%d" % (k, tier + 1), tsize, tpos, colour))
    for k, (sx, sz) in enumerate(((-1, -1), (-1, 1), (1, -1), (1, 1))):
        parts.append(box_thing("Floodlight%d" % (k + 1), [0.8, 24, 0.8], [sx * (hw - 1), 0, sz * (hd - 1)], [0.4, 0.4, 0.42]))
        parts.append(box_thing("Lamps%d" % (k + 1), [4, 2.4, 0.6], [sx * (hw - 1.5), 24, sz * (hd - 1.5)], [1, 0.97, 0.8],
                               rotation=[0, 45 * sx * sz, 0]))
    return [obj("Stadium", children=parts, position=[cx, 0, cz])]


def roof_tops(d, city):
    """Rooftop gardens and helipads: the flat roofs are worth coming down on."""
    things = []
    for k, b in enumerate(city["children"]):
        if b["name"].endswith("_Tower"):
            continue
        x, _, z = b["position"]
        h = b["components"][0]["size"][1]
        if k % 3 == 0:
            things.append(box_thing("Garden%d" % k, [7, 0.3, 7], [x - 1, h, z + 1], [0.32, 0.52, 0.24]))
            things.append(box_thing("Shrub%d" % k, [2, 1.6, 2], [x - 3, h + 0.2, z + 3], [0.25, 0.45, 0.2], mesh="Sphere"))
        elif k % 3 == 1:
            things.append(box_thing("Pad%d" % k, [7.5, 0.12, 7.5], [x, h, z], [0.22, 0.22, 0.25]))
            things.append(box_thing("PadH%d" % k, [0.6, 0.14, 3.6], [x - 1, h, z], [0.95, 0.85, 0.2]))
            things.append(box_thing("PadI%d" % k, [0.6, 0.14, 3.6], [x + 1, h, z], [0.95, 0.85, 0.2]))
            things.append(box_thing("PadBar%d" % k, [2.0, 0.14, 0.6], [x, h, z], [0.95, 0.85, 0.2]))
    return [obj("Roofs", children=things)]


def city_hall(d, i, j):
    """The city hall at the head of the avenue: a wide hall with columns and a dome."""
    d.clear(i, j)
    x, z = d.cell(i, j)
    parts = [block_obj("Hall", 0, 0, [BLOCK, 12, BLOCK], [0.88, 0.85, 0.78]),
             box_thing("Drum", [7, 3, 7], [0, 12, 0], [0.9, 0.88, 0.82], mesh="Capsule"),
             box_thing("Dome", [8, 8, 8], [0, 11.5, 0], [0.35, 0.55, 0.5], mesh="Sphere"),
             box_thing("Lantern", [1.2, 3, 1.2], [0, 19, 0], [0.85, 0.7, 0.25]),
             box_thing("Steps", [10, 0.8, 3], [0, 0, 7.4], [0.8, 0.78, 0.72])]
    for k in range(6):
        parts.append(box_thing("Column%d" % (k + 1), [0.8, 9, 0.8], [-4.5 + 1.8 * k, 0.8, 7.0], [0.95, 0.93, 0.88]))
    parts.append(box_thing("Pediment", [11, 1.6, 1.6], [0, 9.8, 7.0], [0.92, 0.9, 0.84]))
    return [obj("CityHall", children=parts, position=[x, 0, z], rotation=[0, 180 if z > 0 else 0, 0])]


def statue(name, x, z, d):
    d.keep(x, z, 2.5, 2.5)
    return obj(name, [comp("Collider", shape="Box", size=[3, 3, 3], center=[0, 1.5, 0])], [
        box_thing("Plinth", [3, 3, 3], [0, 0, 0], STONE),
        box_thing("Figure", [1.2, 3.4, 1.2], [0, 3, 0], [0.35, 0.5, 0.45], mesh="Capsule"),
        box_thing("Head", [0.8, 0.8, 0.8], [0, 6.3, 0], [0.35, 0.5, 0.45], mesh="Sphere"),
    ], position=[x, 0, z])


def bridge(d):
    """A bridge carrying the avenue on over the river: deck, rails and piers in the water."""
    h = d.half
    s = -1 if d.water == "south" else 1
    length = 140
    parts = [box_thing("Deck", [9, 0.8, length], [0, -0.74, s * length / 2], [0.55, 0.52, 0.5]),
             box_thing("Road", [6.6, 0.04, length], [0, 0.04, s * length / 2], [0.2, 0.2, 0.22]),
             box_thing("RailL", [0.3, 1.1, length], [-4.4, 0.06, s * length / 2], [0.8, 0.3, 0.15]),
             box_thing("RailR", [0.3, 1.1, length], [4.4, 0.06, s * length / 2], [0.8, 0.3, 0.15]),
             box_thing("Gate", [7.2, 1.0, 0.5], [0, 0, s * 0.4], [0.85, 0.3, 0.12])]
    for k in range(4):
        zz = s * (20 + k * 32)
        parts.append(box_thing("Pier%d" % (k + 1), [7, 6, 3], [0, -5.4, zz], [0.5, 0.48, 0.45]))
        parts.append(box_thing("Tower%d" % (k + 1), [1, 12, 1], [-4.4, 0.06, zz], [0.8, 0.3, 0.15]))
        parts.append(box_thing("TowerR%d" % (k + 1), [1, 12, 1], [4.4, 0.06, zz], [0.8, 0.3, 0.15]))
        parts.append(box_thing("Beam%d" % (k + 1), [9.8, 0.8, 1], [0, 12.5, zz], [0.8, 0.3, 0.15]))
    return [obj("Bridge", children=parts, position=[d.lines(d.ox)[len(d.lines(d.ox)) // 2], 0, s * h])]


# ------------------------------------------------------------------ the ten districts

# Per level: the district's ground, building colours and heights, its light (the sun's colour,
# strength and angle: the time of day and the weather), where its streets run from the hero's
# start (`offset`, metres) and which way he faces, the water past one edge, and its landmarks.
LOOKS = {
    1: dict(name="harbour", ground=[0.4, 0.38, 0.34], heights=(6, 8, 9, 11),
            palette=[[0.9, 0.78, 0.6], [0.55, 0.72, 0.8], [0.92, 0.9, 0.86], [0.85, 0.55, 0.45], [0.6, 0.75, 0.6]],
            sun=([1.0, 0.88, 0.72], 1.05, [24, 60, 0]), offset=(0.0, -11.0), facing=0, water="north",
            landmarks=lambda d: water_front(d) + harbour(d) + [fountain("Fountain", -9, -4, d)]),
    2: dict(name="old town", ground=[0.46, 0.4, 0.33], heights=(6, 7, 8, 10),
            palette=[[0.78, 0.5, 0.36], [0.86, 0.74, 0.52], [0.7, 0.42, 0.3], [0.9, 0.84, 0.7], [0.62, 0.48, 0.36]],
            sun=([1.0, 0.78, 0.52], 1.0, [18, 235, 0]), offset=(11.0, 11.0), facing=45,
            landmarks=lambda d: clock_tower(d, 0, 0) + [fountain("Fountain", -5, -5, d)]),
    3: dict(name="market", ground=[0.5, 0.45, 0.38], heights=(7, 9, 10, 12),
            palette=[[0.92, 0.85, 0.65], [0.95, 0.7, 0.45], [0.8, 0.55, 0.6], [0.7, 0.8, 0.85], [0.95, 0.92, 0.85]],
            sun=([1.0, 0.97, 0.9], 1.12, [62, 150, 0]), offset=(0.0, 0.0), facing=180,
            landmarks=lambda d: market(d, [(-9, 8, 4.5, 0, 5), (-9, -8, 4.5, 0, 5), (13, -6, 0, 4.5, 3)])),
    4: dict(name="park", ground=[0.36, 0.38, 0.36], heights=(8, 10, 14, 18),
            palette=[[0.6, 0.62, 0.66], [0.75, 0.72, 0.65], [0.5, 0.55, 0.62], [0.82, 0.8, 0.76]],
            sun=([0.92, 0.96, 1.0], 0.98, [42, 200, 0]), offset=(11.0, 0.0), facing=90,
            landmarks=lambda d: park(d, [(0, 0), (0, -1), (1, 0), (1, -1)])),
    5: dict(name="building site", ground=[0.42, 0.4, 0.38], heights=(8, 14, 18, 24),
            palette=[[0.62, 0.62, 0.62], [0.7, 0.66, 0.58], [0.55, 0.56, 0.6], [0.75, 0.74, 0.72]],
            sun=([0.78, 0.8, 0.86], 0.82, [66, 20, 0]), offset=(-11.0, 0.0), facing=270,
            landmarks=lambda d: building_site(d, 0, 1) + building_site(d, -2, -2) + [
                crane("CraneTall", 34, 30, 42, 200, d)]),
    6: dict(name="riverside", ground=[0.38, 0.37, 0.38], heights=(8, 10, 14, 18),
            palette=[[0.72, 0.6, 0.55], [0.6, 0.6, 0.7], [0.8, 0.72, 0.6], [0.5, 0.52, 0.58]],
            sun=([1.0, 0.62, 0.42], 0.88, [10, 285, 0]), offset=(0.0, 0.0), facing=0, water="south",
            landmarks=lambda d: water_front(d) + bridge(d)),
    7: dict(name="rooftops", ground=[0.3, 0.3, 0.34], heights=(14, 15, 16, 18),
            palette=[[0.55, 0.5, 0.62], [0.45, 0.48, 0.6], [0.62, 0.55, 0.5], [0.5, 0.56, 0.52]],
            sun=([0.62, 0.66, 0.9], 0.72, [34, 320, 0]), offset=(0.0, 11.0), facing=0, rooftops=True,
            landmarks=lambda d: [statue("Statue", 7, -6, d)]),
    8: dict(name="stadium", ground=[0.4, 0.36, 0.32], heights=(8, 12, 14, 18),
            palette=[[0.8, 0.6, 0.45], [0.7, 0.7, 0.72], [0.85, 0.78, 0.62], [0.6, 0.5, 0.45]],
            sun=([1.0, 0.86, 0.66], 1.0, [30, 120, 0]), offset=(0.0, 5.0), facing=200,
            landmarks=lambda d: stadium(d, [(-3, 0), (-2, 0), (-3, 1), (-2, 1)])),
    9: dict(name="downtown", ground=[0.34, 0.35, 0.38], heights=(12, 16, 20, 28), towers=0.55,
            tower_heights=(34, 44, 56, 66),
            palette=[[0.6, 0.64, 0.7], [0.7, 0.7, 0.72], [0.5, 0.56, 0.65], [0.78, 0.76, 0.72]],
            tower_palette=[[0.45, 0.62, 0.8], [0.35, 0.5, 0.65], [0.6, 0.72, 0.82], [0.3, 0.42, 0.55]],
            sun=([1.0, 0.98, 0.94], 1.15, [58, 250, 0]), offset=(0.0, -5.0), facing=0,
            landmarks=lambda d: [statue("Monument", -7, 6, d)]),
    10: dict(name="civic centre", ground=[0.42, 0.38, 0.36], heights=(10, 12, 16, 20),
             palette=[[0.86, 0.82, 0.74], [0.75, 0.62, 0.5], [0.62, 0.6, 0.62], [0.8, 0.72, 0.6]],
             sun=([1.0, 0.58, 0.36], 0.92, [9, 20, 0]), offset=(0.0, 0.0), facing=0,
             landmarks=lambda d: city_hall(d, 0, -4)),
}


def sun(look):
    color, intensity, rotation = look["sun"]
    return obj("Sun", [comp("Light", color=color + [1], intensity=intensity, range=1000)],
               position=[0, 60, 0], rotation=rotation)


def district_city(n, half, plaza, rng):
    """The district's place: its blocks, pavements, landmarks, outskirts and edge."""
    look = LOOKS[n]
    d = District(n, half, look, plaza)
    marks = look.get("landmarks", lambda d: [])(d)
    city, outskirts = city_blocks(d, rng)
    objects = [*with_pavements(city), outskirts, obj("Landmarks", children=marks), city_edge(d)]
    if look.get("rooftops"):
        objects += roof_tops(d, city)
    return d, objects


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
# The chooser names each set for what its three attacks share.
SET_NAMES = ("Elements", "Cosmos", "Nature", "Firestorm")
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
                                  comp("FollowCamera", distance=6.5, height=1.8, side=0.9, pitch=14,
                                                       holdsAcross=False)],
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
    return button("Look", "Look around", 0.5, 0.5, 320, 84, [
        call(here, "back", "backtomain"), call(here, "OnMouseDown", "Pause"),
        call(here, "OnMouseDown", "close_dialogue")],
        extra=[comp("backtomain", exitGUI=camera), comp("Pause", pausemenu="/Canvas/LookBack"),
               comp("close_dialogue", dialogbox="/Canvas/PauseMenu")], icon="more", oy=-232,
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
                       [call(hero_path, "MajicEffect1", "PlayerScript", arg=a)], "magic_" + MAGIC_NAMES[a].lower(),
                       color=(0.42, 0.12, 0.55, 0.88), font=22)
            for slot, a in enumerate(attacks)], active=k == 0))
    hero_buttons["children"].append(obj("Magic", children=sets))
    hero_buttons["children"].append(button("MagicChooser", "", 1, 0, 80, 50,
                                       [call(hero_path, "EffectPanelTurnOn", "PlayerScript")], icon="dots",
                                       ox=COL[2] - 125, oy=ROW[1]))
    # The chooser's panel opens along the bottom between the stick and the buttons.
    hero_buttons["children"].append(obj("MagicPanel", [rect(0.5, 0, 520, 170, -110, 100),
                                                   comp("Image", sprite="panel", color=[0.1, 0.05, 0.15, 0.92])], [
        button("Choice%d" % (k + 1), SET_NAMES[k], 0.5, 0.5, 110, 100,
               [call(hero_path, "ChangeMagicEffect", "PlayerScript", arg=k + 1)], color=(0.42, 0.12, 0.55, 1),
               icon="magic_" + MAGIC_NAMES[attacks[0]].lower(), font=20, ox=-187.5 + 125 * k)
        for k, attacks in enumerate(MAGIC_SETS)], active=False))
    # The Spinner stock sits in a badge on its button.
    spinner = hero_buttons["children"][3]
    spinner["children"].append(obj("Stock", [rect(1, 1, 48, 34, -18, -10), comp("Image", sprite="round",
                                                                                 color=[0.05, 0.06, 0.1, 0.85])]))
    spinner["children"].append(obj("Count", [rect(1, 1, 48, 34, -18, -10), comp("TextLabel", text="15", fontSize=22)]))
    if controls is None:
        controls = hero_buttons
    # Looking around hands the view to the free camera: the HUD's buttons stand aside until "Back".
    controls = dict(controls, components=list(controls.get("components", [])) +
                    [comp("ShownWhile", watch="/Canvas/LookBack", whenActive=False)])
    # Every choice of the pause menu stands on its card, one under the other.
    pause_menu = obj("PauseMenu", dimmer(0.6), [
        card(440, 630),
        obj("Title", [rect(0.5, 0.5, 400, 80, 0, 258), comp("TextLabel", text="Paused", fontSize=56)]),
        button("Resume", "Resume", 0.5, 0.5, 320, 84,
               [call("/Canvas/PauseMenu/Resume", "OnMouseDown", "resume")],
               extra=[comp("resume", pausemenu="/Canvas/PauseMenu")], icon="play", oy=160, color=(0.15, 0.55, 0.25, 1)),
        button("Restart", "Restart", 0.5, 0.5, 320, 84, [call("/Canvas/PauseMenu/Restart", "OnMouseDown", "restartlevel")],
               extra=[comp("restartlevel")], icon="restart", oy=62, color=(0.2, 0.35, 0.65, 1)),
        button("SettingsButton", "Settings", 0.5, 0.5, 320, 84,
               [call("/Canvas/PauseMenu/SettingsButton", "Open", "OpenSettings")],
               extra=[comp("OpenSettings", panel="Settings")], icon="dots", oy=-36, color=(0.3, 0.32, 0.4, 1)),
        button("Home", "Home", 0.5, 0.5, 320, 84, [call("/Canvas/PauseMenu/Home", "back", "backtomain")],
               extra=[comp("backtomain", exitGUI="/Canvas/Leave", pausemenu="/Canvas/PauseMenu")], icon="home", oy=-134,
               color=(0.35, 0.35, 0.42, 1)),
        look_button(free_camera_path),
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


# Each level's music: the plaza's for the first streets, the streets' for the city's busy middle
# and the bus, the giant's wherever he walks.
MUSIC = {1: "music", 2: "music", 3: "music", 4: "music_streets", 6: "music_streets", 7: "music_streets",
         9: "music_streets", 5: "music_giant", 8: "music_giant", 10: "music_giant"}


def audio(n):
    return obj("Audio", [
        comp("AudioSource"),
        comp("AudioManager", adSource=["/Audio", "/Audio/Music"], ButtonClick="click", ButtonClick1="click2",
             LevelFialSound="fail", LevelCompleteSound="fanfare", textSound="tick", enemyDiedSound="death",
             Shoot="shot", enemyPunch="punch", playerPunch="hurt"),
    ], [obj("Music", [comp("AudioSource", clip=MUSIC[n], loop=True, playOnEnable=True, volume=0.95)])])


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
        obj("Pointer", [comp("Renderer", mesh="Box", size=[0.4, 0.4, 2.4], offset=[0, 0, 0.6],
                             color=[0.1, 1, 0.3, 1]), comp("Waypoint")], [
            # An arrowhead at its front end: two bars meeting at the tip.
            obj("HeadL", [comp("Renderer", mesh="Box", size=[0.4, 0.4, 1.25], color=[0.1, 1, 0.3, 1])],
                position=[-0.4, 0, 1.45], rotation=[0, 40, 0]),
            obj("HeadR", [comp("Renderer", mesh="Box", size=[0.4, 0.4, 1.25], color=[0.1, 1, 0.3, 1])],
                position=[0.4, 0, 1.45], rotation=[0, -40, 0]),
        ], position=[0, 4.4, 1]),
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
        # High behind and beside the bay, looking down on it from far enough back that the whole
        # bus stays in the picture wherever it stops round the bay, and the passenger beside it.
        obj("StopCam", [comp("Camera", depth=3, fieldOfView=60)], active=False, position=[12, 12, -20],
            rotation=[25, -31, 0]),
    ], tag="Target", active=i == 0, position=[pos[0], 0, pos[1]])


def nested(name, comps, conds):
    """A label shown only while every (path, active) condition holds: each but the last on a
    wrapper of its own, since a condition holds for everything under it."""
    inner = obj(name, list(comps) + [comp("ShownWhile", watch=conds[-1][0], whenActive=conds[-1][1])])
    for k, (path, active) in enumerate(reversed(conds[:-1])):
        inner = obj("%sIf%d" % (name, k + 1), [rect(0.5, 0.5, 700, 90), comp("ShownWhile", watch=path, whenActive=active)],
                    [inner])
    return inner


def bus_hud(level):
    banner = lambda name, text, color, active=False, ay=0.8: obj(
        name, [rect(0.5, ay, 700, 80), comp("Image", color=color), comp("TextLabel", text=text, fontSize=40)],
        active=active)
    # One panel serves every stop; which line it shows follows the last stop: it says so while
    # the bus stands there (its camera on, or its passenger gone aboard), the other line at
    # every other stop (the last stop not yet open, or its passenger still waiting for the bus).
    last = "/Stops/Stop%d" % len(BUS_STOPS)
    line = lambda name, text, *conds: nested(name, [rect(0.4, 0.5, 520, 70), comp("TextLabel", text=text, fontSize=30)],
                                              conds)
    stop_panel = obj("StopPanel", [rect(0.5, 0.8, 700, 90), comp("Image", color=[0, 0.2, 0.1, 0.8])], [
        line("Text", "Passenger aboard! On to the next stop", (last, False)),
        line("TextWaiting", "Passenger aboard! On to the next stop", (last + "/Waiting", True), (last + "/StopCam", False)),
        line("LastText", "Last passenger aboard! Back to the depot", (last + "/StopCam", True)),
        line("LastTextServed", "Last passenger aboard! Back to the depot", (last, True), (last + "/Waiting", False)),
        button("Close", "OK", 0.9, 0.5, 100, 60, [call("/Canvas/StopPanel/Close", "close", "TaskCloseScript")],
               extra=[comp("TaskCloseScript", image="/Canvas/StopPanel")], font=26),
    ], active=False)
    extra = [
        # While the bus stands at a stop and the passenger boards.
        banner("Fade", "Passenger boarding...", [0, 0, 0, 0.45], ay=0.22),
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
    d, place = district_city(n, half, plaza, rng)
    stops = [bus_stop(i, p, i == len(BUS_STOPS) - 1) for i, p in enumerate(BUS_STOPS)]
    passenger = obj("Passenger", [
        comp("Renderer", mesh="Capsule", size=[0.7, 1.7, 0.7], offset=[0, 0.85, 0], color=[0.9, 0.5, 0.7, 1],
             figure="passenger"),
        comp("Animator", controller="passenger"),
        comp("NavAgent", speed=2.5, radius=0.35, height=1.7, stoppingDistance=0.3),
        comp("PassengerWalk"),
    ], tag="Passenger", position=[BUS_STOPS[0][0] + 5, 0, BUS_STOPS[0][1] + 2])
    objects = [sun(LOOKS[n]), ground(half, LOOKS[n]), *place, bus(),
               audio(n), managers(n, hero=False, time_limit=plan.get("time")), bus_hud(n), obj("Stops", children=stops), passenger,
               obj("Depot", [comp("Renderer", mesh="Box", size=[6, 0.05, 12], offset=[0, 0.03, 0],
                                  color=[0.3, 0.3, 0.35, 1])], position=[BUS_DEPOT[0], 0, BUS_DEPOT[1]])]
    return {"settings": NAV_SETTINGS, "objects": objects}


# ------------------------------------------------------------------ levels

# The navigation mesh is built from the ground and what stands on it in play; the outskirts
# past the edge (their own layer) are scenery and cost the build nothing.
NAV_SETTINGS = {"navigation": {"agentRadius": 0.4, "agentHeight": 2, "cellSize": 0.4,
                               "walkableLayers": ["Default", "Ignore Raycast", "Ground"]}}


def hero_at(hero, look):
    """Every district starts the hero at its own heading."""
    hero["rotation"] = [0, look.get("facing", 0), 0]
    return hero

# Per level: enemy count, gunmen among them, giant, civilians, props.
PLAN = {
    1: dict(enemies=3, plaza=16),  # the first fight is out on the harbour square
    2: dict(enemies=4, civilians=4, plaza=14),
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
    on_foot = plan.get("human", False)
    d, place = district_city(n, half, plaza, rng)
    objects = [sun(LOOKS[n]), ground(half, LOOKS[n], plan.get("bombs", False)), *place,
               hero_at(human() if on_foot else hero(), LOOKS[n]), audio(n),
               managers(n, human=on_foot),
               hud(n, plan.get("mission", False), plan.get("giant", False),
                   task=plan.get("task", "Free the hostage" if plan.get("mission") else "Beat every enemy"),
                   controls=human_controls() if on_foot else None)]

    count = plan["enemies"]
    gunmen = plan.get("gunmen", 0)
    spots = street_points(d, rng, count + (1 if plan.get("giant") else 0), min_dist=14, plaza=plaza)
    enemies = []
    raygunmen = plan.get("raygunmen", 0)
    names = {"brawler": "Enemy", "gunman": "Gunman", "raygunman": "RayGunman"}
    for i in range(count):
        kind = "raygunman" if i >= count - raygunmen else "gunman" if i >= count - gunmen else "brawler"
        enemies.append(enemy("%s%d" % (names[kind], i + 1), spots[i], kind, heavy_hit=70 if on_foot else 10))
    if plan.get("giant"):
        enemies.append(giant(spots[count]))
    extras = []
    for i, (x, z) in enumerate(street_points(d, rng, plan.get("civilians", 0), min_dist=6)):
        extras.append(obj("Civilian%d" % (i + 1), template="Civilian", position=[x, 0, z],
                          rotation=[0, rng.choice([0, 90, 180, 270]), 0]))
    for i, (x, z) in enumerate(street_points(d, rng, plan.get("props", 0), min_dist=6)):
        extras.append(obj("Car%d" % (i + 1), template="Prop", layer=layer("Props"), position=[x, 0, z],
                          rotation=[0, rng.choice([0, 90]), 0]))
    # Crates that a Spinner smashes; in the later levels a guard keeps to the first one.
    crates = street_points(d, rng, plan.get("crates", 0), min_dist=10)
    for i, (x, z) in enumerate(crates):
        # Stacked high enough to stand in a Spinner's flight.
        extras.append(obj("Crate%d" % (i + 1), template="BreakableCube", position=[x, 0, z],
                          rotation=[0, rng.choice([0, 30, 60]), 0], scale=[1.4, 2, 1.4]))
    if plan.get("guard") and crates:
        # He starts a little way up the street from it and walks back to it.
        x, z = crates[0]
        along_z = abs((x - d.ox) / STREET - round((x - d.ox) / STREET)) < 1e-6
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

    return {"settings": NAV_SETTINGS, "objects": objects}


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
