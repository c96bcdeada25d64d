/*
 * Builds the filled and stroked shapes used for stations, passengers, railcars, timers and
 * indicators, and keeps the reusable ones in one shared factory. A shape usually starts as a path,
 * is filled or stroked into geometry, has further pieces merged in, and is then built before it is
 * handed out. Lookups make a shape on first request and return the stored one afterwards, while
 * the sprite functions at the end wrap geometry for drawing. Timer shapes also depend on a
 * reference circle of points, which has to exist before a timer is made and is replaced when the
 * resolution changes.
 */
#include "geometry/GeoFactory.h"

#include "base/Constants.h"
#include "base/Debug.h"
#include "content/Theme.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FPath.h"
#include "framework/FSolidBrush.h"
#include "framework/ScreenShapes.h"
#include "geometry/PassengerOutlines.h"
#include "geometry/StationOutlines.h"
#include "math/Spline.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// Cached shapes are frozen before they are stored.
std::shared_ptr<FGeo> Built(std::shared_ptr<FGeo> geo) {
    // A failed fill or stroke arrives as null and is passed on as null, so callers can wrap a Fill
    // or Stroked call directly and test the result afterwards.
    if (geo) {
        geo->Build();
    }
    return geo;
}

std::shared_ptr<FGeo> FilledCircle(float resolutionScale) {
    FPath path(true);
    path.AddCircle(Vector2::Zero(), 1.0f, resolutionScale);
    return Built(path.Fill(FFillType::TriangleFanMidpoint, std::nullopt, true));
}

// The stroke is returned without being built, so a caller can still merge other strokes into it
// and build the sum once, as the shout rays and the station highlight do.
std::shared_ptr<FGeo> Stroked(const FPath& path, float width, FStrokePosition position) {
    return path.Stroke(FSolidBrush(width, -1.0f, -1.0f), position, true, 0.0f, std::nullopt, true);
}

// Each point is multiplied by the scale per axis, so an outline table in unit size serves any
// station size. The order of the points is kept, and a count of zero gives a path without points.
FPath LoopOf(const Vector2* points, std::size_t count, Vector2 scale = Vector2(1.0f, 1.0f)) {
    FPath path(true);
    for (std::size_t i = 0; i < count; ++i) {
        path.AddPoint(Vector2::Scale(points[i], scale));
    }
    return path;
}

template <std::size_t N> FPath LoopOf(const std::array<Vector2, N>& points) {
    return LoopOf(points.data(), N);
}

} // namespace

// --- The factory ----------------------------------------------------------------------------------------------

GeoFactory& GeoFactory::Instance() {
    // The factory is constructed on the first call, so the constructor's shapes take the constants
    // as they stand at that moment.
    static GeoFactory factory;
    return factory;
}

GeoFactory::GeoFactory() {
    // The asset icons, padlocks and playback icons join the construction with their own shapes.

    // The error ring: a band 12.25 wide inside the circle of radius ERROR_SIZE.
    {
        FPath ring(true);
        ring.AddCircle(Vector2::Zero(), Constants::ERROR_SIZE, 2.0f);
        errorGeo[0] = Built(Stroked(ring, 12.25f, FStrokePosition::INNER));
    }
    // The error bar: the band across the ring between the arcs from 55.8 to 34.2 degrees and from 235.8 to
    // 214.2 degrees.
    {
        // The second arc starts half a turn after the first, so its ends lie opposite the first
        // arc's ends. Joining the two in this order gives two parallel straight edges through the
        // ring, about 0.375 x ERROR_SIZE apart (2 x sin 10.8 degrees). Swapping the direction of
        // one arc would make the edges cross.
        FPath bar(true);
        bar.AddArc(Vector2::Zero(), Constants::ERROR_SIZE, 0.97389376f, -0.37699112f, false, 1.0f);
        bar.AddArc(Vector2::Zero(), Constants::ERROR_SIZE, 4.115486f, -0.37699112f, false, 1.0f);
        errorGeo[1] = Built(bar.Fill(FFillType::TriangleFanMidpoint, std::nullopt, true));
    }
    mouseSprite = BuildMouse();
    BuildReferenceGeometry();
}

void GeoFactory::BuildReferenceGeometry() {
    unitCirclePath = std::make_unique<FPath>(true);
    // The circle starts at the top, (0, 1), and the negative sweep runs clockwise. The timers rely
    // on both: index 0 is where a timer begins, and their start edge faces (-1, 0), which is
    // backwards only for a clockwise arc starting at the top.
    unitCirclePath->AddArc(Vector2::Zero(), 1.0f, Pi / 2.0f, -2.0f * Pi, true, 1.0f);
}

void GeoFactory::HandleResolutionChanged() {
    // Replaces only the circle that ArcPoint reads. The cached timer steps are not touched here;
    // they are dropped on their next request if TimerSteps has changed by then.
    BuildReferenceGeometry();
}

Vector2 GeoFactory::ArcPoint(int index) const {
    const int n = unitCirclePath->count();
    if (n == 0) {
        return Vector2(0.0f, 1.0f);
    }
    // The double modulo wraps negative indices too, because % keeps the sign in C++. With 100
    // points, index -1 gives 99 and index 100 gives 0. GetTimerPathGeo needs both ends: it asks
    // for -1 on an empty timer and for n on a full one.
    return unitCirclePath->Points()[static_cast<std::size_t>(((index % n) + n) % n)];
}

// --- Unit shapes ----------------------------------------------------------------------------------------------

