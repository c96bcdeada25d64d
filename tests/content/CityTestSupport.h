#pragma once
// Shared helpers of the city tests: the authored sources and loaded databases.

#include "content/CitySource.h"
#include "cityview/ThemeDatabase.h"
#include "base/JSON.h"
#include "TestSupport.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace CityTest {

inline std::filesystem::path SourceFolder() {
    return TestSourceRoot() / "assets" / "sources" / "cities";
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline JSON::Dictionary Source(const std::string& cacheId) {
    ThemeDatabase::Instance().Load();
    return *JSON::ToDictionary(JSON::LoadFromString(ReadFile(SourceFolder() / (cacheId + ".json"))));
}

inline const char* const AllSources[] = {"london", "tutorial", "faq", "menu-phone", "menu-desktop"};

} // namespace CityTest
