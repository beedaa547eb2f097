// A content folder of a test's own, so that fixtures never depend on the shipped game data.
// It holds the usual subfolders and a small layer table, and goes away with the test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace sc::test {

struct ContentDir {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("sc-content-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ContentDir() {
        for (const char* sub : {"scenes", "templates", "animators", "sounds"}) std::filesystem::create_directories(dir / sub);
        write("layers.json", R"({"Default": 0, "Ignore Raycast": 2, "Hero": 8, "Ground": 10})");
    }
    ~ContentDir() { std::filesystem::remove_all(dir); }
    ContentDir(const ContentDir&) = delete;
    ContentDir& operator=(const ContentDir&) = delete;
    void write(const std::string& rel, const std::string& text) const { std::ofstream(dir / rel) << text; }
};

}  // namespace sc::test
