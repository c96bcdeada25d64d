#pragma once
// The daily challenge's week: seven day buttons labelled with the weekdays in the current locale's week order, the
// player's score of each day beneath its button, and one leaderboard panel with the chosen day's board. Days
// before today are black, today green (and chosen on arrival), days after today cannot be chosen. Reached from the
// daily challenge screen once a challenge is loaded; follows the service through its change signal.

#include "engine/Signal.h"
#include "menus/MenuScreen.h"
#include "menus/MenuScreenFactory.h"
#include "text/ILocalized.h"

#include <array>
#include <memory>

class ButtonContext;
class DailyChallenge;
class FContainer;
class Label;
class LabelButton;
class Leaderboard;
class LeaderboardPanel;

class DailyChallengeLeaderboardScreen : public MenuScreen, public ILocalized {
public:
    static constexpr int DayCount = 7;

    explicit DailyChallengeLeaderboardScreen(Menu& menu);
    ~DailyChallengeLeaderboardScreen() override;
    static std::unique_ptr<MenuScreen> Create(Menu& menu, const MenuScreenPlace& place);

    void Update(const TimeInterval& time) override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleTransitionedIn() override;
    void HandleThemeChanged(const Theme* newTheme) override;
    using MenuScreen::HandleLocaleChanged;
    void HandleLocaleChanged(const Locale& newLocale) override;
    void Release() override;

    // What the screen shows (tests).
    LabelButton* DayButton(int position) const { return dayButtons[static_cast<std::size_t>(position)].get(); }
    Label* DayScore(int position) const { return dayScores[static_cast<std::size_t>(position)].get(); }
    LeaderboardPanel& Panel() const { return *leaderboardPanel; }
    void OnDayButton(UI::Button* button);

private:
    void OnDailyChallengeChange(DailyChallenge& challenge);
    // The week's boards are about to go: the panel and the score listeners let go of them.
    void OnLeaderboardsReplacing();
    void UpdateDailyChallengeState();
    void ShowLeaderboard(Leaderboard* board);
    void SetLeaderboardScoreText(Leaderboard* board);
    void RepositionButtons();
    void RepositionScores();

    std::unique_ptr<ButtonContext> buttonContext;
    std::unique_ptr<FContainer> buttonPanel;
    std::array<std::unique_ptr<LabelButton>, DayCount> dayButtons;
    std::array<std::unique_ptr<Label>, DayCount> dayScores;
    std::unique_ptr<LeaderboardPanel> leaderboardPanel;
    bool attachedToLeaderboards = false;
    std::array<Connection, DayCount> boardConnections;
    Connection challengeConnection;
    Connection replacingConnection;
};
