#pragma once
// The city-select screen: a carousel of city cards along the menu city's row of card places. Scrolling the
// carousel pans the menu city itself, and the card that comes to the screen's focus docks, grows and becomes the
// selection (Left and Right step through them, a tap on another card scrolls to it). Around it: the selected
// city's best score in the profile's game mode, a folded page corner that turns a card to its alternate city,
// Play (a game of the selected city in that mode; also a tap on the docked card) and Mode. A locked city can be
// browsed, but Play and the score stay off and its card tells what unlocks it.
#include "content/GameMode.h"
#include "menus/MenuScreen.h"
#include "save/Profile.h"
#include "text/ILocalized.h"

#include <memory>
#include <vector>

class ButtonContext;
class CityDefinition;
class CityScreenButton;
class DogEarButton;
class IconCircleButton;
class Label;
class LabelButton;
class MenuScreenCarousel;
class Panel;
class ScrollPanel;

class CityScreen : public MenuScreen, public IGameModeListener, public ILocalized {
public:
    static const Vector2 StationOffset;
    static const Vector2 StationScrollOffset;
    static const Vector2 HighlightDimensions;
    static const Vector2 HighlightPosition;
    static const Vector2 InfoPanelPosition;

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
    CityScreenButton* SelectedButton() const;
    const std::vector<CityScreenButton*>& CityButtons() const;
    bool DoesCityHaveAchievements() const;
    Vector2 Origin() const;
    // A menu-city point in the cards' space, and back.
    Vector2 LocalToButtonPosition(Vector2 local) const;
    Vector2 ButtonPositionToLocal(Vector2 button) const;

    void OnPlay();
    void OnMode();
    void OnCity(UI::Button* button);
    void OnAlternateCity();

    LabelButton* PlayButton() const { return playButton; }
    LabelButton* ModeButton() const { return modeButton; }
    DogEarButton* AlternateCityButton() const { return alternateCityButton.get(); }
    const Label* ScoreLabel() const { return scoreLabel.get(); }
    const Label* ScoreValue() const { return scoreValue.get(); }
    const FContainer& InfoPanel() const { return *infoPanel; }
    ScrollPanel* Scroller() const { return scrollPanel; }

private:
    void BuildCarousel();
    void RepositionPanels();
    void OnSelectionChanged();
    void OnScrollStart();
    void OnScrollEnd();
    void UpdatePlayButtons(GameMode mode);
    void UpdateCityStatistics();
    void UpdateInfoPanel();
    void UpdateColors(const CityScreenButton& nearest);
    const std::vector<Vector2>& Locations() const;

    std::unique_ptr<ButtonContext> buttonContext;
    std::unique_ptr<MenuScreenCarousel> carousel; // the cards' focus, selection and colours
    std::unique_ptr<Panel> cityPanel;
    std::unique_ptr<DogEarButton> alternateCityButton;
    std::unique_ptr<Panel> playPanel;
    LabelButton* playButton = nullptr;
    LabelButton* modeButton = nullptr;
    ScrollPanel* scrollPanel = nullptr; // the play panel's
    std::unique_ptr<FContainer> infoPanel;
    std::unique_ptr<Label> scoreLabel;
    std::unique_ptr<Label> scoreValue;
    bool released = false;
};
