#include "host/sound/sound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "frame/components.h"
#include "frame/services.h"
#include "host/engine/engine.h"
#include "host/core/json_read.h"

namespace sc::host {

namespace fs = std::filesystem;
using nlohmann::json;

// ------------------------------------------------------------------------------ recipes

namespace {

// Noise has no shape of its own in oscillator(): render() makes it from a random sequence and a
// filter instead.
enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct Layer {
    Wave wave = Wave::Sine;
    float start = 0, length = 0;
    float from = 440, to = 440;
    float gain = 1;
    float attack = 0.005f, release = 0.02f, decay = 0;
    float pan = 0;  // -1 left, 1 right: a clip with any panned layer is stereo
    struct Note {
        float frequency;  // 0: a rest
        float beats;
    };
    std::vector<Note> notes;
    // Seconds per beat: a note of 2 beats at 0.25 lasts half a second.
    float beat = 0.25f;
};

// Reads a recipe, reporting each problem with its place. Kept apart from the synthesis so that
// the checker can explain a broken file without making any samples.
class RecipeReader {
public:
    // Both arguments are kept as references, so the file name and the problem list must outlive
    // the reader.
    RecipeReader(const std::string& file, std::vector<std::string>& problems) : file_(file), problems_(problems) {}

    // The pointer is a JSON pointer into the recipe, and an empty one means the whole document: a
    // result reads like "hit.json: /layers/0/wave: expected ...".
    void problem(const std::string& pointer, const std::string& what) {
        problems_.push_back(file_ + ": " + (pointer.empty() ? "/" : pointer) + ": " + what);
    }

    // A missing key counts as success and leaves the default in place; a bad value is reported and
    // also leaves it, so out holds a value in range either way.
    bool number(const json& obj, const char* key, const std::string& at, float& out, float lo, float hi) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!fitsFloat(*it)) {
            problem(at + "/" + key, "expected a number");
            return false;
        }
        float v = it->get<float>();
        // Written as a negated range test so that a NaN, which fails both comparisons, is refused
        // as well.
        if (!(v >= lo && v <= hi)) {
            problem(at + "/" + key, "expected a number from " + fmt(lo) + " to " + fmt(hi));
            return false;
        }
        out = v;
        return true;
    }

    // Unknown keys are reported rather than ignored, so a misspelt setting does not quietly fall
    // back to its default.
    void onlyKeys(const json& obj, const std::string& at, std::initializer_list<const char*> keys) {
        for (auto& [k, v] : obj.items()) {
            bool known = false;
            for (const char* key : keys) known = known || k == key;
            if (!known) problem(at + "/" + pointerKey(k), "unknown setting (expected one of " + join(keys) + ")");
        }
    }

    // Parses a letter, an optional # or b, an octave digit and an optional ":beats". "F#4:2" gives
    // F = 5, raised to 6, so MIDI note (4 + 1) * 12 + 6 = 66 and about 370 Hz, held for 2 beats.
    bool note(const json& v, const std::string& at, Layer::Note& out) {
        if (!v.is_string()) {
            problem(at, "expected a note such as \"C5\", \"F#4:2\" or \"-\" for a rest");
            return false;
        }
        std::string text = v.get<std::string>();
        out.beats = 1;
        if (auto colon = text.find(':'); colon != std::string::npos) {
            char* end = nullptr;
            std::string count = text.substr(colon + 1);
            float beats = std::strtof(count.c_str(), &end);
            // The end pointer must have reached the terminator, so "C5:2x" is refused, as are an
            // empty count, zero and NaN.
            if (count.empty() || *end != '\0' || !(beats > 0 && beats <= 64)) {
                problem(at, "expected a beat count after ':' from 0 to 64");
                return false;
            }
            out.beats = beats;
            // Cuts the beat count off, so that the tests below see the pitch or the rest sign
            // alone.
            text.resize(colon);
        }
        if (text == "-") {
            out.frequency = 0;
            return true;
        }
        // Semitones above C, indexed from A because the letter is used as an offset. A and B stand
        // at 9 and 11 since octaves are counted from C.
        static const int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
        if (text.size() < 2 || text[0] < 'A' || text[0] > 'G') {
            problem(at, "expected a note such as \"C5\", \"F#4:2\" or \"-\" for a rest");
            return false;
        }
        int semitone = kSemitone[text[0] - 'A'];
        std::size_t i = 1;
        if (text[i] == '#') semitone += 1, ++i;
        else if (text[i] == 'b') semitone -= 1, ++i;
        // Exactly one character must be left, the octave digit. The length is tested first, so for
        // "C#" the read past the accidental is never made.
        if (i + 1 != text.size() || text[i] < '0' || text[i] > '8') {
            problem(at, "expected an octave from 0 to 8 after the note letter");
            return false;
        }
        // MIDI numbering, where A4 is (4 + 1) * 12 + 9 = 69 and sounds at 440 Hz; 12 steps up
        // double the frequency. A flat may go below its octave: Cb4 gives 59, the same as B3.
        const int midi = (text[i] - '0' + 1) * 12 + semitone;
        out.frequency = 440.0f * std::pow(2.0f, (midi - 69) / 12.0f);
        return true;
    }