const std::shared_ptr<FGeo>& GeoFactory::UnitCircleTiny() {
    // The four circle sizes share this pattern and differ only in the resolution scale, from 0.5
    // here to 3 for the large one. All have radius 1, so the choice depends on how large the
    // circle will be drawn. If a build gave null, the next call would try again.
    if (!unitCircleTiny) {
        unitCircleTiny = FilledCircle(0.5f);
    }
    return unitCircleTiny;
}

const std::shared_ptr<FGeo>& GeoFactory::UnitCircleSmall() {
    if (!unitCircleSmall) {
        unitCircleSmall = FilledCircle(1.0f);
    }
    return unitCircleSmall;
}

const std::shared_ptr<FGeo>& GeoFactory::UnitCircle() {
    if (!unitCircle) {
        unitCircle = FilledCircle(2.0f);
    }
    return unitCircle;
}

const std::shared_ptr<FGeo>& GeoFactory::UnitCircleLarge() {
    if (!unitCircleLarge) {
        unitCircleLarge = FilledCircle(3.0f);
    }
    return unitCircleLarge;
}

const std::shared_ptr<FGeo>& GeoFactory::UnitRing() {
    if (!unitRing) {
        FPath path(true);
        path.AddCircle(Vector2::Zero(), 1.0f, 3.0f);
        // The band lies inside the circle, between radius 0.95 and 1, so the ring's outer edge
        // matches that of the unit circles.
        unitRing = Built(Stroked(path, 0.05f, FStrokePosition::INNER));
    }
    return unitRing;
}

const std::shared_ptr<FGeo>& GeoFactory::UnitSquare() {
    return ScreenShapes::Square();
}

// --- Pointer ring, loading indicators, combination, shout ------------------------------------------------------

const std::shared_ptr<FGeo>& GeoFactory::MouseGeo() {
    if (!mouseSprite) {
        mouseSprite = BuildMouse();
    }
    return mouseSprite;
}

std::shared_ptr<FGeo> GeoFactory::BuildMouse() {
    constexpr float arcDegrees = 33.0f; // kept within -51 .. 51 so that seven arcs never overlap
    const float length = std::clamp(arcDegrees, -51.0f, 51.0f) * Pi / 180.0f;
    FPath arc(false);
    arc.AddArc(Vector2::Zero(), 1.0f, 0.0f, length, false, 1.0f);
    std::shared_ptr<FGeo> geo = Built(Stroked(arc, 0.09f, FStrokePosition::CENTER));
    if (!geo) {
        return geo;
    }
    std::vector<std::shared_ptr<FGeo>> copies;
    // The turns are sevenths of a circle, about 51.4 degrees, so arcs of 33 degrees leave gaps of
    // about 18.4. The copies are completed before the first is merged, since duplicating geo while
    // it grows would copy the arcs already added.
    for (int k = 1; k <= 6; ++k) {
        copies.push_back(geo->Duplicate(Vector2::Zero(), 1.0f, Color32(), static_cast<float>(k) * 2.0f * Pi / 7.0f));
    }
    for (const auto& copy : copies) {
        geo->AddGeo(*copy);
    }
    return geo;
}

std::shared_ptr<FGeo> GeoFactory::BuildLoadingIndicatorGeo(float radius, float percentage) {
    FPath path(true);
    FFillType fill = FFillType::Concave;
    // The indicator fills clockwise from the top up to 0.5 and then empties from the same side up
    // to 1. Exactly 0.5 gets a plain circle, because a pie would have a seam from the centre to
    // the rim there.
    if (percentage == 0.5f) {
        path.AddCircle(Vector2::Zero(), radius, 1.0f);
        fill = FFillType::TriangleFan;
    } else if (percentage < 0.5f) {
        // The visible part is twice the percentage: 0.25 sweeps half a turn. The centre point
        // added next closes the pie, and past half a turn the corner there turns inward, hence the
        // concave fill.
        path.AddArc(Vector2::Zero(), radius, Pi / 2.0f, -(2.0f * percentage) * 2.0f * Pi, false, 1.0f);
        path.AddPoint(Vector2::Zero());
    } else {
        const float a = (percentage - 0.5f) * 2.0f;
        // pi/2 - a x 2 pi, brought into 0 .. 2 pi.
        const float start =
            a < 0.25f ? Pi / 2.0f - 4.0f * a * Pi / 2.0f : 2.0f * Pi - (a - 0.25f) * 4.0f / 3.0f * Pi * 1.5f;
        // The start moves on by a turns while the end stays at the top. For 0.75, a is 0.5, the
        // start is 1.5 pi (the bottom) and the sweep is -pi, which leaves the left half.
        path.AddArc(Vector2::Zero(), radius, start, -(1.0f - a) * 2.0f * Pi, false, 1.0f);
        path.AddPoint(Vector2::Zero());
    }
    return Built(path.Fill(fill, std::nullopt, true));
}

std::vector<Vector2> GeoFactory::CombinedGeo::UV2() const {
    std::vector<Vector2> uv2;
    if (!Geo) {
        return uv2;
    }
    // Marks the vertices of the first shape with (1, 0) so that the two parts can be told apart
    // after merging. This relies on the first shape's vertices coming first in the merged
    // geometry, the order CombineGeo adds them in. The loop stops at the shorter of the two
    // counts.
    uv2.resize(Geo->vertices().size());
    for (std::size_t i = 0; i < uv2.size() && static_cast<int>(i) < FirstVertexCount; ++i) {
        uv2[i] = Vector2(1.0f, 0.0f);
    }
    return uv2;
}

