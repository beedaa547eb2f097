/*
 * Finds the folders the game reads from and writes to: the content near the executable, and a
 * place for screenshots. saveScreenshot drives the screenshot half: it takes a folder from
 * screenshotDir and a free name from freshScreenshotPath, hands the path to the caller's writer,
 * and turns to the data folder if that fails. The filesystem calls take an error_code, so a
 * failure there does not throw.
 */
#include "app/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace sc::app {

namespace fs = std::filesystem;

namespace {

bool holdsScenes(const fs::path& dir) {
    std::error_code ec;
    return !dir.empty() && fs::is_directory(dir / "scenes", ec);
}

std::string home() {
    const char* h = std::getenv("HOME");
    return h ? h : "";
}

// $XDG_PICTURES_DIR as user-dirs.dirs writes it: XDG_PICTURES_DIR="$HOME/Pictures".
std::string picturesDir() {
    // Set but empty counts as unset, here and for XDG_CONFIG_HOME.
    if (const char* d = std::getenv("XDG_PICTURES_DIR"); d && *d) return d;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const fs::path file = (config && *config ? fs::path(config) : fs::path(home()) / ".config") / "user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=";
        if (line.rfind(key, 0) != 0) continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        // With HOME=/home/x, "$HOME/Pictures" becomes "/home/x/Pictures".
        if (v.rfind("$HOME", 0) == 0) v = home() + v.substr(5);
        return v;
    }
    return "";
}

}  // namespace

std::string executableDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

// A folder given by the player is returned untested; the others must hold a "scenes" folder.
std::string findContentDir(const std::string& fromCommandLine) {
    if (!fromCommandLine.empty()) return fromCommandLine;
    const fs::path bin = executableDir();
    if (!bin.empty()) {
        // For /opt/bin/game this tries /opt/share/spinnercity/content, then /opt/bin/content.
        for (const fs::path& candidate : {bin.parent_path() / "share" / "spinnercity" / "content", bin / "content"})
            if (holdsScenes(candidate)) return candidate.lexically_normal().string();
    }
#ifdef SC_SOURCE_CONTENT_DIR
    if (holdsScenes(SC_SOURCE_CONTENT_DIR)) return SC_SOURCE_CONTENT_DIR;
#endif
    return "";
}

std::string screenshotDir(const std::string& dataDir) {
    std::error_code ec;
    const std::string pictures = picturesDir();
    if (!pictures.empty() && fs::is_directory(pictures, ec)) return pictures;
    const fs::path dir = fs::path(dataDir) / "screenshots";
    fs::create_directories(dir, ec);
    return dir.string();
}

std::string freshScreenshotPath(const std::string& dir) {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char name[64];
    std::strftime(name, sizeof name, "spinnercity-%Y-%m-%d-%H%M%S", &tm);
    std::error_code ec;
    std::string path = dir + "/" + name + ".png";
    // A second shot within the same second gets "-2". A dangling link counts as taken too, so the
    // writer is not sent through it.
    for (int n = 2; fs::exists(fs::symlink_status(path, ec)); ++n) path = dir + "/" + name + "-" + std::to_string(n) + ".png";
    return path;
}

// `write` gets the path and returns whether it saved, leaving its reason in the second argument.
// onScreen is set once the first try fails, even if the second succeeds.
ScreenshotSaved saveScreenshot(const std::string& dataDir, const std::function<bool(const std::string&, std::string&)>& write) {
    ScreenshotSaved r;
    const std::string first = screenshotDir(dataDir);
    std::string why;
    r.path = freshScreenshotPath(first);
    if (write(r.path, why)) {
        r.saved = true;
        r.said = "screenshot saved to " + r.path;
        return r;
    }
    r.onScreen = true;
    std::error_code ec;
    const fs::path second = fs::path(dataDir) / "screenshots";
    // Compares the folders themselves, not their spelling; a second try in the same one would be
    // pointless.
    if (fs::equivalent(first, second, ec)) {
        r.said = "the screenshot could not be saved: " + why;
        return r;
    }
    fs::create_directories(second, ec);
    // Kept aside, because the second write may overwrite `why`.
    const std::string firstWhy = why;
    r.path = freshScreenshotPath(second.string());
    if (write(r.path, why)) {
        r.saved = true;
        r.said = "screenshot saved to " + r.path + " (" + first + " could not be written: " + firstWhy + ")";
        return r;
    }
    r.said = "the screenshot could not be saved: " + why;
    return r;
}

}  // namespace sc::app
