// The game's command line and input scripts as a developer types them: every bad value is
// refused before the first frame, with the flag (exit 2) or with "FILE:LINE: expected ...".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/runner.h"

namespace fs = std::filesystem;

namespace {

// What one run of the game left behind. A status of -1 means that there was no normal exit, so it
// can't be confused with a real exit code.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// The name depends only on the process id, so each call within one test program gives the same
// folder, and calling it again when the folder exists does no harm.
fs::path scratch() {
    fs::path d = fs::temp_directory_path() / ("sc-cli-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
}

// A file that can't be opened gives an empty string, not an error.
std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the game with `args` (already quoted for the shell) in a data folder of its own.
Outcome game(const std::string& args) {
    // Each run writes to the same out and err files, replacing those of the run before, so the
    // texts are read into the Outcome before returning.
    const fs::path d = scratch();
    // The paths are quoted here but args goes in as it is, so the shell splits it into words.
    // Input comes from /dev/null, so the game can't sit waiting for a terminal.
    const std::string cmd = std::string("SPINNERCITY_DATA_DIR='") + (d / "data").string() + "' '" SC_GAME_BINARY "' --headless " + args +
                            " >'" + (d / "out").string() + "' 2>'" + (d / "err").string() + "' </dev/null";
    Outcome r;
    const int raw = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code itself, so the code has to be taken out
    // of it.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(d / "out");
    r.err = slurp(d / "err");
    return r;
}

// The same, as on a disk with no room left: no file the game writes may grow (SIGXFSZ ignored,
// so that a write fails as it would there). Its standard error goes through a pipe, which no
// file-size limit touches, so that what it says is still heard.
Outcome gameOnAFullDisk(const std::string& args) {
    const fs::path d = scratch();
    const std::string cmd = "trap '' XFSZ; { (ulimit -f 0; exec env SPINNERCITY_DATA_DIR='" + (d / "data").string() + "' '" SC_GAME_BINARY
                            "' --headless " + args + " </dev/null 2>&1 >/dev/null); echo $? >'" + (d / "status").string() + "'; } | cat >'" +
                            (d / "err").string() + "'";
    Outcome r;
    std::system(cmd.c_str());
    r.status = std::stoi("0" + slurp(d / "status"));
    r.err = slurp(d / "err");
    return r;
}

}  // namespace

TEST(CommandLine, BadFlagValuesExitWithTwo) {
    for (const char* args : {"--dt nan", "--dt inf", "--dt -inf", "--dt 1e30", "--dt 0", "--dt -1", "--dt abc", "--frames -5",
                             "--frames 1.5", "--frames x", "--seed -1", "--no-such-flag"}) {
        // The added flag keeps a run short if a bad value is let through. In the --frames cases it
        // comes second, so a good value later on the line must not make up for a bad one before
        // it.
        Outcome r = game(std::string(args) + " --frames 1");
        EXPECT_EQ(r.status, 2) << args << "\n" << r.err;
        EXPECT_EQ(r.out.find("ran "), std::string::npos) << args << ": not a single frame";
    }
    // A good run shows that "ran " really is what the game prints, which gives its absence above a
    // meaning.
    Outcome ok = game("--dt 0.02 --frames 3");
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_NE(ok.out.find("ran 3 frames"), std::string::npos) << ok.out;
}

TEST(CommandLine, BadScriptLinesAreToldWithFileAndLineBeforeTheFirstFrame) {
    struct Case {
        const char* line;
        const char* expected;
    };
    const Case cases[] = {
        {"abcs key x down", "expected a time of at least 0 seconds"},
        {"nans key x down", "expected a time of at least 0 seconds"},
        {"infs key x down", "expected a time of at least 0 seconds"},
        {"-5s key x down", "expected a time of at least 0 seconds"},
        {"-5 key x down", "expected a frame number"},
        {"1e3 key x down", "expected a frame number"},
        {"99999999999999999999999 key x down", "expected a frame number"},
        {"10", "expected \"<frame> <command> ...\""},
        {"10 jump", "expected one of axis, key, click, touch, pointer"},
        {"10 axis Horizontal nan", "expected an axis value from -1 to 1"},
        {"10 axis Horizontal 2", "expected an axis value from -1 to 1"},
        {"10 axis Horizontal", "expected \"axis <name> <value from -1 to 1>\""},
        {"10 key x sideways", "expected down or up"},
        {"10 click Canvas/PauseButton", "expected a scene path"},
        {"10 pointer 1 inf down", "expected the pointer's x and y"},
        {"10 touch /A /B", "expected \"touch <scene path>\""},
        {"10 zoom far", "expected zoom notches from -100 to 100"},
    };
    const fs::path script = scratch() / "script.txt";
    for (const Case& c : cases) {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the game opens it. A comment and a valid command come first, which puts the
        // tested line at number 3.
        std::ofstream(script) << "# a comment\n0 axis Horizontal 1   # right\n" << c.line << "\n";
        // Most bad lines are meant for frame 10, beyond the 5 frames asked for. They are refused
        // all the same, because the script is checked as a whole before the run.
        Outcome r = game("--frames 5 --input '" + script.string() + "'");
        EXPECT_EQ(r.status, 2) << c.line;
        // rfind with position 0 matches only at the very start, so nothing may be printed ahead of
        // the message.
        EXPECT_EQ(r.err.rfind(script.string() + ":3: " + c.expected, 0), 0u) << c.line << " gave: " << r.err;
        EXPECT_EQ(r.out.find("ran "), std::string::npos) << c.line;
    }
    // Frames needn't be in rising order: the line for frame 3 follows the one for frame 12.
    std::ofstream(script) << "0 axis Horizontal 1\n2.5s key x down\n10 pointer 640 360 down\n12 pointer 640 360 up\n3 zoom -1.5\n";
    Outcome ok = game("--frames 5 --input '" + script.string() + "'");
    EXPECT_EQ(ok.status, 0) << ok.err;
    // Not a file at all, or a FIFO that nobody writes: refused at once, never waited on.
    const fs::path fifo = scratch() / "fifo";
    // mkfifo fails if the name is taken, for instance by a leftover of an earlier process with the
    // same id.
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const fs::path& p : {scratch() / "missing.txt", fifo}) {
        Outcome r = game("--frames 5 --input '" + p.string() + "'");
        EXPECT_EQ(r.status, 2) << p;
        // The line number is 0, as no line was ever read.
        EXPECT_EQ(r.err.rfind(p.string() + ":0: expected a file of scripted input", 0), 0u) << r.err;
    }
}

