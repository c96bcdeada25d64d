#pragma once
// The city-select screen: a carousel of city cards along the menu city's row of card places. Scrolling the
// carousel pans the menu city itself, and the card that comes to the screen's focus docks, grows and becomes the
// selection (Left and Right step through them, a tap on another card scrolls to it). Around it: the selected
// city's best score in the profile's game mode, a folded page corner that turns a card to its alternate city,
// Play (a game of the selected city in that mode; also a tap on the docked card) and Mode. A locked city can be
// browsed, but Play and the score stay off and its card tells what unlocks it.
//
// Beside the score stand the city's leaderboard (Up Arrow) and achievement (A) buttons, and where the platform
// has user-made cities a button at the top right leads to them. Each of the three shows only while the menu holds
// the screen it opens (the leaderboard and achievement screens take the selected city, `ICityDetailsScreen`), so
// no button here leads to an empty slot. In a right-to-left locale the score hangs from the panel's right edge and
// the buttons line up from the left.
#include "base/DeviceVariable.h"
#include "content/CircadianColor.h"
#include "content/GameMode.h"
#include "engine/TweenHandle.h"
#include "menus/MenuScreen.h"
#include "save/Profile.h"
#include "text/ILocalized.h"

#include <memory>
#include <vector>

class ButtonContext;
class CityDefinition;
class CityScreenButton;
class DogEarButton;
class FInstancedGeoSprite;
class Font;
class ICityDetailsScreen;
class IconCircleButton;
class Label;
class LabelButton;
class Panel;
class ScrollPanel;

class CityScreen : public MenuScreen, public IGameModeListener, public ILocalized {
public:
    static const Vector2 StationOffset;
    static const Vector2 StationScrollOffset;
    static const Vector2 HighlightDimensions;
    static const Vector2 HighlightPosition;
    static const Vector2 InfoPanelPosition;
    static constexpr float SelectDuration = 0.4f;        // seconds of the scroll to a tapped card
    static constexpr float UGCButtonFadeDuration = 0.4f; // seconds
    static constexpr float UGCButtonFadeDelay = 0.4f;    // seconds
    // The info panel's layout (its own units): the score label's places, regular and small, left to right and
    // right to left; the leaderboard button's; the step from it to the achievement button.
    static const DeviceVariable<Vector2> ScoreLabelPosition;
    static const DeviceVariable<Vector2> ScoreLabelSmallPosition;
    static const DeviceVariable<Vector2> ScoreLabelRightPosition;
    static const DeviceVariable<Vector2> ScoreLabelSmallRightPosition;
    static const DeviceVariable<float> LeaderboardButtonScale;
    static const DeviceVariable<Vector2> LeaderboardButtonPosition;
    static const DeviceVariable<Vector2> LeaderboardButtonPositionRight;
    static const DeviceVariable<Vector2> AchievementButtonOffset;
    // Above this width (points) of the score's caption or of a four-digit score, the small fonts are used.
    static const DeviceVariable<float> StatisticsValueWidthThreshold;
    static const DeviceVariable<float> StatisticsValueMargin;

    explicit CityScreen(Menu& menu);
    ~CityScreen() override;
    void Release() override;

    void Update(const TimeInterval& time) override;
    void FixedUpdate(const TimeInterval& time) override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleTransitionedIn() override;
    void HandleTransitionOut(UI::Screen* nextScreen) override;
    void HandleThemeChanged(const Theme* newTheme) override;
    void HandleProfileChanged() override;
    void HandleOrientationChanged() override;
    void HandleLocaleChanged(const Locale& newLocale) override;
    void HandleLocaleChanged(const Locale* newLocale) override;
    void HandleApplicationLostFocus() override;
    using UI::Screen::HandleGameModeChanged;
    void HandleGameModeChanged(GameMode newGameMode) override;

    // The card showing the city (either face) is selected and turned to it; the first card when none does.
    void SelectCity(const CityDefinition& city, bool tween) override;
    void SelectCity(CityScreenButton* button, bool tween);
    // True when the selection changed.
    bool FocusCity(CityScreenButton* button, bool tween);