    bool layer(const json& v, const std::string& at, Layer& out) {
        if (!v.is_object()) {
            problem(at, "expected an object with a \"wave\"");
            return false;
        }
        const std::size_t before = problems_.size();
        onlyKeys(v, at, {"wave", "start", "length", "from", "to", "gain", "attack", "release", "decay", "notes", "beat", "pan"});
        auto w = v.find("wave");
        static const std::pair<const char*, Wave> kWaves[] = {
            {"sine", Wave::Sine}, {"square", Wave::Square}, {"triangle", Wave::Triangle},
            {"saw", Wave::Saw}, {"noise", Wave::Noise}};
        bool waveOk = false;
        if (w != v.end() && w->is_string())
            for (auto& [n, k] : kWaves)
                if (*w == n) out.wave = k, waveOk = true;
        if (!waveOk) problem(at + "/wave", "expected one of sine, square, triangle, saw, noise");
        number(v, "start", at, out.start, 0, kMaxClipSeconds);
        number(v, "from", at, out.from, 1, 20000);
        out.to = out.from;
        number(v, "to", at, out.to, 1, 20000);
        number(v, "gain", at, out.gain, 0, 4);
        number(v, "attack", at, out.attack, 0, 10);
        number(v, "release", at, out.release, 0, 10);
        number(v, "decay", at, out.decay, 0, 60);
        number(v, "beat", at, out.beat, 0.01f, 10);
        number(v, "pan", at, out.pan, -1, 1);
        auto n = v.find("notes");
        if (n != v.end()) {
            if (!n->is_array() || n->empty()) {
                problem(at + "/notes", "expected a list of notes");
            } else {
                for (std::size_t i = 0; i < n->size(); ++i) {
                    Layer::Note note{};
                    if (this->note((*n)[i], at + "/notes/" + std::to_string(i), note)) out.notes.push_back(note);
                }
            }
            if (v.contains("length")) problem(at + "/length", "a layer with notes takes its length from them");
        } else if (!v.contains("length")) {
            problem(at + "/length", "expected a length in seconds (or a list of notes)");
        } else {
            number(v, "length", at, out.length, 0.001f, kMaxClipSeconds);
        }
        if (!out.notes.empty()) {
            double beats = 0;
            for (auto& note : out.notes) beats += note.beats;
            out.length = static_cast<float>(std::min(beats * out.beat, 1e9));
        }
        // A clip is made whole when it is first asked for: its length bounds the time and the
        // memory that takes.
        if (problems_.size() == before && out.start + out.length > kMaxClipSeconds)
            problem(at, "expected a layer that ends within " + fmt(kMaxClipSeconds) + " seconds (this one ends at " +
                            fmt(out.start + out.length) + ")");
        return problems_.size() == before;
    }

private:
    // %g drops trailing zeros, so limits read as "4" or "0.001" in the messages.
    static std::string fmt(float v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }
    static std::string join(std::initializer_list<const char*> keys) {
        std::string s;
        for (const char* k : keys) s += (s.empty() ? "" : ", ") + std::string(k);
        return s;
    }
    const std::string& file_;
    std::vector<std::string>& problems_;
};

// Linear attack, then the optional exponential decay, then a linear release into the end.
float envelope(const Layer& l, float t, float length) {
    // The parts multiply, so on a tone shorter than attack plus release they overlap and the full
    // level is never reached. The decay runs from the tone's start and falls to about 0.37 after
    // `decay` seconds. With a release of 0.02, a moment 0.01 s before the end is at half level.
    float e = 1;
    if (l.attack > 0 && t < l.attack) e = t / l.attack;
    if (l.decay > 0) e *= std::exp(-t / l.decay);
    const float left = length - t;
    if (l.release > 0 && left < l.release) e *= std::max(0.0f, left / l.release);
    return e;
}

