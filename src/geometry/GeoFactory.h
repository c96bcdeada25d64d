#pragma once
// The single place where the fixed shapes of the game are built and kept: unit shapes, the reference arc, the
// error ring and bar, the pointer ring, loading indicators, station, passenger, railcar and timer shapes. Each
// cached shape is built (frozen) once and shared by every sprite that shows it; the factory lives for the whole
// program and its caches only grow. Shapes built per call (timers, loading indicators) belong to the caller.
//
// Shapes are in unit or city coordinates, y up, outlines clockwise with the anti-aliasing fringe outside. The
// sprite nodes that draw them take these geometries; this class builds geometry only.
//
// Main thread only.

#include "content/AssetType.h"
#include "content/StationType.h"
#include "engine/Color.h"
#include "engine/Vector2.h"
#include "framework/FFillType.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class FGeo;
class FGeoSprite;
class FInstancedGeoSprite;
class FSprite;
class FSpriteGroup;
class FStationSprite;
class FPath;
class FShader;
class Theme;

class GeoFactory {
public:
    // A theme's two-colour station shape: the inner fill and the outline band, and both joined for one instanced
    // sprite. Keyed by the theme's name and station outline width, which are all the shape depends on: a key
    // that a later theme cannot inherit by chance (as it could a freed theme's address).
    struct StationThemeGeo {
        std::string ThemeName;
        float ThemeOutlineWidth = 0.0f; // the theme's unscaled station outline width
        std::shared_ptr<FGeo> StationGeo;
        std::shared_ptr<FGeo> InternalGeo;
        std::shared_ptr<FGeo> OutlineGeo;
        int InternalVertexCount = 0; // the first vertices of StationGeo, drawn in the secondary colour
    };

    // The shapes of one station type, built on its first request.
    class StationGeo {
    public:
        StationType Type = StationType::NONE;
        std::shared_ptr<FGeo> PeepGeo;
        std::shared_ptr<FGeo> HighlightGeo;
        std::shared_ptr<FGeo> PreviewGeo;

        // The entry made for a theme of this name and outline width, or null.
        const StationThemeGeo* GetThemeGeo(const Theme& theme) const;
        const StationThemeGeo& AddThemeGeo(StationThemeGeo geo);
        int ThemeGeoCount() const { return static_cast<int>(themes.size()); }

    private:
        std::vector<std::unique_ptr<StationThemeGeo>> themes; // stable addresses
    };

    struct RailcarGeo {
        AssetType Type = AssetType::None;
        int Capacity = 0;
        bool IsDirectional = false;
        std::shared_ptr<FGeo> Geo;
    };

    // Two geometries joined: the first `FirstVertexCount` vertices take the second texture coordinate (1, 0), the
    // rest (0, 0), so that the instanced shader draws the first part in the sprite's secondary colour.
    struct CombinedGeo {
        std::shared_ptr<FGeo> Geo;
        int FirstVertexCount = 0;
        std::vector<Vector2> UV2() const;
    };

    // The arc of a timer: P(0) .. P(count - 1) of the reference arc, then `lastPoint` on the circle at the
    // fraction; `tangent` the unit direction from the last arc point to `lastPoint`.
    struct TimerPath {
        int circlePathPointCount = 0;
        Vector2 lastPoint;
        Vector2 tangent;
    };

    static GeoFactory& Instance();

    // After Constants::CIRCLE_RESOLUTION changed: rebuilds the reference arc only; shapes built before keep theirs.
    void HandleResolutionChanged();

    // Unit shapes, centred on the origin, built on first request.
    const std::shared_ptr<FGeo>& UnitCircleTiny();
    const std::shared_ptr<FGeo>& UnitCircleSmall();
    const std::shared_ptr<FGeo>& UnitCircle();
    const std::shared_ptr<FGeo>& UnitCircleLarge();
    const std::shared_ptr<FGeo>& UnitRing();
    const std::shared_ptr<FGeo>& UnitSquare(); // -1 .. 1
    // The unit circle from its top point clockwise, CIRCLE_RESOLUTION points, no closing point.
    const FPath& UnitCirclePath() const { return *unitCirclePath; }

    // The error ring (radius 37, band 12.25 inside it) and the bar across it, built at construction.
    const std::shared_ptr<FGeo>& ErrorCircleGeo() const { return errorGeo[0]; }
    const std::shared_ptr<FGeo>& ErrorBarGeo() const { return errorGeo[1]; }

    // The pointer ring: seven arcs of 33 degrees evenly spaced round the unit circle.
    const std::shared_ptr<FGeo>& MouseGeo();
    static std::shared_ptr<FGeo> BuildMouse();

