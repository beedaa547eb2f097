// Room stores: the preferences and save files. Uses frame/ and core/ (its bounded file reader).
//
// The preferences store and the save store: small JSON files in the player's data directory.
//
// Every write replaces the file atomically: a temporary file of a fresh name, created
// exclusively and never through a link, in the same folder, synced and renamed over the old
// one, and the folder synced. A crash mid-write leaves either the old or the new file, never a
// torn one. Before each write the file as it stands is kept as NAME.bak, one generation back.
//
// Only a regular file is read. A damaged one (not JSON, not an object, nested past reason, too
// long, not a regular file) is set aside as NAME.unreadable-N and the last good copy is
// restored, so a damaged file loses nothing stored before it. A write that fails keeps what
// was set in memory, is tried again at the next change (and when the store closes), and is told
// to the player once until a write succeeds again.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "frame/platform.h"

namespace sc::host {

// Stores hold flat key/value pairs; anything nested deeper than this is not one of ours.
constexpr int kMaxStoreDepth = 32;

class JsonStore {
public:
    using Logger = std::function<void(const std::string&)>;
    // `log` takes diagnostic lines; `tell` takes the lines the player must see.
    JsonStore(std::string path, Logger log, Logger tell = {});
    ~JsonStore();
    JsonStore(const JsonStore&) = delete;
    JsonStore& operator=(const JsonStore&) = delete;

    bool has(std::string_view key) const;
    const nlohmann::json* get(std::string_view key) const;
    void set(std::string_view key, nlohmann::json value);
    void erase(std::string_view key);
    // Keys that begin with one of the prefixes live in `other` (the player's settings, kept in
    // the config folder apart from progress); reads, writes and the write hook go there. What
    // this file held of them before is moved over once, when `other` holds none of them yet.
    void routeTo(JsonStore& other, std::vector<std::string> prefixes);
    const std::string& path() const { return path_; }
    // Told of every write (the trace shows them).
    std::function<void(std::string_view key, const nlohmann::json& value)> onWrite;
    // Whether everything set so far is on the disk.
    bool saved() const { return !dirty_; }
    // Writes what is not on the disk yet; true when all of it is.
    bool flush();
    // Test hook: the next write fails after writing half of the temporary file, as if the
    // machine stopped there.
    bool failNextWrite = false;

private:
    void load();
    bool readGood(const std::string& file, nlohmann::json& out, std::string& text, std::string& why) const;
    std::string setAside(const std::string& file) const;
    bool commit();
    bool writeFile(const std::string& target, const std::string& text, std::string& why, bool cut = false);
    JsonStore* routed(std::string_view key) const;
    JsonStore* route_ = nullptr;
    std::vector<std::string> prefixes_;
    std::string path_, backup_;
    Logger log_, tell_;
    nlohmann::json data_ = nlohmann::json::object();
    std::string onDisk_;  // the text of the file as it stands, when known good
    bool dirty_ = false;
    bool toldFailure_ = false;
};

class SaveFile : public SaveStore {
public:
    explicit SaveFile(JsonStore& store) : store_(store) {}
    bool keyExists(std::string_view key) const override { return store_.has(key); }
    void saveBool(std::string_view key, bool value) override { store_.set(key, value); }
    bool loadBool(std::string_view key, bool fallback) const override;
    void saveInt(std::string_view key, int value) override { store_.set(key, value); }
    int loadInt(std::string_view key, int fallback) const override;
    void saveString(std::string_view key, std::string_view value) override { store_.set(key, std::string(value)); }
    std::string loadString(std::string_view key, std::string_view fallback) const override;

private:
    JsonStore& store_;
};

// The preferences (progress and the keys the game's behaviours keep) and the save store in the
// data folder; the player's settings (settings.*, bindings.*, window.*) in `configDir`'s
// settings.json, reached through the preferences all the same. An empty `configDir` keeps
// them beside the preferences, in the data folder.
class Stores {
public:
    Stores(const std::string& dataDir, JsonStore::Logger log, JsonStore::Logger tell = {},
           const std::string& configDir = {});
    JsonStore& prefs() { return prefs_; }
    JsonStore& settings() { return settings_; }
    JsonStore& saveData() { return save_; }
    SaveFile& saveStore() { return saveFile_; }

private:
    JsonStore prefs_;
    JsonStore settings_;
    JsonStore save_;
    SaveFile saveFile_;
};

// The player's data directory: $XDG_DATA_HOME/spinnercity, else ~/.local/share/spinnercity.
std::string defaultDataDir();
// Where the settings go: $XDG_CONFIG_HOME/spinnercity, else ~/.config/spinnercity.
std::string defaultConfigDir();
// Where the log goes: $XDG_STATE_HOME/spinnercity, else ~/.local/state/spinnercity.
std::string defaultStateDir();

}  // namespace sc::host
