#!/usr/bin/env python3
"""The web version's budgets, measured: what a player downloads (compressed), how long the page
takes from load to the main menu in headless chromium, and Level10's frame time in the browser
against the desktop build's on the same machine.

    bench/web_bench.py [build/web] [--desktop build/release/spinnercity] [--runs 3] [--frames 600]

The figures are printed, not judged: budgets are for people to read (12 MB compressed, under
5 s to the menu). The desktop side runs the release build in a window under xvfb-run at the
same size with vertical sync off; it is left out when there is no release build or no xvfb-run.
"""
import argparse
import gzip
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import cdp  # noqa: E402

SIZE = (844, 390)
PHONE = {"width": SIZE[0], "height": SIZE[1], "deviceScaleFactor": 1, "mobile": True,
         "screenOrientation": {"type": "landscapePrimary", "angle": 90}}


def download_size(site):
    """Every file the service worker keeps (what a first visit downloads), gzipped as the server
    sends them."""
    text = open(os.path.join(site, "sw.js")).read()
    files = json.loads("[" + re.search(r"const FILES = \[(.*)\];", text).group(1) + "]")
    files = [f for f in files if f != "./"] + ["sw.js"]
    total = raw = 0
    for f in files:
        data = open(os.path.join(site, f), "rb").read()
        raw += len(data)
        total += len(gzip.compress(data, 9, mtime=0)) if not f.endswith(".png") else len(data)
    return raw, total, len(files)


def serve(site):
    server = subprocess.Popen([sys.executable, os.path.join(ROOT, "scripts", "web_serve.py"), site, "0"],
                              stdout=subprocess.PIPE, text=True)
    return server, server.stdout.readline().split()[-1]


def load_to_menu(url, runs):
    """Milliseconds from navigation to the main menu's first frame, each from a fresh profile."""
    times = []
    for _ in range(runs):
        browser = cdp.Browser()
        try:
            page = browser.new_page()
            page.call("Emulation.setDeviceMetricsOverride", PHONE)
            page.call("Page.navigate", {"url": url})
            first = page.wait_for("window.scFirstScene || (window.scError && {error: window.scError})", 60)
            if "error" in first:
                raise RuntimeError(first["error"])
            times.append(first["ms"])
        finally:
            browser.close()
    return times


def browser_frames(url, frames, query=""):
    """Level10 in the browser, frame rate unlimited: the mean milliseconds from one frame to the
    next, and of the game's own work in a frame."""
    browser = cdp.Browser(extra_args=("--disable-frame-rate-limit", "--disable-gpu-vsync"))
    try:
        page = browser.new_page()
        page.call("Emulation.setDeviceMetricsOverride", PHONE)
        page.call("Page.navigate", {"url": url + "?scene=Level10" + query})
        page.wait_for("window.scScene === 'Level10'", 120)
        state = lambda: json.loads(page.eval("Module.UTF8ToString(Module._sc_web_state())"))
        page.wait_for("JSON.parse(Module.UTF8ToString(Module._sc_web_state())).frame > 120", 120)
        a = state()["timing"]
        page.wait_for("JSON.parse(Module.UTF8ToString(Module._sc_web_state())).timing.frames >= %d" % (a["frames"] + frames), 600)
        b = state()["timing"]
        n = b["frames"] - a["frames"]
        return (b["intervalMs"] - a["intervalMs"]) / n, (b["workMs"] - a["workMs"]) / n
    finally:
        browser.close()


def desktop_frames(binary, frames):
    """Level10 in the desktop window at the same size: the difference between a long and a short
    run, per frame, so that starting up is left out."""
    if not (binary and os.path.exists(binary) and shutil.which("xvfb-run")):
        return None
    def run(n):
        data = tempfile.mkdtemp(prefix="sc-bench-")
        try:
            with open(os.path.join(data, "preferences.json"), "w") as f:
                json.dump({"settings.vsync": 0}, f)
            env = dict(os.environ, SDL_AUDIODRIVER="dummy")
            start = time.monotonic()
            subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", binary, "--scene", "Level10",
                            "--frames", str(n), "--window", "%dx%d" % SIZE, "--data-dir", data],
                           check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            return time.monotonic() - start
        finally:
            shutil.rmtree(data, ignore_errors=True)
    short = min(run(120) for _ in range(2))
    long = min(run(120 + frames) for _ in range(2))
    return 1000 * (long - short) / frames


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("site", nargs="?", default=os.path.join(ROOT, "build", "web"))
    ap.add_argument("--desktop", default=os.path.join(ROOT, "build", "release", "spinnercity"))
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--frames", type=int, default=600)
    args = ap.parse_args()

    raw, packed, count = download_size(args.site)
    print("download: %d files, %.2f MB, %.2f MB compressed (budget 12 MB)" % (count, raw / 1e6, packed / 1e6), flush=True)
    server, url = serve(args.site)
    try:
        times = load_to_menu(url, args.runs)
        print("load to the main menu: median %.0f ms of %d fresh profiles (%s; budget 5000 ms)"
              % (statistics.median(times), len(times), ", ".join("%.0f" % t for t in times)), flush=True)
        for name, query in (("threaded", ""), ("single-threaded", "&threads=0")):
            interval, work = browser_frames(url, args.frames, query)
            print("Level10 in the browser, %s game: %.2f ms a frame (%.2f ms of it the game's own work), %d frames at %dx%d"
                  % (name, interval, work, args.frames, *SIZE), flush=True)
    finally:
        server.terminate()
        server.wait()
    desktop = desktop_frames(args.desktop, args.frames)
    if desktop:
        print("Level10 on the desktop: %.2f ms a frame; browser (single-threaded) / desktop = %.2f" % (desktop, interval / desktop))
    else:
        print("Level10 on the desktop: not measured (no release build at %s, or no xvfb-run)" % args.desktop)


if __name__ == "__main__":
    main()
