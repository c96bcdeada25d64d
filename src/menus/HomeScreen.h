#pragma once
// The front end's main menu: a column of large buttons (play, resume, daily challenge, options, achievements),
// the edition's age-rating badge in the top-right corner, which opens the age notice, and the publication-number
// lines below the buttons. Its back button opens the credits. Its place on the menu city is the one the options,
// daily-challenge, credits and loading screens are laid out from.
//
// A button whose screen no factory makes is hidden (and the column closes up), never a button that does nothing.

#include "engine/Vector2.h"
#include "menus/MenuScreen.h"
#include "text/ILocalized.h"
#include "text/StringKey.h"

#include <memory>
#include <vector>

class AgeNoticeCard;
class ButtonContext;
class HitboxButton;
class FInstancedGeoSprite;
class Label;
class LabelButton;
class Panel;
class PopupScreen;

class HomeScreen : public MenuScreen, public ILocalized {
public:
    static const Vector2 PanelPosition;
    static constexpr float PanelAnchorX = 0.0f;
    static const Vector2 IsbnPanelPosition;
    static const Vector2 IsbnInfoPosition;
    static constexpr float IsbnPanelScale = 0.6f;
    static constexpr float AgeRatingBackdropMargin = 40.0f;
    static constexpr float IsbnBottomMargin = 6.0f;   // screen points under the last publication line
    static constexpr float ColumnGapOverIsbn = 12.0f; // screen points between the button column and those lines
    static constexpr float AgeRatingLogoMargin = 25.0f;
    static const Vector2 AgeRatingButtonSize;
    static float AgeRatingPopupWidth();

    explicit HomeScreen(Menu& menu);
    ~HomeScreen() override;

    void Release() override;
    using MenuScreen::HandleLocaleChanged;
    void HandleLocaleChanged(const Locale& newLocale) override;
    void HandleGameArchivesChanged() override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleTransitionedIn() override;
    void HandleTransitionOut(UI::Screen* nextScreen) override;

    void OnPlay();
    void OnResume();
    void OnDailyChallenge();
    void OnOptions();
    void OnShowK4XAchievements();
    // The active anti-addiction profile logs out, then the profile selection.
    void OnLogout();
    // The age notice's own screen (bound to nothing: the badge opens the notice on this screen).
    void OnShowAgeOfRightPanel();
    void OnAgeRating();
    void OnAgeRatingDismissed();

    StringKey DailyChallengeLabel() const;
    // Shows the buttons that have somewhere to go and lays out the visible ones about the column's centre.
    // The first publication line (the column stands above it), or null before it is built.
    Label* IsbnWarning() const { return isbnWarning; }
    void RepositionButtons();
    // Keeps the button column between the window's top edge and the publication lines.
    void FitButtonColumn();
    // A height in `node`'s own units, in the frame's (through the places and scales between; nothing here turns).
    float InFrame(const FNode& node, float y);
    void Update(const TimeInterval& time) override;

    const std::vector<LabelButton*>& Buttons() const { return buttons; }
    LabelButton* PlayButton() const { return playButton; }
    LabelButton* ResumeButton() const { return resumeButton; }
    LabelButton* DailyChallengeButton() const { return dailyChallengeButton; }
    LabelButton* OptionsButton() const { return optionsButton; }
    LabelButton* AchieveButton() const { return achieveButton; }
    LabelButton* LogoutButton() const { return logoutButton; }
    HitboxButton* AgeRatingButton() const { return ageRatingButton; }
    PopupScreen* AgeRatingPopup() const { return ageRatingPopup.get(); }
    Vector2 ButtonOrigin() const { return buttonOrigin; }
    float ButtonHeight() const { return buttonHeight; }

private:
    // Whether the button leads anywhere in this menu.
    bool HasDestination(const LabelButton* button) const;
    void BuildAgeRating();
    void BuildIsbnLines();

    std::unique_ptr<Panel> buttonPanel;
    std::vector<LabelButton*> buttons; // owned by the panel, in column order
    LabelButton* playButton = nullptr;
    LabelButton* resumeButton = nullptr;
    LabelButton* dailyChallengeButton = nullptr;
    LabelButton* optionsButton = nullptr;
    LabelButton* achieveButton = nullptr;
    LabelButton* logoutButton = nullptr; // where the platform keeps anti-addiction profiles
    std::unique_ptr<Panel> ageBtnPanel;
    std::unique_ptr<HitboxButton> ownedHitbox;
    HitboxButton* ageRatingButton = nullptr; // ownedHitbox
    std::unique_ptr<Label> ageRatingBadge;   // the badge the hitbox lies over
    std::unique_ptr<AgeNoticeCard> ageNotice;
    std::unique_ptr<PopupScreen> ageRatingPopup;
    std::unique_ptr<Panel> isbnPanel;
    bool refitColumn = false;     // a locale change: the labels take their new sizes after this screen hears of it
    Vector2 builtPanelPosition;   // where the button panel stands as built, at scale 1
    Label* isbnWarning = nullptr; // owned by isbnPanel: the first publication line, the column's floor
    Vector2 buttonOrigin;
    float buttonHeight = 0.0f;
    bool released = false;
};
