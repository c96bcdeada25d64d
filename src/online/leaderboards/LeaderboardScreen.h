#pragma once
// The front-end screen of one city's leaderboard in the profile's game mode. The city screen hands it the city
// and switches the menu to it; it then stands beside the screen it came from, asks for the board's rows and its
// histogram, and shows a LeaderboardPanel, drawn once the camera has arrived. Its back button returns to the
// city screen it came from (built-in or custom cities). Main thread only.

#include "menus/ICityDetailsScreen.h"
#include "menus/MenuScreen.h"
#include "menus/MenuScreenFactory.h"
#include "engine/TweenHandle.h"
#include "text/ILocalized.h"

#include <memory>

class Leaderboard;
class LeaderboardPanel;

class LeaderboardScreen : public MenuScreen, public ICityDetailsScreen, public ILocalized {
public:
    static constexpr float FadeInDuration = 0.4f;
    static constexpr float FadeInDelay = 0.4f;
    static constexpr float FadeOutDuration = 0.8f;
    // The panel's y in the frame.
    static float PanelPosition();

    explicit LeaderboardScreen(Menu& menu);
    ~LeaderboardScreen() override;
    static std::unique_ptr<MenuScreen> Create(Menu& menu, const MenuScreenPlace& place);

    const CityDefinition* City() const override { return city; }
    void SetCity(const CityDefinition* value) override { city = value; }

    bool IsOtherScreenVisible(MenuOption otherScreen) const override;
    void Update(const TimeInterval& time) override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleTransitionedIn() override;
    void HandleTransitionOut(UI::Screen* nextScreen) override;
    using UI::Screen::HandleLocaleChanged;
    void HandleLocaleChanged(const Locale& newLocale) override;
    void Release() override;

    // Where the screen stands from the previous screen's place: the offset turned by minus its rotation.
    static Vector2 PlacementOffset(float aspectRatio);

    void BuildLeaderboardPanel();
    LeaderboardPanel* Panel() const { return leaderboardPanel.get(); }
    Leaderboard* GetLeaderboard() const { return leaderboard; }

private:
    void FadePanel(int alpha, float duration, float delay);

    const CityDefinition* city = nullptr;
    std::unique_ptr<LeaderboardPanel> leaderboardPanel;
    Leaderboard* leaderboard = nullptr;
    TweenHandle fade;
    bool registered = false;
};
