// Small steps that nearly every menu and dialog control repeats: the button click, showing and
// hiding a referenced object, and reading a level's number from its scene name.
#pragma once

#include <string_view>

#include "frame/object.h"

namespace sc::menu {

// The click of menu and dialog buttons, through the scene's sound manager. Silent when the scene
// carries none.
void buttonSound();

// Shows or hides the referenced object; an absent reference is skipped.
void show(const Ref<GameObject>& object, bool shown);

// 1 for "Level1" up to 10 for "Level10"; 0 for anything else (other letter case included).
int levelNumber(std::string_view sceneName);

// Stores the level reached under "savedlevel", never lower than what is stored: replaying an
// earlier level must not lock again the levels the player had already opened.
void storeReached(std::string_view levelName);

// Records that the level just won was the last one, which "savedlevel" cannot say; other wins
// store nothing here.
void storeWon(std::string_view wonScene);

// The level a win in this scene opens: the next one, or the last for the last; empty outside
// the levels.
std::string_view levelAfter(std::string_view sceneName);

}  // namespace sc::menu
