// Files the player or a tester names for the game to write (traces, recordings, the log,
// screenshots): never a FIFO that would hold the game up, never a device or a folder, and a
// write that fails is told once and remembered, not taken for written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/core/output_file.h"

namespace fs = std::filesystem;
using sc::host::OutputFile;

namespace {

struct Folder {
    fs::path dir = fs::temp_directory_path() / ("sc-out-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Folder() { fs::create_directories(dir); }
    ~Folder() { fs::remove_all(dir); }
    std::string read(const std::string& name) const {
        std::ifstream in(dir / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

}  // namespace

TEST(OutputFiles, OnlyRegularOrNewFilesAreOpenedAndNothingBlocks) {
    Folder f;
    const fs::path fifo = f.dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(f.dir / "old") << "old text that is longer";
    fs::create_symlink(f.dir / "old", f.dir / "link");
    fs::create_directory(f.dir / "folder");
    const struct Case {
        const char* what;
        std::string path;
        std::string refused;  // empty: opened
    } cases[] = {
        {"a new file", (f.dir / "new").string(), ""},
        {"a regular file", (f.dir / "old").string(), ""},
        {"a link to a regular file", (f.dir / "link").string(), ""},
        {"a FIFO no one reads", fifo.string(), "it is not a regular file"},
        {"a device", "/dev/full", "it is not a regular file"},
        {"a folder", (f.dir / "folder").string(), "Is a directory"},
        {"in a folder that is not there", (f.dir / "missing" / "x").string(), "No such file or directory"},
    };
    for (const Case& c : cases) {
        OutputFile out;
        EXPECT_EQ(out.open(c.path), c.refused.empty()) << c.what;
        EXPECT_EQ(out.error(), c.refused) << c.what;
        EXPECT_EQ(out.failed(), !c.refused.empty()) << c.what;
    }
    // A FIFO someone does read is still no file to keep.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    OutputFile out;
    EXPECT_FALSE(out.open(fifo.string()));
    EXPECT_EQ(out.error(), "it is not a regular file");
    ::close(reader);
}

TEST(OutputFiles, WritingReplacesOrAppendsAndACloseReportsTheWholeStory) {
    Folder f;
    std::ofstream(f.dir / "log") << "first\n";
    {
        OutputFile out;
        ASSERT_TRUE(out.open((f.dir / "log").string(), true));
        EXPECT_TRUE(out.write("second\n"));
        EXPECT_TRUE(out.close());
    }
    EXPECT_EQ(f.read("log"), "first\nsecond\n");
    OutputFile out;
    ASSERT_TRUE(out.open((f.dir / "log").string()));
    EXPECT_TRUE(out.write("anew\n"));
    EXPECT_TRUE(out.close());
    EXPECT_EQ(f.read("log"), "anew\n");
}

// A full disk, as a file-size limit gives it: the first failing write is told once, nothing
// more is written, and the close says the file is not whole.
TEST(OutputFiles, AFailingWriteIsToldOnceAndTheCloseFails) {
    Folder f;
    std::vector<std::string> told;
    struct rlimit was {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = was;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    OutputFile out;
    out.tellFailuresTo([&](const std::string& line) { told.push_back(line); });
    const std::string path = (f.dir / "trace").string();
    ASSERT_TRUE(out.open(path));
    const std::string line(1000, 'x');
    int written = 0;
    for (int i = 0; i < 10; ++i) written += out.write(line + "\n");
    ::setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(written, 4);
    EXPECT_TRUE(out.failed());
    EXPECT_FALSE(out.close());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], path + ": cannot be written (File too large)");
}
