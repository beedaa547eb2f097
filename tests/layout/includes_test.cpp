// The rooms of src/ include only what the README's table allows. The table is read from the
// README itself, so the picture of the layout there stays the layout the code has.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Rooms {
    std::map<std::string, std::vector<std::string>> folders;  // room -> folders under the root
    std::map<std::string, std::set<std::string>> allowed;     // room -> rooms it may include
    std::set<std::string> everything;                          // rooms that may include any room
    std::vector<std::string> problems;
};

std::string trim(std::string s) {
    const auto b = s.find_first_not_of(" \t");
    const auto e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::vector<std::string> cells(const std::string& row) {
    std::vector<std::string> out;
    std::stringstream in(row);
    std::string cell;
    std::getline(in, cell, '|');  // before the first bar
    while (std::getline(in, cell, '|')) out.push_back(trim(cell));
    if (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

// The table under the header "| room | folders | may include |": a room's name, its folders in
// backticks, and the rooms it may include ("everything", or "nothing of ours"); words in
// parentheses say why and are not room names.
Rooms parseRooms(const std::string& readme) {
    Rooms r;
    std::stringstream in(readme);
    std::string line;
    bool inTable = false;
    std::vector<std::pair<std::string, std::string>> rows;  // room, what it may include
    while (std::getline(in, line)) {
        if (!inTable) {
            const auto c = cells(line);
            inTable = c.size() == 3 && c[0] == "room" && c[1] == "folders" && c[2] == "may include";
            continue;
        }
        if (line.rfind("|", 0) != 0) break;
        const auto c = cells(line);
        if (c.size() != 3) {
            r.problems.push_back("a row without three cells: " + line);
            continue;
        }
        if (c[0].find_first_not_of("-") == std::string::npos) continue;  // the rule under the header
        static const std::regex folder("`([^`]+)`");
        for (std::sregex_iterator it(c[1].begin(), c[1].end(), folder), end; it != end; ++it) {
            std::string f = (*it)[1];
            while (!f.empty() && f.back() == '/') f.pop_back();
            r.folders[c[0]].push_back(f);
        }
        if (!r.folders.contains(c[0])) r.problems.push_back("room " + c[0] + " names no folder");
        rows.emplace_back(c[0], std::regex_replace(c[2], std::regex("\\([^)]*\\)"), ""));
    }
    if (rows.empty()) r.problems.push_back("no table of rooms under \"| room | folders | may include |\"");
    for (auto& [room, text] : rows) {
        auto& allowed = r.allowed[room];
        if (trim(text) == "everything") {
            r.everything.insert(room);
            continue;
        }
        if (trim(text) == "nothing of ours") continue;
        std::string words = std::regex_replace(text, std::regex("\\band\\b"), ",");
        std::stringstream list(words);
        std::string name;
        while (std::getline(list, name, ',')) {
            name = trim(name);
            if (name.empty()) continue;
            if (!r.folders.contains(name)) r.problems.push_back("room " + room + " may include \"" + name + "\", which is no room");
            allowed.insert(name);
        }
    }
    return r;
}

// The room of a path relative to the root ("src/host/ui/ui.cpp"): the one whose folder holds it
// most closely. Empty when no room's folder does.
std::string roomOf(const Rooms& rooms, const std::string& path) {
    std::string best;
    std::size_t bestLength = 0;
    for (auto& [room, folders] : rooms.folders)
        for (auto& f : folders)
            if (path.rfind(f + "/", 0) == 0 && f.size() > bestLength) {
                best = room;
                bestLength = f.size();
            }
    return best;
}

// Every quoted or bracketed #include of a file under `root`/src that names one of our own files
// (beside the includer, or from src/), held to the table. One line per fault.
std::vector<std::string> includeFaults(const fs::path& root, const Rooms& rooms) {
    std::vector<std::string> faults;
    static const std::regex include(R"(^\s*#\s*include\s*["<]([^">]+)[">])");
    for (auto& entry : fs::recursive_directory_iterator(root / "src")) {
        if (!entry.is_regular_file()) continue;
        const auto ext = entry.path().extension();
        if (ext != ".h" && ext != ".cpp" && ext != ".hpp" && ext != ".inl") continue;
        const std::string file = fs::relative(entry.path(), root).generic_string();
        const std::string from = roomOf(rooms, file);
        if (from.empty()) {
            faults.push_back(file + ": in no room of the table");
            continue;
        }
        std::ifstream in(entry.path());
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string name = m[1];
            fs::path target;
            if (fs::exists(entry.path().parent_path() / name)) target = entry.path().parent_path() / name;
            else if (fs::exists(root / "src" / name)) target = root / "src" / name;
            else continue;  // a system or outside header
            const std::string to = roomOf(rooms, fs::relative(fs::weakly_canonical(target), fs::weakly_canonical(root)).generic_string());
            if (to.empty() || to == from || rooms.everything.contains(from)) continue;
            auto a = rooms.allowed.find(from);
            if (a == rooms.allowed.end() || !a->second.contains(to))
                faults.push_back(file + ":" + std::to_string(number) + ": " + from + " includes " + name + " of " + to);
        }
    }
    std::sort(faults.begin(), faults.end());
    return faults;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (auto& l : lines) out += "  " + l + "\n";
    return out;
}

TEST(Includes, EveryRoomIncludesOnlyWhatTheReadmeAllows) {
    const fs::path root = SC_SOURCE_DIR;
    const Rooms rooms = parseRooms(readFile(root / "README.md"));
    ASSERT_TRUE(rooms.problems.empty()) << "README.md's table of rooms:\n" << joined(rooms.problems);
    const auto faults = includeFaults(root, rooms);
    EXPECT_TRUE(faults.empty()) << "includes the README's table of rooms does not allow:\n" << joined(faults);
}

TEST(Includes, EveryRoomOfTheTableHasAFolder) {
    const fs::path root = SC_SOURCE_DIR;
    const Rooms rooms = parseRooms(readFile(root / "README.md"));
    for (auto& [room, folders] : rooms.folders)
        for (auto& f : folders) EXPECT_TRUE(fs::is_directory(root / f)) << room << ": " << f;
}

// The check itself, on a small tree of its own: it must see a wrong arrow, a file outside every
// room, an include written relative to the includer, and a table that names no room.
struct Tree {
    fs::path root = fs::temp_directory_path() /
                    ("sc-layout-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    Tree() { fs::create_directories(root / "src"); }
    ~Tree() { fs::remove_all(root); }
    void write(const std::string& rel, const std::string& text) const {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel) << text;
    }
};

const char* kTable = R"(Some words.

| room | folders | may include |
|---|---|---|
| low | `src/low/` | nothing of ours |
| mid | `src/mid/` `src/mid2/` | low (why it does) |
| top | `src/top/` | everything |

After the table.
)";

TEST(Includes, TheCheckSeesWrongArrowsAndStrayFiles) {
    Tree t;
    t.write("src/low/a.h", "#pragma once\n#include <vector>\n#include \"low/b.h\"\n");
    t.write("src/low/b.h", "#pragma once\n");
    t.write("src/low/c.cpp", "#include \"a.h\"\n  #  include \"mid/m.h\"\n");  // upwards: a fault
    t.write("src/mid/m.h", "#pragma once\n#include \"low/a.h\"\n#include \"mid2/n.h\"\n");
    t.write("src/mid2/n.h", "#pragma once\n#include \"../top/t.h\"\n");  // relative, still a fault
    t.write("src/top/t.h", "#pragma once\n");
    t.write("src/top/t.cpp", "#include \"low/a.h\"\n#include \"mid/m.h\"\n#include \"stray/s.h\"\n");
    t.write("src/stray/s.h", "#pragma once\n");
    const Rooms rooms = parseRooms(kTable);
    ASSERT_TRUE(rooms.problems.empty()) << joined(rooms.problems);
    EXPECT_EQ(rooms.allowed.at("mid"), std::set<std::string>{"low"});
    const std::vector<std::string> expected = {
        "src/low/c.cpp:2: low includes mid/m.h of mid",
        "src/mid2/n.h:2: mid includes ../top/t.h of top",
        "src/stray/s.h: in no room of the table",
    };
    EXPECT_EQ(includeFaults(t.root, rooms), expected);
}

TEST(Includes, ABrokenTableIsReported) {
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"no table here\n", "no table of rooms"},
        {"| room | folders | may include |\n|---|---|---|\n| a | `src/a/` | b |\n", "which is no room"},
        {"| room | folders | may include |\n|---|---|---|\n| a | src/a | nothing of ours |\n", "names no folder"},
    };
    for (auto& c : cases) {
        const Rooms rooms = parseRooms(c.text);
        ASSERT_FALSE(rooms.problems.empty()) << c.text;
        EXPECT_NE(rooms.problems.front().find(c.problem), std::string::npos) << rooms.problems.front();
    }
}

}  // namespace
