/*
 * Turns the JSON source of a city into a filled CityDefinition, and that into the bytes of a city
 * file. The small readers at the top fetch one typed value each and raise ContentError through
 * Fail when it is absent or of the wrong kind; the larger Read functions use them to fill one
 * shared definition, section by section. The sections depend on each other: the line count is
 * checked against the theme, and the preview uses the line count and the obstacles, so it is read
 * last. Geometry is built along the way, and Compile writes the result only after a complete Read.
 */
#include "content/CitySource.h"

#include "base/BinaryWriter.h"
#include "content/ContentError.h"
#include "content/ThemeDatabase.h"
#include "framework/FBrush.h"
#include "framework/FGeo.h"
#include "framework/FPath.h"
#include "framework/FSolidBrush.h"

#include <cmath>

namespace {

// Radius of a preview station and widths of its outline and of preview lines, in city units.
constexpr float PreviewStationRadius = 14.0f;
constexpr float PreviewStationOutline = 4.0f;
constexpr float PreviewLineWidth = 10.0f;

// Being noreturn is what lets the readers below dereference an optional straight after their
// check: on the failing branch control does not come back.
[[noreturn]] void Fail(std::string_view what) {
    throw ContentError("CitySource: " + std::string(what));
}

// Checks presence only; the kind of the value is left to the typed readers built on top, so a
// missing key and a wrong kind give different messages.
JSON::Value Required(const JSON::Dictionary& d, std::string_view key) {
    if (!d.ContainsKey(key)) {
        Fail("missing \"" + std::string(key) + "\"");
    }
    return d.Item(key);
}

std::string RequiredString(const JSON::Dictionary& d, std::string_view key) {
    std::optional<std::string> value = JSON::ToString(Required(d, key));
    if (!value) {
        Fail("\"" + std::string(key) + "\" is not a text");
    }
    return *value;
}

// An absent key and an explicit null both mean "no value". Anything else goes through
// RequiredString, so a value that cannot be read as a text raises instead of counting as absent.
std::optional<std::string> OptionalString(const JSON::Dictionary& d, std::string_view key) {
    if (!d.ContainsKey(key) || d.Item(key).IsNull()) {
        return std::nullopt;
    }
    return RequiredString(d, key);
}

// Takes both numeric kinds, so a whole number may be written without a fraction. The kind is
// tested before the conversion, so a mistyped value raises and does not end up as the 0.0f passed
// to ToFloat.
float Number(const JSON::Dictionary& d, std::string_view key) {
    JSON::Value value = Required(d, key);
    if (value.GetKind() != JSON::Kind::Integer && value.GetKind() != JSON::Kind::Float) {
        Fail("\"" + std::string(key) + "\" is not a number");
    }
    return JSON::ToFloat(value, 0.0f);
}

// Stricter than Number: a value of Float kind is refused even when it is whole, so nothing is
// rounded without notice.
int Integer(const JSON::Dictionary& d, std::string_view key) {
    JSON::Value value = Required(d, key);
    if (value.GetKind() != JSON::Kind::Integer) {
        Fail("\"" + std::string(key) + "\" is not an integer");
    }
    return JSON::ToInt(value, 0);
}

// The fallback covers an absent key only. A key that is present with another kind, such as a
// number or a text, raises.
bool Boolean(const JSON::Dictionary& d, std::string_view key, bool fallback) {
    if (!d.ContainsKey(key)) {
        return fallback;
    }
    if (d.Item(key).GetKind() != JSON::Kind::Bool) {
        Fail("\"" + std::string(key) + "\" is not a boolean");
    }
    return d.GetBool(key);
}

JSON::Dictionary Object(const JSON::Dictionary& d, std::string_view key) {
    std::optional<JSON::Dictionary> value = JSON::ToDictionary(Required(d, key));
    if (!value) {
        Fail("\"" + std::string(key) + "\" is not an object");
    }
    return *value;
}

JSON::Array List(const JSON::Dictionary& d, std::string_view key) {
    std::optional<JSON::Array> value = JSON::ToArray(Required(d, key));
    if (!value) {
        Fail("\"" + std::string(key) + "\" is not an array");
    }
    return *value;
}

// The index in the message counts from 0, so "station 3" is the fourth element of its list.
JSON::Dictionary ObjectAt(const JSON::Array& a, int index, std::string_view what) {
    std::optional<JSON::Dictionary> value = a.GetDictionary(index);
    if (!value) {
        Fail(std::string(what) + " " + std::to_string(index) + " is not an object");
    }
    return *value;
}

// Wants exactly two numbers: [10, 20.5] gives x 10 and y 20.5, while [10], [10, 20, 30] and [10,
// "20"] all raise the same message. Both kinds are checked before GetFloat is used, so a wrong
// element cannot pass as a converted number.
Vector2 Point(const JSON::Value& value, std::string_view what) {
    std::optional<JSON::Array> a = JSON::ToArray(value);
    if (!a || a->Count() != 2) {
        Fail(std::string(what) + " is not an [x, y] array");
    }
    for (int i = 0; i < 2; ++i) {
        JSON::Kind kind = a->Item(i).GetKind();
        if (kind != JSON::Kind::Integer && kind != JSON::Kind::Float) {
            Fail(std::string(what) + " is not an [x, y] array");
        }
    }
    return {a->GetFloat(0), a->GetFloat(1)};
}

// The second pair is an extent and not the opposite corner. The name of the object is put before
// each member, so an error reads like "startArea.size is not an [x, y] array".
Rect RectOf(const JSON::Dictionary& d, std::string_view what) {
    Vector2 position = Point(Required(d, "position"), std::string(what) + ".position");
    Vector2 size = Point(Required(d, "size"), std::string(what) + ".size");
    return {position.x, position.y, size.x, size.y};
}

// Here `what` is the noun that opens the message, as in: crossing style "abc" is not known.
template <typename E> E EnumOf(const std::string& text, std::string_view what) {
    std::optional<E> value = EnumParse<E>(text);
    if (!value) {
        Fail(std::string(what) + " \"" + text + "\" is not known");
    }
    return *value;
}

// A value that is no text and a name that does not parse both end as NONE, so one test refuses
// them both. Several callers drop the result and call this only for the check.
StationType ShapeOf(const JSON::Value& value, std::string_view what) {
    std::optional<std::string> text = JSON::ToString(value);
    StationType type = text ? StationTypes::Parse(*text) : StationType::NONE;
    if (type == StationType::NONE) {
        Fail(std::string(what) + " is not a station shape");
    }
    return type;
}

// The text must also parse as a StringId; the message quotes both the key and the offending text,
// so the entry can be found in the source.
StringId KeyOf(const JSON::Dictionary& d, std::string_view key) {
    std::string name = RequiredString(d, key);
    std::optional<StringId> id = ParseStringId(name);
    if (!id) {
        Fail("\"" + std::string(key) + "\": " + name + " is not a text key");
    }
    return *id;
}

// A merged, built copy of several built geometries; null for none.
std::shared_ptr<FGeo> Merge(const std::vector<std::shared_ptr<FGeo>>& parts) {
    std::shared_ptr<FGeo> merged;
    for (const auto& part : parts) {
        if (!part) {
            continue;
        }
        // Parts can come straight from an obstacle and not through Built, so each one is built
        // here before it is copied or appended.
        part->Build();
        if (!merged) {
            // The first part that is not null starts a new object, so the AddGeo calls that follow
            // extend this one and leave the caller's part alone.
            merged = std::make_shared<FGeo>(*part, Vector2(), 1.0f, Color32(), 0.0f);
        } else {
            merged->AddGeo(*part);
        }
    }
    if (merged) {
        // Needed again after the last AddGeo, so that the appended parts are included in what the
        // caller receives as built.
        merged->Build();
    }
    return merged;
}

// Lets null through, so it can wrap a Fill or Stroke call directly. Callers that need a shape test
// the result themselves; the preview's station circles leave a null to Merge, which skips it.
std::shared_ptr<FGeo> Built(std::shared_ptr<FGeo> geo) {
    if (geo) {
        geo->Build();
    }
    return geo;
}

// Must run after the line count and the obstacles are set on the city, since it checks colour
// indices against the first and draws the map from the second. Stations come before lines because
// lines refer to them by position in the list.
void ReadPreview(CityDefinition& city, const JSON::Dictionary& preview) {
    city.SetPreviewWindow(RectOf(Object(preview, "window"), "preview.window"));
    std::vector<Vector2> stationPoints;
    std::vector<std::shared_ptr<FGeo>> fills;
    std::vector<std::shared_ptr<FGeo>> outlines;
    FSolidBrush outlineBrush(PreviewStationOutline, -1.0f, -1.0f);
    JSON::Array stations = List(preview, "stations");
    for (int i = 0; i < stations.Count(); ++i) {
        JSON::Dictionary station = ObjectAt(stations, i, "preview station");
        // Only validates: the type does not affect the drawing, as each preview station becomes
        // the same circle.
        ShapeOf(Required(station, "type"), "preview station type");
        Vector2 at = Point(Required(station, "position"), "preview station position");
        // One entry per station in source order, so an index in a line's "stations" is an index
        // into this vector.
        stationPoints.push_back(at);
        FPath circle(true);
        circle.AddCircle(at, PreviewStationRadius, 1.0f);
        fills.push_back(Built(circle.Fill(FFillType::Concave, std::nullopt, true)));
        // The stroke is centred on the circle, so with radius 14 and width 4 the outline covers 12
        // to 16 and overlaps the rim of the fill by 2.
        outlines.push_back(Built(circle.Stroke(outlineBrush, FStrokePosition::CENTER, true, 0.0f, std::nullopt, true)));
    }
    // All stations go into a single geometry for the fills and one for the outlines. Without
    // stations both are set to null.
    city.SetPreviewStationFillGeo(Merge(fills));
    city.SetPreviewStationOutlineGeo(Merge(outlines));
    FSolidBrush lineBrush(PreviewLineWidth, -1.0f, -1.0f);
    JSON::Array lines = List(preview, "lines");
    for (int i = 0; i < lines.Count(); ++i) {
        JSON::Dictionary line = ObjectAt(lines, i, "preview line");
        int colorIndex = Integer(line, "colorIndex");
        // Indices count from 0: a city with 5 lines accepts 0 to 4.
        if (colorIndex < 0 || colorIndex >= city.LineCount()) {
            Fail("preview line colour index outside the city's lines");
        }
        JSON::Array stops = List(line, "stations");
        FPath path(false);
        for (int k = 0; k < stops.Count(); ++k) {
            // The -1 handed to GetInt lies outside the valid range, so a stop that yields it is
            // refused by the same test as a bad index. With 3 stations, 0 to 2 are valid.
            int index = stops.GetInt(k, -1);
            if (index < 0 || index >= static_cast<int>(stationPoints.size())) {
                Fail("preview line names a station it does not have");
            }
            path.AddPoint(stationPoints[static_cast<std::size_t>(index)]);
        }
        // Tested after the loop so that an empty list and a single stop are both refused before
        // stroking.
        if (path.Count() < 2) {
            Fail("a preview line needs two stations");
        }
        std::shared_ptr<FGeo> geo =
            Built(path.Stroke(lineBrush, FStrokePosition::CENTER, true, 0.0f, std::nullopt, true));
        if (!geo) {
            Fail("a preview line has no geometry");
        }
        // Lines are not merged as the stations are, because each keeps its own colour index.
        city.AddPreviewLine(colorIndex, std::move(geo));
    }
    // The map part of the preview: the drawn water, islands apart, outside transitions.
    std::vector<std::shared_ptr<FGeo>> bodies, islands, edges;
    for (const auto& obstacle : city.Obstacles()) {
        if (!obstacle->IsVisual() || obstacle->IsTransitional()) {
            continue;
        }
        (obstacle->IsInverted() ? islands : bodies).push_back(obstacle->BodyGeo());
        // Bodies and islands have separate fills, but their edges share one list and end up in one
        // geometry.
        edges.push_back(obstacle->EdgeGeo());
    }
    // A group with no obstacles gives null here, so a city without drawn water has no preview map
    // shapes at all.
    city.SetPreviewObstacleBodyGeo(Merge(bodies));
    city.SetPreviewIslandBodyGeo(Merge(islands));
    city.SetPreviewObstacleEdgeGeo(Merge(edges));
}

} // namespace

