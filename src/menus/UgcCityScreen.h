#pragma once
// The custom-city screen: the user-made cities of the "mod" folder as a row of cards along the menu city's
// custom-city locations, one docked under the screen's highlight at a time. Left and Right (or a tap on another
// card) fly the menu city to the next card; Play (Return, or a second tap on the docked card) starts a game of the
// docked city in the profile's mode. The information panel shows its best score, a corner button opens the "mod"
// folder in the desktop's file browser, and another button leads back to the standard cities.
//
// The row is a snapshot of the city database taken at the first transition in: cities added while the game runs
// show after a restart. With no playable city the row holds one help card, which opens the maps' landing page.
// Cities beyond the menu city's locations get no card (logged). The menu makes the screen only where the
// platform supports user-made content.

#include "base/DeviceVariable.h"
#include "content/CircadianColor.h"
#include "content/GameMode.h"
#include "engine/Vector2.h"
#include "menus/MenuScreen.h"
#include "save/Profile.h"
#include "ui/HitboxButton.h"

#include <memory>
#include <string>
#include <vector>

class CityDefinition;
class DogEarButton;
class FInstancedGeoSprite;
class IconCircleButton;
class Label;
class LabelButton;
class Panel;
class UgcHelpButton;

class UgcCityScreen : public MenuScreen, public IGameModeListener {
public:
    static const DeviceVariable<Vector2> stationOffset;
    static const DeviceVariable<Vector2> HighlightDimensions; // half width and half height
    static const DeviceVariable<Vector2> HighlightPosition;
    static const DeviceVariable<Vector2> InfoPanelPosition;
    static const DeviceVariable<float> LeaderboardButtonScale;
    static constexpr float CardSelectDuration = 0.4f; // seconds of the flight to another card

    // One user-made city's card: its name over the card's face, the face standing `faceOffset` from the card's
    // origin (its carousel location). The city is the database's.
    class CityCard : public HitboxButton {
    public:
        CityCard(const Theme* theme, ButtonContext* context, CityDefinition& city, Vector2 faceOffset,
                 Vector2 faceSize);
        ~CityCard() override;
        // The city the card shows: its own, or its alternate once the dog ear turned it.
        CityDefinition& City() const;
        bool HasAlternate() const;
        bool IsAlternate() const { return showsAlternate; }
        // Turns the card to the other of its two cities (nothing without an alternate).
        void SwitchCity();
        Label& NameLabel() const { return *name; }
        // The face and the name in the alternate city's colours by `t` (0: the card's own).
        void SetAlternateTint(float t);
        void HandleThemeChanged(const Theme* theme) override;

    private:
        void ShowName();

        CityDefinition* city;
        bool showsAlternate = false;
        float alternateTint = 0.0f;
        const Theme* shownTheme = nullptr;
        std::unique_ptr<FInstancedGeoSprite> face;
        std::unique_ptr<Label> name;
    };

    explicit UgcCityScreen(Menu& menu);
    ~UgcCityScreen() override;
    void Release() override;

    void Update(const TimeInterval& time) override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleTransitionedIn() override;
    void HandleTransitionOut(UI::Screen* nextScreen) override;
    void HandleThemeChanged(const Theme* theme) override;
    void HandleProfileChanged() override;
    void HandleOrientationChanged() override;
    using UI::Screen::HandleGameModeChanged;
    void HandleGameModeChanged(GameMode newGameMode) override;

    // Docks card `index` (clamped to the row); with `tween` the menu city flies there.
    void SelectCity(int index, bool tween);
    // Docks the card of that city; the first card when none shows it.
    void SelectCity(const CityDefinition& city, bool tween) override;
    // The docked city, or null (the help card, or no card yet).
    CityDefinition* SelectedCity() const;
    int SelectionIndex() const { return selection; }

    void OnPlay();
    void Play();
    void OnMode();
    void OnCityScreen();
    void OnCity(UI::Button* button);
    void OnUgcHelp();
    void VisitUgcHelp();
    void OnModFolder();
    // The dog ear: the docked card turns to its other city.
    void OnAlternateCity();

    // The landing page of user-made maps under the maker's web-service base address (empty: no page).
    static std::string UgcHelpAddress(const std::string& baseAddress, const std::string& localeId);

    // Carousel positions (the screen's upright, unscaled layout about `origin`) and menu-city positions.
    Vector2 ButtonPositionToLocal(Vector2 p) const;
    Vector2 LocalToButtonPosition(Vector2 q) const;
    Vector2 Origin() const { return origin; }

    const std::vector<CityCard*>& CityCards() const { return cityCards; }
    UgcHelpButton* HelpCard() const { return helpCard; }
    LabelButton* PlayButton() const { return playButton; }
    LabelButton* ModeButton() const { return modeButton; }
    LabelButton* CityScreenButton() const { return cityScreenButton; }
    IconCircleButton* OpenFolderButton() const { return openFolderButton.get(); }
    // Made at the first transition in; null before.
    DogEarButton* AlternateCityButton() const { return alternateCityButton.get(); }
    // How far the docked card's alternate city shows (0: its own city's colours, 1: the alternate's).
    float AlternateBlend() const { return alternateBlend; }
    Label& ScoreLabel() const { return *scoreLabel; }
    Label& ScoreValue() const { return *scoreValue; }
    bool IsInfoPanelVisible() const;

private:
    void BuildCarousel();
    std::vector<Vector2> CarouselLocations() const;
    void RepositionPanels();
    void UpdatePlayButtons();
    void UpdateCityStatistics();
    bool IsPlayable(const CityDefinition* city) const;
    // The dog ear's size and the screen's colours follow how near the docked card stands to the highlight.
    void UpdateAlternateTint();

    const Station* hostStation = nullptr; // the menu city's
    Vector2 origin;
    std::vector<Vector2> locations;                 // the carousel's places in menu-city units, card n at place n
    std::unique_ptr<Panel> cityPanel;               // the carousel; null until the first transition in
    std::vector<CityCard*> cityCards;               // owned by the carousel panel's body
    std::vector<std::unique_ptr<UI::Button>> cards; // every card, the help card too
    UgcHelpButton* helpCard = nullptr;              // in `cards`
    int selection = -1;
    std::unique_ptr<FInstancedGeoSprite> highlightRectangle;
    std::unique_ptr<Panel> playPanel;
    std::unique_ptr<Panel> ugcPanel;
    std::unique_ptr<Panel> infoPanel;
    std::unique_ptr<Panel> cornerPanel;
    LabelButton* playButton = nullptr; // owned by the panels
    LabelButton* modeButton = nullptr;
    LabelButton* cityScreenButton = nullptr;
    std::unique_ptr<Label> scoreLabel;
    std::unique_ptr<Label> scoreValue;
    std::unique_ptr<IconCircleButton> openFolderButton;
    std::unique_ptr<DogEarButton> alternateCityButton;
    float alternateBlend = 0.0f;
    CircadianColor textColor;
    CircadianColor backgroundColor;
    bool released = false;
};