// Phase is counted in whole cycles, not radians, and only its fraction matters. The triangle
// starts at -1, reaches 1 at half a cycle and comes back.
float oscillator(Wave w, double phase) {
    const double p = phase - std::floor(phase);
    switch (w) {
    case Wave::Sine: return static_cast<float>(std::sin(2 * M_PI * p));
    case Wave::Square: return p < 0.5 ? 1.0f : -1.0f;
    case Wave::Triangle: return static_cast<float>(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
    case Wave::Saw: return static_cast<float>(2 * p - 1);
    // render() handles noise before it would get here; the case keeps the switch complete.
    case Wave::Noise: return 0;
    }
    return 0;
}

// One tone (or noise burst) of `length` seconds into `out` from sample `first`.
void render(const Layer& l, float from, float to, float length, std::size_t first, std::vector<float>& out,
            std::uint32_t& noiseState) {
    const int rate = kRecipeSampleRate;
    const std::size_t count = static_cast<std::size_t>(length * rate);
    double phase = 0;
    float lowPassed = 0;
    // Sweeps move exponentially, which is how pitch is heard: the same ratio every sample.
    const double ratio = count > 0 && from != to ? std::pow(static_cast<double>(to) / from, 1.0 / count) : 1.0;
    double sweep = from;
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i, sweep *= ratio) {
        const float t = static_cast<float>(i) / rate;
        const float freq = static_cast<float>(sweep);
        float s;
        if (l.wave == Wave::Noise) {
            noiseState = noiseState * 1664525u + 1013904223u;  // fixed seed: every run sounds the same
            const float white = static_cast<float>(noiseState >> 8) / static_cast<float>(1u << 24) * 2 - 1;
            const float a = 1 - std::exp(-2 * kPi * freq / rate);  // the sweep is a low-pass cut-off
            lowPassed += a * (white - lowPassed);
            s = lowPassed;
        } else {
            s = oscillator(l.wave, phase);
            phase += static_cast<double>(freq) / rate;
        }
        out[first + i] += s * l.gain * envelope(l, t, length);
    }
}

}  // namespace

// The largest distance from zero on either side; 0 for an empty or silent buffer.
float peakOf(const std::vector<float>& samples) {
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    return peak;
}

