// House rules of src/ that a reading of the sources can check: the whole JSON library comes in through
// base/JSONTree.h alone (base/JSON.h and everything that includes only it stay cheap), and game code reads files
// only through engine/BoundedFile, which bounds every outside file by its kind; no function of src/ is longer than
// 150 lines (the reader of tools/FunctionLengths.h, which quelmir-functionlengths also runs).

#include "FunctionLengths.h"
#include "TestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct SourceLine {
    std::string file; // relative to src/
    int number;
    std::string text;
};

// Every line of src/'s headers and sources that is not a comment line, with its file.
std::vector<SourceLine> SourceLines() {
    const std::filesystem::path root = TestSourceRoot() / "src";
    std::vector<SourceLine> lines;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) {
            continue;
        }
        const std::string file = std::filesystem::relative(entry.path(), root).generic_string();
        std::ifstream in(entry.path());
        std::string text;
        for (int number = 1; std::getline(in, text); ++number) {
            const std::size_t at = text.find_first_not_of(" \t");
            if (at != std::string::npos && text.compare(at, 2, "//") != 0) {
                lines.push_back({file, number, text});
            }
        }
    }
    return lines;
}

bool IncludesHeader(const std::string& text, const std::string& header) {
    const std::size_t at = text.find_first_not_of(" \t");
    return at != std::string::npos && text[at] == '#' && text.find("include") != std::string::npos &&
           (text.find('<' + header + '>') != std::string::npos || text.find('"' + header + '"') != std::string::npos);
}

} // namespace

TEST(SourceRules, OnlyTheTreeHeaderBringsTheWholeJsonLibrary) {
    // Sources may include the library where they walk trees themselves; a header other than base/JSONTree.h
    // would hand the whole library to everyone who includes it.
    const std::vector<SourceLine> lines = SourceLines();
    ASSERT_GT(lines.size(), 1000u);
    bool treeHeaderFound = false;
    for (const SourceLine& line : lines) {
        if (!IncludesHeader(line.text, "nlohmann/json.hpp")) {
            continue;
        }
        if (line.file == "base/JSONTree.h") {
            treeHeaderFound = true;
        } else if (line.file.size() > 2 && line.file.compare(line.file.size() - 2, 2, ".h") == 0) {
            ADD_FAILURE() << line.file << ":" << line.number << " includes the whole JSON library; include "
                          << "nlohmann/json_fwd.hpp, or base/JSONTree.h in the source";
        }
    }
    EXPECT_TRUE(treeHeaderFound);
}

TEST(SourceRules, GameCodeReadsFilesOnlyThroughTheBoundedReader) {
    // Writing is fine (atomic writes have their own rules); what is read from disk goes through
    // engine/BoundedFile, so that its size is capped by its kind.
    const std::vector<std::string> readers = {"std::ifstream", "std::fstream", "std::basic_ifstream", "fread(",
                                              "std::istreambuf_iterator<char>(file"};
    for (const SourceLine& line : SourceLines()) {
        if (line.file.rfind("engine/", 0) == 0) {
            continue; // the engine holds the bounded reader and the device-level reads beside it
        }
        for (const std::string& reader : readers) {
            EXPECT_EQ(line.text.find(reader), std::string::npos)
                << line.file << ":" << line.number << " reads a file past engine/BoundedFile: " << line.text;
        }
        const std::size_t open = line.text.find("fopen(");
        if (open != std::string::npos) {
            const std::size_t mode = line.text.find(", \"", open);
            EXPECT_TRUE(mode != std::string::npos && line.text.compare(mode + 3, 1, "w") == 0)
                << line.file << ":" << line.number
                << " opens a file for reading past engine/BoundedFile: " << line.text;
        }
    }
}

TEST(SourceRules, FunctionLengthReaderFindsEveryBodyAndNothingElse) {
    // Each fixture: the source, then the functions the reader must find as "name:first-last".
    struct Case {
        const char* source;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"int f(int a) {\n  return a;\n}\nint g() { return 1; }\n", {"f:1-3", "g:4-4"}},
        // Braces in comments, strings, characters and raw strings count for nothing.
        {"void f() {\n  // }\n  /* { */ const char* s = \"}\";\n  char c = '{';\n  auto r = R\"x(})x\";\n}\n",
         {"f:1-6"}},
        // Namespaces and classes are read inside; inline methods, a destructor and an operator are functions;
        // enumerations, brace initialisers and a lambda held by a variable are not.
        {"namespace a {\nenum class E { A, B };\nstruct S : B {\n  int x{3};\n  int Get() const {\n    return x;\n  }\n"
         "  ~S() {}\n  bool operator==(const S& o) const { return x == o.x; }\n};\n"
         "const int table[] = {1, 2};\nauto l = [](int v) { return v; };\n}\n",
         {"Get:5-7", "~S:8-8", "operator==:9-9"}},
        // A constructor's initialiser list with braces, and a qualified name on a line of its own.
        {"Game::Game(int a)\n    : x{a}, y(a), z{} {\n  Run();\n}\nvoid\nGame::Run() {\n  if (x) {\n  }\n}\n",
         {"Game::Game:1-4", "Game::Run:6-9"}},
        // A preprocessor line with a brace, and a template function.
        {"#define OPEN {\ntemplate <typename T>\nT Twice(T v) {\n  return v + v;\n}\n", {"Twice:3-5"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> found;
        for (const FunctionLengths::Function& function : FunctionLengths::Find(c.source)) {
            found.push_back(function.name + ":" + std::to_string(function.firstLine) + "-" +
                            std::to_string(function.lastLine));
        }
        EXPECT_EQ(found, c.expected) << c.source;
    }
}

TEST(SourceRules, NoFunctionIsLongerThan150Lines) {
    // A function past the limit is split into named steps.
    constexpr int Limit = 150;
    const std::filesystem::path root = TestSourceRoot() / "src";
    int functionCount = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        for (const FunctionLengths::Function& function : FunctionLengths::Find(text.str())) {
            ++functionCount;
            if (function.Length() > Limit) {
                ADD_FAILURE() << std::filesystem::relative(entry.path(), root).generic_string() << ":"
                              << function.firstLine << " " << function.name << " is " << function.Length()
                              << " lines long; the limit is " << Limit;
            }
        }
    }
    EXPECT_GT(functionCount, 5000); // the reader found the sources' functions at all
}
