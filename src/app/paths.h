// Where the game finds its content and where it puts what the player keeps (screenshots).
#pragma once

#include <functional>
#include <string>

namespace sc::app {

// The folder of the running executable, or empty when the system cannot say.
std::string executableDir();

// The content folder: the one given on the command line when there is one; else the one
// installed beside the executable (<prefix>/share/spinnercity/content for <prefix>/bin, or
// content/ next to it in an unpacked folder); else the source tree's, for developers.
// Empty when none of them holds scenes.
std::string findContentDir(const std::string& fromCommandLine);

// The player's pictures folder ($XDG_PICTURES_DIR from user-dirs.dirs) when it exists, else
// the screenshots folder in the game's data directory. Created when missing.
std::string screenshotDir(const std::string& dataDir);

// "DIR/spinnercity-2026-12-24-073512.png", or "...-2.png" and on when that is taken.
std::string freshScreenshotPath(const std::string& dir);

// F12: a screenshot under a fresh name in screenshotDir(), else, when that cannot be written (a
// full disk, a folder not the player's own), in the data folder's screenshots/. `write` writes
// the picture to a path, false with the reason. `said` is what the player is told: where it went,
// and why it went to the second place, or why there is none; `onScreen` when it must be shown
// in the window rather than only printed.
struct ScreenshotSaved {
    bool saved = false;
    std::string path, said;
    bool onScreen = false;
};
ScreenshotSaved saveScreenshot(const std::string& dataDir,
                               const std::function<bool(const std::string& path, std::string& why)>& write);

}  // namespace sc::app