std::unique_ptr<SoundClip> synthesiseClip(const std::string& name, const json& recipe, const std::string& file,
                                          std::vector<std::string>& problems) {
    RecipeReader read(file, problems);
    const std::size_t before = problems.size();
    if (!recipe.is_object()) {
        read.problem("/", "expected an object with \"layers\"");
        return nullptr;
    }
    read.onlyKeys(recipe, "", {"about", "gain", "seconds", "group", "voices", "layers"});
    float gain = 1, seconds = 0, voices = kDefaultVoiceCap;
    read.number(recipe, "gain", "", gain, 0, 1);
    read.number(recipe, "seconds", "", seconds, 0, kMaxClipSeconds);
    read.number(recipe, "voices", "", voices, 1, 32);
    SoundGroup group = SoundGroup::Effects;
    if (auto g = recipe.find("group"); g != recipe.end() && !(g->is_string() && parseGroup(g->get<std::string>(), group)))
        read.problem("/group", "expected one of music, effects, interface, voice");
    std::vector<Layer> layers;
    auto ls = recipe.find("layers");
    if (ls == recipe.end() || !ls->is_array() || ls->empty()) {
        read.problem("/layers", "expected a list of at least one layer");
    } else {
        for (std::size_t i = 0; i < ls->size(); ++i) {
            Layer l;
            if (read.layer((*ls)[i], "/layers/" + std::to_string(i), l)) layers.push_back(l);
        }
    }
    if (problems.size() != before) return nullptr;

    float end = seconds;
    if (end <= 0)
        for (auto& l : layers) end = std::max(end, l.start + l.length);
    const std::size_t frames = static_cast<std::size_t>(end * kRecipeSampleRate);
    const bool stereo = std::any_of(layers.begin(), layers.end(), [](const Layer& l) { return l.pan != 0; });
    std::vector<float> samples(frames * (stereo ? 2 : 1), 0.0f);
    std::vector<float> one(stereo ? frames : 0);
    std::uint32_t noise = 0x5eed1234u;
    for (auto& l : layers) {
        // Stereo: each layer made alone, then set across the field at constant power.
        std::vector<float>& into = stereo ? one : samples;
        if (stereo) std::fill(one.begin(), one.end(), 0.0f);
        std::size_t at = static_cast<std::size_t>(l.start * kRecipeSampleRate);
        if (l.notes.empty()) {
            render(l, l.from, l.to, l.length, at, into, noise);
        } else {
            for (auto& n : l.notes) {
                const float len = n.beats * l.beat;
                // A noise layer's notes are beats of its own cut-off; a tone's notes are pitches.
                if (n.frequency > 0 && l.wave == Wave::Noise) render(l, l.from, l.to, len, at, into, noise);
                else if (n.frequency > 0) render(l, n.frequency, n.frequency, len, at, into, noise);
                at += static_cast<std::size_t>(len * kRecipeSampleRate);
            }
        }
        if (!stereo) continue;
        const float angle = (l.pan + 1) * 0.25f * kPi;
        const float left = std::cos(angle) * 1.41421356f, right = std::sin(angle) * 1.41421356f;
        for (std::size_t f = 0; f < frames; ++f) {
            samples[f * 2] += one[f] * left;
            samples[f * 2 + 1] += one[f] * right;
        }
    }
    // Normalised, not clamped: a clamp would flatten the loudest moments into distortion.
    const float peak = peakOf(samples);
    if (peak > 0) {
        const float k = kPeakCeiling * std::min(1.0f, gain) / peak;
        for (float& s : samples) s *= k;
    }
    auto clip = std::make_unique<SoundClip>(name, kRecipeSampleRate, std::move(samples), stereo ? 2 : 1);
    clip->group = group;
    clip->voiceCap = static_cast<int>(voices);
    return clip;
}

// ------------------------------------------------------------------------------ WAV files

namespace {
// WAV numbers are little-endian; putting them together byte by byte gives the same result on any
// host. The top byte is widened to unsigned first, so its shift cannot run into the sign bit of an
// int.
std::uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
}  // namespace

std::unique_ptr<SoundClip> loadWavClip(const std::string& name, const std::string& path,
                                       std::vector<std::string>& problems) {
    std::string text, why;
    // One line for the file, "FILE: /CHUNK: expected ...", naming the chunk at fault.
    auto fail = [&](const char* where, const std::string& what) {
        problems.push_back(path + ": " + where + ": " + what);
        return nullptr;
    };
    if (!readRegularFile(path, text, why, kMaxContentFileBytes)) return fail("/", "expected a WAV file (" + why + ")");
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const std::uint64_t total = text.size();
    if (total < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return fail("/", "expected a RIFF WAVE file");
    int format = 0, channels = 0, rate = 0, bits = 0;
    const unsigned char* pcm = nullptr;
    std::size_t pcmBytes = 0;
    // Chunk sizes are 32-bit and anyone's to write: the walk is counted in 64 bits, so that a
    // size near 4 GiB steps past the end of the file instead of wrapping back onto itself.
    for (std::uint64_t at = 12; at + 8 <= total;) {
        const std::uint64_t size = le32(data + at + 4);
        const unsigned char* body = data + at + 8;
        const std::size_t avail = static_cast<std::size_t>(std::min<std::uint64_t>(size, total - at - 8));
        if (std::memcmp(data + at, "fmt ", 4) == 0 && avail >= 16) {
            format = le16(body);
            channels = le16(body + 2);
            rate = static_cast<int>(le32(body + 4));
            bits = le16(body + 14);
            if (format == 0xFFFE && avail >= 26) format = le16(body + 24);  // extensible: the sub-format
        } else if (std::memcmp(data + at, "data", 4) == 0) {
            pcm = body;
            pcmBytes = avail;
        }
        at += 8 + size + (size & 1);
    }
    const bool intPcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool floatPcm = format == 3 && bits == 32;
    if (!intPcm && !floatPcm) return fail("/fmt ", "expected PCM samples of 8, 16, 24 or 32 bits, or 32-bit float");
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 192000)
        return fail("/fmt ", "expected 1 to 8 channels at 1000 to 192000 Hz");
    if (!pcm) return fail("/data", "expected a data chunk");
    const int bytes = bits / 8;
    const std::size_t frames = pcmBytes / (static_cast<std::size_t>(bytes) * channels);
    if (frames > static_cast<std::size_t>(kMaxClipSeconds * rate))
        return fail("/data", "expected a clip of at most " + std::to_string(static_cast<int>(kMaxClipSeconds)) + " seconds");
    std::vector<float> samples(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) {
            const unsigned char* p = pcm + (f * channels + c) * bytes;
            float v = 0;
            if (floatPcm) {
                std::uint32_t u = le32(p);
                std::memcpy(&v, &u, 4);
            } else if (bits == 8) {
                v = (p[0] - 128) / 128.0f;
            } else if (bits == 16) {
                v = static_cast<std::int16_t>(le16(p)) / 32768.0f;
            } else if (bits == 24) {
                std::int32_t s = p[0] | p[1] << 8 | p[2] << 16;
                if (s & 0x800000) s -= 0x1000000;
                v = s / 8388608.0f;
            } else {
                v = static_cast<float>(static_cast<std::int32_t>(le32(p)) / 2147483648.0);
            }
            sum += v;
        }
        samples[f] = std::isfinite(sum) ? std::clamp(sum / channels, -1.0f, 1.0f) : 0.0f;
    }
    auto clip = std::make_unique<SoundClip>(name, rate, std::move(samples));
    clip->wavPath = path;
    return clip;
}