TEST(CommandLine, ARejectedSceneIsToldOnce) {
    const fs::path content = scratch() / "content";
    fs::create_directories(content / "scenes");
    fs::create_directories(content / "templates");
    std::ofstream(content / "layers.json") << R"({"layers": ["Default", "", "Ignore Raycast", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""]})";
    // 1e400 is well-formed JSON but lies beyond the largest double, about 1.8e308. The path in the
    // expected message leads to it: first object, first coordinate.
    std::ofstream(content / "scenes" / "Broken.json") << R"({"objects": [{"name": "A", "position": [1e400, 0, 0]}]})";
    Outcome r = game("--content '" + content.string() + "' --scene Broken --frames 1");
    // Rejected content ends with 1, unlike the 2 for bad flags and scripts.
    EXPECT_EQ(r.status, 1);
    const std::string line = "scenes/Broken.json: /objects/0/position/0: expected a number within range";
    const auto first = r.err.find(line);
    // Must stop the test when nothing is found: npos + 1 wraps round to 0, and the second search
    // would begin at the start again.
    ASSERT_NE(first, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(line, first + 1), std::string::npos) << "told twice:\n" << r.err;
}

// Every file a tester names for output: a FIFO would once hold the run for ever, /dev/full and
// a full disk took everything and exited 0. Now each is refused or told once, and the run fails.
TEST(CommandLine, OutputsThatCannotBeWrittenAreToldOnceAndFailTheRun) {
    const fs::path d = scratch();
    const fs::path fifo = d / "fifo";
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string run = "--scene Level1 --frames 120 --input '" + (d / "keys").string() + "' ";
    std::ofstream(d / "keys") << "0 key x down\n30 key x up\n60 axis Horizontal 1\n";
    const bool full = true;
    const struct Case {
        const char* flag;
        std::string path;
        bool fullDisk;
        std::string says;
    } cases[] = {
        {"--trace", fifo.string(), false, "it is not a regular file"},
        {"--trace", "/dev/full", false, "it is not a regular file"},
        {"--trace", (d / "t.jsonl").string(), full, "File too large"},
        {"--record", fifo.string(), false, "it is not a regular file"},
        {"--record", "/dev/full", false, "it is not a regular file"},
        {"--record", (d / "r.txt").string(), full, "File too large"},
        {"--log-file", fifo.string(), false, "it is not a regular file"},
        {"--log-file", "/dev/full", false, "it is not a regular file"},
        {"--log-file", (d / "no-such-folder" / "log").string(), false, "No such file or directory"},
        {"--log-file", (d / "l.log").string(), full, "File too large"},
        {"--screenshot", fifo.string(), false, "it is not a regular file"},
        {"--screenshot", "/dev/full", false, "it is not a regular file"},
    };
    for (const Case& c : cases) {
        fs::remove(d / "t.jsonl"), fs::remove(d / "r.txt"), fs::remove(d / "l.log");
        const std::string args = run + c.flag + " '" + c.path + "'";
        const Outcome r = c.fullDisk ? gameOnAFullDisk(args) : game(args);
        const std::string line = c.path + ": cannot be written (" + c.says + ")";
        EXPECT_EQ(r.status, 1) << c.flag << " " << c.path << "\n" << r.err;
        std::size_t told = 0;
        for (std::size_t at = r.err.find(line); at != std::string::npos; at = r.err.find(line, at + 1)) ++told;
        EXPECT_EQ(told, 1u) << c.flag << " " << c.path << "\n" << r.err;
    }
    // And a file that takes it all is written and the run passes.
    const Outcome ok = game(run + "--trace '" + (d / "t.jsonl").string() + "' --record '" + (d / "r.txt").string() +
                            "' --log-file '" + (d / "l.log").string() + "'");
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_NE(slurp(d / "t.jsonl").find("\"event\":\"end\""), std::string::npos);
    EXPECT_NE(slurp(d / "r.txt").find("key x down"), std::string::npos);
}

