#!/usr/bin/env python3
"""Lays PNG screenshots out on one contact sheet, each shrunk to a tile with its file name
written under it, so that a whole set can be looked over at once:

    python3 scripts/contact_sheet.py [--tile W] [--columns N] OUT.png SHOT.png...
                                          (or a folder: every PNG in it; tiles 320 wide, 5 a row)

Standard library only: reads and writes 8-bit RGB and RGBA PNGs (what the game's screenshots are).
"""
import os
import struct
import sys
import zlib

TILE_W = 320
COLUMNS = 5
LABEL_H = 14

# A 3x5 pixel font for the labels: enough for file names.
GLYPHS = {
    "A": "010101111101101", "B": "110101110101110", "C": "011100100100011", "D": "110101101101110",
    "E": "111100110100111", "F": "111100110100100", "G": "011100101101011", "H": "101101111101101",
    "I": "111010010010111", "J": "001001001101010", "K": "101101110101101", "L": "100100100100111",
    "M": "101111111101101", "N": "110101101101101", "O": "010101101101010", "P": "110101110100100",
    "Q": "010101101110011", "R": "110101110101101", "S": "011100010001110", "T": "111010010010010",
    "U": "101101101101111", "V": "101101101101010", "W": "101101111111101", "X": "101101010101101",
    "Y": "101101010010010", "Z": "111001010100111", "0": "111101101101111", "1": "010110010010111",
    "2": "110001010100111", "3": "110001010001110", "4": "101101111001001", "5": "111100110001110",
    "6": "011100111101111", "7": "111001010010010", "8": "111101111101111", "9": "111101111001110",
    "-": "000000111000000", "_": "000000000000111", ".": "000000000000010", "x": "000101010101000",
}


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s: not a PNG" % path)
    pos, idat, w, h, ctype = 8, b"", 0, 0, 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or ctype not in (2, 6) or interlace:
                raise ValueError("%s: only 8-bit RGB or RGBA PNGs" % path)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    bpp = 3 if ctype == 2 else 4
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, bpp, rows


def write_png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * w * 3:(y + 1) * w * 3]) for y in range(h))
    chunk = lambda k, b: struct.pack(">I", len(b)) + k + b + struct.pack(">I", zlib.crc32(k + b) & 0xffffffff)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def main(argv):
    global TILE_W, COLUMNS
    argv = list(argv)
    for flag in ("--tile", "--columns"):
        if flag in argv:
            k = argv.index(flag)
            value = int(argv[k + 1])
            if flag == "--tile":
                TILE_W = value
            else:
                COLUMNS = value
            del argv[k:k + 2]
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out, shots = argv[1], []
    for a in argv[2:]:
        shots += sorted(os.path.join(a, n) for n in os.listdir(a) if n.endswith(".png")) if os.path.isdir(a) else [a]
    shots = [s for s in shots if os.path.abspath(s) != os.path.abspath(out)]
    if not shots:
        print("no screenshots", file=sys.stderr)
        return 1
    tiles = []
    for s in shots:
        w, h, bpp, rows = read_png(s)
        tw = TILE_W
        th = max(1, h * tw // w) if w >= h else TILE_W * 9 // 16
        if w < h:
            tw = max(1, w * th // h)
        tiles.append((os.path.basename(s)[:-4], tw, th, [[rows[y * h // th][(x * w // tw) * bpp:(x * w // tw) * bpp + 3]
                                                          for x in range(tw)] for y in range(th)]))
    cell_h = max(t[2] for t in tiles) + LABEL_H + 4
    cols = min(COLUMNS, len(tiles))
    W, H = cols * (TILE_W + 4) + 4, ((len(tiles) + cols - 1) // cols) * cell_h + 4
    pix = bytearray([24, 26, 32] * W * H)
    for k, (name, tw, th, img) in enumerate(tiles):
        ox = 4 + (k % cols) * (TILE_W + 4) + (TILE_W - tw) // 2
        oy = 4 + (k // cols) * cell_h
        for y in range(th):
            row = b"".join(bytes(p) for p in img[y])
            at = ((oy + y) * W + ox) * 3
            pix[at:at + tw * 3] = row
        x = 4 + (k % cols) * (TILE_W + 4)
        for ch in name.upper()[:TILE_W // 8]:
            g = GLYPHS.get(ch if ch in GLYPHS else ch.upper(), "0" * 15)
            for gy in range(5):
                for gx in range(3):
                    if g[gy * 3 + gx] == "1":
                        for sy in range(2):
                            for sx in range(2):
                                at = ((oy + th + 3 + gy * 2 + sy) * W + x + gx * 2 + sx) * 3
                                pix[at:at + 3] = b"\xf0\xf0\xf0"
            x += 8
    write_png(out, W, H, pix)
    print("wrote", out, "(%d shots)" % len(tiles))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
