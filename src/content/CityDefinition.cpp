/*
 * Turns a city's binary record into a CityDefinition and back, and answers the game's questions
 * about a loaded city: its texts, unlock state, leaderboards, upgrades, lines and stations. Load
 * fetches the bytes, skips the header and hands the rest to CityStreamReader, whose steps fill one
 * object field by field before OnLoad derives the ferry flag and the leaderboards. The record
 * carries no field tags, so ToStream and the reading steps must keep exactly the same order and
 * widths. Reading needs the theme database filled first, because a city with an unknown theme is
 * rejected. Unlock answers also depend on two callbacks shared by all cities, which are set from
 * outside through static setters.
 */
#include "content/CityDefinition.h"

#include "base/BinaryReader.h"
#include "framework/FContainer.h"
#include "framework/FGeoSprite.h"
#include "framework/Scene.h"
#include "base/BinaryWriter.h"
#include "base/BuildFlags.h"
#include "base/Debug.h"
#include "content/CityDatabase.h"
#include "content/CityDefinitionHooks.h"
#include "content/Theme.h"
#include "content/ThemeDatabase.h"
#include "content/TrainDatabase.h"
#include "content/TrainDefinition.h"
#include "engine/Engine.h"
#include "framework/FGeo.h"
#include "framework/FPath.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// Holds the one callback that tells whether an achievement is earned. As a function-local static
// it is built on first use, so a setter or a reader may run at any point of start-up; until it is
// set it stays empty, and callers have to test it before the call.
std::function<bool(const std::string&)>& AchievementCheck() {
    static std::function<bool(const std::string&)> check;
    return check;
}

// Same pattern as the achievement check, but this callback translates an achievement id into the
// goal behind it. An empty result means that the achievement has no goal to describe.
std::function<std::optional<CityDefinition::AchievementGoal>(const std::string&)>& AchievementGoalLookup() {
    static std::function<std::optional<CityDefinition::AchievementGoal>(const std::string&)> lookup;
    return lookup;
}

// Guards the arrays that are indexed by mode. A value from 0 to PlayableModeCount - 1 comes back
// unchanged; a negative one, or PlayableModeCount itself, gives -1, which callers must handle
// before they index.
int ModeIndex(GameMode mode) {
    int index = static_cast<int>(mode);
    return index >= 0 && index < CityDefinition::PlayableModeCount ? index : -1;
}

// Rejects NaN as well as both infinities. A NaN from a damaged file would pass through later
// arithmetic and make comparisons false, so floats are tested while the record is read.
bool Finite(float value) {
    return std::isfinite(value);
}

// Reads a bool flag then, when set, a string.
std::optional<std::string> ReadOptionalString(BinaryReader& reader) {
    // The flag keeps an absent string apart from an empty one: absent is a single false, empty is
    // true followed by an empty string. A failed read is not reported here, so the caller has to
    // look at the reader's state.
    if (!reader.ReadBool()) {
        return std::nullopt;
    }
    return reader.ReadString();
}

// Mirror of ReadOptionalString; the flag is written even when there is no value, since the reader
// always consumes it.
void WriteOptionalString(BinaryWriter& writer, const std::optional<std::string>& value) {
    writer.WriteBool(value.has_value());
    if (value) {
        writer.WriteString(*value);
    }
}

// The four values are read in separate statements because their order is the stored order; as
// arguments of a single call they could be evaluated in any order.
Rect ReadRect(BinaryReader& reader) {
    Rect r;
    r.x = reader.ReadSingle();
    r.y = reader.ReadSingle();
    r.width = reader.ReadSingle();
    r.height = reader.ReadSingle();
    return r;
}

void WriteRect(BinaryWriter& writer, const Rect& r) {
    writer.WriteSingle(r.x);
    writer.WriteSingle(r.y);
    writer.WriteSingle(r.width);
    writer.WriteSingle(r.height);
}

bool RectFinite(const Rect& r) {
    return Finite(r.x) && Finite(r.y) && Finite(r.width) && Finite(r.height);
}

// The raw number is tested before the cast, so a StringId that the enum does not define cannot get
// into a city. The four bytes are consumed either way.
std::optional<StringId> ReadStringId(BinaryReader& reader) {
    std::int32_t raw = reader.ReadInt32();
    if (!EnumIsDefined<StringId>(raw)) {
        return std::nullopt;
    }
    return static_cast<StringId>(raw);
}

std::optional<AssetType> ReadAssetType(BinaryReader& reader) {
    std::int32_t raw = reader.ReadInt32();
    if (!IsValidAssetType(raw)) {
        return std::nullopt;
    }
    return static_cast<AssetType>(raw);
}

// The test is for a mask of station types, not for one enum value, so a combination of types can
// be accepted too.
std::optional<StationType> ReadStationType(BinaryReader& reader) {
    std::int32_t raw = reader.ReadInt32();
    if (!IsValidStationTypeMask(raw)) {
        return std::nullopt;
    }
    return static_cast<StationType>(raw);
}

// A geometry record stored with a presence flag.
bool ReadOptionalGeo(BinaryReader& reader, std::shared_ptr<FGeo>& geo) {
    // Absent and unreadable must stay distinct. Without the flag the geometry is cleared and
    // success depends on the reader still being good, because a false flag could also come from a
    // read that failed; with the flag set, a null geometry means failure.
    if (!reader.ReadBool()) {
        geo.reset();
        return reader.Ok();
    }
    geo = FGeo::FromStream(reader);
    return geo != nullptr;
}

void WriteOptionalGeo(BinaryWriter& writer, const std::shared_ptr<FGeo>& geo) {
    writer.WriteBool(geo != nullptr);
    if (geo) {
        geo->ToStream(writer);
    }
}

constexpr const char* PellwickTransitionsResource = "Cities/PellwickTransitions/menu-phone";

} // namespace

// Constructor and destructor are defaulted here, where FGeoSprite.h is included: destroying the
// sprites held by unique_ptr needs the complete type.
CityDefinition::CityDefinition() = default;
CityDefinition::~CityDefinition() = default;