GeoFactory::CombinedGeo GeoFactory::CombineGeo(FGeo& combine1, FGeo& combine2) {
    CombinedGeo result;
    result.Geo = combine1.Duplicate(Vector2::Zero(), 1.0f, Color32(), 0.0f);
    // The count has to be read before the second shape is added, as it marks the border between
    // the parts. Both shapes are duplicated first, so the arguments stay unchanged and can be used
    // on their own as well.
    result.FirstVertexCount = static_cast<int>(result.Geo->vertices().size());
    std::shared_ptr<FGeo> second = combine2.Duplicate(Vector2::Zero(), 1.0f, Color32(), 0.0f);
    result.Geo->AddGeo(*second);
    result.Geo->Build();
    return result;
}

void GeoFactory::Collate(std::shared_ptr<FGeo>& collated, std::shared_ptr<FGeo> geo) {
    if (!geo) {
        return;
    }
    if (!collated) {
        // The first piece itself becomes the collection, and later pieces are added into that same
        // object. Whoever still holds the first piece sees it grow, so a cached shape should be
        // duplicated before it is passed as the first one.
        collated = std::move(geo);
    } else {
        collated->AddGeo(*geo);
    }
}

std::shared_ptr<FGeo> GeoFactory::BuildShoutGeo(int frame) {
    // (outer a, inner b) radii of the six rays by frame.
    static constexpr std::array<Vector2, 8> rays = {{{0.5f, 0.1f},
                                                     {0.7f, 0.5f},
                                                     {1.0f, 0.7f},
                                                     {1.0f, 0.7f},
                                                     {1.0f, 0.7f},
                                                     {1.05f, 0.85f},
                                                     {1.1f, 1.0f},
                                                     {1.1f, 1.09f}}};
    // A frame outside 0 .. 7 takes the last row, where the rays have shrunk to a length of 0.01.
    // Row 0 runs from radius 0.1 to 0.5; x holds the outer radius and y the inner one.
    const Vector2 ab =
        frame >= 0 && frame < static_cast<int>(rays.size()) ? rays[static_cast<std::size_t>(frame)] : rays.back();
    std::shared_ptr<FGeo> geo;
    for (int k = 0; k < 6; ++k) {
        const float angle = static_cast<float>(k) * Pi / 3.0f;
        const Vector2 direction(-std::sin(angle), std::cos(angle)); // (0, 1) turned counter-clockwise
        FPath ray(false);
        ray.AddPoint(direction * ab.y);
        ray.AddPoint(direction * ab.x);
        std::shared_ptr<FGeo> stroke = Stroked(ray, 0.05f, FStrokePosition::CENTER);
        // A ray without a stroke is left out and the others still merge. If no ray gives a stroke,
        // geo stays null and Built returns null.
        if (!stroke) {
            continue;
        }
        if (!geo) {
            geo = stroke;
        } else {
            geo->AddGeo(*stroke);
        }
    }
    return Built(geo);
}

// --- Stations -------------------------------------------------------------------------------------------------

FFillType GeoFactory::GetFillTypeForStationType(StationType type) {
    // The type's bits are tested as flags, so a value holding either of the two bits takes the
    // midpoint fan. The cross has inward corners, and a fan from one of its outline points would
    // also cover the notches between the arms.
    const auto bits = static_cast<std::int32_t>(type);
    const bool midpoint =
        (bits & (static_cast<std::int32_t>(StationType::CROSS) | static_cast<std::int32_t>(StationType::STAR))) != 0;
    return midpoint ? FFillType::TriangleFanMidpoint : FFillType::TriangleFan;
}