namespace {

// The id, the cache id, the texts, the leaderboard, the locale and the theme, which must be in the database.
void ReadIdentityAndTheme(CityDefinition& c, const JSON::Dictionary& source) {
    c.SetIsUgc(false);
    c.SetId(RequiredString(source, "id"));
    c.SetCacheId(RequiredString(source, "cacheId"));
    // This, the leaderboard name and the locale may be absent or null; the other members read here
    // are required.
    c.SetBaseCityId(OptionalString(source, "baseCityId"));
    c.SetNameId(KeyOf(source, "nameId"));
    c.SetCountryId(KeyOf(source, "countryId"));
    c.SetDescriptionId(KeyOf(source, "descriptionId"));
    c.SetLeaderboardName(OptionalString(source, "leaderboardName"));
    c.SetLocaleId(OptionalString(source, "localeId"));
    c.SetThemeId(RequiredString(source, "theme"));
    c.SetTheme(ThemeDatabase::Instance().Item(c.ThemeId()));
    // Stops the read before a null theme can spread: ReadLinesAndCamera dereferences the theme
    // without a test of its own.
    if (!c.GetTheme()) {
        Fail("theme \"" + c.ThemeId() + "\" is not in the theme database");
    }
}

// The menu order, whether the city is disabled and the achievements each mode's unlock needs.
void ReadOrderAndAchievements(CityDefinition& c, const JSON::Dictionary& source) {
    c.SetOrder(Integer(source, "order"));
    c.SetIsDisabled(Boolean(source, "disabled", false));
    JSON::Dictionary required = Object(source, "requiredAchievements");
    // Each of the four modes must have its list, under the name EnumName gives. A mode that needs
    // no achievement has an empty list, since a missing one raises.
    for (GameMode mode : {GameMode::CLASSIC, GameMode::ZEN, GameMode::EXTREME, GameMode::SANDBOX}) {
        JSON::Array list = List(required, EnumName(mode));
        for (int i = 0; i < list.Count(); ++i) {
            std::optional<std::string> achievement = list.GetString(i);
            if (!achievement) {
                Fail("a required achievement is not a text");
            }
            c.RequiredAchievements(mode).push_back(*achievement);
        }
    }
}

// The line count (within the theme's line colours), the crossing style, the origin, the start area, the zoom and
// the fade.
void ReadLinesAndCamera(CityDefinition& c, const JSON::Dictionary& source) {
    c.SetLineCount(Integer(source, "lineCount"));
    // With a theme of 7 line colours, 1 to 7 pass while 0 and 8 raise. ReadPreview later relies on
    // this count to bound its colour indices.
    if (c.LineCount() < 1 || c.LineCount() > c.GetTheme()->LineCount()) {
        Fail("\"lineCount\" must lie between 1 and the theme's line colours");
    }
    c.SetCrossingStyle(EnumOf<::CrossingStyle>(RequiredString(source, "crossingStyle"), "crossing style"));
    c.SetOrigin(Point(Required(source, "origin"), "origin"));
    // The start area is the range of the view's origin: each axis -1..1 across the world's free margin.
    Rect startArea = RectOf(Object(source, "startArea"), "startArea");
    // The rectangle is given as position and size: position [-0.5, -0.25] with size [1, 0.5] spans
    // -0.5..0.5 and -0.25..0.25 and passes, while x 0.5 with width 1 reaches 1.5 and raises.
    if (startArea.xMin() < -1.0f || startArea.xMax() > 1.0f || startArea.yMin() < -1.0f || startArea.yMax() > 1.0f) {
        Fail("startArea must lie within -1..1 on both axes (the view's origin, not world units)");
    }
    c.SetStartArea(startArea);
    JSON::Dictionary zoom = Object(source, "zoom");
    c.SetStartZoom(Number(zoom, "start"));
    c.SetEndZoom(Number(zoom, "end"));
    c.SetEarlyZoomCoefficient(Number(zoom, "earlyZoom"));
    c.SetLateZoomCoefficient(Number(zoom, "lateZoom"));
    c.SetZoomDelay(Integer(zoom, "delay"));
    c.SetZoomDuration(Integer(zoom, "duration"));
    // Written as !(x > 0) so that a NaN zoom is refused too; x <= 0 would be false for it and let
    // it through. The delay may be 0, but the duration must be at least 1.
    if (!(c.StartZoom() > 0.0f) || !(c.EndZoom() > 0.0f) || c.ZoomDuration() < 1 || c.ZoomDelay() < 0) {
        Fail("zoom values out of range");
    }
    JSON::Dictionary fade = Object(source, "fade");
    c.SetFadeOffset(Number(fade, "offset"));
    c.SetFadeDuration(Number(fade, "duration"));
}

// The initial upgrades and the two groups of upgrades offered.
void ReadUpgrades(CityDefinition& c, const JSON::Dictionary& source) {
    JSON::Dictionary upgrades = Object(source, "upgrades");
    JSON::Array initial = List(upgrades, "initial");
    for (int i = 0; i < initial.Count(); ++i) {
        std::optional<std::string> name = initial.GetString(i);
        if (!name) {
            Fail("an initial upgrade is not a text");
        }
        // EnumOf raises on an unknown name, so the list holds only parsed AssetType values, in
        // source order and with repeats kept.
        c.InitialUpgrades().push_back(EnumOf<AssetType>(*name, "initial upgrade"));
    }
    JSON::Array unlocks = List(upgrades, "unlocks");
    // The count must match exactly because a group is known only by its position, which
    // CheckUpgradeGroups relies on. A group with nothing to offer is written as an empty array.
    if (unlocks.Count() != CityDefinition::UpgradeGroupCount) {
        Fail("\"upgrades\".\"unlocks\" must hold two groups");
    }
    for (int group = 0; group < CityDefinition::UpgradeGroupCount; ++group) {
        std::optional<JSON::Array> list = unlocks.GetArray(group);
        if (!list) {
            Fail("an unlock group is not an array");
        }
        for (int i = 0; i < list->Count(); ++i) {
            c.UnlockableUpgrades(group).push_back(UpgradeDefinition::FromJSON(ObjectAt(*list, i, "upgrade")));
        }
    }
}

// The weekly offer draws its locomotive row from group 0 and its other rows from group 1: a kind in the
// wrong group would be offered in the wrong row, and a city that unlocks anything needs a locomotive.
void CheckUpgradeGroups(const CityDefinition& c) {
    // Looks at finished groups, so it has to follow ReadUpgrades. An empty group passes its loop
    // untouched and is judged by the last test.
    for (const UpgradeDefinition& upgrade : c.UnlockableUpgrades(0)) {
        if (!IsLocomotiveKind(upgrade.Type())) {
            Fail("\"upgrades\".\"unlocks\" group 0 holds the locomotive kinds only (Locomotive, Shinkansen, "
                 "Tram), not " +
                 std::string(EnumName(upgrade.Type())));
        }
    }
    for (const UpgradeDefinition& upgrade : c.UnlockableUpgrades(1)) {
        if (IsLocomotiveKind(upgrade.Type())) {
            Fail("\"upgrades\".\"unlocks\" group 1 holds the upgrades other than locomotive kinds, not " +
                 std::string(EnumName(upgrade.Type())));
        }
    }
    // Both groups empty is allowed, and so is group 0 alone; only group 1 without group 0 is
    // refused.
    if (c.UnlockableUpgrades(0).empty() && !c.UnlockableUpgrades(1).empty()) {
        Fail("\"upgrades\".\"unlocks\" group 0 needs at least one locomotive kind when group 1 has upgrades");
    }
}

// The predefined stations and the named points.
void ReadStationsAndPoints(CityDefinition& c, const JSON::Dictionary& source) {
    JSON::Array stations = List(source, "stations");
    for (int i = 0; i < stations.Count(); ++i) {
        JSON::Dictionary station = ObjectAt(stations, i, "station");
        // Checked ahead of FromJSON, which receives the whole object, so that a bad shape raises
        // with this reader's own message.
        ShapeOf(Required(station, "type"), "station type");
        c.Stations().push_back(StationDefinition::FromJSON(station));
    }
    JSON::Dictionary points = Object(source, "points");
    for (const std::string& name : points.Keys()) {
        // The member's key becomes the point's name, and its value must be a pair of numbers like
        // the other positions.
        c.Points()[name] = Point(points.Item(name), "point " + name);
    }
}

// The train set, the station capacities and the spacing and spawn scales.
void ReadTrainsAndCapacities(CityDefinition& c, const JSON::Dictionary& source) {
    c.SetTrainDefinitionId(RequiredString(source, "trainDefinition"));
    c.SetStationCapacity(Integer(source, "stationCapacity"));
    c.SetInterchangeCapacity(Integer(source, "interchangeCapacity"));
    c.SetStationSeparationScale(Number(source, "stationSeparationScale"));
    c.SetIsEmbarkingQuick(Boolean(source, "quickEmbark", false));
    c.SetPassengerSpawnScale(Number(source, "passengerSpawnScale"));
    // The interchange capacity must be strictly larger: 6 and 10 pass, 6 and 6 raise. The scales
    // are tested as !(x > 0) so that NaN fails along with zero and negative values.
    if (c.StationCapacity() < 1 || c.InterchangeCapacity() <= c.StationCapacity() ||
        !(c.StationSeparationScale() > 0.0f) || !(c.PassengerSpawnScale() > 0.0f)) {
        Fail("capacities or scales out of range");
    }
}

// The transitions by id, each given once and of two points at least.
void ReadTransitions(CityDefinition& c, const JSON::Dictionary& source) {
    JSON::Array transitions = List(source, "transitions");
    // An empty list skips MakeTransitions, so the table is requested only when there is something
    // to put in it.
    if (transitions.Count() > 0) {
        auto& table = c.MakeTransitions();
        for (int i = 0; i < transitions.Count(); ++i) {
            JSON::Dictionary transition = ObjectAt(transitions, i, "transition");
            std::string transitionId = RequiredString(transition, "id");
            // The assignment at the end of the loop would quietly replace an earlier transition
            // with the same id, so a repeat is caught here, before its path is parsed.
            if (table.count(transitionId)) {
                Fail("transition \"" + transitionId + "\" is given twice");
            }
            std::unique_ptr<TransitionDefinition> path = TransitionDefinition::FromJSON(transition);
            if (path->Path()->Count() < 2) {
                Fail("transition \"" + transitionId + "\" needs two points");
            }
            table[transitionId] = std::move(path);
        }
    }
}

// The cooldown between station spawns, the spawn schedule and the special shapes.
void ReadStationSpawns(CityDefinition& c, const JSON::Dictionary& source) {
    JSON::Dictionary spawns = Object(source, "stationSpawns");
    c.SetStationSpawnCooldown(Integer(spawns, "cooldown"));
    JSON::Array schedule = List(spawns, "schedule");
    for (int i = 0; i < schedule.Count(); ++i) {
        JSON::Dictionary step = ObjectAt(schedule, i, "schedule step");
        JSON::Array types = List(step, "types");
        for (int k = 0; k < types.Count(); ++k) {
            // Each type is checked for its message only; the step is then parsed as a whole by
            // ScheduleDefinition::FromJSON.
            ShapeOf(types.Item(k), "schedule type");
        }
        c.StationSpawnSchedules().push_back(ScheduleDefinition::FromJSON(step));
    }
    JSON::Array special = List(spawns, "special");
    for (int i = 0; i < special.Count(); ++i) {
        StationType type = ShapeOf(special.Item(i), "special type");
        // ShapeOf has only shown that the shape is known. The flags must also include SPECIAL and
        // nothing of STANDARD, so a value carrying both is refused.
        if (!HasAnyFlag(type, StationType::SPECIAL) || HasAnyFlag(type, StationType::STANDARD)) {
            Fail("a special type is not a special shape");
        }
        c.SpecialStationSpawns().push_back(type);
    }
}

// The city areas, whose candidate grids share one budget.
void ReadCityAreas(CityDefinition& c, const JSON::Dictionary& source) {
    JSON::Array areas = List(source, "cityAreas");
    // Lives outside the loop and is passed to each area in turn; one created per area would start
    // afresh every time and no longer bound the city as a whole.
    CityAreaDefinition::GridBudget gridBudget;
    for (int i = 0; i < areas.Count(); ++i) {
        JSON::Dictionary areaJson = ObjectAt(areas, i, "city area");
        std::unique_ptr<CityAreaDefinition> area = CityAreaDefinition::FromJSON(areaJson, gridBudget);
        if (!area) {
            Fail("city area " + std::to_string(i) + " has no shape");
        }
        // A failing area ends the read and is not skipped, so the index equals both the position
        // in "cityAreas" and the position in CityAreas().
        area->SetIndex(i);
        c.CityAreas().push_back(std::move(area));
    }
}

// The obstacles and the crossing model built from their outlines.
void ReadObstaclesAndHull(CityDefinition& c, const JSON::Dictionary& source) {
    JSON::Array obstacles = List(source, "obstacles");
    for (int i = 0; i < obstacles.Count(); ++i) {
        JSON::Dictionary obstacleJson = ObjectAt(obstacles, i, "obstacle");
        // The obstacle is given the address of the definition. That object is on the heap, so its
        // address stays the same when Read hands the city over.
        std::unique_ptr<ObstacleDefinition> obstacle = ObstacleDefinition::FromJSON(&c, obstacleJson);
        // The order of the tests matters: the obstacle and its path must exist before the points
        // are counted. Fewer than three points enclose no area.
        if (!obstacle || !obstacle->Path() || obstacle->Path()->Count() < 3) {
            Fail("obstacle " + std::to_string(i) + " needs three points");
        }
        // Only a visual obstacle needs a fill. One that is not drawn may lack a body and still
        // takes part in the crossing model, which is built from the full JSON list.
        if (obstacle->IsVisual() && !obstacle->BodyGeo()) {
            Fail("obstacle " + std::to_string(i) + " cannot be filled");
        }
        c.Obstacles().push_back(std::move(obstacle));
    }
    // The crossing model: outlines made clockwise, islands bridged in, ear clipped; then a balanced tree.
    std::unique_ptr<ObstacleHull> flat = ObstacleHull::FromUGC(obstacles);
    // The flat hull may have no root, in which case an empty triangle list is passed on. The
    // outlines from the flat hull are reused, so only the tree is made anew.
    std::vector<Vector2> triangles = flat->Root() ? flat->Root()->Triangles() : std::vector<Vector2>{};
    c.SetObstacleHull(ObstacleHull::Build(flat->Lines(), triangles));
}

// The transitions' shapes, filled.
void ReadTransitionShapes(CityDefinition& c, const JSON::Dictionary& source) {
    JSON::Array shapes = List(source, "transitionShapes");
    for (int i = 0; i < shapes.Count(); ++i) {
        JSON::Dictionary shape = ObjectAt(shapes, i, "transition shape");
        JSON::Array shapePoints = List(shape, "points");
        FPath path(true);
        for (int k = 0; k < shapePoints.Count(); ++k) {
            path.AddPoint(Point(shapePoints.Item(k), "transition shape point"));
        }
        std::shared_ptr<FGeo> geo = Built(path.Fill(FFillType::Concave, std::nullopt, true));
        // An unfillable shape raises and is not dropped, so TransitionGeos keeps one entry per
        // source shape in the same order.
        if (!geo) {
            Fail("transition shape " + std::to_string(i) + " cannot be filled");
        }
        c.TransitionGeos().push_back(std::move(geo));
    }
}

} // namespace

