// The preferences and save stores as a player's machine treats them: runs that end and start
// again, writes cut off, folders that cannot be written, and files damaged or planted by others.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "frame/frame.h"
#include "host/engine/engine.h"
#include "host/stores/stores.h"

using namespace sc;
namespace fs = std::filesystem;

namespace {

// A data folder of the test's own.
struct DataDir {
    // The process id and the test's name make up the folder name, so test programs running side by
    // side don't share one. It has to be built inside a running test, since current_test_info() is
    // null elsewhere. Two alive in the same test would be the same folder.
    fs::path dir = fs::temp_directory_path() /
                   ("sc-data-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    DataDir() {
        // A folder left by an earlier process that had the same id and never cleaned up would
        // otherwise leak its files into this test.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Tests declare their DataDir before the engine, so the engine is destroyed first and can
    // still write here while it closes.
    ~DataDir() { fs::remove_all(dir); }
    // Engines made from the same options stand for successive runs of the game on one machine.
    // Only the data folder is set; a test that wants a config folder adds it.
    host::EngineOptions options() const {
        host::EngineOptions o;
        o.dataDir = dir.string();
        return o;
    }
    // A missing file reads as an empty string, just like an empty one.
    std::string read(const std::string& name) const {
        std::ifstream in(dir / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

int countWith(const std::vector<std::string>& lines, const std::string& part) {
    int n = 0;
    // Adds 0 or 1 per line, so a line that holds the part twice counts once.
    for (auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
}

}  // namespace

TEST(Stores, ValuesOutliveTheEngine) {
    DataDir data;
    {
        // The prefs and platform calls name no engine, so the block ends the first one before the
        // second starts and the values below have to come from the disk.
        host::Engine engine(data.options());
        prefs::setString("savedlevel", "Level3");
        prefs::setInt("sound", 1);
        platform::saveStore().saveBool("OkPrivacy", true);
    }
    host::Engine engine(data.options());
    EXPECT_EQ(prefs::getString("savedlevel"), "Level3");
    EXPECT_EQ(prefs::getInt("sound", 0), 1);
    EXPECT_EQ(prefs::getInt("savedlevel", 9), 9) << "a text is not read as a number";
    EXPECT_TRUE(platform::saveStore().keyExists("OkPrivacy"));
    // Reading back files that are whole leaves nothing in the log.
    EXPECT_TRUE(engine.recorder().logs.empty());
}

TEST(Stores, AWriteCutOffLeavesTheOldFileAndIsTriedAgain) {
    DataDir data;
    host::Engine engine(data.options());
    prefs::setString("savedlevel", "Level3");
    const std::string before = data.read("preferences.json");
    // Fails one write only: the Level4 write below is lost, and the one for "sound" goes through.
    engine.stores().prefs().failNextWrite = true;
    prefs::setString("savedlevel", "Level4");
    EXPECT_EQ(data.read("preferences.json"), before) << "the file on the disk is whole, and the old one";
    EXPECT_FALSE(engine.stores().prefs().saved());
    ASSERT_EQ(engine.recorder().notices.size(), 1u);
    // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
    // reason after it free.
    EXPECT_EQ(engine.recorder().notices[0].rfind("progress could not be saved: ", 0), 0u) << engine.recorder().notices[0];
    prefs::setInt("sound", 0);  // the next change writes everything
    EXPECT_TRUE(engine.stores().prefs().saved());
    EXPECT_NE(data.read("preferences.json").find("Level4"), std::string::npos);
    // Still the one notice from the failure; the write that succeeded adds none.
    EXPECT_EQ(engine.recorder().notices.size(), 1u);
    for (auto& e : fs::directory_iterator(data.dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << "left behind: " << e.path();
}

// A write killed before its rename leaves its temporary file; the next start removes those of
// its own stores, and nothing else: not another program's files, not a write still running.
TEST(Stores, StaleTemporaryFilesOfTheirOwnAreRemovedAtStart) {
    DataDir data;
    const fs::path outside = data.dir / "elsewhere";
    fs::create_directories(outside);
    std::ofstream(outside / "precious") << "keep";
    // To be removed, a name needs the leading dot, a store's file name or its .bak, ".tmp-" and
    // exactly twelve lowercase hex digits. So 0123 (four), 0123456789abc (thirteen) and the one
    // with capitals AB all stay.
    const struct {
        const char* name;
        bool removed;
    } planted[] = {
        {".preferences.json.tmp-0123456789ab", true},
        {".preferences.json.bak.tmp-00000000000a", true},
        {".save.json.tmp-ffffffffffff", true},
        {".preferences.json.tmp-0123", false},          // not a name a write makes
        {".preferences.json.tmp-0123456789AB", false},  // nor this
        {".preferences.json.tmp-0123456789abc", false},
        {".other.json.tmp-0123456789ab", false},        // another file's
        {"preferences.json.tmp-0123456789ab", false},
        {"notes.txt", false},
    };
    for (auto& p : planted) std::ofstream(data.dir / p.name) << "half a write";
    // The name fits the pattern, but this is a folder, and the link below is no regular file
    // either: both must stay, as must the file the link points to.
    fs::create_directory(data.dir / ".preferences.json.tmp-abcdefabcdef");
    fs::create_symlink(outside / "precious", data.dir / ".preferences.json.tmp-111111111111");
    // A write still going on in another game: its file is locked until its rename.
    const fs::path live = data.dir / ".preferences.json.tmp-fedcba987654";
    const int fd = ::open(live.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    // A flock belongs to the open file, not to the process, so the engine's own attempt to lock
    // this file is refused even though the test runs in the same process.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    {
        host::Engine engine(data.options());
        prefs::setString("savedlevel", "Level2");
    }
    for (auto& p : planted) EXPECT_EQ(fs::exists(data.dir / p.name), !p.removed) << p.name;
    EXPECT_TRUE(fs::is_directory(data.dir / ".preferences.json.tmp-abcdefabcdef"));
    // is_symlink looks at the link itself, where exists would follow it to its target.
    EXPECT_TRUE(fs::is_symlink(data.dir / ".preferences.json.tmp-111111111111"));
    EXPECT_TRUE(fs::exists(outside / "precious"));
    EXPECT_TRUE(fs::exists(live)) << "a live write is left alone";
    ::close(fd);  // its writer is gone now: the next start takes it
    host::Engine again(data.options());
    EXPECT_FALSE(fs::exists(live));
    EXPECT_EQ(prefs::getString("savedlevel"), "Level2");
}

TEST(Stores, AFolderThatCannotBeWrittenIsToldOnceAndNothingIsLost) {
    DataDir data;
    // A file where the folder should be: no write can succeed, whoever runs the test.
    const fs::path blocked = data.dir / "blocked";
    std::ofstream(blocked) << "in the way";
    host::EngineOptions o = data.options();
    o.dataDir = (blocked / "spinnercity").string();
    {
        host::Engine engine(o);
        prefs::setString("savedlevel", "Level2");
        // A second failed write in the same store, which must not bring a second notice: three
        // failed changes in two stores give two.
        prefs::setString("savedlevel", "Level5");
        platform::saveStore().saveBool("OkPrivacy", true);
        EXPECT_EQ(prefs::getString("savedlevel"), "Level5") << "the game goes on with what was set";
        ASSERT_EQ(countWith(engine.recorder().notices, "progress could not be saved: "), 2) << "once for each store";
        EXPECT_EQ(engine.recorder().notices.size(), 2u);
        // The folder becomes writable: the next change saves everything set so far.
        fs::remove(blocked);
        // Changes only "sound", yet Level5 must reach the disk with it. The store also has to make
        // the missing folders, as the test removed the file in the way and created nothing.
        prefs::setInt("sound", 1);
        EXPECT_TRUE(engine.stores().prefs().saved());
    }
    host::Engine engine(o);
    EXPECT_EQ(prefs::getString("savedlevel"), "Level5");
    EXPECT_TRUE(platform::saveStore().keyExists("OkPrivacy")) << "written when the store closed";
}

TEST(Stores, ADamagedFileIsSetAsideAndTheLastGoodCopyRestored) {
    // Balanced brackets, so the text is well-formed JSON and only its depth is wrong. At about
    // 200,000 characters it is a tenth of the length of the "too long" case.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> damage;
    };
    // The last three put something other than a regular file at the path. Opening a FIFO for
    // reading waits for a writer, so a start that simply opened it would hang; the link has to be
    // refused even where its target can be read.
    const Case cases[] = {
        {"not JSON", [](const fs::path& f) { std::ofstream(f) << "{ not json"; }},
        {"not an object", [](const fs::path& f) { std::ofstream(f) << "[1, 2]"; }},
        {"empty", [](const fs::path& f) { std::ofstream(f) << ""; }},
        {"a number out of range", [](const fs::path& f) { std::ofstream(f) << R"({"savedlevel": 1e400})"; }},
        {"nested deeper than a store ever is", [&](const fs::path& f) { std::ofstream(f) << R"({"x": )" << deep << "}"; }},
        {"too long", [](const fs::path& f) { std::ofstream(f) << R"({"x": ")" << std::string(2 << 20, 'a') << R"("})"; }},
        {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
        {"a folder", [](const fs::path& f) { fs::create_directory(f); }},
        {"a link to a file elsewhere", [](const fs::path& f) { fs::create_symlink("/etc/hostname", f); }},
    };
    for (const Case& c : cases) {
        for (const char* name : {"preferences.json", "save.json"}) {
            SCOPED_TRACE(std::string(c.what) + " in " + name);
            // Made anew for each pair of damage and file: the last one was removed at the end of
            // its round, so no set-aside file or backup carries over.
            DataDir data;
            {
                host::Engine engine(data.options());
                prefs::setString("savedlevel", "Level3");
                // The second write is what makes a backup of the first: the file holds Level4 and
                // its copy Level3. The save store likewise holds false, with true in its copy.
                prefs::setString("savedlevel", "Level4");
                platform::saveStore().saveBool("OkPrivacy", true);
                platform::saveStore().saveBool("OkPrivacy", false);
            }
            // Some of the damages create a FIFO, a folder or a link, which fails while the old
            // file still has the name.
            fs::remove(data.dir / name);
            c.damage(data.dir / name);
            host::Engine engine(data.options());
            // One generation back: the value stored before the damaged one.
            if (std::string(name) == "preferences.json") EXPECT_EQ(prefs::getString("savedlevel"), "Level3");
            else EXPECT_TRUE(platform::saveStore().loadBool("OkPrivacy", false));
            // symlink_status doesn't follow links, so the link that was set aside counts as
            // present whether or not its target exists.
            EXPECT_TRUE(fs::exists(fs::symlink_status(data.dir / (std::string(name) + ".unreadable-1"))));
            EXPECT_EQ(countWith(engine.recorder().logs, "could not be read"), 1);
            EXPECT_TRUE(engine.recorder().notices.empty()) << "nothing was lost: nothing to tell";
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data.dir / name))) << "the restored copy is written back";
            // And the store goes on working.
            prefs::setString("savedlevel", "Level6");
            EXPECT_TRUE(engine.stores().prefs().saved());
        }
    }
}

TEST(Stores, ADamagedFileWithNoGoodCopyStartsAfreshAndSaysSo) {
    DataDir data;
    std::ofstream(data.dir / "preferences.json") << "{ not json";
    host::Engine engine(data.options());
    // No store has written here before, so there is no copy to fall back on and the default comes
    // back. Unlike a restore, which is only logged, this loss is told to the player.
    EXPECT_EQ(prefs::getString("savedlevel", "none"), "none");
    ASSERT_EQ(engine.recorder().notices.size(), 1u);
    EXPECT_EQ(engine.recorder().notices[0].rfind("saved progress could not be read: ", 0), 0u) << engine.recorder().notices[0];
}

TEST(Stores, APlantedLinkIsNeverWrittenThrough) {
    DataDir data;
    // Beside the data folder and not in it, so DataDir won't remove it; the last line of the test
    // does.
    const fs::path outside = data.dir.string() + "-outside";
    std::ofstream(outside) << "keep";
    for (const char* name : {"preferences.json.tmp", ".preferences.json.tmp", "save.json.tmp", "preferences.json.bak.tmp"})
        fs::create_symlink(outside, data.dir / name);
    {
        host::Engine engine(data.options());
        // Repeated writes, so that there is an earlier file to back up and the planted backup name
        // is put to the test as well.
        for (int i = 0; i < 5; ++i) prefs::setInt("sound", i);
        platform::saveStore().saveBool("OkPrivacy", true);
        EXPECT_TRUE(engine.stores().prefs().saved());
    }
    std::ifstream in(outside);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "keep");
    // Also rules out that a planted link was itself renamed into place as the preferences file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data.dir / "preferences.json")));
    fs::remove(outside);
}

// The player's settings live in the config folder, progress stays in the data folder; settings
// an older game kept among the preferences are moved over once, so nothing is lost.
TEST(SettingsFolder, SettingsLiveApartAndAnOldFileIsMovedOverOnce) {
    DataDir data;
    const fs::path config = data.dir / "config";
    std::ofstream(data.dir / "preferences.json")
        << R"({"savedlevel": "Level3", "settings.music": 0.5, "bindings.key.jump": "h", "window.width": 900})";
    // Both runs share the two folders. The config folder is not created here, so the engine has to
    // make it.
    auto open = [&] {
        host::EngineOptions o = data.options();
        o.configDir = config.string();
        return std::make_unique<host::Engine>(o);
    };
    {
        auto e = open();
        EXPECT_EQ(prefs::getString("savedlevel", ""), "Level3");
        EXPECT_EQ(prefs::getFloat(settings::kMusicVolume, 1), 0.5f);
        // Read while the engine runs and before anything is set, so the move itself must have
        // rewritten the file. Comparing parsed JSON ignores spacing and key order.
        const auto prefsFile = nlohmann::json::parse(data.read("preferences.json"));
        EXPECT_EQ(prefsFile, nlohmann::json::parse(R"({"savedlevel": "Level3"})")) << "only progress stays";
        // Set through the same calls as progress, but expected in settings.json: the key decides
        // which file a value goes to.
        prefs::setInt(settings::kVsync, 0);
        prefs::setString("savedlevel", "Level4");
    }
    std::ifstream in(config / "settings.json");
    const auto settingsFile = nlohmann::json::parse(in);
    // Each default here differs from the value expected, so a missing key fails the check instead
    // of passing unseen.
    EXPECT_EQ(settingsFile.value("settings.music", 0.0f), 0.5f);
    EXPECT_EQ(settingsFile.value("bindings.key.jump", ""), "h");
    EXPECT_EQ(settingsFile.value("window.width", 0), 900);
    EXPECT_EQ(settingsFile.value("settings.vsync", 1), 0);
    EXPECT_FALSE(settingsFile.contains("savedlevel"));
    {
        auto e = open();  // the next run: everything where it was
        EXPECT_EQ(prefs::getString("savedlevel", ""), "Level4");
        // The 0 set in the first run must survive the second start.
        EXPECT_EQ(prefs::getInt(settings::kVsync, 1), 0);
        EXPECT_EQ(prefs::getFloat(settings::kMusicVolume, 1), 0.5f);
    }
}
