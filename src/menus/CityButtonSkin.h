#pragma once
// One face of a city card: the city's name, its description or what unlocks it, a row of dots in the city's line
// colours, the dot that marks a newly unlocked city and the city's small map. The card shows one face at a time
// and tells both of every change; how much of a face shows follows the card's focus.

#include "content/CircadianColor.h"
#include "content/GameMode.h"
#include "engine/Vector2.h"
#include "framework/FContainer.h"
#include "text/ILocalized.h"

#include <memory>
#include <vector>

class CityDefinition;
class CityPreview;
class FInstancedGeoSprite;
class IconCircleButton;
class Label;
class Theme;

class CityButtonSkin : public FContainer, public ILocalized {
public:
    static constexpr float MaxDescriptionHeight = 110.0f;
    static const Vector2 LockPositionLeft;
    static const Vector2 LockPositionRight;
    static const float LockSize;
    static const Vector2 LineOffsetLeft;
    static const Vector2 LineOffsetRight;
    static const float LineSize;
    static const float LineMargin;
    static const float NewIndicatorScale;
    static const Vector2 NewIndicatorPosition;
    static const Vector2 RightNewIndicatorPosition;
    static const Vector2 PreviewDimensions;
    static const Vector2 PreviewPosition;
    static const Vector2 LocalizedCityNamePosition;
    static const float LocalizedCityNameWidth;
    static const float LocalizedCityNameRightOffset;
    static const Vector2 DescriptionPosition;
    static const float DescriptionWidth;
    static const float DescriptionBuffer;
    static const Vector2 LockedTextPosition;

    // `layer`: the draw layer of its texts and sprites (1 on city cards).
    CityButtonSkin(const Theme* theme, const CityDefinition& city, bool isAlternate, int layer = 1);
    ~CityButtonSkin() override;

    const CityDefinition& City() const { return *city; }
    bool IsAlternate() const { return isAlternate; }
    bool IsLocked() const { return isLocked; }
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
    const Label& Description() const { return *description; }
    const Label& LockedText() const { return *lockedText; }
    const IconCircleButton& LockedIcon() const { return *lockedIcon; }
    const CityPreview& Preview() const { return *preview; }
    const FContainer& PreviewPanel() const { return previewPanel; }
    const std::vector<std::unique_ptr<FInstancedGeoSprite>>& LineIcons() const { return lineIcons; }
    const FInstancedGeoSprite& NewIndicator() const { return *newIndicator; }
    const CircadianColor& TextColor() const { return textColor; }
    const CircadianColor& BackgroundColor() const { return backgroundColor; }

private:
    void PositionElements();
    void FitDescription();
    void ShowNewIndicator(bool show);
    void ApplyColors();
    static void Show(FContainer& parent, FNode& node, bool show);

    const Theme* theme;
    const CityDefinition* city; // owned by the city database
    bool isAlternate;
    bool isLocked = false;
    CircadianColor textColor;
    CircadianColor backgroundColor;
    std::unique_ptr<Label> localizedCityName;
    std::unique_ptr<Label> description;
    std::unique_ptr<Label> lockedText;
    std::unique_ptr<IconCircleButton> lockedIcon;
    std::vector<std::unique_ptr<FInstancedGeoSprite>> lineIcons;
    std::vector<int> playerLineColors; // the line index of each dot
    bool lineIconsShown = false;
    std::unique_ptr<FInstancedGeoSprite> newIndicator;
    FContainer previewPanel;
    std::unique_ptr<CityPreview> preview;
};
