"""A small client of the DevTools protocol over chromium's --remote-debugging-pipe: headless
chromium with SwiftShader's WebGL2, one page, and the calls the browser tests make. Standard
library only."""
import json
import os
import shutil
import subprocess
import tempfile
import time


# What chromium answers to a call made while the page is being replaced.
NAVIGATING = ("Inspected target navigated or closed", "Execution context was destroyed", "Cannot find context")


def find_chromium():
    for name in (os.environ.get("SC_CHROMIUM", ""), "chromium", "chromium-browser", "google-chrome"):
        if name and shutil.which(name):
            return shutil.which(name)
    return None


class Browser:
    """Headless chromium with a fresh profile, driven through the pipe (fd 3 in, fd 4 out)."""

    def __init__(self, chromium=None, extra_args=()):
        self.profile = tempfile.mkdtemp(prefix="sc-chromium-")
        args = [chromium or find_chromium(), "--headless=new", "--remote-debugging-pipe",
                "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
                "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--no-default-browser-check",
                "--disable-features=Translate,MediaRouter", "--autoplay-policy=no-user-gesture-required",
                "--user-data-dir=" + self.profile, *extra_args]
        # The sandbox needs user namespaces that root may not have; only root goes without it.
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        to_child_r, self._to_child = os.pipe()
        self._from_child, from_child_w = os.pipe()
        # The child's fds 3 and 4, whatever numbers they have here.
        def setup():
            os.dup2(to_child_r, 3)
            os.dup2(from_child_w, 4)
        self.log = open(os.path.join(self.profile, "chromium.log"), "wb")
        self.proc = subprocess.Popen(args + ["about:blank"], stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=self.log, preexec_fn=setup, pass_fds=(3, 4))
        os.close(to_child_r)
        os.close(from_child_w)
        self._buf = b""
        self._id = 0
        self.events = []

    def _send(self, method, params=None, session=None):
        self._id += 1
        msg = {"id": self._id, "method": method, "params": params or {}}
        if session:
            msg["sessionId"] = session
        os.write(self._to_child, json.dumps(msg).encode() + b"\0")
        return self._id

    def _read(self, timeout):
        import select
        while b"\0" not in self._buf:
            ready, _, _ = select.select([self._from_child], [], [], timeout)
            if not ready:
                raise TimeoutError("chromium said nothing for %.0f s" % timeout)
            chunk = os.read(self._from_child, 1 << 20)
            if not chunk:
                raise RuntimeError("chromium went away; its log: " + self.log_text()[-2000:])
            self._buf += chunk
        msg, self._buf = self._buf.split(b"\0", 1)
        return json.loads(msg)

    def call(self, method, params=None, session=None, timeout=60):
        want = self._send(method, params, session)
        while True:
            msg = self._read(timeout)
            if msg.get("id") == want:
                if "error" in msg:
                    raise RuntimeError("%s: %s" % (method, msg["error"]))
                return msg.get("result", {})
            self.events.append(msg)

    def pump(self, timeout=0.0):
        """Takes the events chromium has sent so far."""
        try:
            while True:
                self.events.append(self._read(timeout))
        except TimeoutError:
            pass

    def log_text(self):
        self.log.flush()
        with open(os.path.join(self.profile, "chromium.log"), "rb") as f:
            return f.read().decode("utf-8", "replace")

    def new_page(self):
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        return Page(self, session, target)

    def bring_to_front(self, page):
        """Shows the page's tab; the others are hidden."""
        self.call("Target.activateTarget", {"targetId": page.target})

    def close(self):
        try:
            self.call("Browser.close", timeout=10)
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    def __init__(self, browser, session, target):
        self.browser = browser
        self.session = session
        self.target = target
        self.console = []
        for domain in ("Page", "Runtime", "Network"):
            self.call(domain + ".enable")

    def call(self, method, params=None, timeout=60):
        return self.browser.call(method, params, self.session, timeout)

    def collect(self):
        """Console lines and uncaught errors seen so far."""
        self.browser.pump(0)
        rest = []
        for e in self.browser.events:
            if e.get("sessionId") != self.session:
                rest.append(e)
                continue
            if e["method"] == "Runtime.consoleAPICalled":
                self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in e["params"]["args"]))
            elif e["method"] == "Runtime.exceptionThrown":
                d = e["params"]["exceptionDetails"]
                self.console.append("uncaught: " + d.get("exception", {}).get("description", d.get("text", "")))
        self.browser.events = rest
        return self.console

    def eval(self, expression, timeout=60):
        r = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True, "awaitPromise": True}, timeout)
        if "exceptionDetails" in r:
            raise RuntimeError("%s: %s" % (expression, r["exceptionDetails"]))
        return r["result"].get("value")

    def wait_for(self, expression, timeout=30, what=None):
        """Polls until the expression is truthy; its value. Waits on the page's own frames, not a clock
        of ours: the deadline only stops a page that never gets there."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                v = self.eval(expression)
            except RuntimeError as e:
                # Asked while the page navigates (a reload): the new page is not there yet.
                if not any(m in str(e) for m in NAVIGATING):
                    raise
                v = None
            if v:
                return v
            if time.monotonic() > deadline:
                raise TimeoutError("waited %d s for %s; console:\n%s" % (timeout, what or expression, "\n".join(self.collect()[-30:])))
            self.eval("new Promise(r => requestAnimationFrame(() => r(0)))")