// Builds the sprites on the first call that finds none and reuses them afterwards, so later calls
// only recolour them and move them to the given layer. The city keeps ownership and the layer
// receives raw pointers, which means the city has to outlive their use there.
void CityDefinition::AttachTransitionSprites(Color32 backgroundColor, FContainer& backgroundLayer) const {
    if (transitionSprites.empty()) {
        // The partition id is taken from the scene that is current when the sprites are built, and
        // is not refreshed on later calls. With no current scene, -1 is passed instead.
        const Scene* scene = Scene::Current();
        for (const auto& geo : transitionGeos) {
            if (geo) {
                transitionSprites.push_back(
                    std::make_unique<FGeoSprite>(geo, scene ? scene->BackgroundPartitionId() : -1, 0));
            }
        }
    }
    for (auto& sprite : transitionSprites) {
        sprite->SetColor(backgroundColor);
        // A sprite already in this layer is left where it is; one that sits in another layer, or
        // in none, is added to this one.
        if (sprite->container() != &backgroundLayer) {
            backgroundLayer.AddChild(sprite.get());
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Reading and writing the built-in file

std::unique_ptr<CityDefinition> CityDefinition::Load(const std::string& cityFilename, bool ignoreBinary) {
    // Returns null for three different cases: the binary is to be ignored, the resource does not
    // exist, or its content is damaged. Only damage logs a warning here, so a caller that must
    // tell the cases apart cannot do it from the result.
    Veldra::Debug::Log("CityDefinition: Loading {0}.", cityFilename);
    if (ignoreBinary) {
        return nullptr;
    }
    std::optional<std::vector<std::uint8_t>> bytes =
        Engine::Get().GetResources().LoadBytes("Cities/" + cityFilename, ResourceKind::Binary);
    if (!bytes) {
        return nullptr;
    }
    BinaryReader reader(*bytes);
    // The header has to be consumed although its text is not used, because FromStream expects the
    // reader to stand at the city's id. ToStream writes the header itself, so its output is read
    // back in this same way.
    reader.ReadString(); // header: any content
    std::unique_ptr<CityDefinition> city;
    // The parts of a record are parsed by many types, and an exception from one of them is turned
    // into the same null result as a damaged file, so a bad city does not end the program.
    try {
        city = FromStream(reader);
    } catch (const std::exception& error) {
        Veldra::Debug::LogWarning("CityDefinition: Error reading {0}: {1}", cityFilename, error.what());
        return nullptr;
    }
    // Both tests count: the city may be null because a step refused a value, or the reader may
    // have run out of data. The logged position shows how far reading got, which helps to find the
    // field at fault.
    if (!city || !reader.Ok()) {
        Veldra::Debug::LogWarning("CityDefinition: {0} is damaged (stopped at byte {1} of {2}).", cityFilename,
                                  static_cast<long long>(reader.Position()), static_cast<long long>(reader.Size()));
        return nullptr;
    }
    return city;
}

// The built-in file's reader, step by step in the order of the record; a step gives false on anything malformed,
// and the reader is failed then.
struct CityStreamReader {
    static std::unique_ptr<CityDefinition> Read(BinaryReader& reader);
    static bool ReadIdentityAndTheme(CityDefinition& c, BinaryReader& reader);
    static bool ReadOrderAndAchievements(CityDefinition& c, BinaryReader& reader);
    static bool ReadLinesAndCamera(CityDefinition& c, BinaryReader& reader);
    static bool ReadInitialUpgrades(CityDefinition& c, BinaryReader& reader);
    static bool ReadUpgradeGroups(CityDefinition& c, BinaryReader& reader);
    static bool ReadStations(CityDefinition& c, BinaryReader& reader);
    static bool ReadPoints(CityDefinition& c, BinaryReader& reader);
    static bool ReadTrainsAndCapacities(CityDefinition& c, BinaryReader& reader);
    static bool ReadTransitions(CityDefinition& c, BinaryReader& reader);
    static bool ReadSpawnSchedules(CityDefinition& c, BinaryReader& reader);
    static bool ReadSpecialStationsAndCooldown(CityDefinition& c, BinaryReader& reader);
    static bool ReadCityAreas(CityDefinition& c, BinaryReader& reader);
    static bool ReadObstacles(CityDefinition& c, BinaryReader& reader);
    static bool ReadTransitionGeos(CityDefinition& c, BinaryReader& reader);
    static bool ReadAudioAndPreviewShapes(CityDefinition& c, BinaryReader& reader);
    static bool ReadPreviewLines(CityDefinition& c, BinaryReader& reader);
    static bool ReadObstacleHull(CityDefinition& c, BinaryReader& reader);
};

// Expects the header to have been read already, and leaves the reader failed when it returns null.
std::unique_ptr<CityDefinition> CityDefinition::FromStream(BinaryReader& reader) {
    return CityStreamReader::Read(reader);
}

std::unique_ptr<CityDefinition> CityStreamReader::Read(BinaryReader& reader) {
    // The city is created on the heap before anything is read, so its address, which ReadObstacles
    // passes on, stays the same when the unique_ptr is returned.
    auto city = std::make_unique<CityDefinition>();
    CityDefinition& c = *city;
    auto fail = [&reader]() -> std::unique_ptr<CityDefinition> {
        reader.Fail();
        return nullptr;
    };
    // The || chain evaluates from left to right and stops at the first failure, which gives the
    // stored order and keeps later steps from reading at a wrong position. A new field has to go
    // in at the same place here and in ToStream. Several steps return true without testing the
    // reader; the test in ReadObstacleHull, the last step, catches a read that failed in them.
    if (!ReadIdentityAndTheme(c, reader) || !ReadOrderAndAchievements(c, reader) || !ReadLinesAndCamera(c, reader) ||
        !ReadInitialUpgrades(c, reader) || !ReadUpgradeGroups(c, reader) || !ReadStations(c, reader) ||
        !ReadPoints(c, reader) || !ReadTrainsAndCapacities(c, reader) || !ReadTransitions(c, reader) ||
        !ReadSpawnSchedules(c, reader) || !ReadSpecialStationsAndCooldown(c, reader) || !ReadCityAreas(c, reader) ||
        !ReadObstacles(c, reader) || !ReadTransitionGeos(c, reader) || !ReadAudioAndPreviewShapes(c, reader) ||
        !ReadPreviewLines(c, reader) || !ReadObstacleHull(c, reader)) {
        return fail();
    }
    // Runs only after every step has succeeded, since it derives its results from the upgrades and
    // the leaderboard name. A city that failed halfway is destroyed instead.
    c.OnLoad();
    return city;
}

// The id, the cache id, the texts, the leaderboard, the locale and the theme, which must be loaded.
bool CityStreamReader::ReadIdentityAndTheme(CityDefinition& c, BinaryReader& reader) {
    // Cities from the built-in format are never user-made, and this flag later steers names,
    // upgrades and unlocking.
    c.isUgc = false;
    c.id = reader.ReadString();
    c.baseCityId = ReadOptionalString(reader);
    c.cacheId = reader.ReadString();
    std::optional<StringId> name = ReadStringId(reader);
    std::optional<StringId> country = ReadStringId(reader);
    std::optional<StringId> description = ReadStringId(reader);
    // All three ids are read before any is tested. One undefined id is enough to reject the whole
    // city.
    if (!name || !country || !description) {
        return false;
    }
    c.nameId = *name;
    c.countryId = *country;
    c.descriptionId = *description;
    c.leaderboardName = ReadOptionalString(reader);
    c.localeId = ReadOptionalString(reader);
    c.themeId = reader.ReadString();
    // The strings are checked before the theme lookup, so a truncated file is not reported as an
    // unknown theme.
    if (!reader.Ok()) {
        return false;
    }
    // The theme is resolved once and kept, unlike the train set, which is stored by id and looked
    // up on each request. The theme database must therefore be filled before any city is read.
    c.theme = ThemeDatabase::Instance().Item(c.themeId);
    if (!c.theme) {
        Veldra::Debug::LogWarning("CityDefinition: Unknown theme {0} in city {1}.", c.themeId, c.id);
        return false;
    }
    return true;
}

// The menu order, whether the city is disabled and the achievements each unlock needs.
bool CityStreamReader::ReadOrderAndAchievements(CityDefinition& c, BinaryReader& reader) {
    c.order = reader.ReadInt32();
    c.isDisabled = reader.ReadBool();
    // The number of lists is fixed by the container and not stored in the file; each list only
    // brings its own count. The lists follow the mode index, so changing how many there are
    // changes the file format.
    for (auto& list : c.requiredAchievements) {
        int count = reader.ReadCount(CityDefinition::MaxListCount, 1);
        for (int i = 0; i < count; ++i) {
            list.push_back(reader.ReadString());
        }
    }
    return true;
}

// The line count, the crossing style, the origin, the start area, the zoom and the fade.
bool CityStreamReader::ReadLinesAndCamera(CityDefinition& c, BinaryReader& reader) {
    c.lineCount = reader.ReadInt32();
    std::int32_t style = reader.ReadInt32();
    // The style is tested before it is cast to the enum. Line counts from 0 to 64 are accepted, so
    // 64 passes while 65 or -1 rejects the city.
    if (!EnumIsDefined<::CrossingStyle>(style) || c.lineCount < 0 || c.lineCount > 64) {
        return false;
    }
    c.crossingStyle = static_cast<::CrossingStyle>(style);
    c.origin.x = reader.ReadSingle();
    c.origin.y = reader.ReadSingle();
    c.startArea = ReadRect(reader);
    c.startZoom = reader.ReadSingle();
    c.endZoom = reader.ReadSingle();
    c.earlyZoomCoefficient = reader.ReadSingle();
    c.lateZoomCoefficient = reader.ReadSingle();
    c.zoomDelay = reader.ReadInt32();
    c.zoomDuration = reader.ReadInt32();
    c.fadeOffset = reader.ReadSingle();
    c.fadeDuration = reader.ReadSingle();
    // The floats are checked together after the block has been read. The integer delay and
    // duration are taken as they come, with no range test.
    if (!Finite(c.origin.x) || !Finite(c.origin.y) || !RectFinite(c.startArea) || !Finite(c.startZoom) ||
        !Finite(c.endZoom) || !Finite(c.earlyZoomCoefficient) || !Finite(c.lateZoomCoefficient) ||
        !Finite(c.fadeOffset) || !Finite(c.fadeDuration)) {
        return false;
    }
    return true;
}

// The upgrades the player starts with.
bool CityStreamReader::ReadInitialUpgrades(CityDefinition& c, BinaryReader& reader) {
    // The second argument is the size of one entry in bytes: an upgrade is a single 32-bit
    // integer, hence 4. The other lists pass the size of their own smallest record in the same
    // way.
    int count = reader.ReadCount(CityDefinition::MaxListCount, 4);
    c.initialUpgrades.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // An unknown type rejects the city instead of being skipped, since a shorter list would
        // silently change what the player starts with. Repeated types are kept and counted by
        // InitialUpgradeCount.
        std::optional<AssetType> type = ReadAssetType(reader);
        if (!type) {
            return false;
        }
        c.initialUpgrades.push_back(*type);
    }
    return true;
}

// The groups of upgrades offered.
bool CityStreamReader::ReadUpgradeGroups(CityDefinition& c, BinaryReader& reader) {
    // As with the achievements, the number of groups is fixed by the container, and only the
    // number of upgrades in each group is stored.
    for (auto& group : c.unlockableUpgrades) {
        int count = reader.ReadCount(CityDefinition::MaxListCount, UpgradeDefinition::RecordBytes);
        group.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            std::optional<UpgradeDefinition> upgrade = UpgradeDefinition::FromStream(reader);
            if (!upgrade) {
                return false;
            }
            group.push_back(*upgrade);
        }
    }
    return true;
}

// The predefined stations.
bool CityStreamReader::ReadStations(CityDefinition& c, BinaryReader& reader) {
    int count = reader.ReadCount(CityDefinition::MaxListCount, 11);
    c.stations.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::optional<StationDefinition> station = StationDefinition::FromStream(reader);
        if (!station) {
            return false;
        }
        c.stations.push_back(std::move(*station));
    }
    return true;
}

