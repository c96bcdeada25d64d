// The layering of src/: each folder includes only the folders before it in one order, with no exceptions. The
// engine layer stands below the game: nothing in src/engine/ may include a game header. System and library
// headers (<SDL.h>, <nlohmann/json.hpp>) are fine; a quoted include there must name another engine file.

#include "TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

std::filesystem::path SourceRoot() {
    return TestSourceRoot() / "src";
}

// The game's folders under src/ (every one but engine/).
std::set<std::string> GameFolders() {
    std::set<std::string> folders;
    for (const auto& entry : std::filesystem::directory_iterator(SourceRoot())) {
        if (entry.is_directory() && entry.path().filename() != "engine") {
            folders.insert(entry.path().filename().string());
        }
    }
    return folders;
}

// One #include line taken apart: the header between its delimiters and whether they are quotes, or what is
// wrong with it.
struct IncludeLine {
    std::string header;
    bool quoted = false;
    std::string fault;
};

// Nothing when the line is no include directive.
std::optional<IncludeLine> ParseInclude(const std::string& line) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') {
        return std::nullopt;
    }
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) {
        return std::nullopt;
    }
    IncludeLine include;
    std::size_t open = line.find_first_of("\"<", at + 7);
    if (open == std::string::npos) {
        include.fault = "an include that names no header: " + line;
        return include;
    }
    include.quoted = line[open] == '"';
    std::size_t end = line.find(include.quoted ? '"' : '>', open + 1);
    if (end == std::string::npos) {
        include.fault = "an unterminated include: " + line;
        return include;
    }
    include.header = line.substr(open + 1, end - open - 1);
    return include;
}

// What is wrong with one line of an engine file, or nothing.
std::optional<std::string> IncludeFault(const std::string& line, const std::set<std::string>& gameFolders) {
    std::optional<IncludeLine> include = ParseInclude(line);
    if (!include) {
        return std::nullopt;
    }
    if (!include->fault.empty()) {
        return include->fault;
    }
    const std::string& header = include->header;
    std::string first = header.substr(0, header.find('/'));
    if (include->quoted) {
        if (header.rfind("engine/", 0) != 0 || header.find("..") != std::string::npos) {
            return "a quoted include outside engine/: " + header;
        }
        return std::nullopt;
    }
    if (gameFolders.count(first) != 0 || header.find("..") != std::string::npos) {
        return "a game header through angle brackets: " + header;
    }
    return std::nullopt;
}

// The folders of src/, lowest first: a quoted include of another folder must name one earlier in this list. A new
// folder fails the check until it is placed here (and in the README's layout table, which lists the same order).
const std::vector<std::string>& FolderOrder() {
    static const std::vector<std::string> order = {
        "engine",    "native",  "base",     "math",  "text",     "platform",   "audio",
        "framework", "content", "geometry", "save",  "cityview", "simulation", "editing",
        "music",     "ui",      "ingame",   "menus", "online",   "china",      "app"};
    return order;
}

using EdgeKey = std::pair<std::string, std::string>;

// Every include of one src/ folder's files that names another src/ folder, as "file: header" by folder pair.
std::map<EdgeKey, std::vector<std::string>> CrossFolderIncludes(const std::filesystem::path& root,
                                                                const std::set<std::string>& folders) {
    std::map<EdgeKey, std::vector<std::string>> edges;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) {
            continue;
        }
        const std::filesystem::path relative = std::filesystem::relative(entry.path(), root);
        if (std::distance(relative.begin(), relative.end()) < 2) {
            continue; // main.cpp stands above every folder
        }
        const std::string from = relative.begin()->string();
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            std::optional<IncludeLine> include = ParseInclude(line);
            if (!include || include->header.find('/') == std::string::npos) {
                continue;
            }
            const std::string to = include->header.substr(0, include->header.find('/'));
            if (to != from && folders.count(to) != 0) {
                edges[{from, to}].push_back(relative.generic_string() + ": " + include->header);
            }
        }
    }
    return edges;
}

