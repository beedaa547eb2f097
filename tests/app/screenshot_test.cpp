// F12 saves into the pictures folder; when that cannot be written, into the data folder's
// screenshots/, saying so in the window; when neither can, it says that instead.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/paths.h"
#include "host/core/output_file.h"

namespace fs = std::filesystem;

TEST(Screenshot, FallsBackToTheDataFolderAndSaysSoOnScreen) {
    const fs::path root = fs::temp_directory_path() / ("sc-shot-" + std::to_string(::getpid()));
    const fs::path pictures = root / "Pictures", data = root / "data";
    fs::create_directories(pictures);
    ::setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    // The pictures folder's file stands for one that cannot be written: /dev/full in its place.
    auto write = [&](bool picturesFail, bool dataFails) {
        return [=](const std::string& path, std::string& why) {
            const bool inPictures = path.rfind(pictures.string(), 0) == 0;
            if ((inPictures && picturesFail) || (!inPictures && dataFails)) return sc::host::writeWholeFile("/dev/full", "png", why);
            return sc::host::writeWholeFile(path, "png", why);
        };
    };
    const struct Case {
        const char* what;
        bool picturesFail, dataFails;
        fs::path folder;  // where it lands; empty: nowhere
        bool onScreen;
        std::string said;  // the start of what the player is told
    } cases[] = {
        {"the pictures folder takes it", false, false, pictures, false, "screenshot saved to " + pictures.string() + "/spinnercity-"},
        {"it cannot: the data folder", true, false, data / "screenshots", true, "screenshot saved to " + (data / "screenshots").string() + "/spinnercity-"},
        {"neither can", true, true, {}, true, "the screenshot could not be saved: it is not a regular file"},
    };
    for (const Case& c : cases) {
        const auto shot = sc::app::saveScreenshot(data.string(), write(c.picturesFail, c.dataFails));
        EXPECT_EQ(shot.saved, !c.folder.empty()) << c.what;
        EXPECT_EQ(shot.onScreen, c.onScreen) << c.what;
        EXPECT_EQ(shot.said.rfind(c.said, 0), 0u) << c.what << ": " << shot.said;
        if (!c.folder.empty()) {
            EXPECT_EQ(fs::path(shot.path).parent_path(), c.folder) << c.what;
            EXPECT_TRUE(fs::is_regular_file(shot.path)) << c.what;
        }
    }
    // A second shot in the same second gets a name of its own.
    const auto a = sc::app::saveScreenshot(data.string(), write(false, false));
    const auto b = sc::app::saveScreenshot(data.string(), write(false, false));
    EXPECT_NE(a.path, b.path);
    ::unsetenv("XDG_PICTURES_DIR");
    fs::remove_all(root);
}