// The named points.
bool CityStreamReader::ReadPoints(CityDefinition& c, BinaryReader& reader) {
    // Nine bytes is the smallest point: one byte for an empty name plus two floats of four bytes
    // each.
    int count = reader.ReadCount(CityDefinition::MaxListCount, 9);
    for (int i = 0; i < count; ++i) {
        std::string pointName = reader.ReadString();
        Vector2 point;
        point.x = reader.ReadSingle();
        point.y = reader.ReadSingle();
        if (!Finite(point.x) || !Finite(point.y)) {
            return false;
        }
        c.points[pointName] = point; // a repeated name keeps the last point
    }
    return true;
}

// The train set, the station capacities and the spacing and spawn scales.
bool CityStreamReader::ReadTrainsAndCapacities(CityDefinition& c, BinaryReader& reader) {
    // The train set is kept only as an id here. Whether it exists is not tested while reading;
    // TrainDefinition looks it up when asked.
    c.trainDefinitionId = reader.ReadString();
    if (!reader.Ok()) {
        return false;
    }
    c.stationCapacity = reader.ReadInt32();
    c.interchangeCapacity = reader.ReadInt32();
    c.stationSeparationScale = reader.ReadSingle();
    c.isEmbarkingQuick = reader.ReadBool();
    c.passengerSpawnScale = reader.ReadSingle();
    if (!Finite(c.stationSeparationScale) || !Finite(c.passengerSpawnScale)) {
        return false;
    }
    return true;
}

// The transitions by id (the phone menu adds the achievement screens' own), which also settle the menu
// order.
bool CityStreamReader::ReadTransitions(CityDefinition& c, BinaryReader& reader) {
    // A plain integer is read here, so the bounds are tested by hand below. Zero or less means no
    // transitions: the map is then never created and the stored menu order stays as it was read.
    std::int32_t count = reader.ReadInt32();
    if (count > 0) {
        // Each pair is at least an empty id (1 byte) and an empty path record with two floats (13 bytes).
        if (count > CityDefinition::MaxListCount || static_cast<std::size_t>(count) * 14 > reader.Remaining()) {
            return false;
        }
        auto& table = c.MakeTransitions();
        for (int i = 0; i < count; ++i) {
            std::string transitionId = reader.ReadString();
            // The path record follows its id directly. A repeated id replaces the earlier
            // transition, which the map's unique_ptr then frees.
            std::unique_ptr<TransitionDefinition> transition = TransitionDefinition::FromStream(reader);
            if (!transition) {
                return false;
            }
            table[transitionId] = std::move(transition);
        }
        // These two paths are assigned after the file's own entries, so they replace any with the
        // same ids. A missing or malformed resource makes the whole phone menu city fail to load,
        // not just the two paths.
        if (c.cacheId == "menu-phone") {
            JSON::Value extra = JSON::Load(PellwickTransitionsResource);
            std::optional<JSON::Dictionary> root = JSON::ToDictionary(extra);
            if (!root) {
                Veldra::Debug::LogWarning("CityDefinition: Unable to load JSON for {0}.", PellwickTransitionsResource);
                return false;
            }
            for (const char* transitionId : {"home-achievementsystem", "achievementsystem-achieveinfopanel"}) {
                table[transitionId] = TransitionDefinition::FromDic(*root, transitionId);
            }
        }
        // Replaces the order read from the file for the cities in the fixed table and keeps it for
        // the rest. It happens only when the record has at least one transition.
        c.order = CityDefinition::UpdateCityOrderByK4XDLC(c);
    }
    return true;
}

