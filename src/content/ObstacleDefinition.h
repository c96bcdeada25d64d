#pragma once
// One water body or other obstacle of a city map: a closed outline, how the game treats it (drawn or not,
// inverted into an island, a decoration, shown only during camera transitions), its colours and its fill and
// outline geometry. Built-in cities store the geometry with the obstacle; user-made ones build it on first
// request.
//
// Binary record: path (FPath record); corner radius (float); inverted, transitional, visual, decoration (bools);
// alpha (int32); has-override-colour (bool); override colour (6 bytes); has-override-outline (bool); override
// outline colour (6 bytes); then, for a visual obstacle, the body geometry and, when the city's water outline
// width is above 0, the edge geometry (FGeo records). In-preview, logical and fix-in-preview are not stored.

#include "base/JSON.h"
#include "content/CircadianColor.h"
#include "engine/Vector2.h"

#include <memory>
#include <optional>
#include <vector>

class BinaryReader;
class BinaryWriter;
class FGeo;
class FPath;
class Theme;

// What an obstacle reads of its city: the theme whose water colours it. The city definition provides it and
// owns its obstacles, so it outlives them.
class IObstacleCity {
public:
    virtual ~IObstacleCity() = default;
    // Null while the city has no theme.
    virtual const Theme* GetTheme() const = 0;
};

class ObstacleDefinition {
public:
    // Bounds the outline a user-made file may give.
    static constexpr int MaxPoints = 1 << 16;

    // No city: corner radius -1, alpha 255, everything else empty.
    ObstacleDefinition();
    // Every field zero, false or empty, with the city set (may be null).
    explicit ObstacleDefinition(const IObstacleCity* owner);

    const std::shared_ptr<FPath>& Path() const { return path; }
    void SetPath(std::shared_ptr<FPath> value) { path = std::move(value); }
    // Radius of the rounded corners when drawn; 0 or below: sharp corners.
    float CornerRadius() const { return cornerRadius; }
    void SetCornerRadius(float value) { cornerRadius = value; }
    bool InPreview() const { return inPreview; }
    void SetInPreview(bool value) { inPreview = value; }
    // An island: land inside water, filled with the background colour.
    bool IsInverted() const { return isInverted; }
    void SetIsInverted(bool value) { isInverted = value; }
    bool IsTransitional() const { return isTransitional; }
    void SetIsTransitional(bool value) { isTransitional = value; }
    bool IsLogical() const { return isLogical; }
    void SetIsLogical(bool value) { isLogical = value; }
    // Only visual obstacles are drawn and have geometry.
    bool IsVisual() const { return isVisual; }
    void SetIsVisual(bool value) { isVisual = value; }
    bool IsDecoration() const { return isDecoration; }
    void SetIsDecoration(bool value) { isDecoration = value; }
    // 0..255.
    int Alpha() const { return alpha; }
    void SetAlpha(int value) { alpha = value; }
    bool HasOverrideColor() const { return hasOverrideColor; }
    void SetHasOverrideColor(bool value) { hasOverrideColor = value; }
    const std::optional<CircadianColor>& OverrideColor() const { return overrideColor; }
    void SetOverrideColor(std::optional<CircadianColor> value) { overrideColor = value; }
    const std::optional<CircadianColor>& OverrideOutlineColor() const { return overrideOutlineColor; }
    void SetOverrideOutlineColor(std::optional<CircadianColor> value) { overrideOutlineColor = value; }
    bool HasOverrideOutline() const { return hasOverrideOutlineColor; }
    void SetHasOverrideOutline(bool value) { hasOverrideOutlineColor = value; }
    bool FixInPreview() const { return fixInPreview; }
    void SetFixInPreview(bool value) { fixInPreview = value; }
    const IObstacleCity* City() const { return city; }

    // The outline width of the city theme's water (its colour-blind water in colour-blind mode); 0 without a
    // theme. Read each time.
    float WaterOutlineWidth() const;
    // The outline used for geometry: Path itself with sharp corners, else a new path with rounded corners.
    std::shared_ptr<const FPath> GeoPath() const;
    // The stored fill geometry, built once when there is none (null without a path that fills).
    std::shared_ptr<FGeo> BodyGeo() const;
    void SetBodyGeo(std::shared_ptr<FGeo> value) { bodyGeo = std::move(value); }
    // The stored outline geometry, built once when there is none and the water outline width is above 0;
    // null otherwise.
    std::shared_ptr<FGeo> EdgeGeo() const;
    void SetEdgeGeo(std::shared_ptr<FGeo> value) { edgeGeo = std::move(value); }

    // False when a visual obstacle's geometry cannot be had (the record is then incomplete).
    bool ToStream(BinaryWriter& writer) const;
    // Nothing on a malformed record (the reader is then failed): a bad path or geometry, an alpha outside
    // 0..255, a corner radius that is not a number, a short record.
    static std::unique_ptr<ObstacleDefinition> FromStream(BinaryReader& reader, const IObstacleCity* owner);

    // Content form, unchecked: a malformed "points" array raises ContentError.
    static std::unique_ptr<ObstacleDefinition> FromJSON(const IObstacleCity* owner, const JSON::Dictionary& json);
    // A user-made obstacle: null after a logged problem with its outline; other bad values are logged and fall
    // back.
    static std::unique_ptr<ObstacleDefinition> FromUGC(const IObstacleCity* owner, const JSON::Dictionary& json);
    // The points of a "points" array without consecutive duplicates, clockwise (y up); null for no array, a bad
    // point (logged) or an outline without area.
    static std::optional<std::vector<Vector2>> GetClockwiseSegments(const std::optional<JSON::Array>& array);
    // Decorations that show a user-made city area's paths in its water colour, half transparent.
    static std::vector<std::unique_ptr<ObstacleDefinition>> FromCityArea(const IObstacleCity* owner,
                                                                         const JSON::Dictionary& json);

private:
    std::shared_ptr<FPath> path;
    float cornerRadius = 0.0f;
    bool inPreview = false;
    bool isInverted = false;
    bool isTransitional = false;
    bool isLogical = false;
    bool isVisual = false;
    bool isDecoration = false;
    int alpha = 0;
    bool hasOverrideColor = false;
    std::optional<CircadianColor> overrideColor;
    std::optional<CircadianColor> overrideOutlineColor;
    bool fixInPreview = false;
    const IObstacleCity* city = nullptr;
    // Built on first request; the definition is otherwise read-only after loading.
    mutable std::shared_ptr<FGeo> bodyGeo;
    mutable std::shared_ptr<FGeo> edgeGeo;
    bool hasOverrideOutlineColor = false;
};
