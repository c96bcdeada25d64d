#pragma once
// The two menu screens of the edition's achievement panel: the overview (`AchievementSystemScreen`, the grid of
// icons) and the detail panel (`AchieveInfoPanelScreen`). Each lays its canvas on the menu city where the camera's
// flight brings it, draws the state its view object holds (china/AchievementView.h) and turns taps into the view's
// clicks. Entering and leaving them shows and hides the panels. Main thread only.

#include "engine/Color.h"
#include "menus/MenuScreen.h"
#include "menus/MenuScreenFactory.h"
#include "ui/EditionCanvas.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FGeoSprite;
class FSprite;
class HitboxButton;
class Label;
class Panel;
class V_AchIcon;

namespace AchievementCanvas {
// A flat tile of the canvas (centre, half size), drawn in `color`.
std::unique_ptr<FGeoSprite> Tile(Vector2 centre, Vector2 halfSize, Color32 color);
// The colour of a picture: its own hue (from the sprite's name) tinted by the shown colour.
Color32 PictureColor(const std::string& sprite, Color32 tint);
// Loads the panel's two picture atlases (once; a missing one is logged, and its pictures draw as tiles).
void LoadAtlases();
} // namespace AchievementCanvas

class AchievementSystemScreen : public MenuScreen {
public:
    static constexpr float ScreenScale = 0.65f;
    static constexpr float ScreenRotation = 30.0f;
    static const Vector2 ScreenPosition;
    static constexpr float IconSize = 150.0f;
    static constexpr float IconSpacing = 200.0f;
    static constexpr float IconPictureSide = 100.0f;
    static constexpr int Columns = 3;

    static std::unique_ptr<MenuScreen> Create(Menu& menu, const MenuScreenPlace& place);
    static AchievementSystemScreen* Current();

    explicit AchievementSystemScreen(Menu& menu);
    ~AchievementSystemScreen() override;

    void Release() override;
    void Update(const TimeInterval& time) override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleTransitionedIn() override;
    void HandleTransitionOut(UI::Screen* nextScreen) override;
    void MoveToInfoPanel();

    // Where an icon's tile stands on the canvas (screen-local units); none past the icons.
    std::optional<Vector2> IconPosition(int index) const;
    HitboxButton* IconButton(int index) const;

private:
    struct IconParts {
        V_AchIcon* icon = nullptr;
        std::unique_ptr<FGeoSprite> picture; // the picture's tile, under its atlas image
        std::unique_ptr<FSprite> image;
        std::unique_ptr<FGeoSprite> badge;
        std::array<std::unique_ptr<FGeoSprite>, 5> marks;
        std::unique_ptr<EditionCanvas::Text> label;
        std::unique_ptr<HitboxButton> button;
        Vector2 position;
    };
    void Build();
    void Sync();

    std::unique_ptr<Panel> canvas;
    std::unique_ptr<FGeoSprite> card;
    std::unique_ptr<EditionCanvas::Text> title;
    std::unique_ptr<EditionCanvas::Text> completed;
    std::unique_ptr<EditionCanvas::Text> surpass;
    std::vector<IconParts> parts;
    std::string shownCompleted;
    std::string shownSurpass;
    bool released = false;
};

class AchieveInfoPanelScreen : public MenuScreen {
public:
    static constexpr float ScreenScale = 0.65f;
    static const Vector2 ScreenPosition;

    static std::unique_ptr<MenuScreen> Create(Menu& menu, const MenuScreenPlace& place);

    explicit AchieveInfoPanelScreen(Menu& menu);
    ~AchieveInfoPanelScreen() override;

    void Release() override;
    void Update(const TimeInterval& time) override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleTransitionedIn() override;
    void HandleTransitionOut(UI::Screen* nextScreen) override;

    // The selectors in the panel's order (classic, extreme, zen, sandbox, all).
    HitboxButton* SelectorButton(int index) const;
    Vector2 SelectorPosition(int index) const;
    // What the panel's texts show now, top to bottom (hidden ones left out).
    std::vector<std::string> ShownTexts() const;

private:
    void Sync();

    std::unique_ptr<Panel> canvas;
    std::unique_ptr<FGeoSprite> card;
    std::unique_ptr<FGeoSprite> picture;
    std::unique_ptr<FSprite> pictureImage;
    std::string shownPicture;
    std::unique_ptr<EditionCanvas::Text> titleLabel;
    std::unique_ptr<EditionCanvas::Text> conditionTitle;
    std::unique_ptr<EditionCanvas::Text> condition;
    std::unique_ptr<EditionCanvas::Text> progressTitle;
    std::unique_ptr<EditionCanvas::Text> progress;
    std::unique_ptr<EditionCanvas::Text> blockTitle;
    std::array<std::unique_ptr<EditionCanvas::Text>, 4> blockLines;
    std::array<std::unique_ptr<FGeoSprite>, 5> selectors;
    std::array<std::unique_ptr<HitboxButton>, 5> selectorButtons;
    std::array<Vector2, 5> selectorPositions{};
    std::vector<std::string> shown; // the texts last drawn, to skip unchanged ones
    bool released = false;
};