// ------------------------------------------------------------------------------ the library

ClipLibrary& ClipLibrary::shared() {
    // Made on first use and shared by the whole process, so clips outlast any one world.
    static ClipLibrary lib;
    return lib;
}

// Call with mutex_ held, as find() and problems() do. The outcome is stored either way: a name
// that failed is not tried again, and a file changed later is not noticed.
ClipLibrary::Entry& ClipLibrary::entry(const std::string& contentDir, std::string_view name) {
    // The line break keeps folder and name apart, so "a" with "bc" and "ab" with "c" do not share
    // an entry.
    std::string key = contentDir + '\n' + std::string(name);
    auto it = entries_.find(key);
    if (it != entries_.end()) return it->second;
    Entry& e = entries_[key];
    const std::string n(name);
    // Clip names come from content; keep them inside the sounds folder.
    if (n.empty() || n.find('/') != std::string::npos || n.find('\\') != std::string::npos || n[0] == '.') {
        e.problems.push_back("sound clip \"" + n + "\": expected a plain name");
        return e;
    }
    const fs::path dir = fs::path(contentDir) / "sounds";
    const fs::path recipe = dir / (n + ".json"), wav = dir / (n + ".wav");
    // The error-code form of exists() does not throw; a path that cannot be examined counts as
    // absent.
    std::error_code ec;
    // The recipe takes precedence: when both files exist the WAV is not used, not even if the
    // recipe turns out to be broken.
    if (fs::exists(recipe, ec)) {
        std::string text, why;
        if (!readRegularFile(recipe.string(), text, why, kMaxContentFileBytes))
            e.problems.push_back(recipe.string() + ": /: expected a sound recipe (" + why + ")");
        else if (auto j = parseJson(text, recipe.string(), e.problems)) {
            // Turns an exception from reading or synthesis into a problem like the others, leaving
            // the clip null.
            try {
                e.clip = synthesiseClip(n, *j, recipe.string(), e.problems);
            } catch (const std::exception& ex) {
                e.problems.push_back(recipe.string() + ": /: expected a recipe the reader can use (" + ex.what() + ")");
            }
        }
    } else if (fs::exists(wav, ec)) {
        e.clip = loadWavClip(n, wav.string(), e.problems);
    } else {
        e.problems.push_back("sound clip \"" + n + "\": no " + recipe.string() + " or " + wav.string());
    }
    return e;
}

// The library keeps ownership; the caller gets a bare pointer, null if the clip could not be made.
const SoundClip* ClipLibrary::find(const std::string& contentDir, std::string_view name) {
    std::lock_guard lock(mutex_);
    return entry(contentDir, name).clip.get();
}

// Loads the clip if need be and returns a copy, so the caller can read the list after the lock is
// released.
std::vector<std::string> ClipLibrary::problems(const std::string& contentDir, std::string_view name) {
    std::lock_guard lock(mutex_);
    return entry(contentDir, name).problems;
}

