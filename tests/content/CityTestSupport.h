/*
 * Gives city tests the JSON sources under assets/sources/cities and the lists of ids to loop over.
 * An id from either list goes to Source, which loads the theme database, reads the matching file
 * through ReadFile and returns its top-level object.
 */
#pragma once
// Shared helpers of the city tests: the authored sources and loaded databases.

#include "TestSupport.h"
#include "base/JSON.h"
#include "content/CitySource.h"
#include "content/ThemeDatabase.h"
#include "engine/BoundedFile.h"

#include <filesystem>
#include <string>

namespace CityTest {

inline std::filesystem::path SourceFolder() {
    return TestSourceRoot() / "assets" / "sources" / "cities";
}

// A failed read yields an empty string instead of an error, so callers see the problem only when
// they use the text.
inline std::string ReadFile(const std::filesystem::path& path) {
    return BoundedFile::ReadText(path.string(), FileKind::AuthoredSource, "CityTest").value_or(std::string());
}

// The id must name a readable file whose root is an object, because the optional is dereferenced
// without a check.
inline JSON::Dictionary Source(const std::string& cacheId) {
    ThemeDatabase::Instance().Load();
    return *JSON::ToDictionary(JSON::LoadFromString(ReadFile(SourceFolder() / (cacheId + ".json"))));
}

// The playable built-in cities and the hidden one, in load order.
inline const char* const BuiltInCities[] = {
    "london",       "auckland",  "barcelona",    "berlin",     "cairo",    "guangzhou", "hongkong",
    "istanbul",     "melbourne", "montreal",     "mumbai",     "nyc",      "nyc1972",   "osaka",
    "paris",        "paris1937", "sanfrancisco", "seoul",      "shanghai", "singapore", "stockholm",
    "stpetersburg", "saopaulo",  "washingtondc", "london1960", "canberra", "chicago",   "chongqing"};

// Holds the 28 ids of BuiltInCities plus tutorial, faq, menu-phone and menu-desktop.
inline const char* const AllSources[] = {
    "london",    "tutorial",     "faq",      "menu-phone",   "menu-desktop", "auckland", "barcelona", "berlin",
    "cairo",     "guangzhou",    "hongkong", "istanbul",     "melbourne",    "montreal", "mumbai",    "nyc",
    "nyc1972",   "osaka",        "paris",    "paris1937",    "sanfrancisco", "seoul",    "shanghai",  "singapore",
    "stockholm", "stpetersburg", "saopaulo", "washingtondc", "london1960",   "canberra", "chicago",   "chongqing"};

} // namespace CityTest
