// Fixtures for the front-end tests: a content folder of the test's own (the game's content plus
// fixture scenes written by the test), and small helpers to read what a player would see.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "frame/frame.h"
#include "host/engine/engine.h"

namespace fe {

// A fresh temporary folder, removed with the fixture.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A copy of the game's content in which a test may add or replace scenes.
class ContentDir {
public:
    ContentDir();
    const std::string& path() const { return dir_.path(); }
    void addScene(std::string_view name, std::string_view json) const;

private:
    TempDir dir_;
};

sc::GameObject* find(std::string_view path);
// The object at the path exists and its own flag is on.
bool shown(std::string_view path);
// A sound manager whose button click is the clip "click", as an object for a fixture scene.
constexpr const char* kAudioJson =
    R"({"name":"Audio","components":[{"kind":"AudioSource"},{"kind":"AudioManager","ButtonClick":"click"}]})";
// Plays of the menu button click so far, and those of them that could be heard.
int buttonClicks(sc::host::Engine& engine);
int audibleClicks(sc::host::Engine& engine);
// A scene with one object carrying the given component JSON, for quick single-behaviour fixtures.
std::string sceneWith(std::string_view objectsJson);

}  // namespace fe