// Takes no lock itself, since problems() locks for each name. Every clip is really loaded, so
// later requests find it cached.
std::vector<std::string> ClipLibrary::checkAll(const std::string& contentDir) {
    std::vector<std::string> all;
    std::error_code ec;
    std::vector<std::string> names;
    // With the error code, a missing sounds folder gives an empty walk and thus no problems.
    for (auto& f : fs::directory_iterator(fs::path(contentDir) / "sounds", ec)) {
        const auto ext = f.path().extension();
        if (ext == ".json" || ext == ".wav") names.push_back(f.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    // A name with both a recipe and a WAV is checked once. unique() only drops neighbours, so the
    // sort must come first; it also gives the report a steady order.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (auto& n : names)
        for (auto& p : problems(contentDir, n)) all.push_back(p);
    return all;
}

// ------------------------------------------------------------------------------ voices

namespace {
const bool kRegistered [[maybe_unused]] = registerSubsystem([] { return std::make_unique<SoundSystem>(); });
}

// An unset "sound" preference counts as 1, which leaves the sound on.
SoundSystem::SoundSystem() {
    // The player's choice from the last run; nothing but the sound switch changes it after this.
    if (auto* e = Engine::currentOrNull()) e->masterMuted = prefs::getInt("sound", 1) == 0;
}

// Looked up afresh on each call rather than remembered, since the world owns the subsystem; null
// without an engine.
SoundSystem* SoundSystem::current() {
    auto* e = Engine::currentOrNull();
    return e ? e->world().subsystem<SoundSystem>() : nullptr;
}

// Concerns the listener pause alone. Muting does not count, so muted voices keep advancing and
// unmuting picks them up in mid-course.
bool SoundSystem::paused() const {
    auto* e = Engine::currentOrNull();
    return e && e->listenerPaused;
}

bool SoundSystem::audible() const {
    auto* e = Engine::currentOrNull();
    return e && !e->listenerPaused && !e->masterMuted;
}

float attenuationAt(float d) {
    if (d <= kNearDistance) return 1;
    if (d >= kHearingDistance) return 0;
    // The inverse of the distance, as sound spreads in the open, eased to nothing towards the
    // edge of hearing so that a sound walking away does not stop with a step.
    const float spread = kNearDistance / d;
    const float edge = (kHearingDistance - d) / (kHearingDistance - kNearDistance);
    return spread * std::min(1.0f, edge * 4);
}

float panFor(const Listener& l, Vec3 at) {
    const Vec3 to = at - l.position;
    const float across = dot(to, l.right), ahead = dot(to, l.forward);
    // Close by, a sound is all around the listener: it narrows to the centre inside two metres.
    const float spread = std::max(2.0f, std::sqrt(across * across + ahead * ahead));
    return std::clamp(across / spread, -1.0f, 1.0f) * 0.85f;
}

const Listener& SoundSystem::listener() {
    static const Listener kNone;
    auto* e = Engine::currentOrNull();
    return e ? listenerFor(e->world()) : kNone;
}

const Listener& SoundSystem::listenerFor(World& world) {
    if (listenerFrame_ == world.frameCount()) return listener_;
    listenerFrame_ = world.frameCount();
    // The camera shown is the enabled one of the highest depth on an active object. Looking for
    // it walks the scene, so it is done a few times a second and whenever the last one goes.
    auto* cam = world.resolveAs<Component>(camera_);
    auto* camera = dynamic_cast<Camera*>(cam);
    if (!camera || !camera->live() || world.frameCount() - cameraSearched_ >= 15) {
        cameraSearched_ = world.frameCount();
        camera = nullptr;
        std::vector<GameObject*> open(world.roots().begin(), world.roots().end());
        while (!open.empty()) {
            GameObject* o = open.back();
            open.pop_back();
            if (!o->activeInHierarchy()) continue;
            for (auto* c : o->getComponents<Camera>())
                if (c->enabled() && (!camera || c->depth > camera->depth)) camera = c;
            open.insert(open.end(), o->children().begin(), o->children().end());
        }
        camera_ = camera ? camera->id() : 0;
    }
    if (camera) {
        const Transform& t = camera->transform();
        listener_ = {t.position(), t.right(), t.forward()};
    } else if (GameObject* hero = world.findWithTag("Player")) {
        listener_ = {hero->transform().position(), hero->transform().right(), hero->transform().forward()};
    } else {
        listener_ = {};
    }
    return listener_;
}

void SoundSystem::place(Voice& v, const Listener& l) const {
    if (!v.spatial) return;
    v.attenuation = attenuationAt(distance(v.at, l.position));
    v.pan = panFor(l, v.at);
}

void SoundSystem::record(ClipRef clip, const Voice* placed) {
    auto& engine = Engine::current();
    const auto* sc = dynamic_cast<const SoundClip*>(clip);
    const SoundGroup group = sc ? sc->group : SoundGroup::Effects;
    // The interface is heard through the listener pause (a pause menu's own presses), never
    // through the master mute.
    const bool heard = group == SoundGroup::Interface ? !engine.masterMuted : audible();
    engine.recorder().sounds.push_back({clip->name(), engine.world().now(), heard});
    std::vector<GameEvent::Field> fields{{"clip", clip->name()}, {"audible", heard},
                                         {"group", std::string(groupName(group))}};
    // Where it is stays out of the event: a replay steers by rounded stick values, so places
    // differ by centimetres from the run it replays while every event is the same.
    if (placed) fields.push_back({"world", true});
    engine.emit("sound", std::move(fields));
}

int SoundSystem::add(Voice v, ClipRef clip, bool oneShot) {
    auto& world = Engine::current().world();
    const auto* sc = dynamic_cast<const SoundClip*>(clip);
    v.clip = clip;
    v.group = sc ? sc->group : SoundGroup::Effects;
    v.startFrame = world.frameCount();
    if (v.spatial) place(v, listenerFor(world));
    // A one-shot asked for during the listener pause is silence, not a sound held back until the
    // pause ends; what was already playing, and a source's own clip (the music), waits for it.
    // The interface alone speaks through the pause: the pause menu's own buttons are heard.
    if (paused() && oneShot && v.group != SoundGroup::Interface) return -1;
    // The same clip twice in one frame is one voice, as loud as the louder of them: a crowd
    // dying at once is one fall, not a doubling that clips.
    for (Voice& o : voices_) {
        if (o.clip != clip || o.startFrame != v.startFrame || o.loop != v.loop) continue;
        if (v.volume * v.attenuation > o.volume * o.attenuation) {
            o.volume = v.volume;
            o.spatial = v.spatial, o.at = v.at, o.follow = v.follow, o.pan = v.pan, o.attenuation = v.attenuation;
        }
        return o.id;
    }
    // Each clip has its own cap on voices: the oldest goes to make room.
    const int cap = sc ? std::max(1, sc->voiceCap) : kDefaultVoiceCap;
    int count = 0;
    for (const Voice& o : voices_) count += o.clip == clip;
    while (count-- >= cap) {
        auto oldest = std::find_if(voices_.begin(), voices_.end(), [clip](const Voice& o) { return o.clip == clip; });
        stopping(*oldest);
        voices_.erase(oldest);
    }
    // The same piece of music as the scene before had, started while that one fades: it goes on.
    const double now = world.unscaledTime();
    if (v.loop && v.group == SoundGroup::Music && clip == lastMusic_ && lastMusicStopped_ >= 0 &&
        now - lastMusicStopped_ <= kMusicFadeOut && clip->seconds() > 0)
        v.position = std::fmod(lastMusicAt_ + (now - lastMusicStopped_), static_cast<double>(clip->seconds()));
    v.id = nextId_++;
    voices_.push_back(v);
    return v.id;
}

int SoundSystem::start(const AudioSource& source, ClipRef clip, bool loop, bool oneShot) {
    if (!clip || !source.live()) return -1;
    record(clip, nullptr);
    Voice v;
    v.source = source.id();
    v.volume = source.volume;
    v.loop = loop;
    return add(v, clip, oneShot);
}

int SoundSystem::startCue(ClipRef clip, float volume, bool loop) {
    if (!clip) return -1;
    record(clip, nullptr);
    Voice v;
    v.volume = volume;
    v.loop = loop;
    return add(v, clip, !loop);
}

int SoundSystem::startAt(ClipRef clip, Vec3 at, float volume, bool loop, ObjectId follow) {
    if (!clip) return -1;
    Voice v;
    v.volume = volume;
    v.loop = loop;
    v.spatial = true;
    v.at = at;
    v.follow = follow;
    place(v, listenerFor(Engine::current().world()));
    if (v.attenuation <= 0) return -1;  // beyond hearing: nobody could tell it played
    record(clip, &v);
    return add(v, clip, !loop);
}

void SoundSystem::stopping(const Voice& v) {
    stopped_.push_back(v.id);
    if (v.group != SoundGroup::Music || !v.loop) return;
    lastMusic_ = v.clip;
    lastMusicAt_ = v.position;
    lastMusicStopped_ = Engine::current().world().unscaledTime();
}

void SoundSystem::stopVoice(int id) {
    std::erase_if(voices_, [&](const Voice& v) {
        if (v.id != id) return false;
        stopping(v);
        return true;
    });
}

void SoundSystem::setVolume(int id, float volume) {
    for (Voice& v : voices_)
        if (v.id == id) v.volume = std::clamp(volume, 0.0f, 1.0f);
}

void SoundSystem::stopSource(ObjectId source) {
    std::erase_if(voices_, [&](const Voice& v) {
        if (v.source != source) return false;
        stopping(v);
        return true;
    });
}

// Counts the source's one-shots as well as its own clip, and voices held by the pause too.
bool SoundSystem::playing(ObjectId source) const {
    return std::any_of(voices_.begin(), voices_.end(), [source](const Voice& v) { return v.source == source; });
}

bool SoundSystem::voiceLive(int id) const {
    return std::any_of(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
}

void SoundSystem::update(World& world, float) {
    // Sound runs on real time: slow motion and the paused game do not stretch it.
    const double now = world.unscaledTime();
    const double dt = lastRealTime_ < 0 ? 0 : now - lastRealTime_;
    lastRealTime_ = now;
    // Sounds that follow something move with it, and every sound of the world is heard afresh
    // from where the listener is now.
    bool anyPlaced = false;
    for (auto& v : voices_) anyPlaced = anyPlaced || v.spatial;
    if (anyPlaced) {
        const Listener& l = listenerFor(world);
        for (auto& v : voices_) {
            if (!v.spatial) continue;
            if (v.follow)
                if (auto* o = world.resolveAs<GameObject>(v.follow)) v.at = o->transform().position();
            place(v, l);
        }
    }
    const bool held = paused();
    for (auto& v : voices_) {
        if (held && v.group != SoundGroup::Interface) continue;
        // The front end mixes what is playing after each frame; a clip shorter than a frame
        // must still be there once for it.
        if (v.fresh) {
            v.fresh = false;
            continue;
        }
        v.position += dt;
        const double len = v.clip->seconds();
        if (v.loop && len > 0) v.position = std::fmod(v.position, len);
    }
    std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.position >= v.clip->seconds(); });
}

}  // namespace sc::host

