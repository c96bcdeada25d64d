#pragma once
// Whether the application's hooks of CityDefinition (SetAchievementCheck, SetAchievementGoalLookup) stand
// installed; kept out of CityDefinition.h, which nearly everything includes.

namespace CityDefinitionHooks {
bool HasAchievementCheck();
bool HasAchievementGoalLookup();
} // namespace CityDefinitionHooks
