#!/usr/bin/env python3
"""Draws the game's icon, a three-bladed Spinner over a night-blue disc, as PNGs in the hicolor
sizes (data/icons/<N>x<N>/apps/) for the hicolor theme and as an SVG. Standard library only and
deterministic: run it after changing the drawing and commit what it writes.

    python3 scripts/make_icons.py
"""
import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "data", "icons")
APP_ID = "org.spinnercity.SpinnerCity"
SIZES = (16, 24, 32, 48, 64, 128, 256, 512)

DISC = (22, 40, 82)
RIM = (255, 196, 40)
BLADE = (240, 244, 250)
HUB = (230, 60, 50)


def inside_blade(x, y):
    """Three curved blades around the centre, in a unit square centred on 0,0."""
    r = math.hypot(x, y)
    if r < 0.08 or r > 0.38:
        return False
    a = math.atan2(y, x) - r * 2.2  # the sweep that makes them spin
    a = (a % (2 * math.pi / 3)) - math.pi / 3
    return abs(a) < 0.42 * (1 - r / 0.45)


def colour_at(x, y):
    """RGBA of a point, x and y from -0.5 to 0.5."""
    r = math.hypot(x, y)
    if r > 0.48:
        return None
    if r < 0.08:
        return HUB
    if inside_blade(x, y):
        return BLADE
    if r > 0.43:
        return RIM
    return DISC


def render(size, samples=4):
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) / size - 0.5
                    y = (py + (sy + 0.5) / samples) / size - 0.5
                    c = colour_at(x, y)
                    if c:
                        acc[0] += c[0]
                        acc[1] += c[1]
                        acc[2] += c[2]
                        acc[3] += 255
            n = samples * samples
            alpha = acc[3] / n
            if alpha:
                row += bytes(round(acc[i] * 255 / acc[3]) for i in range(3)) + bytes([round(alpha)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(rows, size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def svg():
    blades = []
    for k in range(3):
        pts = []
        for i in range(41):
            r = 0.08 + 0.30 * i / 40
            w = 0.42 * (1 - r / 0.45)
            pts.append((r, r * 2.2 + k * 2 * math.pi / 3 + w))
        for i in range(40, -1, -1):
            r = 0.08 + 0.30 * i / 40
            w = 0.42 * (1 - r / 0.45)
            pts.append((r, r * 2.2 + k * 2 * math.pi / 3 - w))
        d = " ".join(f"{'M' if j == 0 else 'L'}{128 + 256 * r * math.cos(a):.2f},{128 + 256 * r * math.sin(a):.2f}"
                     for j, (r, a) in enumerate(pts))
        blades.append(f'  <path d="{d} Z" fill="rgb{BLADE}"/>')
    return "\n".join([
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">',
        f'  <circle cx="128" cy="128" r="122.88" fill="rgb{RIM}"/>',
        f'  <circle cx="128" cy="128" r="110.08" fill="rgb{DISC}"/>',
        *blades,
        f'  <circle cx="128" cy="128" r="20.48" fill="rgb{HUB}"/>',
        "</svg>",
        "",
    ]).replace("rgb(", "rgb(").replace(", ", ",")


def main():
    for size in SIZES:
        folder = os.path.join(OUT, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, APP_ID + ".png"), "wb") as f:
            f.write(png(render(size), size))
    os.makedirs(os.path.join(OUT, "scalable", "apps"), exist_ok=True)
    with open(os.path.join(OUT, "scalable", "apps", APP_ID + ".svg"), "w") as f:
        f.write(svg())


if __name__ == "__main__":
    main()
