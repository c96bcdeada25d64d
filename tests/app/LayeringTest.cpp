// The engine layer stands below the game: nothing in src/engine/ may include a game header. System and library
// headers (<SDL.h>, <nlohmann/json.hpp>) are fine; a quoted include must name another engine file.

#include "TestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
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

// What is wrong with one line of an engine file, or nothing.
std::optional<std::string> IncludeFault(const std::string& line, const std::set<std::string>& gameFolders) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') {
        return std::nullopt;
    }
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) {
        return std::nullopt;
    }
    std::size_t open = line.find_first_of("\"<", at + 7);
    if (open == std::string::npos) {
        return "an include that names no header: " + line;
    }
    char close = line[open] == '"' ? '"' : '>';
    std::size_t end = line.find(close, open + 1);
    if (end == std::string::npos) {
        return "an unterminated include: " + line;
    }
    std::string header = line.substr(open + 1, end - open - 1);
    std::string first = header.substr(0, header.find('/'));
    if (close == '"') {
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
