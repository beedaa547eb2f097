#!/usr/bin/env python3
"""Writes the game's music: content/sounds/menu_theme.json and the level pieces music.json (the
plaza), music_streets.json and music_giant.json, as sound recipes the game synthesises at load.

Each piece runs over a minute before it comes round again, in sections (an intro, a theme, a
second theme, a break, the theme again, a turnaround that leads back into the top), so a player
hears it loop a few times in a long level rather than every few seconds. The notes come from a
seeded random source: running this again writes the same files. Change a piece here, run the
script, and commit both.

    python3 scripts/make_music.py
"""
import json
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "content", "sounds")

NOTE_NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]
MODES = {
    "major": [0, 2, 4, 5, 7, 9, 11],
    "minor": [0, 2, 3, 5, 7, 8, 10],
    "dorian": [0, 2, 3, 5, 7, 9, 10],
}


def name(midi):
    return "%s%d" % (NOTE_NAMES[midi % 12], midi // 12 - 1)


class Piece:
    """One piece: a key, a tempo and its sections, written out as one recipe layer a part."""

    def __init__(self, seed, tonic, mode, bpm):
        self.rng = random.Random(seed)
        self.tonic = tonic  # midi number of the key's root in the bass octave
        self.scale = MODES[mode]
        self.eighth = 60.0 / bpm / 2
        self.parts = {}  # part -> list of (midi or None, eighths)

    def degree(self, d, octave=0):
        """The scale's d-th step (0 the root; may run past an octave either way) as a midi note."""
        o, i = divmod(d, 7)
        return self.tonic + 12 * (o + octave) + self.scale[i]

    def chord(self, root, octave=0):
        return [self.degree(root + k, octave) for k in (0, 2, 4)]

    def add(self, part, note, eighths):
        self.parts.setdefault(part, []).append((note, eighths))

    def rest(self, part, eighths):
        self.add(part, None, eighths)

    def bar(self, root, section):
        """One bar of four beats (eight eighths) on the chord built on scale step `root`."""
        s = section
        c = self.chord(root)
        # Bass: the root on the beat, the octave or fifth between, pushing harder as it builds.
        if "bass" in s["parts"]:
            style = s.get("bass", "pulse")
            if style == "pulse":
                for k in range(8):
                    self.add("bass", c[0] + (12 if k % 2 else 0), 1)
            elif style == "walk":
                steps = [c[0], c[0] + 12, c[2], c[0] + 12]
                for n in steps:
                    self.add("bass", n, 2)
            else:  # "long": a held root, the break's floor
                self.add("bass", c[0], 6)
                self.add("bass", c[2], 2)
        else:
            self.rest("bass", 8)
        # The pad: the chord's three notes held through the bar, an octave and more up.
        for i, part in enumerate(("pad1", "pad2", "pad3")):
            if "pad" in s["parts"]:
                self.add(part, c[i] + 24, 8)
            else:
                self.rest(part, 8)
        # The arpeggio: the chord broken in eighths, up and back, two octaves up.
        if "arp" in s["parts"]:
            shape = [0, 1, 2, 3, 2, 1, 0, 1]
            tones = c + [c[0] + 12]
            for k in shape:
                self.add("arp", tones[k] + 24, 1)
        else:
            self.rest("arp", 8)
        # Drums: a kick, a snare (or a clap of noise) and hats, by the section's feel.
        drums = s.get("drums", "")
        kick = {"four": [0, 2, 4, 6], "rock": [0, 3, 4], "half": [0], "": []}[s.get("kick", "")]
        for k in range(8):
            self.add("kick", 33 if k in kick else None, 1)
        snare = {"back": [2, 6], "half": [4], "": []}[s.get("snare", "")]
        for k in range(8):
            self.add("snare", 60 if k in snare else None, 1)
        for k in range(8):
            on = "hats" in drums and (k % 2 == 1 or "busy" in drums)
            self.add("hat", 60 if on else None, 1)

    def melody(self, motif_bars, roots, section):
        """The lead over the section: a two-bar motif made once per section and answered, each
        phrase fitted to the chords under it."""
        if "lead" not in section["parts"]:
            self.rest("lead", 8 * len(roots))
            return
        for b, root in enumerate(roots):
            rhythm = motif_bars[b % len(motif_bars)]
            tones = self.chord(root, 2)
            tones.append(tones[0] + 12)
            prev = None
            for i, length in enumerate(rhythm):
                if prev is None or self.rng.random() >= 0.7:
                    # On the beat, or now and then a leap: a note of the chord.
                    n = self.rng.choice(tones if prev is not None else tones[:3])
                else:
                    # Mostly a step or two along the scale from the last note.
                    n = self.nearest_scale(prev + self.rng.choice([-1, 1, 1, 2, -2]))
                if section.get("sparse") and i % 2 == 1:
                    self.rest("lead", length)
                else:
                    self.add("lead", n, length)
                prev = n

    def nearest_scale(self, midi):
        for d in range(0, 12):
            for m in (midi + d, midi - d):
                if (m - self.tonic) % 12 in self.scale:
                    return m
        return midi

    def write(self, file, about, gain, voices):
        layers = []
        spec = {
            "bass": {"wave": "triangle", "gain": 0.55, "attack": 0.005, "decay": 0.35, "release": 0.04},
            "pad1": {"wave": "triangle", "pan": -0.5, "gain": 0.16, "attack": 0.12, "release": 0.25},
            "pad2": {"wave": "triangle", "gain": 0.13, "attack": 0.14, "release": 0.25},
            "pad3": {"wave": "triangle", "pan": 0.5, "gain": 0.13, "attack": 0.16, "release": 0.25},
            "arp": {"wave": "square", "pan": 0.35, "gain": 0.09, "attack": 0.002, "decay": 0.08, "release": 0.03},
            "lead": {"wave": "square", "pan": -0.15, "gain": 0.26, "attack": 0.01, "decay": 0.6, "release": 0.05},
            "kick": {"wave": "sine", "gain": 0.8, "attack": 0.001, "decay": 0.07, "release": 0.05},
            "snare": {"wave": "noise", "from": 4000, "to": 1500, "gain": 0.55, "attack": 0.001, "decay": 0.05,
                      "release": 0.04},
            "hat": {"wave": "noise", "pan": 0.3, "from": 9000, "gain": 0.16, "attack": 0.001, "decay": 0.012, "release": 0.01},
        }
        total = None
        for part, notes in self.parts.items():
            eighths = sum(n for _, n in notes)
            total = eighths if total is None else total
            assert eighths == total, (part, eighths, total)
            if all(n is None for n, _ in notes):
                continue
            layer = dict(spec[part])
            layer["beat"] = round(self.eighth, 6)
            layer["notes"] = merged(notes)
            layers.append(layer)
        seconds = round(total * self.eighth, 4)
        recipe = {"about": about, "group": "music", "gain": gain, "voices": voices, "seconds": seconds, "layers": layers}
        with open(os.path.join(OUT, file), "w") as f:
            f.write("{\n")
            for k in ("about", "group", "gain", "voices", "seconds"):
                f.write("  %s: %s,\n" % (json.dumps(k), json.dumps(recipe[k])))
            f.write('  "layers": [\n')
            for i, layer in enumerate(layers):
                f.write("    " + json.dumps(layer) + ("," if i + 1 < len(layers) else "") + "\n")
            f.write("  ]\n}\n")
        return seconds


def merged(notes):
    """Note names with their lengths in eighths; runs of rests joined, up to the 64 beats a
    recipe's note may last."""
    out = []
    rest = 0

    def flush():
        nonlocal rest
        while rest:
            n = min(rest, 64)
            out.append("-" if n == 1 else "-:%d" % n)
            rest -= n

    for n, length in notes:
        if n is None:
            rest += length
            continue
        flush()
        out.append(name(n) if length == 1 else "%s:%d" % (name(n), length))
    flush()
    return out


def compose(piece, sections):
    motifs = {}
    for s in sections:
        key = s.get("theme", s["name"])
        if key not in motifs:
            rhythms = [[2, 1, 1, 2, 2], [3, 1, 2, 2], [1, 1, 2, 1, 1, 2], [4, 2, 2], [2, 2, 2, 2], [2, 1, 1, 4]]
            motifs[key] = [piece.rng.choice(rhythms) for _ in range(2)] + [[4, 4]]
        roots = s["chords"] * s.get("repeat", 1)
        for r in roots:
            piece.bar(r, s)
        # The melody's random source is its own per theme, so a theme that comes back comes back
        # note for note.
        saved = piece.rng
        piece.rng = random.Random(hash_of(key))
        piece.melody(motifs[key], roots, s)
        piece.rng = saved


def hash_of(text):
    h = 2166136261
    for ch in text.encode():
        h = ((h ^ ch) * 16777619) & 0xFFFFFFFF
    return h


def main():
    made = []
    # The menus: unhurried, major, no drums until the second theme; 92 beats a minute.
    p = Piece(11, 45 + 3, "major", 92)  # C
    full = ["bass", "pad", "lead"]
    compose(p, [
        {"name": "intro", "chords": [0, 5, 3, 4], "parts": ["pad"]},
        {"name": "A", "chords": [0, 5, 3, 4], "repeat": 2, "parts": full, "bass": "walk", "sparse": True},
        {"name": "B", "chords": [3, 4, 2, 5], "repeat": 2, "parts": full + ["arp"], "bass": "walk",
         "kick": "half", "snare": "half", "drums": "hats"},
        {"name": "break", "chords": [5, 3, 0, 4], "parts": ["pad", "arp", "bass"], "bass": "long"},
        {"name": "A2", "theme": "A", "chords": [0, 5, 3, 4], "repeat": 2, "parts": full + ["arp"], "bass": "walk",
         "kick": "half", "snare": "half", "drums": "hats"},
        {"name": "turn", "chords": [3, 4], "parts": ["pad", "bass"], "bass": "long"},
    ])
    made.append(("menu_theme.json", p.write("menu_theme.json",
                 "the menus' own tune: unhurried, in C major, in sections over more than a minute before it comes round",
                 0.9, 2)))

    # The plaza: bright and bouncing, D dorian, 120 beats a minute.
    p = Piece(21, 38, "dorian", 120)  # D
    drums = {"kick": "rock", "snare": "back", "drums": "hats"}
    compose(p, [
        {"name": "intro", "chords": [0, 3], "repeat": 2, "parts": ["bass", "arp"], "bass": "pulse", "kick": "half"},
        {"name": "A", "chords": [0, 3, 0, 4], "repeat": 2, "parts": ["bass", "pad", "lead"], "bass": "pulse", **drums},
        {"name": "B", "chords": [5, 6, 3, 4], "repeat": 2, "parts": ["bass", "pad", "arp", "lead"], "bass": "walk",
         "kick": "four", "snare": "back", "drums": "hats busy"},
        {"name": "break", "chords": [3, 4, 5, 4], "parts": ["pad", "arp"], "kick": "half"},
        {"name": "A2", "theme": "A", "chords": [0, 3, 0, 4], "repeat": 2, "parts": ["bass", "pad", "arp", "lead"],
         "bass": "pulse", **drums},
        {"name": "turn", "chords": [6, 4], "parts": ["bass", "pad"], "bass": "walk", "kick": "rock", "snare": "back"},
    ])
    made.append(("music.json", p.write("music.json",
                 "the plaza's level music: bright and bouncing, in D dorian, in sections over more than a minute",
                 0.9, 2)))

    # The streets: driving, E minor, 132 beats a minute.
    p = Piece(31, 40, "minor", 132)  # E
    compose(p, [
        {"name": "intro", "chords": [0, 0, 5, 6], "parts": ["bass", "pad"], "bass": "pulse", "drums": "hats busy"},
        {"name": "A", "chords": [0, 5, 6, 4], "repeat": 2, "parts": ["bass", "pad", "lead"], "bass": "pulse",
         "kick": "four", "snare": "back", "drums": "hats"},
        {"name": "B", "chords": [2, 6, 3, 4], "repeat": 2, "parts": ["bass", "arp", "lead"], "bass": "pulse",
         "kick": "four", "snare": "back", "drums": "hats busy"},
        {"name": "break", "chords": [5, 6, 5, 4], "parts": ["pad", "bass"], "bass": "long", "drums": "hats"},
        {"name": "A2", "theme": "A", "chords": [0, 5, 6, 4], "repeat": 2, "parts": ["bass", "pad", "arp", "lead"],
         "bass": "pulse", "kick": "four", "snare": "back", "drums": "hats busy"},
        {"name": "turn", "chords": [3, 4, 4, 4], "parts": ["bass", "pad"], "bass": "pulse", "kick": "four",
         "snare": "back"},
    ])
    made.append(("music_streets.json", p.write("music_streets.json",
                 "the streets' level music: driving, in E minor, in sections over more than a minute",
                 0.9, 2)))

    # The giant: heavy and slow, C minor, half-time at 100 beats a minute, the bass low and long.
    p = Piece(41, 36, "minor", 100)  # C
    compose(p, [
        {"name": "intro", "chords": [0, 0, 5, 4], "parts": ["bass", "pad"], "bass": "long", "kick": "half"},
        {"name": "A", "chords": [0, 5, 0, 4], "repeat": 2, "parts": ["bass", "pad", "lead"], "bass": "walk",
         "kick": "rock", "snare": "half", "drums": "hats"},
        {"name": "B", "chords": [5, 3, 4, 4], "repeat": 2, "parts": ["bass", "pad", "arp", "lead"], "bass": "pulse",
         "kick": "rock", "snare": "back", "drums": "hats"},
        {"name": "break", "chords": [5, 4, 5, 6], "parts": ["pad", "bass"], "bass": "long", "kick": "half"},
        {"name": "A2", "theme": "A", "chords": [0, 5, 0, 4], "repeat": 2, "parts": ["bass", "pad", "arp", "lead"],
         "bass": "walk", "kick": "rock", "snare": "back", "drums": "hats busy"},
        {"name": "turn", "chords": [4, 4], "parts": ["bass", "pad"], "bass": "long", "kick": "half"},
    ])
    made.append(("music_giant.json", p.write("music_giant.json",
                 "the giant's level music: heavy and slow, in C minor, half-time, in sections over more than a minute",
                 0.9, 2)))
    for f, s in made:
        print("%-20s %5.1f s" % (f, s))


if __name__ == "__main__":
    main()
