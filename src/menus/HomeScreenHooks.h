#pragma once
// What the edition's own features do for the home screen, installed by the application (none: left out): the
// achievement panel's refresh and new-achievement state, the publisher's analytics, its channel and the exit
// button that only some channels have.

#include <functional>
#include <string>

struct HomeScreenEditionHooks {
    std::function<void()> refreshAchievements;   // entered from the city or the loading screen
    std::function<void()> hideAchievementPanels; // arrived
    std::function<bool()> hasNewAchievement;
    std::function<void(const std::string& title, const std::string& key, const std::string& value)> triggerStatistic;
    std::function<std::string()> channel; // the publisher's distribution channel
    std::function<void()> exitGame;

    // Puts `hooks` in place and answers the ones they replaced.
    static HomeScreenEditionHooks Install(HomeScreenEditionHooks hooks);
    static const HomeScreenEditionHooks& Installed();
};
