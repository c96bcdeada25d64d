#pragma once
// The reader of one limit of a user-made achievement (an entry of its "restrictions"), kept out of
// AchievementRestrictionDefinition.h, which every line includes.

#include "base/JSON.h"
#include "content/AchievementRestrictionDefinition.h"

#include <optional>
#include <string>

namespace AchievementRestrictionUgc {

// One limit checked against the user-made city of id `cityId` (which must be loaded): none when it cannot work
// there; every problem, refusing or not, is one logged warning for the file's author. Never throws.
std::optional<AchievementRestrictionDefinition> FromUGC(const JSON::Dictionary* dictionary, const std::string& cityId);

} // namespace AchievementRestrictionUgc
