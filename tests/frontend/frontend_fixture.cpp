/*
 * Builds and removes the temporary content folder the front-end tests run on, and reads scene
 * objects and recorded sounds for them. ContentDir fills the folder its TempDir member made, and
 * addScene() writes into the scenes subfolder that the constructor guarantees. The folder goes
 * when the TempDir is destroyed.
 */
#include "frontend_fixture.h"

#include <cstdlib>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace fe {

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "sc-frontend-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs a writable buffer with its own
    // terminating zero. If it fails, path_ stays empty and the destructor removes nothing.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data())) path_ = buf.data();
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
}

ContentDir::ContentDir() {
    std::error_code ec;
    if (fs::exists(SC_CONTENT_DIR))
        fs::copy(SC_CONTENT_DIR, path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                 ec);
    fs::create_directories(fs::path(path()) / "scenes", ec);
}

void ContentDir::addScene(std::string_view name, std::string_view json) const {
    // Opening the stream truncates an existing file, so a scene of the same name is replaced.
    std::ofstream(fs::path(path()) / "scenes" / (std::string(name) + ".json")) << json;
}

sc::GameObject* find(std::string_view path) {
    return sc::scene::findByPath(path);
}

bool shown(std::string_view path) {
    auto* o = find(path);
    return o && o->activeSelf();
}

int buttonClicks(sc::host::Engine& engine) {
    return engine.recorder().countSound("click");
}

int audibleClicks(sc::host::Engine& engine) {
    int n = 0;
    for (auto& s : engine.recorder().sounds) n += s.clip == "click" && s.audible;
    return n;
}

std::string sceneWith(std::string_view objectsJson) {
    return std::string(R"({"objects":[)") + std::string(objectsJson) + "]}";
}

}  // namespace fe
