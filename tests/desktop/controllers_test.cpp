// A controller plugged in while the game runs, as SDL's virtual joystick: its sticks become the
// game's axes, its buttons the game's pad keys, and pulling it out lets go of everything.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/desktop/controllers.h"
#include "app/mappings.h"
#include "host/engine/engine.h"

namespace {

// Runs the real SDL event path without hardware: a test sets the state of a virtual joystick,
// pump() carries it through Controllers into the engine's input, and the test reads it there. Each
// test calls plugIn() itself if it needs a device.
class VirtualPad : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before SDL_Init, which reads it, so that no display is needed.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
        // A folder that does not exist, so no mapping file of the player's plays a part.
        controllers.start("/nonexistent");
    }
    void TearDown() override {
        // Only while a device is still attached; a test that detaches it itself sets the index
        // back to -1.
        if (device >= 0) SDL_JoystickDetachVirtual(device);
        SDL_Quit();
    }
    void plugIn() {
        device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(device, 0) << SDL_GetError();
        pump();
        ASSERT_EQ(controllers.connected(), 1);
        // Attaching returns a device index, while the joystick is looked up by instance id. SDL
        // finds only joysticks that are already open, so this also shows that Controllers opened
        // the device during pump().
        joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
        ASSERT_TRUE(joystick);
    }
    // SDL_JoystickUpdate turns the virtual state into queued events, so it has to come before the
    // polling. The stick values are applied after the queue is empty, from the newest state.
    // Without a pump() a changed button or axis does not reach the engine.
    void pump() {
        SDL_JoystickUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) controllers.handle(e, engine.input());
        controllers.applyMovement(engine.input());
        controllers.applyLook(engine.input());
    }
    sc::host::Engine engine;
    sc::desktop::Controllers controllers;
    int device = -1;
    SDL_Joystick* joystick = nullptr;
};

}  // namespace

TEST_F(VirtualPad, SticksAreTheMovementAndCameraAxes) {
    plugIn();
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed up
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTX, -32768);
    pump();
    auto& in = engine.input();
    // The left stick is pushed into a corner, so each of its axes need only pass 0.6. The right
    // one is pushed along a single axis and has to pass 0.9.
    EXPECT_GT(in.axis("Horizontal"), 0.6f);
    EXPECT_GT(in.axis("Vertical"), 0.6f);  // up is forward
    EXPECT_LT(in.axis("LookHorizontal"), -0.9f);
    // A stick that rests a little off centre counts as released.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 3000);
    // The left stick now rests at about 0.09 and 0.06 of its full travel, and both axes must read
    // exactly 0.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -2000);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTX, 0);
    pump();
    EXPECT_EQ(in.axis("Horizontal"), 0.0f);
    EXPECT_EQ(in.axis("Vertical"), 0.0f);
    EXPECT_EQ(in.axis("LookHorizontal"), 0.0f);
}

TEST_F(VirtualPad, ButtonsAndTriggersArePadKeysAndPullingOutLetsGo) {
    plugIn();
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
    // SDL reports a trigger as an axis, but the game sees it as a key that is held or not.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    pump();
    auto& in = engine.input();
    EXPECT_TRUE(in.rawKeyHeld("pad_start"));
    EXPECT_TRUE(in.rawKeyHeld("pad_righttrigger"));
    engine.frame();  // a press is let go only once a frame has read it
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, SDL_RELEASED);
    pump();
    EXPECT_FALSE(in.rawKeyHeld("pad_start"));
    // The trigger is still fully pressed here, so its key can only be let go by the unplugging
    // itself.
    SDL_JoystickDetachVirtual(device);
    device = -1;
    pump();
    EXPECT_EQ(controllers.connected(), 0);
    EXPECT_FALSE(in.rawKeyHeld("pad_righttrigger"));
}

namespace {

const std::string kGuid = "03000000de2800000112000001000000";
// One line in SDL's mapping form: GUID, name, then bindings. The platform field limits it to
// Linux, and a line for another platform is passed over without a complaint.
std::string mapping(const std::string& guid, const std::string& name) {
    return guid + "," + name + ",a:b0,b:b1,leftx:a0,lefty:a1,platform:Linux,";
}
// Six fixed digits and the number padded to 26 make a GUID of 32 hex digits, different for each i,
// so no mapping repeats another.
std::string many(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        char guid[40];
        std::snprintf(guid, sizeof guid, "030000%026x", i);
        s += mapping(guid, "Pad " + std::to_string(i)) + "\n";
    }
    return s;
}

}  // namespace