// ------------------------------------------------------------------------------ component side

namespace sc {

namespace audio {
ClipRef clip(std::string_view name) {
    auto* e = host::Engine::currentOrNull();
    const std::string dir = e ? e->options().contentDir : std::string(SC_CONTENT_DIR);
    return host::ClipLibrary::shared().find(dir, name);
}

void playAt(std::string_view name, Vec3 at) {
    if (auto* s = host::SoundSystem::current()) s->startAt(clip(name), at, 1, false);
}

void play(std::string_view name) {
    if (auto* s = host::SoundSystem::current()) s->startCue(clip(name), 1, false);
}
}  // namespace audio

// voice_ is left alone, so one-shots can overlap each other and the source's own clip.
void AudioSource::playOneShot(ClipRef c) {
    if (auto* s = host::SoundSystem::current()) s->start(*this, c, false, true);
}

void AudioSource::play() {
    auto* s = host::SoundSystem::current();
    if (!s) return;
    // Playing again restarts the source's own clip from the beginning.
    if (voice_ >= 0) s->stopVoice(voice_);
    // Started as no one-shot, so a play() during the listener pause is held and heard once it
    // ends. A refused start stores -1, and the next play() then has nothing to stop.
    voice_ = s->start(*this, clip, loop, false);
}

// Stops by source and not by voice_, which ends the source's one-shots along with its own clip.
void AudioSource::stop() {
    voice_ = -1;
    if (auto* s = host::SoundSystem::current()) s->stopSource(id());
}

bool AudioSource::isPlaying() const {
    auto* s = host::SoundSystem::current();
    return s && s->playing(id());
}

// Leaving the scene silences the source, so a looping clip does not outlive its object's part in
// it.
void AudioSource::onLiveChanged(bool live) {
    if (live && playOnEnable) play();
    else if (!live) stop();
}

}  // namespace sc