    // A disc of `radius` filling clockwise from 12 o'clock up to 0.5 and emptying towards 1 (a new geometry).
    static std::shared_ptr<FGeo> BuildLoadingIndicatorGeo(float radius, float percentage);
    // Progress 0 .. 1 fills the disc from the top.
    static std::shared_ptr<FGeo> BuildProgressIndicatorGeo(float radius, float percentage) {
        return BuildLoadingIndicatorGeo(radius, percentage * 0.5f);
    }

    // Copies of both joined and built.
    static CombinedGeo CombineGeo(FGeo& combine1, FGeo& combine2);
    // Collates meshes into one: the first given becomes the collated mesh, each later one is appended to it;
    // null ones are passed over.
    static void Collate(std::shared_ptr<FGeo>& collated, std::shared_ptr<FGeo> geo);

    // The passenger's shout burst of a frame (0 .. 7; any other frame is the last), as geometry, and the name of
    // the atlas element that shows it.
    static std::shared_ptr<FGeo> BuildShoutGeo(int frame);
    static std::string ShoutElementName(int frame) { return "peepShout" + std::to_string(frame); }
    static constexpr float ShoutSpriteScale = 0.012f; // sprite scale per unit of size
    static constexpr int ShoutSpriteAlpha = 128;

    // --- Stations and passengers ---

    // The looping, clockwise outline of a shape of `size` (the passenger form with `isPeep`); null for a value
    // that is not one of the ten shapes.
    static std::unique_ptr<FPath> BuildStationPath(StationType type, float size, bool isPeep);
    static FFillType GetFillTypeForStationType(StationType type);
    // A band 14 wide centred on the size-36 outline; null for a value that is not one of the ten shapes.
    static std::shared_ptr<FGeo> BuildStationHighlightGeo(StationType type);

    // The cached shapes of one of the ten shapes (any other value is an error, logged, and gives null).
    const StationGeo* GetStationGeo(StationType type);
    std::shared_ptr<FGeo> GetPeepGeo(StationType type);
    std::shared_ptr<FGeo> GetStationPreviewGeo(StationType type);
    // The theme's two-colour station shape, built on the first request for that theme.
    const StationThemeGeo* GetStationThemeGeo(const Theme& theme, StationType type);
    static StationThemeGeo BuildStationThemeGeo(StationType type, float themeOutlineWidth);
    int StationGeoCount() const { return static_cast<int>(stationGeos.size()); }

    // The person pictogram (body and head), built on first request.
    const std::shared_ptr<FGeo>& PassengerGeo();
    // The three passengers of the level icon, left to right.
    const std::array<std::shared_ptr<FGeo>, 3>& PassengerLevelGeo();
    // The alpha of level-icon passenger `index` (0 .. 2): the fill colour's for the solid ones, else 128.
    static int PassengerLevelAlpha(int index, int numSolidPassengers, int fillAlpha) {
        return index < numSolidPassengers ? fillAlpha : 128;
    }
    // The five-pointed star of the station-change icon.
    const std::shared_ptr<FGeo>& StationChangeGeo();

    // --- Railcars ---

    // Length of a car of `capacity` along its y axis.
    static float RailcarLength(int capacity);
    // The cached car: a directional request matches any directional car of the capacity; otherwise type and
    // capacity must match.
    const RailcarGeo& GetRailcarGeo(AssetType railcarType, int capacity, bool isDirectional);
    static std::shared_ptr<FGeo> BuildRailcarGeo(AssetType railcarType, float width, float length, bool isDirectional);
    int RailcarGeoCount() const { return static_cast<int>(railcarGeos.size()); }

    // --- Timers (new geometry each call, in the timer's final size except the centre) ---

    // `percentage` is taken within 0 .. 1.
    TimerPath GetTimerPathGeo(float percentage) const;
    std::shared_ptr<FGeo> BuildTimerRingGeo(float radius, float width, float percentage) const;
    std::shared_ptr<FGeo> BuildTimerFringeGeo(float radius, float width, int externalAlpha, int internalAlpha,
                                              float percentage) const;
    // In unit size (the sprite scales it by the radius); at 1 or above the cached UnitCircle.
    std::shared_ptr<FGeo> BuildTimerCentreGeo(bool generateFullAlphaFringe, float percentage);

    // The city's countdown rings: a completion shown in TimerSteps() steps, each step's pie (unit radius) and
    // ring band (unit outer radius, band 0.2) built on its first request and kept, so that a running timer
    // builds nothing frame after frame. Steps follow the circle resolution (two a reference-arc point).
    int TimerSteps() const;
    // The step that shows `completion` (0 .. 1, rounded up so that a started timer always shows).
    int TimerStep(float completion) const;
    const std::shared_ptr<FGeo>& TimerPieGeo(int step);
    const std::shared_ptr<FGeo>& TimerRingGeo(int step);
    static constexpr float TimerRingWidth = 0.2f;

