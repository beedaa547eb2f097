#include "host/stores/stores.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sc::host {

namespace fs = std::filesystem;

JsonStore::JsonStore(std::string path, Logger log) : path_(std::move(path)), log_(std::move(log)) { load(); }

void JsonStore::load() {
    std::error_code ec;
    if (!fs::exists(path_, ec)) return;
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = nlohmann::json::parse(text.str(), nullptr, false);
    if (in && !parsed.is_discarded() && parsed.is_object()) {
        data_ = std::move(parsed);
        return;
    }
    // Keep the unreadable file for whoever wants to look at it, and start from defaults.
    std::string aside;
    for (int n = 1;; ++n) {
        aside = path_ + ".unreadable-" + std::to_string(n);
        if (!fs::exists(aside, ec)) break;
    }
    fs::rename(path_, aside, ec);
    if (log_) log_("store " + path_ + " could not be read; kept as " + aside + ", starting from defaults");
}

const nlohmann::json* JsonStore::get(std::string_view key) const {
    auto it = data_.find(std::string(key));
    return it == data_.end() ? nullptr : &*it;
}

void JsonStore::set(std::string_view key, nlohmann::json value) {
    data_[std::string(key)] = std::move(value);
    if (!write() && log_) log_("store " + path_ + " could not be written");
    if (onWrite) onWrite(key, data_[std::string(key)]);
}

bool JsonStore::write() {
    fs::path target(path_);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    std::string tmp = path_ + ".tmp";
    std::string text = data_.dump(2);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t len = failNextWrite ? text.size() / 2 : text.size();
    const char* p = text.data();
    std::size_t left = len;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (failNextWrite) {
        failNextWrite = false;
        ::close(fd);
        return false;  // the rename never happens: the old file stands
    }
    bool ok = ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) return false;
    if (std::rename(tmp.c_str(), path_.c_str()) != 0) return false;
    int dir = ::open(target.parent_path().empty() ? "." : target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool SaveFile::loadBool(std::string_view key, bool fallback) const {
    auto* v = store_.get(key);
    return v && v->is_boolean() ? v->get<bool>() : fallback;
}

int SaveFile::loadInt(std::string_view key, int fallback) const {
    auto* v = store_.get(key);
    return v && v->is_number_integer() ? v->get<int>() : fallback;
}

std::string SaveFile::loadString(std::string_view key, std::string_view fallback) const {
    auto* v = store_.get(key);
    return v && v->is_string() ? v->get<std::string>() : std::string(fallback);
}

Stores::Stores(const std::string& dataDir, JsonStore::Logger log)
    : prefs_(dataDir + "/preferences.json", log), save_(dataDir + "/save.json", log), saveFile_(save_) {}

std::string defaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/spinnercity";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/spinnercity";
    return "./spinnercity-data";
}

}  // namespace sc::host