// Returns the outline centred near the origin, or null for a type without one, which callers must
// check. isPeep picks the passenger's proportions, which differ from the station's by more than
// the size, so a station path scaled down is no substitute.
std::unique_ptr<FPath> GeoFactory::BuildStationPath(StationType type, float size, bool isPeep) {
    const float s = size;
    auto path = std::make_unique<FPath>(true);
    switch (type) {
    case StationType::CIRCLE: {
        // Passengers get half the points, rounded up: a resolution of 25 gives 13. The points run
        // clockwise from the top.
        const int n =
            static_cast<int>(std::ceil(static_cast<float>(Constants::CIRCLE_RESOLUTION) * (isPeep ? 0.5f : 1.0f)));
        for (int i = 0; i < n; ++i) {
            const float a = 2.0f * Pi * static_cast<float>(i) / static_cast<float>(n);
            path->AddPoint({0.55f * s * std::sin(a), 0.55f * s * std::cos(a)});
        }
        break;
    }
    case StationType::TRIANGLE:
        if (isPeep) {
            // Half the base is s / sqrt(3), which makes the passenger's triangle equilateral with
            // height s. The station's triangle is 1.37 s wide and 1.17 s high instead.
            const float half = s / std::sqrt(3.0f);
            path->AddPoint({0.0f, 0.5f * s});
            path->AddPoint({half, -0.5f * s});
            path->AddPoint({-half, -0.5f * s});
        } else {
            path->AddPoint({0.0f, 0.67f * s});
            path->AddPoint({0.685f * s, -0.5f * s});
            path->AddPoint({-0.685f * s, -0.5f * s});
        }
        break;
    case StationType::SQUARE:
        path->AddPoint({-0.5f * s, -0.5f * s});
        path->AddPoint({-0.5f * s, 0.5f * s});
        path->AddPoint({0.5f * s, 0.5f * s});
        path->AddPoint({0.5f * s, -0.5f * s});
        break;
    case StationType::CROSS: {
        // e is the full span, h half of it and a half the width of an arm. For a station with s =
        // 10, e is 11.33, h about 5.67 and a about 2.38. The twelve corners run clockwise from the
        // top left of the upper arm.
        const float e = (isPeep ? 1.05f : 1.133f) * s;
        const float a = 0.21f * e;
        const float h = 0.5f * e;
        for (Vector2 p :
             {Vector2(-a, h), Vector2(a, h), Vector2(a, a), Vector2(h, a), Vector2(h, -a), Vector2(a, -a),
              Vector2(a, -h), Vector2(-a, -h), Vector2(-a, -a), Vector2(-h, -a), Vector2(-h, a), Vector2(-a, a)}) {
            path->AddPoint(p);
        }
        break;
    }
    case StationType::DIAMOND: {
        const float d = (isPeep ? 0.55f : 0.635f) * s;
        path->AddPoint({-d, 0.0f});
        path->AddPoint({0.0f, d});
        path->AddPoint({d, 0.0f});
        path->AddPoint({0.0f, -d});
        break;
    }
    case StationType::EGG:
        *path = LoopOf(StationOutlines::Egg.data(), StationOutlines::Egg.size(), Vector2(s, s));
        break;
    case StationType::GEM:
        path->AddPoint({-0.68f * s, 0.25f * s});
        path->AddPoint({-0.38f * s, 0.48f * s});
        path->AddPoint({0.38f * s, 0.48f * s});
        path->AddPoint({0.68f * s, 0.25f * s});
        path->AddPoint({0.0f, -0.48f * s});
        break;
    case StationType::PENTAGON:
        if (isPeep) {
            // Enlarging by 1.05 would push the base below -0.5 s; the shift k brings it back:
            // -0.525 s + 0.025 s = -0.5 s. The tip ends at 0.55 s.
            const float t = 1.05f * s;
            const float k = 0.025f * s;
            path->AddPoint({0.0f, 0.5f * t + k});
            path->AddPoint({0.53f * t, 0.11f * t + k});
            path->AddPoint({0.32f * t, -0.5f * t + k});
            path->AddPoint({-0.32f * t, -0.5f * t + k});
            path->AddPoint({-0.53f * t, 0.11f * t + k});
        } else {
            path->AddPoint({0.0f, 0.6f * s});
            path->AddPoint({0.56f * s, 0.2f * s});
            path->AddPoint({0.37f * s, -0.5f * s});
            path->AddPoint({-0.37f * s, -0.5f * s});
            path->AddPoint({-0.56f * s, 0.2f * s});
        }
        break;
    case StationType::STAR:
        if (isPeep) {
            // Works like the pentagon: a point at y = -0.5 in the table stays at -0.5 s after the
            // enlargement and the shift (-0.5375 s + 0.0375 s).
            const float u = 1.075f * s;
            const float k = 0.0375f * s;
            for (Vector2 p : StationOutlines::PeepStar) {
                path->AddPoint({p.x * u, p.y * u + k});
            }
        } else {
            *path = LoopOf(StationOutlines::Star.data(), StationOutlines::Star.size(), Vector2(s, s));
        }
        break;
    case StationType::WEDGE:
        for (Vector2 p : StationOutlines::Wedge) {
            // For a passenger the outline is lowered before it is scaled, so the shift comes out
            // as 0.095 s and not 0.1 s.
            path->AddPoint(isPeep ? Vector2(p.x, p.y - 0.1f) * (0.95f * s) : p * s);
        }
        break;
    default:
        return nullptr;
    }
    return path;
}

std::shared_ptr<FGeo> GeoFactory::BuildStationHighlightGeo(StationType type) {
    std::unique_ptr<FPath> outline = BuildStationPath(type, Constants::STATION_SIZE, false);
    if (!outline) {
        return nullptr;
    }
    // Two bands along the same outline, one outward and one inward, make a highlight twice
    // STATION_HIGHLIGHT_SIZE wide. They are merged while still unbuilt. If only one of them
    // exists, that one is returned alone.
    std::shared_ptr<FGeo> geo = Stroked(*outline, Constants::STATION_HIGHLIGHT_SIZE, FStrokePosition::OUTER);
    std::shared_ptr<FGeo> inner = Stroked(*outline, Constants::STATION_HIGHLIGHT_SIZE, FStrokePosition::INNER);
    if (geo && inner) {
        geo->AddGeo(*inner);
    }
    return Built(geo ? geo : inner);
}

namespace {

std::shared_ptr<FGeo> FilledStation(StationType type, float size, bool isPeep, bool fringe) {
    std::unique_ptr<FPath> outline = GeoFactory::BuildStationPath(type, size, isPeep);
    if (!outline) {
        return nullptr;
    }
    return Built(outline->Fill(GeoFactory::GetFillTypeForStationType(type), std::nullopt, fringe));
}

} // namespace

const GeoFactory::StationGeo* GeoFactory::GetStationGeo(StationType type) {
    return FindOrBuildStationGeo(type);
}

GeoFactory::StationGeo* GeoFactory::FindOrBuildStationGeo(StationType type) {
    // Entries are held by unique_ptr, so the pointers handed out stay valid when the vector grows.
    // The search is linear over the types requested so far.
    for (const auto& entry : stationGeos) {
        if (entry->Type == type) {
            return entry.get();
        }
    }
    // Checked before an entry is made, so a type without an outline is never stored and each
    // request for one asserts and returns null again.
    if (StationTypes::GetIndexForStationType(type) == StationTypeIndex::NONE) {
        Veldra::Debug::Assert(false, "GeoFactory: station type {0} has no outline.", static_cast<int>(type));
        return nullptr;
    }
    auto entry = std::make_unique<StationGeo>();
    entry->Type = type;
    entry->HighlightGeo = BuildStationHighlightGeo(type);
    entry->PreviewGeo = FilledStation(type, Constants::STATION_SIZE, false, true);
    entry->PeepGeo = FilledStation(type, Constants::PEEP_SIZE, true, true);
    stationGeos.push_back(std::move(entry));
    return stationGeos.back().get();
}

