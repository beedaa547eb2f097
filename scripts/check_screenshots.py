#!/usr/bin/env python3
"""Fails when a screenshot is blank: one flat colour, or nearly so. Reads 8-bit RGB(A) PNGs as
the game writes them, without outside libraries.  Usage: check_screenshots.py DIR [MIN_COUNT]"""
import os
import struct
import sys
import zlib


def pixels(path):
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat, w, h, channels = 8, b"", 0, 0, 4
    while at < len(data):
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + size]
        if kind == b"IHDR":
            w, h, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), "expected 8-bit RGB or RGBA"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        at += 12 + size
    raw = zlib.decompress(idat)
    stride = w * channels
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, channels, rows


def blank(path):
    w, h, ch, rows = pixels(path)
    colours = set()
    for y in range(0, h, 7):
        row = rows[y]
        for x in range(0, w, 7):
            colours.add(row[x * ch:x * ch + 3])
    return len(colours) < 40, len(colours)


def main():
    folder = sys.argv[1]
    need = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    shots = sorted(f for f in os.listdir(folder) if f.endswith(".png"))
    bad = 0
    for f in shots:
        is_blank, colours = blank(os.path.join(folder, f))
        if is_blank:
            print("blank: %s (%d colours)" % (f, colours))
            bad += 1
    print("%d screenshots, %d blank" % (len(shots), bad))
    sys.exit(1 if bad or len(shots) < need else 0)


if __name__ == "__main__":
    main()