// The station spawn schedule.
bool CityStreamReader::ReadSpawnSchedules(CityDefinition& c, BinaryReader& reader) {
    int count = reader.ReadCount(CityDefinition::MaxListCount, 8);
    c.stationSpawnSchedules.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::optional<ScheduleDefinition> schedule = ScheduleDefinition::FromStream(reader);
        if (!schedule) {
            return false;
        }
        c.stationSpawnSchedules.push_back(std::move(*schedule));
    }
    return true;
}

// The shapes of the special stations and the cooldown between station spawns.
bool CityStreamReader::ReadSpecialStationsAndCooldown(CityDefinition& c, BinaryReader& reader) {
    // Shares its step with the cooldown, which stands directly after the list in the record. Each
    // shape goes through the mask test in ReadStationType, and one that fails it rejects the city.
    int count = reader.ReadCount(CityDefinition::MaxListCount, 4);
    for (int i = 0; i < count; ++i) {
        std::optional<StationType> type = ReadStationType(reader);
        if (!type) {
            return false;
        }
        c.specialStationSpawns.push_back(*type);
    }
    c.stationSpawnCooldown = reader.ReadInt32();
    return true;
}

// The city areas.
bool CityStreamReader::ReadCityAreas(CityDefinition& c, BinaryReader& reader) {
    int count = reader.ReadCount(CityDefinition::MaxListCount, 36);
    c.cityAreas.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<CityAreaDefinition> area = CityAreaDefinition::FromStream(reader);
        if (!area) {
            return false;
        }
        c.cityAreas.push_back(std::move(area));
    }
    return true;
}

// The obstacles.
bool CityStreamReader::ReadObstacles(CityDefinition& c, BinaryReader& reader) {
    int count = reader.ReadCount(CityDefinition::MaxListCount, 24);
    c.obstacles.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The obstacle is given the city that is still being read. At this point the fields of the
        // earlier steps are filled, while the transition shapes, the preview and the hull are not.
        std::unique_ptr<ObstacleDefinition> obstacle = ObstacleDefinition::FromStream(reader, &c);
        if (!obstacle) {
            return false;
        }
        c.obstacles.push_back(std::move(obstacle));
    }
    return true;
}

// The transitions' shapes.
bool CityStreamReader::ReadTransitionGeos(CityDefinition& c, BinaryReader& reader) {
    int count = reader.ReadCount(CityDefinition::MaxGeoCount, 16);
    for (int i = 0; i < count; ++i) {
        // A null shape is refused, which upholds what ToStream relies on: it dereferences these
        // entries without testing them.
        std::shared_ptr<FGeo> geo = FGeo::FromStream(reader);
        if (!geo) {
            return false;
        }
        c.transitionGeos.push_back(std::move(geo));
    }
    return true;
}

// The audio loadout, and the preview's window and shapes.
bool CityStreamReader::ReadAudioAndPreviewShapes(CityDefinition& c, BinaryReader& reader) {
    c.audioLoadoutId = reader.ReadString();
    c.previewWindow = ReadRect(reader);
    // The five shapes are read within one condition, in the order in which ToStream writes them.
    // Each may be absent, so a false result here means damage and not a missing shape.
    if (!RectFinite(c.previewWindow) || !ReadOptionalGeo(reader, c.previewObstacleBodyGeo) ||
        !ReadOptionalGeo(reader, c.previewIslandBodyGeo) || !ReadOptionalGeo(reader, c.previewObstacleEdgeGeo) ||
        !ReadOptionalGeo(reader, c.previewStationFillGeo) || !ReadOptionalGeo(reader, c.previewStationOutlineGeo)) {
        return false;
    }
    return true;
}

// The preview's lines, by colour.
bool CityStreamReader::ReadPreviewLines(CityDefinition& c, BinaryReader& reader) {
    // Twenty bytes is the four-byte colour index plus the sixteen that ReadTransitionGeos also
    // uses as the size of one geometry.
    int count = reader.ReadCount(CityDefinition::MaxGeoCount, 20);
    for (int i = 0; i < count; ++i) {
        int colorIndex = reader.ReadInt32();
        std::shared_ptr<FGeo> geo = FGeo::FromStream(reader);
        if (!geo) {
            return false;
        }
        c.AddPreviewLine(colorIndex, std::move(geo));
    }
    return true;
}

// The water hull.
bool CityStreamReader::ReadObstacleHull(CityDefinition& c, BinaryReader& reader) {
    // The hull has no presence flag, so a null result counts as damage. The test of the reader
    // covers the earlier steps as well, which is why it must stay at the end of the chain.
    c.obstacleHull = ObstacleHull::FromStream(reader);
    if (!c.obstacleHull || !reader.Ok()) {
        return false;
    }
    return true;
}