std::shared_ptr<FGeo> GeoFactory::GetPeepGeo(StationType type) {
    const StationGeo* entry = GetStationGeo(type);
    return entry ? entry->PeepGeo : nullptr;
}

std::shared_ptr<FGeo> GeoFactory::GetStationPreviewGeo(StationType type) {
    const StationGeo* entry = GetStationGeo(type);
    return entry ? entry->PreviewGeo : nullptr;
}

const GeoFactory::StationThemeGeo* GeoFactory::StationGeo::GetThemeGeo(const Theme& theme) const {
    // The outline width is part of the key along with the name. If a theme's width changes, its
    // next request adds a new entry, and the old one stays so that pointers to it remain valid.
    // The exact float comparison works because the stored width is an unmodified copy of the
    // theme's.
    const float width = theme.StationColor().OutlineWidth();
    for (const auto& entry : themes) {
        if (entry->ThemeName == theme.Name() && entry->ThemeOutlineWidth == width) {
            return entry.get();
        }
    }
    return nullptr;
}

const GeoFactory::StationThemeGeo& GeoFactory::StationGeo::AddThemeGeo(StationThemeGeo geo) {
    themes.push_back(std::make_unique<StationThemeGeo>(std::move(geo)));
    return *themes.back();
}

GeoFactory::StationThemeGeo GeoFactory::BuildStationThemeGeo(StationType type, float themeOutlineWidth) {
    StationThemeGeo result;
    result.ThemeOutlineWidth = themeOutlineWidth;
    // The thin-armed shapes take a narrower band so that their arms keep some fill.
    const float width =
        (type == StationType::STAR || type == StationType::CROSS) ? themeOutlineWidth * 0.8181818f : themeOutlineWidth;
    std::unique_ptr<FPath> outline = BuildStationPath(type, Constants::STATION_SIZE, false);
    // The fill is made slightly smaller than the outline but still reaches under the band. For a
    // circle and a width of 4, the size drops by 2 and the radius by 1.1, while the band reaches 4
    // inward, so 2.9 of the fill is covered. Its edge is therefore hidden, and it is filled
    // without a fringe below.
    std::unique_ptr<FPath> inner = BuildStationPath(type, Constants::STATION_SIZE - 0.5f * themeOutlineWidth, false);
    if (!outline || !inner) {
        return result;
    }
    result.OutlineGeo = Built(Stroked(*outline, width, FStrokePosition::INNER));
    result.InternalGeo = Built(inner->Fill(GetFillTypeForStationType(type), std::nullopt, false));
    if (result.OutlineGeo && result.InternalGeo) {
        // The fill goes first, so InternalVertexCount counts its vertices and the band's come
        // after them. Swapping the arguments would make the count describe the band.
        CombinedGeo combined = CombineGeo(*result.InternalGeo, *result.OutlineGeo);
        result.StationGeo = combined.Geo;
        result.InternalVertexCount = combined.FirstVertexCount;
    }
    return result;
}

const GeoFactory::StationThemeGeo* GeoFactory::GetStationThemeGeo(const Theme& theme, StationType type) {
    StationGeo* entry = FindOrBuildStationGeo(type);
    if (entry == nullptr) {
        return nullptr;
    }
    if (const StationThemeGeo* found = entry->GetThemeGeo(theme)) {
        return found;
    }
    StationThemeGeo geo = BuildStationThemeGeo(type, theme.StationColor().OutlineWidth());
    // BuildStationThemeGeo knows only the width, so the name must be set here before storing.
    // Without it GetThemeGeo would not find the entry under this theme, and each request would add
    // another.
    geo.ThemeName = theme.Name();
    return &entry->AddThemeGeo(std::move(geo));
}

// --- Passenger pictograms -------------------------------------------------------------------------------------

const std::shared_ptr<FGeo>& GeoFactory::PassengerGeo() {
    if (!passengerGeo) {
        FPath body = LoopOf(PassengerOutlines::Body);
        FPath head = LoopOf(PassengerOutlines::Head);
        // The body and the head need different fills, so they are made separately, merged while
        // unbuilt and built together. A missing head leaves the body alone; a missing body leaves
        // the result null.
        passengerGeo = body.Fill(FFillType::Concave, std::nullopt, true);
        std::shared_ptr<FGeo> headGeo = head.Fill(FFillType::TriangleFanMidpoint, std::nullopt, true);
        if (passengerGeo && headGeo) {
            passengerGeo->AddGeo(*headGeo);
        }
        passengerGeo = Built(passengerGeo);
    }
    return passengerGeo;
}

const std::array<std::shared_ptr<FGeo>, 3>& GeoFactory::PassengerLevelGeo() {
    // The first slot stands for the whole set: the three shapes are built together, and the other
    // two are not tested.
    if (!passengerLevelGeo[0]) {
        passengerLevelGeo[0] =
            Built(LoopOf(PassengerOutlines::LevelDisc).Fill(FFillType::TriangleFan, std::nullopt, true));
        passengerLevelGeo[1] =
            Built(LoopOf(PassengerOutlines::LevelTriangle).Fill(FFillType::Concave, std::nullopt, true));
        passengerLevelGeo[2] =
            Built(LoopOf(PassengerOutlines::LevelThird).Fill(FFillType::TriangleFan, std::nullopt, true));
    }
    return passengerLevelGeo;
}

const std::shared_ptr<FGeo>& GeoFactory::StationChangeGeo() {
    if (!stationChangeGeo) {
        stationChangeGeo =
            Built(LoopOf(PassengerOutlines::StationChangeStar).Fill(FFillType::Concave, std::nullopt, true));
    }
    return stationChangeGeo;
}

// --- Railcars -------------------------------------------------------------------------------------------------

