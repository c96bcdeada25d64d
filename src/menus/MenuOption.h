#pragma once
// The front end's screen slots. Screens are found by their option; camera paths between two places are named by
// the options' lower-case names ("home-options", "city-game").

#include "engine/EnumTable.h"

#include <string>

enum class MenuOption : int {
    None = -1, // before the first screen is shown
    Home = 0,
    Options = 1,
    City = 2,
    Mode = 3,
    Leaderboard = 4,
    DailyChallenge = 5,
    DailyChallengeLeaderboard = 6,
    Credits = 7,
    Changelog = 8,
    Loading = 9,
    Studio = 10,
    FAQ = 11,
    Achievement = 12,
    UgcCity = 13,
    Resume = 14,
    SelectProfile = 15,
    CreateEditProfile = 16,
    AgeOfRight = 17,
    AchievementSystem = 18,
    AchieveInfoPanel = 19,
};

template <> struct EnumInfo<MenuOption> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<MenuOption> entries[] = {
        {MenuOption::None, "None"},
        {MenuOption::Home, "Home"},
        {MenuOption::Options, "Options"},
        {MenuOption::City, "City"},
        {MenuOption::Mode, "Mode"},
        {MenuOption::Leaderboard, "Leaderboard"},
        {MenuOption::DailyChallenge, "DailyChallenge"},
        {MenuOption::DailyChallengeLeaderboard, "DailyChallengeLeaderboard"},
        {MenuOption::Credits, "Credits"},
        {MenuOption::Changelog, "Changelog"},
        {MenuOption::Loading, "Loading"},
        {MenuOption::Studio, "Studio"},
        {MenuOption::FAQ, "FAQ"},
        {MenuOption::Achievement, "Achievement"},
        {MenuOption::UgcCity, "UgcCity"},
        {MenuOption::Resume, "Resume"},
        {MenuOption::SelectProfile, "SelectProfile"},
        {MenuOption::CreateEditProfile, "CreateEditProfile"},
        {MenuOption::AgeOfRight, "AgeOfRight"},
        {MenuOption::AchievementSystem, "AchievementSystem"},
        {MenuOption::AchieveInfoPanel, "AchieveInfoPanel"},
    };
};

// The option's name in lower case, as camera path ids use it ("dailychallengeleaderboard").
inline std::string MenuOptionId(MenuOption option) {
    std::string name = EnumName(option);
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return name;
}

// The id of the camera path between two screens: the lower option first ("home-options" both ways).
inline std::string MenuPathId(MenuOption from, MenuOption to) {
    return static_cast<int>(from) <= static_cast<int>(to) ? MenuOptionId(from) + "-" + MenuOptionId(to)
                                                          : MenuOptionId(to) + "-" + MenuOptionId(from);
}