// Writes the header followed by the record in the order in which CityStreamReader takes it. A
// false result comes from a transition, an obstacle or the hull that could not be written; the
// writer then already holds part of the record, and the caller has to discard it.
bool CityDefinition::ToStream(BinaryWriter& writer, std::string_view header) const {
    writer.WriteString(header);
    writer.WriteString(id);
    WriteOptionalString(writer, baseCityId);
    writer.WriteString(cacheId);
    writer.WriteInt32(static_cast<std::int32_t>(nameId));
    writer.WriteInt32(static_cast<std::int32_t>(countryId));
    writer.WriteInt32(static_cast<std::int32_t>(descriptionId));
    WriteOptionalString(writer, leaderboardName);
    WriteOptionalString(writer, localeId);
    writer.WriteString(themeId);
    writer.WriteInt32(order);
    writer.WriteBool(isDisabled);
    for (const auto& list : requiredAchievements) {
        writer.WriteInt32(static_cast<std::int32_t>(list.size()));
        for (const std::string& achievement : list) {
            writer.WriteString(achievement);
        }
    }
    writer.WriteInt32(lineCount);
    writer.WriteInt32(static_cast<std::int32_t>(crossingStyle));
    writer.WriteSingle(origin.x);
    writer.WriteSingle(origin.y);
    WriteRect(writer, startArea);
    writer.WriteSingle(startZoom);
    writer.WriteSingle(endZoom);
    writer.WriteSingle(earlyZoomCoefficient);
    writer.WriteSingle(lateZoomCoefficient);
    writer.WriteInt32(zoomDelay);
    writer.WriteInt32(zoomDuration);
    writer.WriteSingle(fadeOffset);
    writer.WriteSingle(fadeDuration);
    writer.WriteInt32(static_cast<std::int32_t>(initialUpgrades.size()));
    for (AssetType type : initialUpgrades) {
        writer.WriteInt32(static_cast<std::int32_t>(type));
    }
    for (const auto& group : unlockableUpgrades) {
        writer.WriteInt32(static_cast<std::int32_t>(group.size()));
        for (const UpgradeDefinition& upgrade : group) {
            upgrade.ToStream(writer);
        }
    }
    writer.WriteInt32(static_cast<std::int32_t>(stations.size()));
    for (const StationDefinition& station : stations) {
        station.ToStream(writer);
    }
    writer.WriteInt32(static_cast<std::int32_t>(points.size()));
    for (const auto& [pointName, point] : points) {
        writer.WriteString(pointName);
        writer.WriteSingle(point.x);
        writer.WriteSingle(point.y);
    }
    writer.WriteString(trainDefinitionId);
    writer.WriteInt32(stationCapacity);
    writer.WriteInt32(interchangeCapacity);
    writer.WriteSingle(stationSeparationScale);
    writer.WriteBool(isEmbarkingQuick);
    writer.WriteSingle(passengerSpawnScale);
    // The phone menu city's two extra paths come from their own resource when the file is read.
    std::vector<const std::pair<const std::string, std::unique_ptr<TransitionDefinition>>*> stored;
    if (transitions) {
        for (const auto& entry : *transitions) {
            if (entry.second) {
                stored.push_back(&entry);
            }
        }
    }
    writer.WriteInt32(static_cast<std::int32_t>(stored.size()));
    for (const auto* entry : stored) {
        writer.WriteString(entry->first);
        if (!entry->second->ToStream(writer)) {
            return false;
        }
    }
    writer.WriteInt32(static_cast<std::int32_t>(stationSpawnSchedules.size()));
    for (const ScheduleDefinition& schedule : stationSpawnSchedules) {
        schedule.ToStream(writer);
    }
    writer.WriteInt32(static_cast<std::int32_t>(specialStationSpawns.size()));
    for (StationType type : specialStationSpawns) {
        writer.WriteInt32(static_cast<std::int32_t>(type));
    }
    writer.WriteInt32(stationSpawnCooldown);
    // Areas, obstacles and shapes are dereferenced without a test, so these lists must not hold
    // null pointers. Cities built by the reader meet this, because it rejects a null entry.
    writer.WriteInt32(static_cast<std::int32_t>(cityAreas.size()));
    for (const auto& area : cityAreas) {
        area->ToStream(writer);
    }
    writer.WriteInt32(static_cast<std::int32_t>(obstacles.size()));
    for (const auto& obstacle : obstacles) {
        if (!obstacle->ToStream(writer)) {
            return false;
        }
    }
    writer.WriteInt32(static_cast<std::int32_t>(transitionGeos.size()));
    for (const auto& geo : transitionGeos) {
        geo->ToStream(writer);
    }
    writer.WriteString(audioLoadoutId);
    WriteRect(writer, previewWindow);
    WriteOptionalGeo(writer, previewObstacleBodyGeo);
    WriteOptionalGeo(writer, previewIslandBodyGeo);
    WriteOptionalGeo(writer, previewObstacleEdgeGeo);
    WriteOptionalGeo(writer, previewStationFillGeo);
    WriteOptionalGeo(writer, previewStationOutlineGeo);
    writer.WriteInt32(static_cast<std::int32_t>(previewLineGeos.size()));
    // The colour index and the shape come from two parallel vectors, which AddPreviewLine keeps at
    // the same length.
    for (std::size_t i = 0; i < previewLineGeos.size(); ++i) {
        writer.WriteInt32(previewLineIndices[i]);
        previewLineGeos[i]->ToStream(writer);
    }
    if (obstacleHull) {
        return obstacleHull->ToStream(writer);
    }
    // A city without a hull still writes one zero integer in the hull's place.
    writer.WriteInt32(0);
    return true;
}

// Changes nothing in the city; it returns the order from the fixed table, or the city's current
// one when the id is not listed. A city with id "lagos" gives 103008 whatever order it holds. The
// comparison is exact, so upper and lower case matter.
int CityDefinition::UpdateCityOrderByK4XDLC(const CityDefinition& city) {
    static constexpr std::pair<std::string_view, int> table[] = {
        {"chicago", 103001},  {"chongqing", 103002}, {"santiago", 103003},   {"nanjing", 103004},
        {"budapest", 103005}, {"tashkent", 103006},  {"addisababa", 103007}, {"lagos", 103008}};
    for (const auto& [cityId, cityOrder] : table) {
        if (city.id == cityId) {
            return cityOrder;
        }
    }
    return city.order;
}

// Appends to the given list without clearing it, so a second call adds the entries again. Absent
// JSON leaves the list alone, and array elements that are not dictionaries are skipped without a
// message.
void CityDefinition::LoadUpgradesFromJSON(std::vector<UpgradeDefinition>& upgrades,
                                          const std::optional<JSON::Array>& json) {
    if (!json) {
        return;
    }
    for (int i = 0; i < json->Count(); ++i) {
        if (std::optional<JSON::Dictionary> entry = json->GetDictionary(i)) {
            upgrades.push_back(UpgradeDefinition::FromJSON(*entry));
        }
    }
}

void CityDefinition::OnLoad() {
    // The flag is only ever raised here, never lowered: ferries count if the player starts with
    // one or if any unlockable group offers one. Calling this again after removing ferries from
    // the lists would leave it set.
    if (std::find(initialUpgrades.begin(), initialUpgrades.end(), AssetType::Ferry) != initialUpgrades.end()) {
        hasFerries = true;
    }
    for (const auto& group : unlockableUpgrades) {
        for (const UpgradeDefinition& upgrade : group) {
            if (upgrade.Type() == AssetType::Ferry) {
                hasFerries = true;
            }
        }
    }
    // Built-in and user-made cities get their leaderboards wherever they load (game, tools and tests alike):
    // describing one is plain data; nothing is fetched here.
    if (!leaderboardName) {
        return;
    }
    for (GameMode mode : {GameMode::CLASSIC, GameMode::EXTREME}) {
        leaderboards[mode] = Leaderboard{GetLeaderboardId(mode), GetLeaderboardName(mode), mode};
    }
}

// ---------------------------------------------------------------------------------------------------------
// Texts and unlocking