// The includes of `edges` that point up `order` (a folder including one placed after it), as "file: header";
// folders missing from the order are left to the placement check.
std::vector<std::string> UpwardIncludes(const std::map<EdgeKey, std::vector<std::string>>& edges,
                                        const std::vector<std::string>& order) {
    std::map<std::string, std::size_t> rank;
    for (std::size_t i = 0; i < order.size(); ++i) {
        rank[order[i]] = i;
    }
    std::vector<std::string> upward;
    for (const auto& [key, includes] : edges) {
        if (rank.count(key.first) && rank.count(key.second) && rank[key.second] > rank[key.first]) {
            upward.insert(upward.end(), includes.begin(), includes.end());
        }
    }
    return upward;
}

// The rooms of a folder of src/: its sub-folders and the files at its top, each a room named by its path
// ("simulation/network", and "simulation" for the top). Lowest first; a quoted include of another room of the same
// folder must name one earlier in the order. A new sub-folder fails the check until it is placed here.
const std::map<std::string, std::vector<std::string>>& RoomOrders() {
    static const std::map<std::string, std::vector<std::string>> orders = {
        // The seams and small values the simulation shares lowest, the route search below the network it searches,
        // and both below the city and the game.
        {"simulation", {"simulation/common", "simulation/routes", "simulation/network", "simulation"}},
    };
    return orders;
}

// The room of `path` (a file under src/ as "simulation/network/Line.h") within `folder`.
std::string RoomOf(const std::string& folder, const std::string& path) {
    const std::size_t slash = path.find('/', folder.size() + 1);
    return slash == std::string::npos ? folder : path.substr(0, slash);
}

// Every include between two rooms of `folder` (under `root`), as "file: header" by room pair.
std::map<EdgeKey, std::vector<std::string>> CrossRoomIncludes(const std::filesystem::path& root,
                                                              const std::string& folder) {
    std::map<EdgeKey, std::vector<std::string>> edges;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) {
            continue;
        }
        const std::string file = std::filesystem::relative(entry.path(), root).generic_string();
        const std::string from = RoomOf(folder, file);
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            std::optional<IncludeLine> include = ParseInclude(line);
            if (!include || include->header.rfind(folder + "/", 0) != 0) {
                continue;
            }
            const std::string to = RoomOf(folder, include->header);
            if (to != from) {
                edges[{from, to}].push_back(file + ": " + include->header);
            }
        }
    }
    return edges;
}

// The upward includes between rooms that stand as they were when the rooms were first held: the network and the
// city use each other, and the route search reads both. Each is a knot to undo (through a small interface below
// the includer, as `ITrainTimetable` does for the trains), never one to add to; an entry whose include is gone
// fails until it is taken off the list.
std::set<std::string> KnownUpwardRoomIncludes() {
    std::ifstream in(TestSourceRoot() / "tests" / "app" / "RoomKnots.txt");
    std::set<std::string> known;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] != '#') {
            known.insert(line);
        }
    }
    return known;
}

// The folders the README's layout table names in its first column, in its order.
std::vector<std::string> ReadmeLayoutFolders() {
    std::ifstream in(TestSourceRoot() / "README.md");
    std::vector<std::string> folders;
    std::string line;
    bool inLayout = false;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) {
            inLayout = line == "## Layout";
            continue;
        }
        if (!inLayout || line.rfind("| `src/", 0) != 0) {
            continue;
        }
        const std::string cell = line.substr(1, line.find('|', 1) - 1);
        for (std::size_t at = cell.find("`src/"); at != std::string::npos; at = cell.find("`src/", at + 1)) {
            const std::size_t name = at + 5;
            const std::size_t slash = cell.find('/', name);
            const std::size_t tick = cell.find('`', name);
            if (slash != std::string::npos && slash < tick) {
                folders.push_back(cell.substr(name, slash - name));
            }
        }
    }
    return folders;
}

} // namespace

