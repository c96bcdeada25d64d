#pragma once
// The least canvas the edition's own panels draw on (the achievement panel, the credits column, the age notice):
// flat tiles, atlas pictures and text labels placed on a Panel of the frame, and the canvas group that shows or
// hides a whole panel. The edition's texts are Chinese whatever locale the player chose, so they are set in the
// "zh_CN" locale's character set (the fallback locale's sheet has no Chinese glyphs: text in it draws nothing).
// Main thread only.

#include "engine/Color.h"
#include "engine/Vector2.h"
#include "text/LocalizedString.h"
#include "ui/Label.h"

#include <memory>
#include <string>

class FGeoSprite;
class FSprite;
class Font;
class Panel;

namespace EditionCanvas {

// The locale the edition's own texts are set in.
inline constexpr const char* TextLocale = "zh_CN";

// `text` as a string of the "zh_CN" locale (the fallback locale's when that one is not loaded).
LocalizedString Chinese(std::string text);

// The menu's partitions for the canvas's shapes and its texts (0 without a scene).
int ShapePartition();
int TextPartition();

// A flat tile (centre, half size) in `color`.
std::unique_ptr<FGeoSprite> Tile(Vector2 centre, Vector2 halfSize, Color32 color);

// Loads an atlas of the edition's pictures (a resource path such as "K4XImages/Ach_IconsAtlas") once; false when
// it cannot be read (the canvas then draws its plain tiles in place of the pictures).
bool LoadPictures(const std::string& atlasPath);

// A picture of a loaded atlas, `side` points wide and high, tinted by `tint`; none when no atlas has the element.
std::unique_ptr<FSprite> Picture(const std::string& element, Vector2 centre, float side, Color32 tint);

// A label that remembers what it shows, so that an unchanged text is not laid out again every frame.
class Text {
public:
    Text(const std::string& text, Font* font, Color32 color, TextJustification justify, float width = -1.0f);
    Label& Get() { return *label; }
    const Label& Get() const { return *label; }
    const std::string& Shown() const { return shown; }
    // Shows `text` in `color` (each set only when it changed).
    void Set(const std::string& text, Color32 color);

private:
    std::unique_ptr<Label> label;
    std::string shown;
    Color32 color;
};

} // namespace EditionCanvas

// A canvas group: the alpha, ray blocking and interactivity that show or hide a panel.
struct CanvasGroup {
    float alpha = 0.0f;
    bool blocksRaycasts = false;
    bool interactable = false;
    void Show() { alpha = 1.0f, blocksRaycasts = true, interactable = true; }
    void Hide() { alpha = 0.0f, blocksRaycasts = false, interactable = false; }
    bool IsShown() const { return alpha > 0.0f; }
    // Puts the group on a panel of the frame: shown and taking touches, or gone.
    void ApplyTo(Panel& panel) const;
};
