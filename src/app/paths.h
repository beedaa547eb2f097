// Where the game finds its content and where it puts what the player keeps (screenshots).
#pragma once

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

}  // namespace sc::app