float GeoFactory::RailcarLength(int capacity) {
    // Counts seats in pairs, rounded up, at 13 per pair, then moves the length halfway towards 52.
    // Capacities 5 and 6 both give 39 and then 45.5; 8 gives exactly 52; 10 gives 65 and then
    // 58.5.
    const float x = static_cast<float>((capacity + 1) / 2) * 13.0f;
    return x + (52.0f - x) / 2.0f;
}

const GeoFactory::RailcarGeo& GeoFactory::GetRailcarGeo(AssetType railcarType, int capacity, bool isDirectional) {
    // A directional car matches on capacity alone, because BuildRailcarGeo draws the same pointed
    // box for it whatever the type. The stored Type is then just that of the first request.
    // Entries are held by pointer, so returned references survive later additions.
    for (const auto& entry : railcarGeos) {
        if (isDirectional ? (entry->IsDirectional && entry->Capacity == capacity)
                          : (!entry->IsDirectional && entry->Type == railcarType && entry->Capacity == capacity)) {
            return *entry;
        }
    }
    auto entry = std::make_unique<RailcarGeo>();
    entry->Type = railcarType;
    entry->Capacity = capacity;
    entry->IsDirectional = isDirectional;
    entry->Geo = BuildRailcarGeo(railcarType, Constants::DEFAULT_RAILCAR_WIDTH, RailcarLength(capacity), isDirectional);
    railcarGeos.push_back(std::move(entry));
    return *railcarGeos.back();
}

std::shared_ptr<FGeo> GeoFactory::BuildRailcarGeo(AssetType railcarType, float width, float length,
                                                  bool isDirectional) {
    auto geo = std::make_shared<FGeo>(FFacetType::Triangle, true, AllVertexChannels);
    const float hw = width / 2.0f;
    const float hl = length / 2.0f;
    auto triangle = [&geo](Vector2 a, Vector2 b, Vector2 c) {
        geo->AddVertex(a, true);
        geo->AddVertex(b, true);
        geo->AddVertex(c, true);
    };
    FPath outline(true);
    const bool isBox = isDirectional || railcarType == AssetType::Locomotive || railcarType == AssetType::Tram ||
                       railcarType == AssetType::Carriage;
    if (isBox) {
        triangle({-hw, -hl}, {-hw, hl}, {hw, hl});
        triangle({-hw, -hl}, {hw, hl}, {hw, -hl});
        outline.AddPoint({-hw, -hl});
        outline.AddPoint({-hw, hl});
        if (isDirectional) {
            // The tip stands 0.4 widths ahead of the front edge: with width 10 and length 40 it is
            // at y = 24. It joins the outline between the two front corners, as the points have to
            // follow the edge for the fringe.
            const Vector2 tip(0.0f, hl + 0.4f * width);
            triangle({-hw, hl}, tip, {hw, hl});
            outline.AddPoint(tip);
        }
        outline.AddPoint({hw, hl});
        outline.AddPoint({hw, -hl});
    } else if (railcarType == AssetType::Shinkansen) {
        // These three triangles fill the rectangle behind the origin, from -hl to 0. The nose
        // ahead of it is a fan from the origin over the curve's points, which starts and ends at
        // the sides of that rectangle.
        triangle({hw, -hl}, {-hw, -hl}, {0.0f, 0.0f});
        triangle({0.0f, 0.0f}, {hw, 0.0f}, {hw, -hl});
        triangle({0.0f, 0.0f}, {-hw, -hl}, {-hw, 0.0f});
        Spline nose(Spline::Type::Casteljau, false);
        for (Vector2 p : {Vector2(-hw, 0.0f), Vector2(-hw, 0.8f * length), Vector2(-0.4f * width, length),
                          Vector2(0.0f, 1.1f * length), Vector2(0.4f * width, length), Vector2(hw, 0.8f * length),
                          Vector2(hw, 0.0f)}) {
            nose.AddControlPoint(p);
        }
        const std::vector<Vector2> q = nose.GetPoints(20);
        for (std::size_t i = 0; i + 1 < q.size(); ++i) {
            triangle({0.0f, 0.0f}, q[i], q[i + 1]);
        }
        // The rear corners come first and the curve then runs from the left side over the nose to
        // the right, so the loop is continuous and has no edge through the middle.
        outline.AddPoint({hw, -hl});
        outline.AddPoint({-hw, -hl});
        outline.AddPoints(q);
    }
    // A type with neither shape leaves the outline empty and skips the fringe. The caller then
    // gets geometry without triangles, not null.
    if (outline.count() > 0) {
        geo->AddAlphaFringe(outline, false);
    }
    geo->Build();
    return geo;
}

// --- Timers ---------------------------------------------------------------------------------------------------

GeoFactory::TimerPath GeoFactory::GetTimerPathGeo(float percentage) const {
    TimerPath result;
    // A timer runs from empty to full: anything outside (or no number) would give a negative or wrapped arc.
    const float fraction = percentage >= 0.0f ? std::min(percentage, 1.0f) : 0.0f;
    const int n = unitCirclePath->count();
    const float scaled = static_cast<float>(n) * fraction;
    const int k = static_cast<int>(std::floor(scaled));
    const float f = scaled - static_cast<float>(k);
    // The arc ends between two points of the circle, so one more segment is needed. With 100
    // points and 0.255, scaled is 25.5: the count is 26 and the last point is halfway between
    // points 25 and 26. Normalizing puts it back on the circle, as the midpoint of a chord lies
    // inside it.
    if (f > 0.0f) {
        result.circlePathPointCount = k + 1;
        result.lastPoint = (ArcPoint(k) * (1.0f - f) + ArcPoint(k + 1) * f).Normalized();
    } else {
        result.circlePathPointCount = k;
        result.lastPoint = ArcPoint(k);
    }
    // Points forward along the last segment, from the point before the end to the end itself, and
    // gives the fringe at the end edge its direction. For an empty timer the count is 0, and the
    // wrapped index -1 supplies the point just before the top.
    result.tangent = (result.lastPoint - ArcPoint(result.circlePathPointCount - 1)).Normalized();
    return result;
}