// A failing step throws and the unique_ptr frees the half-filled definition, so a caller gets
// either a complete city or an exception.
std::unique_ptr<CityDefinition> CitySource::Read(const JSON::Dictionary& source) {
    auto city = std::make_unique<CityDefinition>();
    CityDefinition& c = *city;
    ReadIdentityAndTheme(c, source);
    ReadOrderAndAchievements(c, source);
    ReadLinesAndCamera(c, source);
    ReadUpgrades(c, source);
    // Kept apart from the reading because its last rule compares the two groups, which needs both
    // of them filled.
    CheckUpgradeGroups(c);
    ReadStationsAndPoints(c, source);
    ReadTrainsAndCapacities(c, source);
    ReadTransitions(c, source);
    ReadStationSpawns(c, source);
    ReadCityAreas(c, source);
    ReadObstaclesAndHull(c, source);
    ReadTransitionShapes(c, source);
    c.SetAudioLoadoutId(RequiredString(source, "audioLoadoutId"));
    ReadPreview(c, Object(source, "preview"));
    return city;
}

std::vector<std::uint8_t> CitySource::Compile(const JSON::Dictionary& source) {
    std::unique_ptr<CityDefinition> city = Read(source);
    BinaryWriter writer(1 << 20);
    // A false result becomes an exception, so partly written bytes are not returned. The header is
    // the same constant for each compiled city.
    if (!city->ToStream(writer, FileHeader)) {
        Fail("an obstacle's geometry could not be written");
    }
    return writer.Take();
}
