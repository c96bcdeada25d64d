#pragma once
// The screen on which a player picks an anti-addiction sub-profile before playing: one card per saved
// sub-profile (the active one first, then the most recently played) and a card that starts a new one, in a
// carousel along the menu city's row of profile-card places. The info panel tells when the selected
// sub-profile last played, with its edit and delete buttons; the play button logs it in (or starts a new one
// for the create card), as does a second tap on the docked card. Deleting asks first.

#include "menus/MenuScreen.h"
#include "menus/MenuScreenFactory.h"
#include "text/ILocalized.h"

#include <memory>
#include <vector>

class AaProfileData;
class AgeNoticeCard;
class HitboxButton;
class PopupScreen;
class ButtonContext;
class CityScreenButton;
class ConfirmationPopupScreen;
class IconCircleButton;
class Label;
class LabelButton;
class MenuScreenCarousel;
class Panel;
class ProfileButton;
class ScrollPanel;

class ProfileSelectScreen : public MenuScreen, public ILocalized {
public:
    static const Vector2 StationOffset;
    static const Vector2 HighlightDimensions;
    static const Vector2 HighlightPosition;
    static const Vector2 InfoPanelPosition;
    static const Vector2 LastPlayedHeadingPosition;
    static const Vector2 LastPlayedValuePosition;
    static const Vector2 ProfileButtonPosition;
    static const Vector2 ProfileButtonOffset;
    static const float ProfileButtonScale;
    static constexpr float ScreenScale = 0.65f;
    static constexpr float ScreenRotation = 45.0f; // degrees
    static const Vector2 IsbnPanelPosition;
    static constexpr float IsbnPanelX = -300.0f;
    static constexpr float IsbnPanelScale = 0.6f;
    static const Vector2 IsbnInfoPosition;
    static constexpr float AgeRatingLogoMargin = 25.0f;
    static const Vector2 AgeRatingButtonSize;
    static constexpr float AgeRatingPopupWidth = 625.0f;

    explicit ProfileSelectScreen(Menu& menu);
    ~ProfileSelectScreen() override;
    static std::unique_ptr<MenuScreen> Create(Menu& menu, const MenuScreenPlace& place);

    void Release() override;
    void Update(const TimeInterval& time) override;
    void FixedUpdate(const TimeInterval& time) override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleTransitionedIn() override;
    void HandleTransitionOut(UI::Screen* nextScreen) override;
    void HandleThemeChanged(const Theme* newTheme) override;
    void HandleOrientationChanged() override;
    void HandleApplicationLostFocus() override;
    using MenuScreen::HandleLocaleChanged;
    void HandleLocaleChanged(const Locale& newLocale) override;

    // Rebuilds the cards from the profile's sub-profiles; with `hotload` they take touches at once.
    void BuildProfilePanel(bool hotload);
    void SelectProfile(CityScreenButton* card, bool tween);

    void OnSelect();
    void OnProfileButtonSelected(UI::Button* button);
    void OnEdit();
    void OnDelete();
    void OnDeleteConfirmed();
    void OnDeleteCanceled();
    void OnAgeRating();
    void OnAgeRatingDismissed();

    const std::vector<CityScreenButton*>& Cards() const { return profileButtons; }
    CityScreenButton* Selection() const;
    LabelButton* LoginButton() const { return loginButton; }
    LabelButton* CreateButton() const { return createButton; }
    IconCircleButton* EditButton() const { return editButton; }
    IconCircleButton* DeleteButton() const { return deleteButton; }
    Label* LastPlayedHeading() const { return lastPlayedHeading; }
    Label* LastPlayedValue() const { return lastPlayedValue; }
    ConfirmationPopupScreen& DeletePopup() const { return *deleteConfirmationPopup; }
    ScrollPanel& GetScrollPanel() const { return *scrollPanel; }
    HitboxButton* AgeRatingButton() const { return ageRatingButton; }
    PopupScreen& AgeRatingPopup() const { return *ageRatingPopup; }
    AgeNoticeCard& AgeNotice() const { return *ageNotice; }
    Panel& IsbnPanel() const { return *isbnPanel; }
    Label* IsbnWarning() const { return isbnWarning; }
    Label* IsbnInfo() const { return isbnInfo; }

private:
    void ButtonLocations(Vector2& l0, Vector2& l1) const;
    void Select(const std::shared_ptr<AaProfileData>& profile);
    void LockButtons(bool locked);
    void UpdateInfoPanel();
    void UpdateMetadataLabels();
    void PlacePlayPanel();
    void RetireCards();
    void BuildAgeRating();
    void BuildIsbnPanel();
    void PlaceIsbnPanel();

    std::unique_ptr<ButtonContext> buttonContext;
    std::unique_ptr<MenuScreenCarousel> carousel;
    std::unique_ptr<Panel> profilePanel; // owns the cards
    std::vector<std::unique_ptr<Panel>> retiredPanels;
    std::unique_ptr<Panel> playPanel;
    std::unique_ptr<Panel> infoPanel;
    ScrollPanel* scrollPanel = nullptr;   // owned by playPanel
    LabelButton* loginButton = nullptr;   // owned by playPanel
    LabelButton* createButton = nullptr;  // owned by playPanel
    std::vector<CityScreenButton*> profileButtons; // owned by profilePanel
    std::unique_ptr<Label> ownedHeading;
    std::unique_ptr<Label> ownedValue;
    Label* lastPlayedHeading = nullptr;
    Label* lastPlayedValue = nullptr;
    std::unique_ptr<IconCircleButton> ownedEditButton;
    std::unique_ptr<IconCircleButton> ownedDeleteButton;
    IconCircleButton* editButton = nullptr;
    IconCircleButton* deleteButton = nullptr;
    std::unique_ptr<ConfirmationPopupScreen> deleteConfirmationPopup;
    bool isConfirmingDelete = false;
    // The age-rating badge in the top-right corner, with the hit area over it that opens the age notice.
    std::unique_ptr<Panel> ageBtnPanel;
    std::unique_ptr<Label> ageRatingBadge;
    std::unique_ptr<HitboxButton> ownedHitbox;
    HitboxButton* ageRatingButton = nullptr;
    std::unique_ptr<AgeNoticeCard> ageNotice;
    std::unique_ptr<PopupScreen> ageRatingPopup;
    std::unique_ptr<Panel> isbnPanel;
    Label* isbnWarning = nullptr; // owned by isbnPanel
    Label* isbnInfo = nullptr;    // owned by isbnPanel
    bool released = false;
};
