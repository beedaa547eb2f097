// Room stores: the preferences and save files. Uses frame/ only.
//
// The preferences store and the save store: small JSON files in the player's data directory.
// Every write replaces the file atomically (temporary file, sync, rename, directory sync), so a
// crash mid-write leaves either the old or the new file, never a torn one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "frame/platform.h"

namespace sc::host {

class JsonStore {
public:
    using Logger = std::function<void(const std::string&)>;
    JsonStore(std::string path, Logger log);

    bool has(std::string_view key) const { return data_.contains(std::string(key)); }
    const nlohmann::json* get(std::string_view key) const;
    void set(std::string_view key, nlohmann::json value);
    const std::string& path() const { return path_; }
    // Told of every write (the trace shows them).
    std::function<void(std::string_view key, const nlohmann::json& value)> onWrite;
    // Test hook: the next write fails after writing half of the temporary file, as if the
    // machine stopped there.
    bool failNextWrite = false;

private:
    void load();
    bool write();
    std::string path_;
    Logger log_;
    nlohmann::json data_ = nlohmann::json::object();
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

class Stores {
public:
    Stores(const std::string& dataDir, JsonStore::Logger log);
    JsonStore& prefs() { return prefs_; }
    JsonStore& saveData() { return save_; }
    SaveFile& saveStore() { return saveFile_; }

private:
    JsonStore prefs_;
    JsonStore save_;
    SaveFile saveFile_;
};

// The player's data directory: $XDG_DATA_HOME/spinnercity, else ~/.local/share/spinnercity.
std::string defaultDataDir();

}  // namespace sc::host