// The player's gamecontrollerdb.txt is read as any file the game did not write: bounded, never
// blocking, what SDL would not take told once and left out.
TEST(MappingFile, BadFilesAreToldOnceAndWhatIsUsableIsKept) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("sc-mappings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "gamecontrollerdb.txt").string();
    // In the second case three lines are faulty: "hello", a GUID that starts with "zz" and so is
    // not hexadecimal, and a GUID with nothing after it. They share one message that names the
    // first and counts the other two. The last case is a single byte over the limit.
    const struct Case {
        const char* what;
        std::string text;
        std::size_t kept;
        std::string problem;  // after "FILE: /: expected "; empty: none
    } cases[] = {
        {"a good file, comments and other platforms' lines",
         "# mine\r\n" + mapping(kGuid, "Pad") + "\r\n\n" + kGuid + ",Other,a:b0,platform:Windows,\n", 1, ""},
        {"lines that are no mapping", "hello\n" + mapping(kGuid, "Pad") + "\nzz" + std::string(31, '0') + ",x,a:b0\n" + kGuid + "\n", 1,
         "one mapping a line, \"GUID,name,bindings\" (line 1 and 2 more left out)"},
        {"more mappings than SDL can take in time", many(1005), 1000, "at most 1000 mappings (the last 5 left out)"},
        {"larger than a mapping file", std::string((1u << 20) + 1, '#'), 0, "a file of controller mappings (it is larger than 1048576 bytes)"},
    };
    for (const Case& c : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        std::vector<std::string> problems;
        const auto kept = sc::app::readMappingFile(file, problems);
        EXPECT_EQ(kept.size(), c.kept) << c.what;
        if (c.problem.empty()) {
            EXPECT_TRUE(problems.empty()) << c.what << ": " << ::testing::PrintToString(problems);
        } else {
            ASSERT_EQ(problems.size(), 1u) << c.what << ": " << ::testing::PrintToString(problems);
            EXPECT_EQ(problems[0], file + ": /: expected " + c.problem) << c.what;
        }
    }
    // Shared by the two checks below: the missing file must leave it empty, so the one problem
    // counted afterwards belongs to the FIFO.
    std::vector<std::string> problems;
    std::filesystem::remove(file);
    EXPECT_TRUE(sc::app::readMappingFile(file, problems).empty());
    EXPECT_TRUE(problems.empty()) << "no file of one's own is no fault";
    // A FIFO under the name once held the game before its window opened.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    // No one has the FIFO open for writing, so an ordinary blocking open would wait here forever.
    EXPECT_TRUE(sc::app::readMappingFile(file, problems).empty());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], file + ": /: expected a file of controller mappings (it is not a regular file)");
    std::filesystem::remove_all(dir);
}

TEST_F(VirtualPad, AGoodMappingFileReachesSDLAndAFifoDoesNotBlockTheStart) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("sc-mapdir-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "gamecontrollerdb.txt") << mapping(kGuid, "Spinner Test Pad") << "\n";
    // A second Controllers, because the fixture's own was started without a mapping file. SDL
    // keeps its mappings for the whole process, so the lookup by GUID finds what this one added.
    sc::desktop::Controllers withFile;
    withFile.start(dir.string());
    char* m = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(kGuid.c_str()));
    ASSERT_NE(m, nullptr);
    EXPECT_NE(std::string(m).find("Spinner Test Pad"), std::string::npos);
    // SDL hands over an allocated copy that the caller has to free.
    SDL_free(m);
    std::filesystem::remove(dir / "gamecontrollerdb.txt");
    ASSERT_EQ(::mkfifo((dir / "gamecontrollerdb.txt").c_str(), 0600), 0);
    sc::desktop::Controllers withFifo;
    withFifo.start(dir.string());  // returns: nothing writes to the FIFO
    std::filesystem::remove_all(dir);
}
