#!/usr/bin/env python3
"""The web build played in a real browser: headless chromium with SwiftShader's WebGL2, at a
phone's landscape size with touch, from a fresh profile.

    tests/web/browser_test.py build/web        (scripts/web.sh test runs it)

It taps through the privacy prompt, the promotion and the level selection into Level1, steers
the hero with a finger on the stick while a second finger punches, reloads and finds what was
stored kept, turns the phone upright and sees the game wait, then stops the server and plays
again from the service worker's copy. The game runs with a fixed frame time (?fixed=1); the
test waits on the game's own frames and state, never on a clock of its own (the deadlines only
end a run that never gets there). It prints the load time and exits non-zero on a failure.
"""
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PHONE = {"width": 844, "height": 390, "deviceScaleFactor": 1, "mobile": True,
         "screenOrientation": {"type": "landscapePrimary", "angle": 90}}


class Failure(Exception):
    pass


def check(ok, what):
    if not ok:
        raise Failure(what)


class Game:
    """The page with the game in it, as a player's fingers and eyes reach it."""

    def __init__(self, page):
        self.page = page
        self.fingers = {}  # id -> (x, y), in CSS pixels from the top left

    def state(self):
        return json.loads(self.page.eval("window.scScene ? Module.UTF8ToString(Module._sc_web_state()) : '{}'"))

    def controls(self):
        return json.loads(self.page.eval("Module.UTF8ToString(Module._sc_web_controls())"))

    def frames(self, n):
        """Lets n of the game's frames pass."""
        self.page.wait_for("window.scScene", 60, "the game running")
        start = self.state().get("frame", 0)
        self.page.wait_for("JSON.parse(Module.UTF8ToString(Module._sc_web_state())).frame >= %d" % (start + n), 60,
                           "%d frames" % n)

    def wait_scene(self, name, timeout=60):
        self.page.wait_for("window.scScene === %s" % json.dumps(name), timeout, "the scene " + name)
        self.frames(2)

    def reload(self):
        """Reloads the page and waits for the new one (the old one answers until it is gone)."""
        self.page.eval("window.scOld = true")
        self.page.call("Page.reload", {"ignoreCache": False})
        self.page.wait_for("!window.scOld && document.readyState !== 'loading'", 30, "the reloaded page")
        self.fingers = {}

    def centre_of(self, path):
        for c in self.controls()["controls"]:
            if c["path"] == path:
                x0, y0, x1, y1 = c["rect"]
                return (x0 + x1) / 2, (y0 + y1) / 2
        return None

    def shown(self, path):
        return self.centre_of(path) is not None

    def _touch(self, kind, fingers):
        points = [{"x": x, "y": y, "id": i, "radiusX": 4, "radiusY": 4, "force": 1} for i, (x, y) in fingers.items()]
        self.page.call("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    # Chromium takes the points that start or end with touchStart and touchEnd, and every point
    # still down with touchMove.
    def down(self, finger, x, y):
        self.fingers[finger] = (x, y)
        self._touch("touchStart", {finger: (x, y)})

    def move(self, finger, x, y):
        self.fingers[finger] = (x, y)
        self._touch("touchMove", self.fingers)

    def up(self, finger):
        self._touch("touchEnd", {finger: self.fingers.pop(finger)})

    def tap(self, path):
        at = None
        for _ in range(120):  # the control may still be coming (a scene's first frames)
            at = self.centre_of(path)
            if at:
                break
            self.frames(1)
        check(at, "no control %s on screen in %s" % (path, self.state().get("scene")))
        self.down(9, *at)
        self.frames(2)
        self.up(9)
        self.frames(2)


def into_level1(game, consent):
    """From the main menu through the promotion and the level selection into Level1."""
    game.wait_scene("MainMenu")
    if consent:
        check(game.shown("/Canvas/PrivacyPanel/Accept"), "a fresh profile is asked for consent")
        game.tap("/Canvas/PrivacyPanel/Accept")
    if game.shown("/Canvas/RateUs/Later"):
        game.tap("/Canvas/RateUs/Later")
    game.tap("/Canvas/PlayButton")
    game.wait_scene("GamePromo")
    game.tap("/Canvas/Later")
    game.wait_scene("Level_selection")
    game.frames(5)
    if game.shown("/Canvas/RateUs/Later"):  # the rate-us prompt comes up here now and then
        game.tap("/Canvas/RateUs/Later")
    game.tap("/Canvas/Levels/Level1/Button")
    game.tap("/Canvas/Play")
    game.wait_scene("Level1", 120)
    if game.shown("/Canvas/TaskPanel/Close"):
        game.tap("/Canvas/TaskPanel/Close")


def steer_and_punch(game):
    """A finger pushes the stick forward while a second one presses Punch: the hero walks and
    punches at once."""
    before = game.state()["hero"]
    cx, cy, r = game.controls()["stick"]
    game.down(0, cx, cy)
    game.frames(2)
    game.move(0, cx, cy - r)  # up the screen: forward
    game.frames(10)
    punch = game.centre_of("/Canvas/Controls/PunchButton")
    check(punch, "the Punch button is on screen")
    game.down(1, *punch)
    game.frames(3)
    game.up(1)
    game.frames(50)
    check(game.fingers == {0: (cx, cy - r)}, "the stick is still held")
    after = game.state()["hero"]
    game.up(0)
    moved = sum((a - b) ** 2 for a, b in zip(after, before)) ** 0.5
    check(moved > 1.0, "the hero walked with the stick held (moved %.2f m)" % moved)
    states = game.state().get("heroStates", [])
    check("Punch" in states, "the second finger punched (the hero went through %s)" % states)


def stored(game, name):
    text = game.page.eval("(function(){try{return Module.FS.readFile('/data/%s',{encoding:'utf8'})}catch(e){return ''}})()" % name)
    return json.loads(text) if text else {}


def same_either_way(browser, base):
    """The threaded game and the single-threaded one play Level10 (its crowd and its fights) to
    the same frame and end with everything in the same place. The server is gone by now: both
    come from the service worker's copy."""
    ends = {}
    for threads in ("1", "0"):
        page = browser.new_page()
        page.call("Emulation.setDeviceMetricsOverride", PHONE)
        page.call("Page.navigate", {"url": base + "?scene=Level10&fixed=1&frames=300&threads=" + threads})
        page.wait_for("window.scScene === 'Level10' && JSON.parse(Module.UTF8ToString(Module._sc_web_state())).frame >= 300",
                      120, "Level10 at frame 300")
        check(page.eval("window.scThreaded") == (threads == "1"), "?threads=%s chose its game" % threads)
        state = json.loads(page.eval("Module.UTF8ToString(Module._sc_web_state())"))
        check(state["frame"] == 300, "the game stood still at frame 300, not %d" % state["frame"])
        ends[threads] = state["digest"]
        page.call("Page.close")
    check(ends["1"] == ends["0"], "with threads and without, Level10 ends the same: %s" % ends)
    print("browser_test: Level10 ends the same with threads and without (%s)" % ends["1"], flush=True)


def main():
    site = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "web")
    chromium = cdp.find_chromium()
    if not chromium:
        print("browser_test: no chromium on this machine", file=sys.stderr)
        return 1
    server = subprocess.Popen([sys.executable, os.path.join(ROOT, "scripts", "web_serve.py"), site, "0"],
                              stdout=subprocess.PIPE, text=True)
    url = server.stdout.readline().split()[-1] + "?fixed=1"
    browser = cdp.Browser(chromium)
    page = None
    try:
        page = browser.new_page()
        page.call("Emulation.setDeviceMetricsOverride", PHONE)
        page.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        game = Game(page)

        page.call("Page.navigate", {"url": url})
        first = page.wait_for("window.scFirstScene || (window.scError && {error: window.scError})", 60, "the first scene")
        check("error" not in first, "the page failed: %s" % first.get("error"))
        check(first["name"] == "MainMenu", "the game opens on the main menu, not %s" % first["name"])
        print("browser_test: page load to the main menu took %.0f ms (%s build)"
              % (first["ms"], "threaded" if page.eval("window.scThreaded") else "single-threaded"), flush=True)

        into_level1(game, consent=True)
        steer_and_punch(game)
        print("browser_test: tapped into Level1, steered and punched with two fingers", flush=True)

        # What was stored comes back after a reload: no consent prompt, the level chosen.
        page.wait_for("Module.scSyncDone > 0 && !Module.scSyncError", 30, "the stores copied to IndexedDB")
        game.reload()
        game.wait_scene("MainMenu")
        check(not game.shown("/Canvas/PrivacyPanel/Accept"), "the consent given before the reload is kept")
        check(stored(game, "save.json").get("OkPrivacy") is True, "the save store holds the consent")
        check(stored(game, "preferences.json").get("leveltoloadz") == "Level1", "the preferences hold the chosen level")
        print("browser_test: a reload kept the consent and the chosen level", flush=True)

        # The browser's storage refuses a write: the player is told once, however many changes
        # fail, and the next change after it mends is kept.
        page.eval("window.scRealSync = Module.IDBFS.syncfs; Module.IDBFS.syncfs = (m, p, done) => done(new Error('the storage is full'))")
        told = game.state().get("notices", 0)
        game.tap("/Canvas/Sound/On")
        page.wait_for("(JSON.parse(Module.UTF8ToString(Module._sc_web_state())).notice || '').startsWith('progress could not be saved')",
                      30, "the failed write told")
        game.tap("/Canvas/Sound/Off")
        game.frames(30)
        check(game.state()["notices"] == told + 1, "a failing store is told once: %s" % game.state())
        page.eval("Module.IDBFS.syncfs = window.scRealSync")
        done = page.eval("Module.scSyncDone")
        game.tap("/Canvas/Sound/On")
        page.wait_for("Module.scSyncDone > %d && !Module.scSyncError" % done, 30, "the next change kept")
        check(stored(game, "preferences.json").get("sound") == 0, "the sound switched off")
        print("browser_test: a failing store was told once and the next change was kept", flush=True)

        # Held upright, the page asks to turn the phone and the game waits.
        page.call("Emulation.setDeviceMetricsOverride", dict(PHONE, width=390, height=844,
                  screenOrientation={"type": "portraitPrimary", "angle": 0}))
        page.wait_for("getComputedStyle(document.getElementById('turn')).display === 'flex'", 10, "the turn prompt")
        held = game.state()["frame"]
        for _ in range(20):
            page.eval("new Promise(r => requestAnimationFrame(() => r(0)))")
        check(game.state()["frame"] == held, "the game stands still while the phone is upright")
        page.call("Emulation.setDeviceMetricsOverride", PHONE)
        game.frames(2)
        check(game.controls()["width"] == PHONE["width"], "the game is back at the landscape size")

        # Another tab in front hides the page: the game stands still until it is back.
        other = browser.new_page()
        page.wait_for("document.hidden", 10, "the page hidden")
        held = game.state()["frame"]
        for _ in range(5):
            other.eval("new Promise(r => setTimeout(() => r(0), 20))")
        check(game.state()["frame"] == held, "the game stands still while the page is hidden")
        browser.bring_to_front(page)
        page.wait_for("!document.hidden", 10, "the page shown again")
        game.frames(5)

        # Offline: the server is gone and the page comes from the service worker's copy.
        page.wait_for("navigator.serviceWorker.controller !== null", 30, "the service worker in control")
        server.terminate()
        server.wait()
        server = None
        game.reload()
        game.wait_scene("MainMenu")
        check(game.shown("/Canvas/Sound/Off") and not game.shown("/Canvas/Sound/On"),
              "the sound stays off after the reload")
        into_level1(game, consent=False)
        steer_and_punch(game)
        print("browser_test: offline, the reloaded page played Level1", flush=True)

        # Away in the middle of the level, the player comes back to its pause menu.
        other = browser.new_page()
        page.wait_for("document.hidden", 10, "the page hidden")
        browser.bring_to_front(page)
        page.wait_for("!document.hidden", 10, "the page shown again")
        game.frames(3)
        check(game.state()["timeScale"] == 0 and game.shown("/Canvas/PauseMenu"),
              "the level waits on its pause menu after the page was hidden: %s" % game.state())
        other.call("Page.close")
        print("browser_test: hidden in the middle of Level1, the page came back on the pause menu", flush=True)

        errors = [line for line in page.collect() if line.startswith("uncaught")]
        check(not errors, "uncaught errors: %s" % errors)
        if page.eval("window.scThreaded"):
            same_either_way(browser, url.split("?")[0])
        print("browser_test: passed")
        return 0
    except (Failure, TimeoutError, RuntimeError) as e:
        print("browser_test: FAILED: %s" % e, file=sys.stderr)
        if page:
            try:
                print("console:\n" + "\n".join(page.collect()[-40:]), file=sys.stderr)
                print("state: %s" % game.state(), file=sys.stderr)
            except Exception:
                pass
        return 1
    finally:
        browser.close()
        if server:
            server.terminate()
            server.wait()


if __name__ == "__main__":
    sys.exit(main())
