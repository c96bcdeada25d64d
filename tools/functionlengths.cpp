// Lists the functions of our sources that are longer than a limit, longest first:
//
//     quelmir-functionlengths [--limit N] <folder or file>...
//
// N defaults to 150 lines (the limit src/ keeps; tests/app/SourceRulesTest.cpp holds it). Each line of the output
// is "<lines> <file>:<line> <name>". Exits 1 when any function is over the limit, 2 on a bad argument or a folder
// or file that cannot be read. The reading is rough (see FunctionLengths.h).

#include "FunctionLengths.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::string file;
    FunctionLengths::Function function;
};

bool IsSource(const std::filesystem::path& path) {
    const std::string extension = path.extension().string();
    return extension == ".h" || extension == ".cpp" || extension == ".hpp" || extension == ".cc";
}

bool Scan(const std::filesystem::path& path, int limit, std::vector<Entry>& over) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "functionlengths: cannot read %s\n", path.string().c_str());
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    for (const FunctionLengths::Function& function : FunctionLengths::Find(text.str())) {
        if (function.Length() > limit) {
            over.push_back({path.generic_string(), function});
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int limit = 150;
    std::vector<std::filesystem::path> roots;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--limit" && i + 1 < argc) {
            try {
                limit = std::stoi(argv[++i]);
            } catch (const std::exception&) {
                limit = -1;
            }
            if (limit < 1) {
                std::fprintf(stderr, "functionlengths: the limit must be a whole number above 0\n");
                return 2;
            }
        } else {
            roots.emplace_back(argument);
        }
    }
    if (roots.empty()) {
        std::fprintf(stderr, "usage: %s [--limit N] <folder or file>...\n", argv[0]);
        return 2;
    }
    std::vector<Entry> over;
    for (const std::filesystem::path& root : roots) {
        std::error_code error;
        if (std::filesystem::is_directory(root, error)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
                if (entry.is_regular_file() && IsSource(entry.path())) {
                    files.push_back(entry.path());
                }
            }
            std::sort(files.begin(), files.end());
            for (const std::filesystem::path& file : files) {
                if (!Scan(file, limit, over)) {
                    return 2;
                }
            }
        } else if (!Scan(root, limit, over)) {
            return 2;
        }
    }
    std::stable_sort(over.begin(), over.end(), [](const Entry& a, const Entry& b) {
        return a.function.Length() > b.function.Length();
    });
    for (const Entry& entry : over) {
        std::printf("%d %s:%d %s\n", entry.function.Length(), entry.file.c_str(), entry.function.firstLine,
                    entry.function.name.c_str());
    }
    return over.empty() ? 0 : 1;
}