TEST(Layering, TheCheckSeesGameIncludes) {
    const std::set<std::string> folders = {"app", "base", "content"};
    EXPECT_FALSE(IncludeFault("#include \"engine/Signal.h\"", folders));
    EXPECT_FALSE(IncludeFault("#include <SDL.h>", folders));
    EXPECT_FALSE(IncludeFault("#include <nlohmann/json.hpp>", folders));
    EXPECT_FALSE(IncludeFault("// #include \"app/Main.h\" in a comment", folders));
    EXPECT_TRUE(IncludeFault("#include \"app/Main.h\"", folders));
    EXPECT_TRUE(IncludeFault("  #  include \"base/Debug.h\"", folders));
    EXPECT_TRUE(IncludeFault("#include <content/CityDatabase.h>", folders));
    EXPECT_TRUE(IncludeFault("#include \"engine/../app/Main.h\"", folders));
    EXPECT_TRUE(IncludeFault("#include \"Main.h\"", folders));
}

TEST(Layering, TheEngineIncludesNothingOfTheGame) {
    const std::set<std::string> folders = GameFolders();
    ASSERT_TRUE(folders.count("app") && folders.count("base") && folders.count("content"));
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SourceRoot() / "engine")) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) {
            continue;
        }
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            if (std::optional<std::string> fault = IncludeFault(line, folders)) {
                ADD_FAILURE() << entry.path().filename().string() << ":" << number << ": " << *fault;
            }
        }
    }
    EXPECT_GT(files, 10);
}

TEST(Layering, EveryFolderHasItsPlaceInTheOrder) {
    const std::vector<std::string>& order = FolderOrder();
    const std::set<std::string> placed(order.begin(), order.end());
    EXPECT_EQ(placed.size(), order.size()) << "a folder is placed twice";
    std::set<std::string> onDisk = GameFolders();
    onDisk.insert("engine");
    for (const std::string& folder : onDisk) {
        EXPECT_TRUE(placed.count(folder)) << "src/" << folder << "/ has no place in the folder order";
    }
    for (const std::string& folder : placed) {
        EXPECT_TRUE(onDisk.count(folder)) << "the folder order names src/" << folder << "/, which does not exist";
    }
}

TEST(Layering, TheCheckSeesUpwardIncludesOfOtherFolders) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("quelmir-layering-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "low" / "deep");
    std::filesystem::create_directories(root / "high");
    auto write = [&](const std::filesystem::path& file, const std::string& text) {
        std::ofstream(root / file) << text;
    };
    write("low/A.h", "#include \"high/B.h\"\n#include \"low/C.h\"\n// #include \"high/D.h\"\n#include <vector>\n");
    write("low/deep/E.cpp", "  #  include <high/F.h>\n#include \"E.h\"\n#include \"other/G.h\"\n");
    write("low/notes.txt", "#include \"high/B.h\"\n");
    write("high/B.h", "#include \"low/A.h\"\n");
    write("main.cpp", "#include \"high/B.h\"\n");
    const auto edges = CrossFolderIncludes(root, {"low", "high"});
    std::filesystem::remove_all(root);

    using Edges = std::map<EdgeKey, std::vector<std::string>>;
    const Edges expected = {
        {{"low", "high"}, {"low/A.h: high/B.h", "low/deep/E.cpp: high/F.h"}},
        {{"high", "low"}, {"high/B.h: low/A.h"}},
    };
    Edges sorted = edges;
    for (auto& [key, list] : sorted) {
        std::sort(list.begin(), list.end());
    }
    EXPECT_EQ(sorted, expected);

    std::vector<std::string> upward = UpwardIncludes(edges, {"low", "high"});
    std::sort(upward.begin(), upward.end());
    EXPECT_EQ(upward, (std::vector<std::string>{"low/A.h: high/B.h", "low/deep/E.cpp: high/F.h"}));
    EXPECT_EQ(UpwardIncludes(edges, {"high", "low"}), (std::vector<std::string>{"high/B.h: low/A.h"}));
    EXPECT_TRUE(UpwardIncludes(edges, {"low"}).empty()) << "an unplaced folder is the placement check's";
}