    // --- Sprites of the shapes built per call (the caller owns them) ---

    // The ring band in its final size; `shader` null for the alpha-fringe shader.
    std::unique_ptr<FGeoSprite> GetTimerRing(float radius, float width, float percentage, int partitionId, int layer,
                                             FShader* shader);
    std::unique_ptr<FGeoSprite> GetTimerFringe(float radius, float width, int externalAlpha, int internalAlpha,
                                               float percentage, int partitionId, int layer);
    // The pie, scaled by the radius.
    std::unique_ptr<FGeoSprite> GetTimerCentre(float radius, bool generateFullAlphaFringe, float percentage,
                                               int partitionId, int layer);
    static std::unique_ptr<FGeoSprite> GetLoadingIndicator(float radius, float percentage, int partitionId, int layer);
    static std::unique_ptr<FGeoSprite> GetProgressIndicator(float radius, float percentage, int partitionId, int layer);

    // --- Sprites of the cached shapes (the caller owns each sprite; the shapes stay in the factory) ---
    // Partitions named here are those of the current Scene; without one they are -1 (drawn nowhere).

    // The error ring and bar in their partitions, in the error red for the theme.
    std::unique_ptr<FGeoSprite> GetErrorCircle(const Theme* theme);
    std::unique_ptr<FGeoSprite> GetErrorBar(const Theme* theme);
    // The pointer ring in the pointer partition, engine layer 1 (the overlay's camera), white.
    std::unique_ptr<FInstancedGeoSprite> GetMouse();
    // One of the ten shapes in the theme's station colours, in the station partition at the layer: one
    // two-colour sprite, or for a preview the inside and the outline as two sprites. Null for any other value.
    std::unique_ptr<FStationSprite> GetStationSprite(const Theme& theme, StationType type, int layer, bool forPreview);
    // The filled station shape of a type (the opening preview's), in the colour. Null for any other value.
    std::unique_ptr<FInstancedGeoSprite> GetStationPreviewSprite(Color32 color, StationType type, int partitionId,
                                                                 int layer);
    // The passenger's shout burst of a frame from the sprite atlas (element ShoutElementName(frame)), in the
    // passenger-shout partition, layer 0, at ShoutSpriteScale x size and alpha 128. An atlas without the
    // element gives a sprite that draws nothing.
    static std::unique_ptr<FSprite> GetShoutSprite(int frame, float size);
    // The passenger shape of a station type (size 15 built in), in the colour.
    std::unique_ptr<FInstancedGeoSprite> GetPeepSprite(StationType type, Color32 color, int partitionId, int layer);
    // The person pictogram scaled by `size`, in the theme's black; partition below 0: the static menu geometry.
    std::unique_ptr<FInstancedGeoSprite> GetPassenger(float size, const Theme* theme, int partitionId, int layer);
    // Three passengers in the menu detail partition, the first `numSolidPassengers` in the fill colour and the
    // rest at alpha 128.
    std::unique_ptr<FSpriteGroup> GetPassengerLevel(float size, Color32 fillColor, int layer, int numSolidPassengers);
    std::unique_ptr<FInstancedGeoSprite> GetStationChange(float size, Color32 fillColor, int layer);
    // A car of the kind and capacity, in the colour.
    std::unique_ptr<FInstancedGeoSprite> GetRailcarSprite(Color32 color, AssetType railcarType, int capacity,
                                                          bool isDirectional, int partitionId, int layer);

private:
    GeoFactory();
    void BuildReferenceGeometry();
    StationGeo* FindOrBuildStationGeo(StationType type);
    // P(i) of the reference arc, wrapping past the end.
    Vector2 ArcPoint(int index) const;

    std::vector<std::unique_ptr<StationGeo>> stationGeos;
    std::vector<std::unique_ptr<RailcarGeo>> railcarGeos;
    std::array<std::shared_ptr<FGeo>, 2> errorGeo;
    std::shared_ptr<FGeo> mouseSprite;
    std::shared_ptr<FGeo> passengerGeo;
    std::array<std::shared_ptr<FGeo>, 3> passengerLevelGeo;
    std::shared_ptr<FGeo> stationChangeGeo;

    std::shared_ptr<FGeo> unitCircleTiny;
    std::shared_ptr<FGeo> unitCircleSmall;
    std::shared_ptr<FGeo> unitCircle;
    std::shared_ptr<FGeo> unitCircleLarge;
    std::shared_ptr<FGeo> unitRing;
    std::unique_ptr<FPath> unitCirclePath;
    std::vector<std::shared_ptr<FGeo>> timerPies;  // by step; empty entries not built yet
    std::vector<std::shared_ptr<FGeo>> timerRings; // by step
};