std::shared_ptr<FGeo> GeoFactory::BuildTimerRingGeo(float radius, float width, float percentage) const {
    const TimerPath arc = GetTimerPathGeo(percentage);
    const int count = arc.circlePathPointCount;
    const float r = radius - width;
    auto geo = std::make_shared<FGeo>(FFacetType::Triangle, true, AllVertexChannels);
    // Each step adds three vertices: the inner edge, the outer edge, and the outer edge again with
    // an outward direction and zero alpha for the soft rim. The faces below count on this order
    // and on three vertices per step, including the last point at i = count.
    for (int i = 0; i <= count; ++i) {
        const Vector2 p = i < count ? ArcPoint(i) : arc.lastPoint;
        geo->AddVertex(p * r, false);
        geo->AddVertex(p * radius, false);
        geo->AddVertex(p * radius, p, 0, false);
    }
    for (int i = 0; i < count; ++i) {
        const int v = 3 * i;
        geo->AddFace(v, v + 1, v + 3);
        geo->AddFace(v + 1, v + 4, v + 3);
        geo->AddFace(v + 1, v + 2, v + 4);
        geo->AddFace(v + 2, v + 5, v + 4);
    }
    // c is the first vertex of the last step. The two start edge vertices become c + 3 and c + 4,
    // and the two end edge ones c + 5 and c + 6. With a count of 2, c is 6, the ring uses 0 .. 8,
    // and the edges take 9, 10 and 11, 12. Inserting a vertex anywhere above breaks these numbers.
    const int c = 3 * count;
    geo->AddVertex(ArcPoint(0) * r, Vector2(-1.0f, 0.0f), 0, false);
    geo->AddVertex(ArcPoint(0) * radius, Vector2(-1.0f, 0.0f), 0, false);
    geo->AddFace(c + 3, c + 4, 0);
    geo->AddFace(c + 4, 1, 0);
    geo->AddFace(c + 4, 2, 1);
    geo->AddVertex(arc.lastPoint * r, arc.tangent, 0, false);
    geo->AddVertex(arc.lastPoint * radius, arc.tangent, 0, false);
    geo->AddFace(c, c + 1, c + 5);
    geo->AddFace(c + 1, c + 6, c + 5);
    geo->AddFace(c + 1, c + 2, c + 6);
    geo->Build();
    return geo;
}

std::shared_ptr<FGeo> GeoFactory::BuildTimerFringeGeo(float radius, float width, int externalAlpha, int internalAlpha,
                                                      float percentage) const {
    const TimerPath arc = GetTimerPathGeo(percentage);
    const int count = arc.circlePathPointCount;
    const float r = radius - width;
    auto geo = std::make_shared<FGeo>(FFacetType::Triangle, true, AllVertexChannels);
    for (int i = 0; i <= count; ++i) {
        const Vector2 p = i < count ? ArcPoint(i) : arc.lastPoint;
        // Only two vertices per step here, with the given alphas at the inner and outer edge, so
        // the band fades from one to the other. It has no soft rim on the outside, unlike the
        // ring.
        geo->AddVertex(p * r, Vector2(), internalAlpha, false);
        geo->AddVertex(p * radius, Vector2(), externalAlpha, false);
    }
    for (int i = 0; i < count; ++i) {
        geo->AddFace(2 * i, 2 * i + 1, 2 * i + 2);
        geo->AddFace(2 * i + 1, 2 * i + 3, 2 * i + 2);
    }
    // The same scheme as in the ring with two vertices per step: the start edge takes c + 2 and c
    // + 3, the end edge c + 4 and c + 5.
    const int c = 2 * count;
    geo->AddVertex(ArcPoint(0) * r, Vector2(-1.0f, 0.0f), 0, false);
    geo->AddVertex(ArcPoint(0) * radius, Vector2(-1.0f, 0.0f), 0, false);
    geo->AddFace(c + 2, c + 3, 0);
    geo->AddFace(c + 3, 1, 0);
    geo->AddVertex(arc.lastPoint * r, arc.tangent, 0, false);
    geo->AddVertex(arc.lastPoint * radius, arc.tangent, 0, false);
    geo->AddFace(c, c + 1, c + 4);
    geo->AddFace(c + 1, c + 5, c + 4);
    geo->Build();
    return geo;
}

