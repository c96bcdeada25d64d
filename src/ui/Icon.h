#pragma once
// A themed vector pictogram: one container of shapes built by the shape and icon factories for one of 52 kinds,
// and the colour rules that repaint it when the day/night theme changes. The geometry is rebuilt whenever the
// size changes (none at size 0 or below). Not an element: the widget that owns it passes theme changes on.

#include "content/AssetType.h"
#include "content/CircadianColor.h"
#include "content/StationType.h"
#include "framework/FContainer.h"
#include "math/CardinalDirection.h"

#include <memory>

class FSpriteGroup;
class Theme;

class Icon : public FContainer {
public:
    enum class Type : int {
        ARROW = 0,
        ARROWHEAD,
        CAMERA,
        DISK,
        FRIENDS,
        LEADERBOARD,
        MOVIE,
        PADLOCK,
        STATISTICS,
        SHARE,
        AUDIO_ON,
        AUDIO_OFF,
        DAY_MODE,
        NIGHT_MODE,
        ACHIEVEMENT,
        GIF,
        STATION,
        EMAIL,
        FACEBOOK,
        TWITTER,
        FORUM,
        NEWSLETTER,
        TWC,
        MUTATE_STATION,
        PASSENGER_LEVEL_1,
        PASSENGER_LEVEL_2,
        PASSENGER_LEVEL_3,
        DELETE_CROSS,
        FAQ,
        TRAIN_BUTTON,
        LINE_BUTTON,
        TOGGLE_ON,
        TOGGLE_OFF,
        CIRCLE,
        CROSS,
        TICK,
        ASSET,
        PASSENGER,
        TEA,
        BAGUETTE,
        HOT_DOG,
        CLOCK,
        CONTROLLER,
        UPLOAD,
        DOWNLOAD,
        STEAM,
        DELETE_RUBBISH_BIN,
        EDIT,
        FOLDER,
        HISTOGRAM,
        SURROUNDING_ENTRIES,
        GLOBE,
        Count
    };

    Icon(const Theme* theme, Type type, CircadianColor color, bool flip, float size, int layer);
    // An ARROW pointing that way.
    Icon(const Theme* theme, CardinalDirection direction, CircadianColor color, float size, int layer);
    // A STATION of that passenger shape.
    Icon(const Theme* theme, StationType stationType, CircadianColor color, float size, int layer);
    // An ASSET of that upgrade kind.
    Icon(const Theme* theme, AssetType assetType, CircadianColor color, CircadianColor secondaryColor, float size,
         int layer);
    ~Icon() override;

    Type IconType() const { return type; }
    float Size() const { return size; }
    void SetSize(float value);
    const CircadianColor& Color() const { return color; }
    // Paints the direct shapes at once, without the per-kind rules (UpdateColor applies those).
    void SetColor(const CircadianColor& value);
    const CircadianColor& SecondaryColor() const { return secondaryColor; }
    void SetSecondaryColor(const CircadianColor& value) { secondaryColor = value; }
    // The colour behind the shapes of two-colour kinds.
    const CircadianColor& BackgroundColor() const;
    int BackgroundAlpha() const { return backgroundAlpha; }
    void SetBackgroundAlpha(int value);
    int PartitionId() const { return partitionId; }
    void SetPartitionId(int value) { partitionId = value; }
    const Theme* GetTheme() const { return theme; }
    bool Flip() const { return flip; }

    void UpdateColor();
    void HandleThemeChanged(const Theme* newTheme);

    // The built shapes, null when the size is 0 or below.
    FSpriteGroup* GeoContainer() const { return geoContainer.get(); }

private:
    struct IconParts;
    void Build();
    // The two families of icons: the menus' and services' symbols (false for any other type), and the game's
    // own shapes (stations, passengers, upgrades, the line and train buttons).
    bool BuildMenuIcon(IconParts& parts);
    void BuildGameIcon(IconParts& parts);
    void Repaint(FContainer& node, Color32 paint);
    void ApplyAlpha(FContainer& node);
    Color32 Resolve(const CircadianColor& c) const;

    int partitionId = -1;
    Type type = Type::CIRCLE;
    CardinalDirection direction = CardinalDirection::NORTH;
    StationType stationType = StationType::CIRCLE;
    AssetType assetType = AssetType::None;
    CircadianColor color;
    const Theme* theme = nullptr;
    int layer = 0;
    float size = 0.0f;
    bool flip = false;
    int backgroundAlpha = 255;
    std::unique_ptr<FSpriteGroup> geoContainer;
    CircadianColor secondaryColor;
};
