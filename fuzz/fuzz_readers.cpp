// libFuzzer target for every reader of the game's files: scenes, templates, animation
// controllers, sound recipes, the layer table, the stores (with the bindings kept in them),
// figures, pose clips, WAV files and the player's controller mappings. The first byte of an input picks
// the reader, the rest is the file. Whatever the bytes, a reader loads them or reports problems;
// a crash, a hang, a sanitizer report or an exception that escapes is a fault.
//
//   fuzz/run.sh 60
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/frame.h"
#include "app/mappings.h"
#include "host/animation/animation.h"
#include "host/engine/engine.h"
#include "host/core/json_read.h"
#include "host/physics/physics.h"
#include "host/scene/content.h"
#include "host/sound/sound.h"
#include "host/stores/stores.h"
#include "host/ui/bindings.h"
#include "render/figure.h"
#include "render/pose.h"

namespace fs = std::filesystem;
using namespace sc;

namespace {

enum class Reader : std::uint8_t { Scene, Template, Animator, Sound, Layers, Store, Figure, Pose, Wav, Mappings };
constexpr int kReaders = 10;

// One engine for the whole run, on the shipped content, with a data folder of its own.
host::Engine& engine() {
    static host::Engine* e = [] {
        host::EngineOptions o;
        return new host::Engine(o);
    }();
    return *e;
}

const fs::path& scratch() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("sc-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto reader = static_cast<Reader>(data[0] % kReaders);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    host::Engine& e = engine();
    std::vector<std::string> problems;
    switch (reader) {
        case Reader::Scene: {
            auto p = e.content().prepareText(text, "scenes/Fuzz.json");
            (void)p;
            break;
        }
        case Reader::Template:
            if (auto j = host::parseJson(text, "templates/Fuzz.json", problems)) e.content().checkObject(*j, "templates/Fuzz.json");
            break;
        case Reader::Animator:
            if (auto j = host::parseJson(text, "animators/fuzz.json", problems)) host::parseController(*j, "fuzz", "animators/fuzz.json", problems);
            break;
        case Reader::Sound:
            if (auto j = host::parseJson(text, "sounds/fuzz.json", problems)) host::synthesiseClip("fuzz", *j, "sounds/fuzz.json", problems);
            break;
        case Reader::Layers: {
            const fs::path f = scratch() / "layers.json";
            writeFile(f, text);
            host::checkLayerFile(f.string());
            break;
        }
        case Reader::Store: {
            const fs::path f = scratch() / "preferences.json";
            std::error_code ec;
            for (auto& entry : fs::directory_iterator(scratch(), ec)) fs::remove_all(entry.path(), ec);
            writeFile(f, text);
            host::JsonStore store(f.string(), {}, {});
            store.set("savedlevel", "Level2");
            (void)store.get("sound");
            // What the bindings and settings read of it.
            if (auto* k = store.get("bindings.key.jump"); k && k->is_string()) (void)host::validKeyName(k->get_ref<const std::string&>());
            break;
        }
        case Reader::Figure: {
            // A figure on the shipped humanoid, as most characters are.
            render::FigureLibrary shipped(e.content().dir());
            render::Figure f;
            std::string error;
            render::parseFigure(text, "fuzz", [&](const std::string& n) { return shipped.get(n); }, f, error);
            break;
        }
        case Reader::Pose: {
            render::ClipSet set;
            std::string error;
            if (render::parseClipSet(text, "fuzz", set, error)) {
                // Posed as the renderer would: every clip at a few phases.
                render::Figure fig;
                fig.parts.push_back({});
                for (auto& [n, clip] : set.clips)
                    for (float phase : {0.0f, 0.37f, 1.0f}) (void)render::placeParts(fig, render::samplePose(fig, &clip, phase));
            }
            break;
        }
        case Reader::Wav: {
            const fs::path f = scratch() / "fuzz.wav";
            writeFile(f, text);
            (void)host::loadWavClip("fuzz", f.string(), problems);
            break;
        }
        case Reader::Mappings: {
            const fs::path f = scratch() / "gamecontrollerdb.txt";
            writeFile(f, text);
            (void)app::readMappingFile(f.string(), problems);
            break;
        }
    }
    return 0;
}