LocalizedString CityDefinition::LocalizedName() const {
    // The author's own name wins for a user-made city. Otherwise the current locale is used, then
    // the fallback one, and with neither loaded the name of the enum value stands in, so the
    // caller gets some text even before the locales are ready.
    if (isUgc && customName) {
        return *customName;
    }
    const LocaleDatabase& locales = LocaleDatabase::Instance();
    std::shared_ptr<const Locale> locale = locales.CurrentLocale() ? locales.CurrentLocale() : locales.FallbackLocale();
    if (!locale) {
        return LocalizedString(nullptr, EnumName(nameId));
    }
    return locale->GetString(StringKey(nameId));
}

// Gives the name in the city's own language and not in the player's: the locale is chosen by
// localeId. If the city names no locale, or that one is not available, the fallback locale is
// used, and the player's current locale is not consulted.
LocalizedString CityDefinition::LocalName() const {
    if (isUgc && customLocalName) {
        return *customLocalName;
    }
    const LocaleDatabase& locales = LocaleDatabase::Instance();
    std::shared_ptr<const Locale> locale = localeId ? locales.GetLocale(*localeId) : nullptr;
    if (!locale) {
        locale = locales.FallbackLocale();
    }
    if (!locale) {
        return LocalizedString(nullptr, EnumName(nameId));
    }
    return locale->GetString(StringKey(nameId));
}

// Returns a list that can be edited. A mode outside the playable range gives the first list,
// whereas the const queries below treat such a mode as having no requirements.
std::vector<std::string>& CityDefinition::RequiredAchievements(GameMode mode) {
    return requiredAchievements.at(static_cast<std::size_t>(ModeIndex(mode) < 0 ? 0 : ModeIndex(mode)));
}

// Replaces the check for all cities at once. Passing an empty function removes it, after which no
// achievement counts as earned.
void CityDefinition::SetAchievementCheck(std::function<bool(const std::string&)> check) {
    AchievementCheck() = std::move(check);
}

bool CityDefinitionHooks::HasAchievementCheck() {
    return static_cast<bool>(AchievementCheck());
}

bool CityDefinitionHooks::HasAchievementGoalLookup() {
    return static_cast<bool>(AchievementGoalLookup());
}

void CityDefinition::SetAchievementGoalLookup(
    std::function<std::optional<AchievementGoal>(const std::string&)> lookup) {
    AchievementGoalLookup() = std::move(lookup);
}

// Builds one sentence from the goals behind the required achievements: it collects the goals,
// picks a template by kind of goal and by city, fills in the parameters and adds any restriction.
// The text is empty when the mode has no requirements, no locale is loaded or no achievement has a
// known goal.
LocalizedString CityDefinition::UnlockRequirements(GameMode mode) const {
    const LocaleDatabase& locales = LocaleDatabase::Instance();
    std::shared_ptr<const Locale> locale = locales.CurrentLocale() ? locales.CurrentLocale() : locales.FallbackLocale();
    int index = ModeIndex(mode);
    if (index < 0 || requiredAchievements[index].empty() || !locale) {
        return LocalizedString(locale, "");
    }

    std::vector<std::string> cityNames;
    bool onThisCity = false;
    bool scoreGoal = false;
    int goal = 0;
    std::optional<StringId> restriction;
    bool anyGoal = false;
    const auto& lookup = AchievementGoalLookup();
    for (const std::string& achievementId : requiredAchievements[index]) {
        // Without a lookup callback each achievement counts as having no goal, so the loop finds
        // nothing and the result is an empty text.
        std::optional<AchievementGoal> found = lookup ? lookup(achievementId) : std::nullopt;
        if (!found) {
            continue;
        }
        anyGoal = true;
        const CityDefinition* city = CityDatabase::Instance().Item(found->cityId);
        if (city) {
            // The city's name is put into the dative form of the player's locale before it is
            // joined, since it is inserted into the middle of a sentence. An unknown city is
            // logged and left out, but its goal still counts.
            cityNames.push_back(locale->DativeFormat(city->LocalizedName().Text()));
        } else {
            Engine::Get().Log().Info("CityDefinition: unknown city " + found->cityId + " in an unlock requirement");
        }
        // These three are overwritten on each round, so the last achievement with a goal decides
        // whether the sentence speaks of this city and which number it shows. The city names, in
        // contrast, add up over the rounds, and the restriction keeps the last one that was given.
        onThisCity = found->cityId == id;
        scoreGoal = found->type == 1;
        goal = scoreGoal ? found->score : found->day;
        if (found->restrictionDescription) {
            restriction = found->restrictionDescription;
        }
    }

    if (!anyGoal) {
        // No sentence can be told without a goal; an empty text beats one with its placeholders showing.
        return LocalizedString(locale, "");
    }
    bool classicMode = mode == GameMode::CLASSIC || mode == GameMode::EXTREME;
    // Day goals that are multiples of seven are told in weeks. The number shown is one higher than
    // the full weeks: day 7 gives 7 / 7 + 1 = 2 and day 14 gives 3, while day 10 is not a multiple
    // and stays a day.
    bool week = !scoreGoal && goal % 7 == 0;
    // Chooses among three wordings. A goal on this same city needs no city name; a goal on another
    // city names it, and also names the mode unless the requested mode is classic or extreme.
    auto pick = [&](StringId here, StringId city, StringId cityMode) {
        return onThisCity ? here : (classicMode ? city : cityMode);
    };
    StringId key;
    auto parameters = std::make_shared<StringParameters>();
    if (scoreGoal) {
        key = pick(StringId::UNLOCK_REQUIREMENTS_SCORE_MODE, StringId::UNLOCK_REQUIREMENTS_SCORE_CITY,
                   StringId::UNLOCK_REQUIREMENTS_SCORE_CITY_MODE);
        parameters->Set(StringParameterId::SCORE, std::to_string(goal));
    } else if (week) {
        key = pick(StringId::UNLOCK_REQUIREMENTS_WEEK_MODE, StringId::UNLOCK_REQUIREMENTS_WEEK_CITY,
                   StringId::UNLOCK_REQUIREMENTS_WEEK_CITY_MODE);
        parameters->Set(StringParameterId::WEEK, std::to_string(goal / 7 + 1));
    } else {
        key = pick(StringId::UNLOCK_REQUIREMENTS_DAY_MODE, StringId::UNLOCK_REQUIREMENTS_DAY_CITY,
                   StringId::UNLOCK_REQUIREMENTS_DAY_CITY_MODE);
        parameters->Set(StringParameterId::DAY, std::to_string(goal));
    }

    if (!onThisCity && !cityNames.empty()) {
        // Joins through locale templates instead of fixed commas, so each language sets its own
        // separators and its own word for "and". The parameter names cover three slots, so a call
        // must not pass more than three parts.
        auto join = [&](StringId joiner, std::initializer_list<std::string> parts) {
            auto values = std::make_shared<StringParameters>();
            const StringParameterId names[] = {StringParameterId::ONE, StringParameterId::TWO,
                                               StringParameterId::THREE};
            int at = 0;
            for (const std::string& part : parts) {
                values->Set(names[at++], part);
            }
            return locale->GetString(StringKey(joiner, values)).Text();
        };
        std::string cities;
        std::size_t count = cityNames.size();
        if (count == 1) {
            cities = cityNames[0];
        } else if (count == 2) {
            cities = join(StringId::TWO_CITIES_FINAL, {cityNames[0], cityNames[1]});
        } else {
            cities = cityNames[0];
            std::size_t next = 1;
            // Folds the front of the list until two names are left for the final template. With A,
            // B, C and D, count is 4 and next is 1: 4 - 1 = 3 exceeds 2, so A and B are joined and
            // next becomes 2; then 4 - 2 = 2 stops the loop and the result is joined with C and D.
            // With three names the loop does not run at all.
            while (count - next > 2) {
                cities = join(StringId::TWO_CITIES_LIST, {cities, cityNames[next]});
                ++next;
            }
            cities = join(StringId::THREE_CITIES_FINAL, {cities, cityNames[next], cityNames[next + 1]});
        }
        parameters->Set(StringParameterId::CITY, cities);
    }
    // The mode is set for exactly the wordings that pick chooses outside the plain city case. The
    // noun is that of the classic mode, in the locative form of the locale.
    if (onThisCity || !classicMode) {
        parameters->Set(StringParameterId::MODE, locale->LocativeFormat(locale->GetNoun(StringKey(StringId::CLASSIC))));
    }

    // Some templates have a slot of their own for the restriction. The raw texts are searched
    // before formatting, because the slot can no longer be recognised afterwards; the fallback
    // locale is searched when this one has no texts for the key.
    const std::vector<std::string>* templates = locale->GetTexts(key);
    bool hasRequirementSlot = false;
    if (templates) {
        for (const std::string& text : *templates) {
            hasRequirementSlot = hasRequirementSlot || text.find("{REQUIREMENT}") != std::string::npos;
        }
    } else if (locales.FallbackLocale()) {
        const std::vector<std::string>* fallback = locales.FallbackLocale()->GetTexts(key);
        for (std::size_t i = 0; fallback && i < fallback->size(); ++i) {
            hasRequirementSlot = hasRequirementSlot || (*fallback)[i].find("{REQUIREMENT}") != std::string::npos;
        }
    }
    std::string restrictionText = restriction ? locale->GetString(StringKey(*restriction)).Text() : std::string();
    if (hasRequirementSlot) {
        // Set even when the restriction text is empty, so the slot is filled with nothing and its
        // placeholder does not show.
        parameters->Set(StringParameterId::REQUIREMENT, restrictionText);
    }
    LocalizedString sentence = locale->GetString(StringKey(key, parameters));
    if (hasRequirementSlot || !restriction) {
        return sentence;
    }
    std::string text = sentence.Text();
    // Without a slot the restriction is attached to the end, so a closing full stop has to go
    // first: "Do this." followed by " like so." becomes "Do this like so." No space is added here,
    // so the restriction text has to bring its own.
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return LocalizedString(sentence.GetLocale(), text + restrictionText);
}