// Each run that writes the default log first moves the earlier ones back: the last three runs
// are kept, the oldest goes.
TEST(LogFile, TheLastThreeRunsAreKept) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("sc-logs-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const std::string log = (dir / "state" / "spinnercity.log").string();
    auto read = [](const std::string& p) {
        std::ifstream in(p);
        std::string s;
        std::getline(in, s);
        return s;
    };
    for (int run = 1; run <= 4; ++run) {
        sc::app::rotateLogs(log, 3);
        EXPECT_FALSE(fs::exists(log)) << "each run starts its own";
        std::ofstream(log) << "run " << run << "\n";
    }
    EXPECT_EQ(read(log), "run 4");
    EXPECT_EQ(read(log + ".1"), "run 3");
    EXPECT_EQ(read(log + ".2"), "run 2");
    EXPECT_FALSE(fs::exists(log + ".3"));
    fs::remove_all(dir);
}

// The player's help holds the player's options, by group; the developer's tools are listed apart,
// under `dev`.
TEST(CommandLine, HelpShowsThePlayersOptionsAndKeepsTheToolsApart) {
    const Outcome help = game("--help");
    ASSERT_EQ(help.status, 0) << help.err;
    for (const char* shown : {"Playing:", "Checking:", "Window:", "Data:", "--scene", "--check", "--fullscreen", "--data-dir",
                              "dev"})
        EXPECT_NE(help.out.find(shown), std::string::npos) << shown << "\n" << help.out;
    for (const char* hidden : {"--bench", "--phases", "--warmup", "--threads", "--monkey", "--classes"})
        EXPECT_EQ(help.out.find(hidden), std::string::npos) << hidden << "\n" << help.out;
    const Outcome dev = game("dev --help");
    ASSERT_EQ(dev.status, 0) << dev.err;
    for (const char* tool : {"bench", "monkey", "classes"}) EXPECT_NE(dev.out.find(tool), std::string::npos) << tool << "\n" << dev.out;
}

// Each tool runs under its new name and under the spelling scripts have used all along.
TEST(CommandLine, DeveloperToolsRunUnderBothSpellings) {
    const struct {
        const char* now;
        const char* before;
        const char* expected;
    } cases[] = {
        {"dev classes", "--classes", "PlayerScript\n"},
        {"dev bench crowd --n 100 --warmup 1 --frames 2", "--bench crowd --n 100 --warmup 1 --frames 2", "crowd N=100 brawlers=10"},
        {"dev monkey 3 --frames 30", "--monkey 3 --frames 30", "ran 30 frames"},
    };
    for (auto& c : cases) {
        for (const char* args : {c.now, c.before}) {
            const Outcome r = game(args);
            EXPECT_EQ(r.status, 0) << args << "\n" << r.err;
            EXPECT_NE(r.out.find(c.expected), std::string::npos) << args << "\n" << r.out;
        }
    }
    const Outcome same = game("dev classes"), before = game("--classes");
    EXPECT_EQ(same.out, before.out);
    for (const char* args : {"dev", "dev nothing", "dev bench", "dev bench walk", "dev monkey", "dev monkey -3"})
        EXPECT_EQ(game(args).status, 2) << args;
}
