#pragma once
// The saved games the player may go back to: this device's and those of the player's other devices, one city card
// each (its saved-game face: the city, the game's mode and score) in a carousel laid along the menu city's row of
// city-card places, scrolled by dragging (which pans the menu city) or with the arrow keys. The info panel names the
// device the selected game was saved on and when; its bin button deletes that saved game after a confirmation. Resume
// (or a tap on the docked card) restores the selected game.
//
// The cards are rebuilt at every entrance and whenever the saved games change while the screen is current, but
// never while the player drags the carousel, while it still moves, or while the confirmation is open; the
// selection keeps its place by index. With no saved game left the screen goes home.

#include "engine/Vector2.h"
#include "menus/MenuScreen.h"
#include "menus/MenuScreenFactory.h"
#include "text/ILocalized.h"

#include <memory>
#include <string>
#include <vector>

class ButtonContext;
class CityButton;
class ConfirmationPopupScreen;
class GameArchive;
class IconCircleButton;
class Label;
class LabelButton;
class MenuScreenCarousel;
class Panel;
class ScrollPanel;

// Display names of device model identifiers: exact models first, then the identifier's part before its first digit.
class DeviceNameLookup {
public:
    static std::string GetDeviceNameFromModel(const std::string& model);
};

class ResumeScreen : public MenuScreen, public ILocalized {
public:
    static const Vector2 StationOffset;
    static const Vector2 HighlightDimensions;
    static const Vector2 HighlightPosition;
    static const Vector2 InfoPanelPosition;
    static const Vector2 MetadataLabelPosition;
    static const Vector2 MetadataLabelRightPosition;
    static const Vector2 DeleteButtonPosition;
    static const Vector2 DeleteButtonPositionRight;
    static const float DeleteButtonScale;
    static constexpr float ScreenScale = 0.65f;
    static constexpr float ScreenRotation = 45.0f; // degrees

    explicit ResumeScreen(Menu& menu);
    ~ResumeScreen() override;
    static std::unique_ptr<MenuScreen> Create(Menu& menu, const MenuScreenPlace& place);

    void Release() override;
    void Update(const TimeInterval& time) override;
    void FixedUpdate(const TimeInterval& time) override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleTransitionedIn() override;
    void HandleTransitionOut(UI::Screen* nextScreen) override;
    void HandleGameArchivesChanged() override;
    void HandleThemeChanged(const Theme* newTheme) override;
    void HandleOrientationChanged() override;
    void HandleApplicationLostFocus() override;
    using MenuScreen::HandleLocaleChanged;
    void HandleLocaleChanged(const Locale& newLocale) override;

    // Rebuilds the cards from the profile's saved games (the local one first); false, changing nothing, when
    // there is none. With `hotload` the carousel is set up at once and the selection's index is kept.
    bool BuildCityPanel(bool hotload);
    void SelectCard(CityButton* card, bool tween);
    bool FocusCity(CityButton* card, bool tween);

    void OnPlay();
    void OnCity(UI::Button* button);
    void OnDelete();
    void OnDeleteConfirmed();
    void OnDeleteCanceled();

    Vector2 DateLabelPosition() const;
    Vector2 TimeLabelPosition() const;

    const std::vector<CityButton*>& Cards() const { return resumeGameButtons; }
    CityButton* Selection() const;
    LabelButton* ResumeButton() const { return resumeButton; }
    IconCircleButton* DeleteButton() const { return deleteButton; }
    Label* DeviceLabel() const { return deviceLabel; }
    Label* DateLabel() const { return dateLabel; }
    Label* TimeLabel() const { return timeLabel; }
    ConfirmationPopupScreen& DeletePopup() const { return *deleteConfirmationPopup; }
    ScrollPanel& GetScrollPanel() const { return *scrollPanel; }
    const MenuScreenCarousel& Carousel() const { return *carousel; }
    bool IsConfirmingDelete() const { return isConfirmingDelete; }
    bool HasPendingRebuild() const { return hotloadArchives; }
    Panel& InfoPanel() const { return *infoPanel; }

    // The card's saved game while the profile still holds it, found by its record's id; null once it is gone
    // (replaced or deleted), until the rebuild that follows.
    static const GameArchive* HeldArchive(const CityButton* card);

private:
    // The first two city-card places of the menu city (the second invented from the first when it has one).
    void ButtonLocations(Vector2& l0, Vector2& l1) const;
    void OnScrollStart();
    void OnScrollEnd();
    void UpdateInfoPanel();
    void UpdateMetadataLabels();
    void UpdateColors();
    void PlacePlayPanel();
    void RetireCards();

    std::unique_ptr<ButtonContext> buttonContext;
    std::unique_ptr<MenuScreenCarousel> carousel;          // the cards' focus, selection and colours
    std::unique_ptr<Panel> cityPanel;                      // owns the cards
    std::vector<std::unique_ptr<Panel>> retiredCityPanels; // emptied at the next update, out of any touch call
    std::unique_ptr<Panel> playPanel;
    std::unique_ptr<Panel> infoPanel;
    ScrollPanel* scrollPanel = nullptr;         // owned by playPanel
    LabelButton* resumeButton = nullptr;        // owned by playPanel
    std::vector<CityButton*> resumeGameButtons; // the carousel's cards, owned by cityPanel
    std::unique_ptr<Label> ownedDeviceLabel;
    std::unique_ptr<Label> ownedDateLabel;
    std::unique_ptr<Label> ownedTimeLabel;
    Label* deviceLabel = nullptr;
    Label* dateLabel = nullptr;
    Label* timeLabel = nullptr;
    std::unique_ptr<IconCircleButton> ownedDeleteButton;
    IconCircleButton* deleteButton = nullptr;
    std::unique_ptr<ConfirmationPopupScreen> deleteConfirmationPopup;
    bool isConfirmingDelete = false;
    bool hotloadArchives = false;
    bool hasTransitionedIn = false;
    int previousSelectedCityIndex = -1;
    bool released = false;
};