bool CityDefinition::IsUnlocked(GameMode mode) const {
    // Exhibition builds open every city before the achievements are even looked at.
    if (BuildFlags::IsExhibition) {
        return true;
    }
    int index = ModeIndex(mode);
    if (index < 0 || requiredAchievements[index].empty()) {
        return true;
    }
    const auto& check = AchievementCheck();
    // One earned achievement from the list is enough; they are alternatives and need not all be
    // earned. With no check set, none counts.
    for (const std::string& achievement : requiredAchievements[index]) {
        if (check && check(achievement)) {
            return true;
        }
    }
    // Reached when requirements exist and none is met: a built-in city stays locked, while a
    // user-made one is open all the same.
    return isUgc;
}

// Tells only whether the mode has requirements, not whether they are met; IsUnlocked answers that.
bool CityDefinition::RequiresAchievement(GameMode mode) const {
    int index = ModeIndex(mode);
    return index >= 0 && !requiredAchievements[index].empty();
}

bool CityDefinition::IsDependentOnAchievement(GameMode mode, std::string_view achievementId) const {
    int index = ModeIndex(mode);
    if (index < 0) {
        return false;
    }
    const auto& list = requiredAchievements[index];
    return std::find(list.begin(), list.end(), achievementId) != list.end();
}

// The suffix is fixed English text and does not pass through the locales.
std::string CityDefinition::GetLeaderboardName(GameMode mode) const {
    std::string result = leaderboardName.value_or("");
    if (mode == GameMode::EXTREME) {
        result += " (Extreme)";
    }
    return result;
}

