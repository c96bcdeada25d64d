#pragma once
// Shared helpers of the city tests: the authored sources and loaded databases.

#include "base/JSON.h"
#include "cityview/ThemeDatabase.h"
#include "content/CitySource.h"
#include "engine/BoundedFile.h"

#include <filesystem>
#include <string>

namespace CityTest {

inline std::filesystem::path SourceFolder() {
    return std::filesystem::path(QUELMIR_TEST_DATA_DIR).parent_path().parent_path() / "assets" / "sources" / "cities";
}

inline std::string ReadFile(const std::filesystem::path& path) {
    return BoundedFile::ReadText(path.string(), FileKind::AuthoredSource, "CityTest").value_or(std::string());
}

inline JSON::Dictionary Source(const std::string& cacheId) {
    ThemeDatabase::Instance().Load();
    return *JSON::ToDictionary(JSON::LoadFromString(ReadFile(SourceFolder() / (cacheId + ".json"))));
}

inline const char* const AllSources[] = {"london", "tutorial", "faq", "menu-phone", "menu-desktop"};

} // namespace CityTest