TEST(Layering, IncludesPointDownTheOrder) {
    std::set<std::string> folders = GameFolders();
    folders.insert("engine");
    const auto edges = CrossFolderIncludes(SourceRoot(), folders);
    ASSERT_FALSE(edges.empty());
    for (const std::string& include : UpwardIncludes(edges, FolderOrder())) {
        ADD_FAILURE() << "an include of a folder that stands above its includer in the order (put what it needs "
                         "below it instead): "
                      << include;
    }
}

TEST(Layering, TheReadmeLayoutFollowsTheOrder) {
    EXPECT_EQ(ReadmeLayoutFolders(), FolderOrder())
        << "the README's layout table must list the folders of src/ in the folder order";
}

TEST(LayeringRooms, TheCheckTellsTheRoomsOfAFolder) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("quelmir-rooms-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "sim" / "low");
    std::filesystem::create_directories(root / "sim" / "high" / "deeper");
    auto write = [&](const std::filesystem::path& file, const std::string& text) {
        std::ofstream(root / file) << text;
    };
    write("sim/Top.h", "#include \"sim/low/L.h\"\n#include \"sim/Other.h\"\n#include \"base/B.h\"\n");
    write("sim/low/L.cpp", "#include \"sim/low/L.h\"\n#include \"sim/Top.h\"\n#include \"sim/high/deeper/D.h\"\n");
    write("sim/high/deeper/D.h", "// #include \"sim/Top.h\"\n#include \"sim/low/L.h\"\n");
    const auto edges = CrossRoomIncludes(root, "sim");
    std::filesystem::remove_all(root);

    using Edges = std::map<EdgeKey, std::vector<std::string>>;
    const Edges expected = {
        {{"sim", "sim/low"}, {"sim/Top.h: sim/low/L.h"}},
        {{"sim/low", "sim"}, {"sim/low/L.cpp: sim/Top.h"}},
        {{"sim/low", "sim/high"}, {"sim/low/L.cpp: sim/high/deeper/D.h"}},
        {{"sim/high", "sim/low"}, {"sim/high/deeper/D.h: sim/low/L.h"}},
    };
    EXPECT_EQ(edges, expected);
    std::vector<std::string> upward = UpwardIncludes(edges, {"sim/low", "sim/high", "sim"});
    std::sort(upward.begin(), upward.end());
    EXPECT_EQ(upward, (std::vector<std::string>{"sim/low/L.cpp: sim/Top.h", "sim/low/L.cpp: sim/high/deeper/D.h"}));
}

TEST(LayeringRooms, EverySubFolderHasItsPlaceInItsFoldersOrder) {
    for (const auto& [folder, order] : RoomOrders()) {
        const std::set<std::string> placed(order.begin(), order.end());
        EXPECT_EQ(placed.size(), order.size()) << "a room of src/" << folder << "/ is placed twice";
        std::set<std::string> onDisk = {folder};
        for (const auto& entry : std::filesystem::directory_iterator(SourceRoot() / folder)) {
            if (entry.is_directory()) {
                onDisk.insert(folder + "/" + entry.path().filename().string());
            }
        }
        EXPECT_EQ(placed, onDisk) << "the rooms of src/" << folder << "/ and their order differ";
    }
}

TEST(LayeringRooms, IncludesBetweenRoomsPointDownTheirOrder) {
    std::set<std::string> known = KnownUpwardRoomIncludes();
    ASSERT_FALSE(known.empty()) << "tests/app/RoomKnots.txt was not read";
    for (const auto& [folder, order] : RoomOrders()) {
        const auto edges = CrossRoomIncludes(SourceRoot(), folder);
        ASSERT_FALSE(edges.empty()) << folder;
        for (const std::string& include : UpwardIncludes(edges, order)) {
            if (known.erase(include) == 0) {
                ADD_FAILURE() << "an include of a room that stands above its includer in src/" << folder
                              << "/ (put what it needs below it, or reach it through an interface): " << include;
            }
        }
    }
    for (const std::string& gone : known) {
        ADD_FAILURE() << "tests/app/RoomKnots.txt lists an upward include that no longer exists; take it off: " << gone;
    }
}
