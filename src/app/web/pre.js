// Runs before the game: the stores' folder comes back from IndexedDB before main() reads it,
// and copies go back there whenever the game asks (Module.scSync).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir("/data");
  FS.mount(IDBFS, {}, "/data");
  addRunDependency("sc-data");
  FS.syncfs(true, function (err) {
    // A profile without storage (private windows in some browsers) still plays, from defaults.
    if (err) console.warn("spinnercity: the saved data could not be read: " + err);
    removeRunDependency("sc-data");
  });
});

// One copy at a time; changes during a copy are copied once it is over.
(function () {
  var busy = false, again = false;
  Module.scSyncDone = 0;
  Module.scSyncError = "";
  Module.scSync = function () {
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      Module.scSyncError = err ? String((err && (err.message || err.name || err.errno)) || err) : "";
      Module.scSyncDone++;
      if (again) { again = false; Module.scSync(); }
    });
  };
})();
