// The face the screen is drawn with: the system's DejaVu Sans where it is installed, the copy in
// the content folder otherwise.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "render/text.h"

TEST(FontFile, TheSystemsCopyWhereInstalledElseTheShippedOne) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("sc-font-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string system = (dir / "DejaVuSans.ttf").string();
    EXPECT_EQ(sc::render::fontFile("/game/content", system), "/game/content/fonts/DejaVuSans.ttf");
    std::ofstream(system) << "a font";
    EXPECT_EQ(sc::render::fontFile("/game/content", system), system);
    fs::remove_all(dir);
}
