#pragma once
// One face of a carousel card: the city's name (on the desktop also its name in the city's own language), its
// description or what unlocks it, a row of dots in the city's line colours, the dot that marks a newly unlocked
// city and the city's small map. A saved game's face shows the game's mode and score where a city's shows its
// description. The card shows one face at a time and tells both of every change; how much of a face shows follows
// the card's focus.

#include "content/CircadianColor.h"
#include "content/GameMode.h"
#include "engine/Vector2.h"
#include "framework/FContainer.h"
#include "text/ILocalized.h"

#include <memory>
#include <string>
#include <vector>

class CityDefinition;
class CityPreview;
class FInstancedGeoSprite;
class Font;
class GameArchive;
class IconCircleButton;
class Label;
class Theme;

class CityButtonSkin : public FContainer, public ILocalized {
public:
    static constexpr float MaxDescriptionHeight = 110.0f;

    // The face's sizes, places and fonts on one class of device. The edition is laid out as a phone; the desktop
    // values are kept for the pictures that show the desktop's face (its own-language name line).
    struct Layout {
        bool isDesktop;
        Vector2 lockPositionLeft;
        Vector2 lockPositionRight;
        float lockSize;
        Vector2 lineOffsetLeft;
        Vector2 lineOffsetRight;
        float lineSize;
        float lineMargin;
        float newIndicatorScale;
        Vector2 newIndicatorPosition;
        Vector2 rightNewIndicatorPosition;
        Vector2 previewDimensions;
        Vector2 previewPosition;
        Font* const* localizedCityNameFont; // the font database's slots, filled when the fonts load
        Vector2 localizedCityNamePosition;
        float localizedCityNameWidth;
        float localizedCityNameRightOffset;
        Font* const* cityNameFont;
        Font* const* descriptionFont;
        Font* const* descriptionFontSmall;
        Vector2 descriptionPosition;
        float descriptionWidth;
        float descriptionBuffer;
        Font* const* metadataLabelFont;
        Font* const* metadataValueFont;
        Font* const* lockedTextFont;
        Vector2 lockedTextPosition;

        static const Layout& Desktop();
        static const Layout& Mobile();
        // The build's device class: the phone's.
        static const Layout& Current();
    };

    // A city's face; `layer`: the draw layer of its texts and sprites (1 on city cards).
    CityButtonSkin(const Theme* theme, const CityDefinition& city, bool isAlternate, int layer = 1,
                   const Layout& layout = Layout::Current());
    // A saved game's face, on layer 0, never locked. What it shows of the game is read here, once: the profile may
    // replace or delete the saved game while the face lives. A game of a city this device does not know shows the
    // city's id and neither map nor line dots.
    CityButtonSkin(const Theme* theme, const GameArchive& archive, bool isAlternate,
                   const Layout& layout = Layout::Current());
    ~CityButtonSkin() override;

    // The city shown; null only on a saved game's face whose city is unknown.
    const CityDefinition* City() const { return city; }
    // The id of the city shown (the saved game's when the database does not know it).
    const std::string& CityId() const;
    bool IsSavedGame() const { return isSavedGame; }
    bool IsAlternate() const { return isAlternate; }
    bool IsLocked() const { return isLocked; }
    const Layout& GetLayout() const { return *layout; }
    Vector2 LockPosition() const;

    void UpdateLockState(GameMode mode);
    void UpdateFocus(float textScale, float alphaScale, float focalScale, float dockProgress);
    void HandleThemeChanged(const Theme* theme);
    void HandleLocaleChanged(const Locale& newLocale) override;
    void HandleTransitionedIn();
    void HandleTransitionOut();
    // The new dot goes once the card has docked.
    void OnDockTweenComplete();

    const Label& LocalizedCityName() const { return *localizedCityName; }
    // The city's name in its own language: desktop faces only (null on the phone's).
    const Label* CityName() const { return cityName.get(); }
    // Null on a saved game's face.
    const Label* Description() const { return description.get(); }
    const Label& LockedText() const { return *lockedText; }
    // The saved game's rows: null on a city's face; the score's also in a sandbox game.
    const Label* ModeHeading() const { return modeHeading.get(); }
    const Label* ModeValue() const { return modeValue.get(); }
    const Label* ScoreHeading() const { return scoreHeading.get(); }
    const Label* ScoreValue() const { return scoreValue.get(); }
    const IconCircleButton& LockedIcon() const { return *lockedIcon; }
    // Null on a saved game's face whose city is unknown.
    const CityPreview* Preview() const { return preview.get(); }
    const FContainer& PreviewPanel() const { return previewPanel; }
    const std::vector<std::unique_ptr<FInstancedGeoSprite>>& LineIcons() const { return lineIcons; }
    const FInstancedGeoSprite& NewIndicator() const { return *newIndicator; }
    const CircadianColor& TextColor() const { return textColor; }
    const CircadianColor& BackgroundColor() const { return backgroundColor; }

private:
    CityButtonSkin(const Theme* theme, const CityDefinition* city, bool isAlternate, bool isSavedGame,
                   const Layout& layout);
    void Initialize(int layer);
    void BuildDescription(int layer);
    void BuildMetadata(const GameArchive& archive);
    void PositionElements();
    void FitDescription();
    void ShowCityName();
    void SetScoreText();
    void ShowNewIndicator(bool show);
    void ApplyColors();
    // The face's texts, those it lacks left out.
    std::vector<Label*> Labels() const;
    static void Show(FContainer& parent, FNode& node, bool show);

    const Theme* theme;
    const CityDefinition* city; // the city database's; null only for a saved game of an unknown city
    const Layout* layout;       // one of the static layouts
    bool isAlternate;
    bool isSavedGame;
    bool isLocked = false;
    std::string unknownCityId; // the saved game's city id when the database does not know it
    int savedScore = 0;        // the saved game's score as shown (its best rolling score in ZEN)
    CircadianColor textColor;
    CircadianColor backgroundColor;
    std::unique_ptr<Label> localizedCityName;
    std::unique_ptr<Label> cityName;
    std::unique_ptr<Label> description;
    std::unique_ptr<Label> lockedText;
    std::unique_ptr<Label> modeHeading;
    std::unique_ptr<Label> modeValue;
    std::unique_ptr<Label> scoreHeading;
    std::unique_ptr<Label> scoreValue;
    std::unique_ptr<IconCircleButton> lockedIcon;
    std::vector<std::unique_ptr<FInstancedGeoSprite>> lineIcons;
    std::vector<int> playerLineColors; // the line index of each dot
    bool lineIconsShown = false;
    std::unique_ptr<FInstancedGeoSprite> newIndicator;
    FContainer previewPanel;
    std::unique_ptr<CityPreview> preview;
};