// Derives the id from the leaderboard name: commas and full stops are dropped, spaces become
// underscores and letters turn to lower case. "St. Louis, MO" gives "st_louis_mo", and
// "st_louis_mo_extreme" in extreme mode. Changing these rules would make existing cities point to
// other ids.
std::string CityDefinition::GetLeaderboardId(GameMode mode) const {
    std::string result;
    for (char ch : leaderboardName.value_or("")) {
        if (ch == ',' || ch == '.') {
            continue;
        }
        if (ch == ' ') {
            result += '_';
        } else {
            // std::tolower is defined only for values that fit an unsigned char (or EOF). Where
            // char is signed, a byte of a non-ASCII letter would be negative, hence the cast.
            result += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
    }
    if (mode == GameMode::EXTREME) {
        result += "_extreme";
    }
    return result;
}

// Null when the mode has no leaderboard. The pointer refers into the city's map, so it is not to
// be kept beyond the city's lifetime.
const CityDefinition::Leaderboard* CityDefinition::GetLeaderboard(GameMode mode) const {
    auto it = leaderboards.find(mode);
    return it == leaderboards.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------------------------------------
// Upgrades and lines

int CityDefinition::InitialUpgradeCount(AssetType assetType) const {
    // Duplicates are what is counted: a list of two locomotives and one carriage gives 2 for the
    // locomotive and 0 for a tram.
    return static_cast<int>(std::count(initialUpgrades.begin(), initialUpgrades.end(), assetType));
}

// Custom groups replace the built-in ones completely here. Both indices go through at(), so one
// out of range throws std::out_of_range; a negative index becomes a huge unsigned value and throws
// as well.
const UpgradeDefinition& CityDefinition::GetUnlockableUpgrade(int groupIndex, int upgradeIndex) const {
    if (isUgc && customUpgradeDefinitions) {
        return customUpgradeDefinitions->at(static_cast<std::size_t>(groupIndex))
            .at(static_cast<std::size_t>(upgradeIndex));
    }
    return unlockableUpgrades.at(static_cast<std::size_t>(groupIndex)).at(static_cast<std::size_t>(upgradeIndex));
}

// Unlike the lookup by index, this one does not throw: a bad group or a missing type gives null. A
// type that is absent from the custom group is then searched for in the standard group of the same
// index, and the first match wins.
const UpgradeDefinition* CityDefinition::GetUnlockableUpgrade(int groupIndex, AssetType assetType) const {
    if (isUgc && customUpgradeDefinitions && groupIndex >= 0 &&
        groupIndex < static_cast<int>(customUpgradeDefinitions->size())) {
        for (const UpgradeDefinition& upgrade : (*customUpgradeDefinitions)[groupIndex]) {
            if (upgrade.Type() == assetType) {
                return &upgrade;
            }
        }
    }
    if (groupIndex < 0 || groupIndex >= UpgradeGroupCount) {
        return nullptr;
    }
    for (const UpgradeDefinition& upgrade : unlockableUpgrades[groupIndex]) {
        if (upgrade.Type() == assetType) {
            return &upgrade;
        }
    }
    return nullptr;
}

// Uses the custom group's size when that group exists, and otherwise the standard one, where an
// index out of range throws.
int CityDefinition::GetUnlockableUpgradeCount(int groupIndex) const {
    if (isUgc && customUpgradeDefinitions && groupIndex >= 0 &&
        groupIndex < static_cast<int>(customUpgradeDefinitions->size())) {
        return static_cast<int>((*customUpgradeDefinitions)[groupIndex].size());
    }
    return static_cast<int>(unlockableUpgrades.at(static_cast<std::size_t>(groupIndex)).size());
}

const TrainDefinition* CityDefinition::TrainDefinition() const {
    // A definition that was given directly takes precedence over the id from the file.
    if (givenTrainDefinition) {
        return givenTrainDefinition;
    }
    // Not kept: the database may be replaced while its cities live on (a pointer into it would then dangle).
    return TrainDatabase::Instance().Item(trainDefinitionId);
}

const std::vector<std::vector<AssetType>>& CityDefinition::AllowedTrains() const {
    // Filled on the first request and reused later, which is why a const method can change it. A
    // value that was set beforehand is left alone. Built-in cities get seven identical lists,
    // while a user-made city without its own setting gets an empty outer list, so callers must
    // check its size before indexing.
    if (!allowedTrains) {
        allowedTrains.emplace();
        if (!isUgc) {
            for (int i = 0; i < 7; ++i) {
                allowedTrains->push_back({AssetType::Locomotive, AssetType::Tram, AssetType::Shinkansen,
                                          AssetType::Carriage, AssetType::Crossing});
            }
        }
    }
    return *allowedTrains;
}

// Entries are optional slots and only the filled ones count: three slots with the middle one empty
// give 2.
int CityDefinition::PermanentLineCount() const {
    if (!permanentLineDefinitions) {
        return 0;
    }
    return static_cast<int>(std::count_if(permanentLineDefinitions->begin(), permanentLineDefinitions->end(),
                                          [](const auto& line) { return line.has_value(); }));
}

int CityDefinition::PermanentLineAssetCount(AssetType assetType) const {
    if (!permanentLineAssets) {
        return 0;
    }
    // Adds up over the lists of all lines, so a type that appears once on each of two lines counts
    // as 2.
    int count = 0;
    for (const auto& list : *permanentLineAssets) {
        count += static_cast<int>(std::count(list.begin(), list.end(), assetType));
    }
    return count;
}

// ---------------------------------------------------------------------------------------------------------
// Lookups

const StationDefinition* CityDefinition::GetStationByTag(std::string_view tag) const {
    // The first match wins when two stations share a tag. The result points into the vector and
    // becomes invalid once stations are added or removed.
    for (const StationDefinition& station : stations) {
        if (station.Tag() == tag) {
            return &station;
        }
    }
    return nullptr;
}

int CityDefinition::StationTypeCount(StationType stationType) const {
    return static_cast<int>(std::count_if(stations.begin(), stations.end(), [stationType](const StationDefinition& s) {
        // Compares the whole value. As a type may be a mask, a station with a combined mask counts
        // only when exactly that combination is asked for.
        return s.Type() == stationType;
    }));
}

// Creates the map on first use and returns the existing one afterwards, without clearing it. Until
// then the absence of the map is itself the sign for a city without transitions, which
// GetTransition and ToStream both test.
std::map<std::string, std::unique_ptr<TransitionDefinition>>& CityDefinition::MakeTransitions() {
    if (!transitions) {
        transitions.emplace();
    }
    return *transitions;
}

const TransitionDefinition* CityDefinition::GetTransition(const std::string& transitionId) const {
    if (!transitions) {
        return nullptr;
    }
    auto it = transitions->find(transitionId);
    // Null covers an unknown id as well as an entry that is stored without a transition; callers
    // cannot tell the two apart.
    return it == transitions->end() ? nullptr : it->second.get();
}

// The only safe way to extend the preview lines is to grow both vectors together, since ToStream
// and the two getters below pair their entries by position.
void CityDefinition::AddPreviewLine(int colorIndex, std::shared_ptr<FGeo> geo) {
    previewLineIndices.push_back(colorIndex);
    previewLineGeos.push_back(std::move(geo));
}

// The argument is the position in the list, not the colour; GetPreviewLineIndex gives the colour
// for the same position. Ownership stays with the city.
FGeo* CityDefinition::GetPreviewLineGeo(int lineIndex) const {
    if (lineIndex < 0 || lineIndex >= static_cast<int>(previewLineGeos.size())) {
        return nullptr;
    }
    return previewLineGeos[lineIndex].get();
}

int CityDefinition::GetPreviewLineIndex(int lineIndex) const {
    if (lineIndex < 0 || lineIndex >= static_cast<int>(previewLineIndices.size())) {
        // No line exists at this position. The -1 is meant as "none", so it should be tested
        // before the result is used to pick a colour.
        return -1;
    }
    return previewLineIndices[lineIndex];
}

bool CityDefinition::UpdateSteamJsonId(const std::string& steamId) {
    // The id is recorded only for a user-made city that did not itself come from Steam; other
    // cities keep their item information unchanged.
    if (isUgc && !fromSteam) {
        steamItemInfo["publishFieldId"] = steamId;
    }
    return false;
}

// Makes compact JSON easier to read through three text replacements, without parsing it. An object
// with two string members ends up with each member on its own indented line and the closing brace
// on a line of its own. Nested objects get no deeper indent, and a brace inside a string value is
// split like any other.
std::string CityDefinition::BasicPrettyPrint(std::string_view input) {
    auto replaceAll = [](std::string text, std::string_view from, std::string_view to) {
        std::string out;
        std::size_t at = 0;
        while (true) {
            std::size_t next = text.find(from, at);
            if (next == std::string::npos) {
                out.append(text, at, std::string::npos);
                return out;
            }
            out.append(text, at, next - at);
            out += to;
            // Searching goes on behind the match in the source text, and the inserted text is
            // never searched again. This matters because the replacement for "{" contains "{"
            // itself, so a repeated search from the start would not end.
            at = next + from.size();
        }
    };
    std::string text(input);
    text = replaceAll(text, "{", "{\n\t");
    text = replaceAll(text, "}", "\n}");
    // Breaks only between a closing and an opening quote, so a comma after a number, a brace or a
    // bracket stays on its line.
    text = replaceAll(text, "\",\"", "\",\n\t\"");
    return text;
}