std::shared_ptr<FGeo> GeoFactory::BuildTimerCentreGeo(bool generateFullAlphaFringe, float percentage) {
    if (percentage >= 1.0f) {
        // A full pie has no straight edges to soften. This returns the cached unit circle itself,
        // whichever fringe was asked for, so callers must not modify the result.
        return UnitCircle();
    }
    const TimerPath arc = GetTimerPathGeo(percentage);
    const int count = arc.circlePathPointCount;
    auto geo = std::make_shared<FGeo>(FFacetType::Triangle, true, AllVertexChannels);
    geo->AddVertex(Vector2::Zero(), false);
    for (int i = 0; i < count; ++i) {
        geo->AddVertex(ArcPoint(i), false);
    }
    geo->AddVertex(arc.lastPoint, false);
    for (int i = 0; i < count; ++i) {
        geo->AddFace(0, i + 1, i + 2);
    }
    if (generateFullAlphaFringe) {
        // The rim vertices follow the centre (0), the arc (1 .. count) and the last point (count +
        // 1). With a count of 3, the start corner is 5, the outward points are 6 .. 8, and the
        // last point appears again as 9 facing outward and 10 facing along the arc. The two single
        // faces after the loop close the corners at both ends.
        geo->AddVertex(ArcPoint(0), Vector2(-1.0f, 0.0f), 0, false);
        for (int i = 0; i < count; ++i) {
            geo->AddVertex(ArcPoint(i), ArcPoint(i), 0, false);
        }
        geo->AddVertex(arc.lastPoint, arc.lastPoint, 0, false);
        geo->AddVertex(arc.lastPoint, arc.tangent, 0, false);
        for (int i = 0; i < count; ++i) {
            geo->AddFace(i + 1, count + i + 3, i + 2);
            geo->AddFace(count + i + 3, count + i + 4, i + 2);
        }
        geo->AddFace(count + 2, count + 3, 1);
        geo->AddFace(count + 1, 2 * count + 3, 2 * count + 4);
    }
    // The two straight edges, from the end of the arc through the centre to its start, get their
    // own fringe. It is added last because the indices above are worked out by hand from the
    // vertex order.
    const std::array<Vector2, 3> edges = {arc.lastPoint, Vector2::Zero(), ArcPoint(0)};
    geo->AddAlphaFringe(edges.data(), static_cast<int>(edges.size()), false, false);
    geo->Build();
    return geo;
}

int GeoFactory::TimerSteps() const {
    return std::max(4, 2 * Constants::CIRCLE_RESOLUTION);
}

int GeoFactory::TimerStep(float completion) const {
    // Written as a negated comparison so that a value that is not a number also gives step 0.
    if (!(completion > 0.0f)) {
        return 0;
    }
    const int steps = TimerSteps();
    // Rounds up, so a timer that has barely begun already shows step 1. The small subtraction
    // keeps rounding errors from adding a step: with 100 steps, 0.25 may come out just above 25
    // and still gives 25, while 0.251 gives 26.
    return std::clamp(static_cast<int>(std::ceil(completion * static_cast<float>(steps) - 1e-4f)), 1, steps);
}

namespace {

// The cache of one kind of timer step: rebuilt whole when the circle resolution changed the number of steps.
template <typename Build>
const std::shared_ptr<FGeo>& CachedTimerStep(std::vector<std::shared_ptr<FGeo>>& cache, int steps, int step,
                                             Build build) {
    // Both step 0 and step steps are valid, hence one slot more than there are steps. Only a
    // changed count empties the cache, and that also replaces what earlier returned references
    // point to, so callers should copy the pointer if they keep it.
    if (cache.size() != static_cast<std::size_t>(steps + 1)) {
        cache.assign(static_cast<std::size_t>(steps + 1), nullptr);
    }
    const std::size_t at = static_cast<std::size_t>(std::clamp(step, 0, steps));
    if (!cache[at]) {
        cache[at] = build(static_cast<float>(at) / static_cast<float>(steps));
    }
    return cache[at];
}

} // namespace

const std::shared_ptr<FGeo>& GeoFactory::TimerPieGeo(int step) {
    // The last step is built with a percentage of exactly 1, so its slot shares the unit circle.
    return CachedTimerStep(timerPies, TimerSteps(), step,
                           [this](float percentage) { return BuildTimerCentreGeo(true, percentage); });
}

const std::shared_ptr<FGeo>& GeoFactory::TimerRingGeo(int step) {
    return CachedTimerStep(timerRings, TimerSteps(), step, [this](float percentage) {
        return BuildTimerRingGeo(1.0f, TimerRingWidth, percentage);
    });
}

// --- Sprites --------------------------------------------------------------------------------------------------

std::unique_ptr<FGeoSprite> GeoFactory::GetTimerRing(float radius, float width, float percentage, int partitionId,
                                                     int layer, FShader* shader) {
    // The ring is built anew at its real radius on each call, without the step cache, so any
    // percentage, radius and width can be asked for.
    return std::make_unique<FGeoSprite>(BuildTimerRingGeo(radius, width, percentage), partitionId, layer, shader);
}

std::unique_ptr<FGeoSprite> GeoFactory::GetTimerFringe(float radius, float width, int externalAlpha, int internalAlpha,
                                                       float percentage, int partitionId, int layer) {
    return std::make_unique<FGeoSprite>(BuildTimerFringeGeo(radius, width, externalAlpha, internalAlpha, percentage),
                                        partitionId, layer);
}

std::unique_ptr<FGeoSprite> GeoFactory::GetTimerCentre(float radius, bool generateFullAlphaFringe, float percentage,
                                                       int partitionId, int layer) {
    auto sprite =
        std::make_unique<FGeoSprite>(BuildTimerCentreGeo(generateFullAlphaFringe, percentage), partitionId, layer);
    // The pie is built with radius 1 and sized through the sprite. The geometry may be the shared
    // unit circle, so the radius must not be worked into its vertices.
    sprite->SetScale(radius);
    return sprite;
}

std::unique_ptr<FGeoSprite> GeoFactory::GetLoadingIndicator(float radius, float percentage, int partitionId,
                                                            int layer) {
    return std::make_unique<FGeoSprite>(BuildLoadingIndicatorGeo(radius, percentage), partitionId, layer);
}

std::unique_ptr<FGeoSprite> GeoFactory::GetProgressIndicator(float radius, float percentage, int partitionId,
                                                             int layer) {
    // Halving keeps the indicator in its filling half: 0.5 shows half a pie, and 1 becomes exactly
    // 0.5, the full circle.
    return GetLoadingIndicator(radius, percentage * 0.5f, partitionId, layer);
}
