#pragma once
// The front end's screen slots. The lower-case names are the pieces camera-path ids are made of ("home-options").

#include "engine/EnumTable.h"

#include <string>

enum class MenuOption : int {
    None = -1,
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

// Slots 0 .. MenuOptionCount - 1.
inline constexpr int MenuOptionCount = 20;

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

// "home", "dailychallengeleaderboard", ...; "none" for None.
std::string MenuOptionPathName(MenuOption option);
