#include "host/stores/stores.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "host/core/json_read.h"

namespace sc::host {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string errorText(int err) { return std::strerror(err); }

// A name no one can have planted for us: the temporary file is created exclusively, so a link
// or a file already standing under it makes the open fail instead of writing through it.
constexpr const char* kDigits = "0123456789abcdef";
constexpr std::size_t kSuffixDigits = 12;

std::string tempPrefix(const fs::path& target) { return "." + target.filename().string() + ".tmp-"; }

std::string freshName(const fs::path& target) {
    static std::mt19937_64 gen{std::random_device{}()};
    std::string suffix;
    std::uint64_t r = gen();
    for (std::size_t i = 0; i < kSuffixDigits; ++i, r >>= 4) suffix += kDigits[r & 15];
    return (target.parent_path() / (tempPrefix(target) + suffix)).string();
}

// A write killed before its rename leaves its temporary file behind, and nothing else will ever
// remove it. Only names of this store's own pattern in its own folder are looked at, only
// regular files are removed, and only when no write holds them: each write keeps its file
// locked until the rename, and a lock dies with its process.
void removeStaleTemporaries(const fs::path& target) {
    const std::string prefix = tempPrefix(target);
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path p = it->path();
        const std::string name = p.filename().string();
        if (name.size() != prefix.size() + kSuffixDigits || name.compare(0, prefix.size(), prefix) != 0 ||
            name.find_first_not_of(kDigits, prefix.size()) != std::string::npos)
            continue;
        const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {}, named {};
        // The name must still be the file locked, so that nothing put there since is removed.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(p.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlink(p.c_str());
        ::close(fd);
    }
}

// Makes a finished rename durable. It is best effort: a failure here is not reported, since the
// new file is already in place.
void syncFolder(const fs::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

JsonStore::JsonStore(std::string path, Logger log, Logger tell)
    : path_(std::move(path)), backup_(path_ + ".bak"), log_(std::move(log)), tell_(std::move(tell)) {
    removeStaleTemporaries(path_);
    removeStaleTemporaries(backup_);
    load();
}

JsonStore::~JsonStore() {
    // The last change may have failed to reach the disk: one more try on the way out.
    if (dirty_) flush();
}

bool JsonStore::readGood(const std::string& file, json& out, std::string& text, std::string& why) const {
    if (!readRegularFile(file, text, why, kMaxStoreFileBytes, false)) return false;
    std::vector<std::string> problems;
    auto parsed = parseJson(text, file, problems, kMaxStoreDepth);
    if (!parsed) {
        // Drops the file name and the two characters after it, because the log line built in load
        // already names the path.
        why = problems.empty() ? "not JSON" : problems.front().substr(file.size() + 2);
        return false;
    }
    if (!parsed->is_object()) {
        why = "/: expected an object of stored values";
        return false;
    }
    // `out` is assigned only on success, so a failed read leaves the caller's object as it was.
    out = std::move(*parsed);
    return true;
}

std::string JsonStore::setAside(const std::string& file) const {
    std::error_code ec;
    for (int n = 1; n <= 100; ++n) {
        std::string aside = file + ".unreadable-" + std::to_string(n);
        // A rename would replace an existing file, so taken numbers are skipped: with -1 and -2
        // present, the next is -3. symlink_status also counts a dangling link as taken.
        if (fs::exists(fs::symlink_status(aside, ec))) continue;
        fs::rename(file, aside, ec);  // renames a link or a FIFO itself, never what it points at
        return ec ? std::string() : aside;
    }
    // A hundred damaged files kept already: this one is not worth keeping too.
    fs::remove(file, ec);
    return std::string();
}

void JsonStore::load() {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path_, ec))) return;  // a first run: nothing stored yet
    std::string text, why;
    if (readGood(path_, data_, text, why)) {
        onDisk_ = std::move(text);
        return;
    }
    data_ = json::object();
    const std::string aside = setAside(path_);
    if (log_) log_("store " + path_ + " could not be read (" + why + "); " + (aside.empty() ? "removed" : "kept as " + aside));
    std::string backupWhy;
    if (readGood(backup_, data_, text, backupWhy)) {
        if (log_) log_("store " + path_ + " restored from " + backup_);
        // Set before the commit so that a failed write stays pending. onDisk_ is still empty here,
        // so commit leaves the good backup alone.
        dirty_ = true;
        commit();
        return;
    }
    data_ = json::object();
    if (tell_) tell_("saved progress could not be read: " + why);
}

JsonStore* JsonStore::routed(std::string_view key) const {
    if (!route_) return nullptr;
    for (auto& p : prefixes_)
        if (key.substr(0, p.size()) == p) return route_;
    return nullptr;
}

void JsonStore::routeTo(JsonStore& other, std::vector<std::string> prefixes) {
    route_ = nullptr;
    prefixes_ = std::move(prefixes);
    bool otherHasSome = false;
    for (auto& [k, v] : other.data_.items())
        for (auto& p : prefixes_) otherHasSome |= k.rfind(p, 0) == 0;
    // The settings as an older game kept them, in this file: moved once, so nothing is lost.
    std::vector<std::string> move;
    for (auto& [k, v] : data_.items())
        for (auto& p : prefixes_)
            if (k.rfind(p, 0) == 0) move.push_back(k);
    if (!otherHasSome && !move.empty()) {
        for (auto& k : move) other.data_[k] = data_[k];
        other.dirty_ = true;
        if (other.flush()) {
            if (log_) log_("settings moved from " + path_ + " to " + other.path_);
        }
    }
    if (!move.empty() && other.saved()) {
        for (auto& k : move) data_.erase(k);
        dirty_ = true;
        commit();
    }
    route_ = &other;
}