    const CityDefinition* Selection() const;
    CityScreenButton* SelectedButton() const { return selection; }
    const std::vector<CityScreenButton*>& CityButtons() const { return cityButtons; }
    // In CLASSIC, whether some achievement is tied to the selected built-in city (its id or its base city's).
    bool DoesCityHaveAchievements() const;
    // Where the achievement button stands: in the leaderboard button's place while that one is out of the panel,
    // else one step beside it.
    Vector2 AchievementButtonPosition() const;
    // Under the score label, by the label's text height.
    Vector2 GetScoreValuePosition() const;
    // The custom-cities button fades in (out) after a short delay; at once when the profile skips transitions.
    void ShowUGCButton();
    void HideUGCButton();
    Vector2 Origin() const { return origin; }
    // A menu-city point in the cards' space, and back.
    Vector2 LocalToButtonPosition(Vector2 local) const;
    Vector2 ButtonPositionToLocal(Vector2 button) const;

    void OnPlay();
    void OnMode();
    void OnCity(UI::Button* button);
    void OnAlternateCity();
    void OnUgc();
    void OnLeaderboard();
    void OnAchievement();

    LabelButton* PlayButton() const { return playButton; }
    LabelButton* ModeButton() const { return modeButton; }
    // Null where the platform has no user-made cities.
    LabelButton* UgcButton() const { return ugcButton; }
    IconCircleButton* LeaderboardButton() const { return leaderboardButton.get(); }
    IconCircleButton* AchievementButton() const { return achievementButton.get(); }
    // Whether the leaderboard button is in the info panel (the platform has leaderboards and the menu a screen).
    bool IsLeaderboardButtonInInfoPanel() const { return leaderboardInPanel; }
    Font* StatisticsLabelFont() const { return statisticsLabelFont; }
    Font* StatisticsValueFont() const { return statisticsValueFont; }
    DogEarButton* AlternateCityButton() const { return alternateCityButton.get(); }
    const Label* ScoreLabel() const { return scoreLabel.get(); }
    const Label* ScoreValue() const { return scoreValue.get(); }
    const FContainer& InfoPanel() const { return *infoPanel; }
    ScrollPanel* Scroller() const { return scrollPanel; }

private:
    void BuildCarousel();
    void RepositionPanels();
    void UpdatePosition(Vector2 position, bool overThreshold);
    void OnDock(int index);
    void OnScrollStart();
    void OnScrollEnd(bool organic);
    void UpdatePlayButtons(GameMode mode);
    void UpdateCityStatistics();
    void UpdateStatisticsLabels();
    void UpdateInfoPanel();
    void UpdateLeaderboardAvailability();
    void SetLeaderboardInInfoPanel(bool inPanel);
    bool ShowsAchievementButton() const;
    // The menu's screen in that slot when it takes a city; null otherwise.
    ICityDetailsScreen* DetailsScreen(MenuOption slot) const;
    void FadeUGCButton(int alpha);
    void UpdateColors(const CityScreenButton& nearest);
    int IndexOf(const CityScreenButton* button) const;
    const std::vector<Vector2>& Locations() const;

    Vector2 origin;
    std::unique_ptr<ButtonContext> buttonContext;
    std::unique_ptr<Panel> cityPanel;
    std::unique_ptr<DogEarButton> alternateCityButton;
    std::unique_ptr<Panel> playPanel;
    std::unique_ptr<Panel> ugcPanel; // null where the platform has no user-made cities
    LabelButton* playButton = nullptr;
    LabelButton* modeButton = nullptr;
    LabelButton* ugcButton = nullptr; // the custom-cities panel's
    TweenHandle ugcFade;
    ScrollPanel* scrollPanel = nullptr;         // the play panel's
    std::vector<CityScreenButton*> cityButtons; // the city panel's
    CityScreenButton* selection = nullptr;
    bool lockFocusToSelection = false;
    std::unique_ptr<FContainer> infoPanel;
    std::unique_ptr<Label> scoreLabel;
    std::unique_ptr<Label> scoreValue;
    std::unique_ptr<IconCircleButton> leaderboardButton;
    std::unique_ptr<IconCircleButton> achievementButton;
    bool leaderboardInPanel = true;
    Font* statisticsLabelFont = nullptr; // the font database's
    Font* statisticsValueFont = nullptr;
    std::unique_ptr<FInstancedGeoSprite> highlightRectangle;
    CircadianColor textColor;
    CircadianColor backgroundColor;
    CircadianColor iconColor;
    bool released = false;
};
