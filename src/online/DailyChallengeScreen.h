#pragma once
// The front end's daily challenge: today's city, mode and time left, a spinner while the challenge is fetched, a
// message while it is unavailable or names a city this installation lacks, the play button that starts the day's
// game and a circular button to the week's leaderboards (shown only once a challenge is loaded). The player needs
// a nickname from the publisher's bridge before playing or opening the leaderboards; without one the bridge asks
// for it, and the step goes on once it answers. It mirrors the daily challenge service through its change signal,
// from construction until Release. Made once by the menu with the home screen's position and scale.

#include "engine/Vector2.h"
#include "menus/MenuScreen.h"
#include "menus/MenuScreenFactory.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class DailyChallenge;
class FContainer;
class FGeoSprite;
class IconCircleButton;
class Label;
class LabelButton;
class Panel;
class Randomator;

class DailyChallengeScreen : public MenuScreen {
public:
    static constexpr float TimeLeftRefreshTime = 60.0f; // seconds

    // The publisher bridge's nickname, which stands above this folder: whether the player lacks one, and asking
    // for one, `then` running once the bridge has answered. The application installs them; without them no
    // nickname is asked.
    struct NicknameHooks {
        std::function<bool()> lacksNickname;
        std::function<void(std::function<void()> then)> askNickname;
    };
    static void InstallNicknameHooks(NicknameHooks hooks);
    static bool HasNicknameHooks();

    DailyChallengeScreen(Menu& menu, Vector2 homePosition, float homeScale);
    ~DailyChallengeScreen() override;
    static std::unique_ptr<MenuScreen> Create(Menu& menu, const MenuScreenPlace& place);

    void Update(const TimeInterval& time) override;
    void HandleThemeChanged(const Theme* newTheme) override;
    void HandleOrientationChanged() override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void Release() override;

    void Play();
    // Shows the time left now (also once a minute by itself).
    void UpdateTimeLeft();

    // What the screen shows (tests).
    LabelButton* PlayButton() const { return playButton; }
    IconCircleButton* LeaderboardButton() const { return leaderboardButton.get(); }
    Label* CityLabel() const { return cityLabel; }
    Label* ModeLabel() const { return modeLabel; }
    Label* TimeLeftLabel() const { return timeLeftLabel; }
    Label* UnavailableMessage() const { return unavailableMessage; }
    Label* UpdateMessage() const { return updateMessage; }
    bool HasLoadingIndicator() const { return loadingIndicator != nullptr; }
    bool IsLeaderboardReady() const { return isLeaderboardReady; }

    // The minutes the time-left row shows for `secondsLeft`: whole minutes, 1 to 1440.
    static int MinutesLeft(std::int64_t secondsLeft);

private:
    void OnDailyChallengeChange(DailyChallenge& challenge);
    void OnLeaderboard();
    void StartDailyGame();
    void UpdateDailyChallengeState();
    void UpdateLoadingIndicator();
    void RemoveLoadingIndicator();
    void UpdateLeaderboardButtonVisibility();
    void SetIsLeaderboardReady(bool value);
    void RepositionPanels();

    std::unique_ptr<Panel> playPanel;
    LabelButton* playButton = nullptr; // owned by the play panel
    std::unique_ptr<FContainer> infoPanel;
    std::vector<std::unique_ptr<Label>> infoLabels; // the heading, titles, values and messages
    Label* cityLabel = nullptr; // the labels are owned by the info panel
    Label* modeLabel = nullptr;
    Label* timeLeftLabel = nullptr;
    std::unique_ptr<IconCircleButton> leaderboardButton;
    Label* unavailableMessage = nullptr;
    Label* updateMessage = nullptr;
    std::unique_ptr<FGeoSprite> loadingIndicator;
    float timeSinceLoad = 0.0f;
    float timeSinceTimeLastRefresh = 0.0f;
    bool isLeaderboardReady = false;
    Connection challengeConnection;
};