bool JsonStore::has(std::string_view key) const {
    if (JsonStore* r = routed(key)) return r->has(key);
    return data_.contains(std::string(key));
}

const json* JsonStore::get(std::string_view key) const {
    if (JsonStore* r = routed(key)) return r->get(key);
    auto it = data_.find(std::string(key));
    return it == data_.end() ? nullptr : &*it;
}

void JsonStore::erase(std::string_view key) {
    if (JsonStore* r = routed(key)) return r->erase(key);
    if (data_.erase(std::string(key)) == 0) return;
    dirty_ = true;
    commit();
}

void JsonStore::set(std::string_view key, json value) {
    if (JsonStore* r = routed(key)) {
        r->set(key, std::move(value));
        if (onWrite) onWrite(key, *r->get(key));
        return;
    }
    data_[std::string(key)] = std::move(value);
    dirty_ = true;
    commit();
    if (onWrite) onWrite(key, data_[std::string(key)]);
}

bool JsonStore::flush() { return !dirty_ || commit(); }

bool JsonStore::commit() {
    // After storing A and then B, the file holds B and the backup holds A. Writing unchanged text
    // skips the backup step, which would otherwise replace A with a second B.
    const std::string text = data_.dump(2);
    std::string why;
    // The file as it stands becomes the copy one generation back; a failure there costs only
    // that copy, never the write itself.
    if (!onDisk_.empty() && onDisk_ != text && !writeFile(backup_, onDisk_, why) && log_)
        log_("store " + backup_ + " could not be written (" + why + ")");
    // Cleared before the write, so the hook affects one main write and never the backup.
    const bool cut = failNextWrite;
    failNextWrite = false;
    if (!writeFile(path_, text, why, cut)) {
        if (log_) log_("store " + path_ + " could not be written (" + why + "); trying again at the next change");
        if (!toldFailure_ && tell_) tell_("progress could not be saved: " + why);
        toldFailure_ = true;
        return false;
    }
    onDisk_ = text;
    dirty_ = false;
    if (toldFailure_ && log_) log_("store " + path_ + " written again");
    toldFailure_ = false;
    return true;
}

bool JsonStore::writeFile(const std::string& target, const std::string& text, std::string& why, bool cut) {
    const fs::path to(target);
    std::error_code ec;
    if (!to.parent_path().empty()) fs::create_directories(to.parent_path(), ec);
    std::string tmp;
    int fd = -1;
    for (int tries = 0; tries < 8 && fd < 0; ++tries) {
        tmp = freshName(to);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        why = errorText(errno);
        return false;
    }
    // Held until the file is renamed into place: a store opening meanwhile (a second game
    // running) sees a live write and leaves the file alone.
    ::flock(fd, LOCK_EX);
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(tmp.c_str());
        why = errorText(err);
        return false;
    };
    std::size_t left = cut ? text.size() / 2 : text.size();
    const char* p = text.data();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(n < 0 ? errno : ENOSPC);
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (cut) return fail(EIO);  // the rename never happens: the old file stands
    if (::fsync(fd) != 0) return fail(errno);
    if (std::rename(tmp.c_str(), target.c_str()) != 0) return fail(errno);
    // Synced and in place: a failing close can no longer cost what was written.
    ::close(fd);
    syncFolder(to.parent_path());
    return true;
}

bool SaveFile::loadBool(std::string_view key, bool fallback) const {
    auto* v = store_.get(key);
    return v && v->is_boolean() ? v->get<bool>() : fallback;
}

// A number that fitsInt rejects gives the fallback, as a missing key does, rather than a converted
// value.
int SaveFile::loadInt(std::string_view key, int fallback) const {
    auto* v = store_.get(key);
    return v && fitsInt(*v) ? v->get<int>() : fallback;
}

std::string SaveFile::loadString(std::string_view key, std::string_view fallback) const {
    auto* v = store_.get(key);
    return v && v->is_string() ? v->get<std::string>() : std::string(fallback);
}

Stores::Stores(const std::string& dataDir, JsonStore::Logger log, JsonStore::Logger tell, const std::string& configDir)
    : prefs_(dataDir + "/preferences.json", log, tell),
      settings_((configDir.empty() ? dataDir : configDir) + "/settings.json", log, tell),
      save_(dataDir + "/save.json", log, tell),
      saveFile_(save_) {
    prefs_.routeTo(settings_, {"settings.", "bindings.", "window."});
}

std::string defaultConfigDir() {
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/spinnercity";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.config/spinnercity";
    return "./spinnercity-config";
}

std::string defaultStateDir() {
    if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x) return std::string(x) + "/spinnercity";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/state/spinnercity";
    return "./spinnercity-state";
}

std::string defaultDataDir() {
    // A variable set to an empty string counts as unset; otherwise the path would start at the
    // root folder.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/spinnercity";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/spinnercity";
    return "./spinnercity-data";
}

}  // namespace sc::host
