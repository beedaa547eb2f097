// The page around the game: loads the right build, shows the progress, asks for fullscreen,
// landscape and sound on the first touch, and keeps the game offline through the service worker.
"use strict";
(function () {
  var status = document.getElementById("status");
  var bar = document.querySelector("#bar > div");
  var canvas = document.getElementById("canvas");

  function fail(why) {
    document.getElementById("loading").style.display = "none";
    document.getElementById("failed").style.display = "flex";
    document.getElementById("why").textContent = why;
    window.scError = why;
  }

  var portrait = window.matchMedia("(orientation: portrait)");
  window.Module = {
    canvas: canvas,
    print: function (line) { console.log(line); },
    printErr: function (line) { console.warn(line); },
    setStatus: function (text) {
      // "Downloading data... (12/34)"
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) bar.style.width = (100 * Number(m[1]) / Math.max(1, Number(m[2]))) + "%";
    },
    scPortrait: function () { return portrait.matches; },
    scFailed: fail,
    scSceneEntered: function (name) {
      if (!window.scFirstScene) {
        // From the start of the navigation, as a player waits.
        window.scFirstScene = { name: name, ms: performance.now() };
        document.getElementById("loading").style.display = "none";
        document.body.classList.add("playing");
      }
      window.scScene = name;
    },
    onAbort: function (what) { fail("The game stopped: " + what); },
  };
  if (!window.WebAssembly) { fail("This browser cannot run WebAssembly."); return; }

  // The first touch (or click, or key) asks for what only a gesture may: fullscreen, the
  // landscape lock and the sound. Each may be refused; the game plays on either way.
  function firstGesture() {
    ["touchstart", "pointerdown", "keydown"].forEach(function (t) { window.removeEventListener(t, firstGesture, true); });
    var ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === "suspended") ctx.resume().catch(function () {});
    var root = document.documentElement;
    var wantsFull = window.matchMedia("(pointer: coarse)").matches && !window.matchMedia("(display-mode: fullscreen)").matches;
    if (wantsFull && root.requestFullscreen && !document.fullscreenElement) {
      root.requestFullscreen({ navigationUI: "hide" }).then(function () {
        if (screen.orientation && screen.orientation.lock) return screen.orientation.lock("landscape");
      }).catch(function () {});
    }
  }
  ["touchstart", "pointerdown", "keydown"].forEach(function (t) { window.addEventListener(t, firstGesture, true); });
  // Sound may also come up suspended later (a phone call); any touch brings it back.
  window.addEventListener("touchend", function () {
    var ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === "suspended") ctx.resume().catch(function () {});
  }, true);
  // No scrolling, zooming or pull-to-refresh over the game.
  document.addEventListener("touchmove", function (e) { e.preventDefault(); }, { passive: false });

  // Threads need shared memory, which a page has only when cross-origin isolated; ?threads=0
  // asks for the single-threaded game anyway.
  var threaded = window.crossOriginIsolated === true && typeof SharedArrayBuffer === "function" &&
    document.documentElement.dataset.threads === "1" &&
    new URLSearchParams(window.location.search).get("threads") !== "0";
  var script = document.createElement("script");
  script.src = threaded ? "spinnercity-mt.js" : "spinnercity.js";
  window.scThreaded = threaded;
  script.onerror = function () { fail("The game could not be loaded. Check the connection and reload."); };
  document.body.appendChild(script);

  if ("serviceWorker" in navigator && window.isSecureContext) {
    navigator.serviceWorker.register("sw.js").catch(function (e) { console.warn("no offline play: " + e); });
  }
})();
