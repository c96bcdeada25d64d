#pragma once
// The authored source of a built-in city (assets/sources/cities/<id>.json): the user-made city.json keys a
// built-in city shares, plus its own ("cacheId", "nameId", "countryId", "descriptionId", "baseCityId",
// "order", "disabled", "requiredAchievements", "leaderboardName", "points", "transitionShapes", the preview's
// stations and lines). Read strictly: a missing key or a bad value raises ContentError naming it. The content
// tool turns a source into the binary city file; the geometry (obstacle fills and outlines, preview shapes)
// and the obstacle hull with its tree are computed here.

#include "content/CityDefinition.h"
#include "base/JSON.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CitySource {
public:
    // Header string of every compiled file.
    static constexpr std::string_view FileHeader = "Quelmir city 1";

    // The definition a source describes, with every geometry and the hull built. Themes and train sets are
    // looked up in their databases, which must be loaded; an unknown theme is an error.
    static std::unique_ptr<CityDefinition> Read(const JSON::Dictionary& source);
    // The complete city file of a source.
    static std::vector<std::uint8_t> Compile(const JSON::Dictionary& source);
};
