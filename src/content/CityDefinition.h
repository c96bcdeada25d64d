#pragma once
// The description of one city map: identity and texts, theme, unlocking achievements, the camera's zoom over a
// game, upgrades, fixed stations and named points, train set and capacities, station and passenger spawning,
// spawn areas, water with its crossing hull, menu camera paths, music loadout and the city-selection preview.
// Filled once by a reader (the built-in city file, FromStream; the user-made city.json, FromUGC), then only
// read. Obstacles refer to their city for its theme, so a definition is never copied or moved.
//
// Built-in city file, after its header string: id, base city, cache id, text keys, leaderboard name, locale,
// theme id, order, disabled, required achievements, line count ... obstacle hull: the sixty fields that
// ToStream writes in order (see the source).

#include "base/JSON.h"
#include "content/AssetType.h"
#include "content/CityAreaDefinition.h"
#include "content/GameMode.h"
#include "content/LineDefinition.h"
#include "content/ObstacleDefinition.h"
#include "content/ObstacleHull.h"
#include "content/ScheduleDefinition.h"
#include "content/StationDefinition.h"
#include "content/StationType.h"
#include "content/TransitionDefinition.h"
#include "content/UpgradeDefinition.h"
#include "engine/Rect.h"
#include "engine/Vector2.h"
#include "text/LocalizedString.h"
#include "text/StringId.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BinaryReader;
class BinaryWriter;
class FContainer;
class FGeo;
class FGeoSprite;
struct Color32;
class Theme;
class TrainDefinition;

// Bridges or tunnels: how the city's crossings are drawn and named.
enum class CrossingStyle : std::int32_t { Bridge = 0, Tunnel = 1 };

template <> struct EnumInfo<CrossingStyle> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<CrossingStyle> entries[] = {{CrossingStyle::Bridge, "Bridge"},
                                                           {CrossingStyle::Tunnel, "Tunnel"}};
};

class CityDefinition final : public IObstacleCity {
public:
    // One score board of the city: its id and display name for a mode.
    struct Leaderboard {
        std::string id;
        std::string name;
        GameMode mode;
    };

    // Bounds of the counts a city file may give.
    static constexpr int MaxListCount = 1 << 16;
    static constexpr int MaxGeoCount = 1 << 12;
    static constexpr int PlayableModeCount = 4;
    static constexpr int UpgradeGroupCount = 2;

    CityDefinition();
    CityDefinition(const CityDefinition&) = delete;
    CityDefinition& operator=(const CityDefinition&) = delete;
    ~CityDefinition() override;

    // ---- Readers ----
    // Reads the binary resource "Cities/<cityFilename>" (logged); null when it is missing, with ignoreBinary,
    // or when it is damaged (then with a warning naming the file).
    static std::unique_ptr<CityDefinition> Load(const std::string& cityFilename, bool ignoreBinary);
    // Fields 2 onward of a city file (after the header string). Null (and a failed reader) on anything
    // malformed: a short record, a count out of bounds, an enumeration value out of range, an unknown theme.
    static std::unique_ptr<CityDefinition> FromStream(BinaryReader& reader);
    // The whole file: header string, then every field. False when an obstacle's geometry cannot be had.
    bool ToStream(BinaryWriter& writer, std::string_view header) const;
    // A user-made city.json; see the source for the keys. Null after a logged fatal problem.
    static std::unique_ptr<CityDefinition> FromUGC(const std::optional<JSON::Dictionary>& dictionary,
                                                   const std::string& ugcId, bool fromSteam, const std::string& ugcPath,
                                                   const std::string& leaderboardHash);
    bool UpdateSteamJsonId(const std::string& id);
    void WriteSteamJson() {}
    static std::string BasicPrettyPrint(std::string_view input);
    // The edition's display order: fixed for eight ids, the stored order for any other.
    static int UpdateCityOrderByK4XDLC(const CityDefinition& city);
    static void LoadUpgradesFromJSON(std::vector<UpgradeDefinition>& upgrades, const std::optional<JSON::Array>& json);
    // Ferries flag and leaderboards; the readers' last step.
    void OnLoad();

    // ---- Identity and texts ----
    const std::string& Id() const { return id; }
    void SetId(std::string value) { id = std::move(value); }
    const std::optional<std::string>& BaseCityId() const { return baseCityId; }
    void SetBaseCityId(std::optional<std::string> value) { baseCityId = std::move(value); }
    // Owned by the database; null when the city has no alternate.
    CityDefinition* AlternateCity() const { return alternateCity; }
    void SetAlternateCity(CityDefinition* value) { alternateCity = value; }
    const std::string& CacheId() const { return cacheId; }
    void SetCacheId(std::string value) { cacheId = std::move(value); }
    const std::optional<std::string>& Version() const { return version; }
    StringId NameId() const { return nameId; }
    void SetNameId(StringId value) { nameId = value; }
    StringId DescriptionId() const { return descriptionId; }
    void SetDescriptionId(StringId value) { descriptionId = value; }
    StringId CountryId() const { return countryId; }
    void SetCountryId(StringId value) { countryId = value; }
    const std::optional<std::string>& LeaderboardName() const { return leaderboardName; }
    void SetLeaderboardName(std::optional<std::string> value) { leaderboardName = std::move(value); }
    const std::optional<std::string>& LocaleId() const { return localeId; }
    void SetLocaleId(std::optional<std::string> value) { localeId = std::move(value); }
    const Theme* GetTheme() const override { return theme; }
    void SetTheme(const Theme* value) { theme = value; }
    // The id under which the theme was looked up (kept so that a city can be written again).
    const std::string& ThemeId() const { return themeId; }
    void SetThemeId(std::string value) { themeId = std::move(value); }
    int Order() const { return order; }
    void SetOrder(int value) { order = value; }
    bool IsDisabled() const { return isDisabled; }
    void SetIsDisabled(bool value) { isDisabled = value; }
    bool IsUgc() const { return isUgc; }
    void SetIsUgc(bool value) { isUgc = value; }
    bool FromSteam() const { return fromSteam; }
    void SetFromSteam(bool value) { fromSteam = value; }
    const std::map<std::string, std::optional<std::string>>& SteamItemInfo() const { return steamItemInfo; }
    bool HasCustomPreview() const { return hasCustomPreview; }
    void SetHasCustomPreview(bool value) { hasCustomPreview = value; }
    const std::optional<LocalizedString>& CustomName() const { return customName; }
    const std::optional<LocalizedString>& CustomDescription() const { return customDescription; }
    const std::optional<LocalizedString>& CustomLocalName() const { return customLocalName; }

    LocalizedString LocalizedName() const;
    LocalizedString LocalName() const;
    bool HasLocalizedName() const { return LocalizedName().Text() != LocalName().Text(); }

    // ---- Unlocking ----
    // Per playable mode (index = mode), the achievement ids of which any one unlocks the city.
    const std::array<std::vector<std::string>, PlayableModeCount>& RequiredAchievements() const {
        return requiredAchievements;
    }
    std::vector<std::string>& RequiredAchievements(GameMode mode);
    // How the profile answers whether an achievement is completed; set by the profile service. Without one no
    // achievement counts as completed.
    static void SetAchievementCheck(std::function<bool(const std::string&)> check);
    // What an achievement asks for, as the unlock sentence tells it. `type` is 1 for a score goal (then `score`
    // counts), anything else a day goal (`day`); `restrictionDescription` is the limit's text key, if any.
    struct AchievementGoal {
        std::string cityId;
        int type = 0;
        int score = 0;
        int day = 0;
        std::optional<StringId> restrictionDescription;
    };
    // How the unlock sentence finds an achievement's goal; set by the folder that holds the achievement
    // definitions. Without one (or for an unknown id) the achievement adds nothing to the sentence.
    static void SetAchievementGoalLookup(std::function<std::optional<AchievementGoal>(const std::string&)> lookup);
    // The sentence that tells the player what unlocks the city in a mode, in the current locale; empty when
    // nothing is required.
    LocalizedString UnlockRequirements(GameMode mode) const;
    bool IsUnlocked(GameMode mode) const;
    bool RequiresAchievement(GameMode mode) const;
    bool IsDependentOnAchievement(GameMode mode, std::string_view achievementId) const;

    // ---- Leaderboards ----
    std::string GetLeaderboardName(GameMode mode) const;
    std::string GetLeaderboardId(GameMode mode) const;
    const Leaderboard* GetLeaderboard(GameMode mode) const;

    // ---- Layout, zoom, rules ----
    int LineCount() const { return lineCount; }
    void SetLineCount(int value) { lineCount = value; }
    ::CrossingStyle CrossingStyle() const { return crossingStyle; }
    void SetCrossingStyle(::CrossingStyle value) { crossingStyle = value; }
    Vector2 Origin() const { return origin; }
    void SetOrigin(Vector2 value) { origin = value; }
    const Rect& StartArea() const { return startArea; }
    void SetStartArea(const Rect& value) { startArea = value; }
    float StartZoom() const { return startZoom; }
    void SetStartZoom(float value) { startZoom = value; }
    float MaxZoom() const { return startZoom * 1.5f; }
    float EndZoom() const { return endZoom; }
    void SetEndZoom(float value) { endZoom = value; }
    float EarlyZoomCoefficient() const { return earlyZoomCoefficient; }
    void SetEarlyZoomCoefficient(float value) { earlyZoomCoefficient = value; }
    float LateZoomCoefficient() const { return lateZoomCoefficient; }
    void SetLateZoomCoefficient(float value) { lateZoomCoefficient = value; }
    // Days.
    int ZoomDelay() const { return zoomDelay; }
    void SetZoomDelay(int value) { zoomDelay = value; }
    int ZoomDuration() const { return zoomDuration; }
    void SetZoomDuration(int value) { zoomDuration = value; }
    float FadeOffset() const { return fadeOffset; }
    void SetFadeOffset(float value) { fadeOffset = value; }
    float FadeDuration() const { return fadeDuration; }
    void SetFadeDuration(float value) { fadeDuration = value; }
    int StationCapacity() const { return stationCapacity; }
    void SetStationCapacity(int value) { stationCapacity = value; }
    int InterchangeCapacity() const { return interchangeCapacity; }
    void SetInterchangeCapacity(int value) { interchangeCapacity = value; }
    float StationSeparationScale() const { return stationSeparationScale; }
    void SetStationSeparationScale(float value) { stationSeparationScale = value; }
    bool IsEmbarkingQuick() const { return isEmbarkingQuick; }
    void SetIsEmbarkingQuick(bool value) { isEmbarkingQuick = value; }
    float PassengerSpawnScale() const { return passengerSpawnScale; }
    void SetPassengerSpawnScale(float value) { passengerSpawnScale = value; }
    const std::string& AudioLoadoutId() const { return audioLoadoutId; }
    void SetAudioLoadoutId(std::string value) { audioLoadoutId = std::move(value); }
    // The train set the city runs: the one given by SetTrainDefinition, else the train database's set of
    // TrainDefinitionId(), looked up on each call so that a database made anew is the one read; null when it
    // has none of that id.
    const ::TrainDefinition* TrainDefinition() const;
    // A set of the caller's, which must outlive the definition's use (tests); null: the database's again.
    void SetTrainDefinition(const ::TrainDefinition* value) { givenTrainDefinition = value; }
    const std::string& TrainDefinitionId() const { return trainDefinitionId; }
    void SetTrainDefinitionId(std::string value) { trainDefinitionId = std::move(value); }
    bool RequireTunnelsInsideObstacles() const { return requireTunnelsInsideObstacles; }
    void SetRequireTunnelsInsideObstacles(bool value) { requireTunnelsInsideObstacles = value; }
    bool AllowCreativeStationsInsideObstacles() const { return allowCreativeStationsInsideObstacles; }
    bool UsesGrid() const { return false; }
    bool HidePermanentLines() const { return hidePermanentLines; }

    // ---- Upgrades ----
    const std::vector<AssetType>& InitialUpgrades() const { return initialUpgrades; }
    std::vector<AssetType>& InitialUpgrades() { return initialUpgrades; }
    int InitialUpgradeCount(AssetType assetType) const;
    std::vector<UpgradeDefinition>& UnlockableUpgrades(int groupIndex) { return unlockableUpgrades.at(groupIndex); }
    const std::vector<UpgradeDefinition>& UnlockableUpgrades(int groupIndex) const {
        return unlockableUpgrades.at(groupIndex);
    }
    const UpgradeDefinition& GetUnlockableUpgrade(int groupIndex, int upgradeIndex) const;
    const UpgradeDefinition* GetUnlockableUpgrade(int groupIndex, AssetType assetType) const;
    int GetUnlockableUpgradeCount(int groupIndex) const;
    bool HasFerries() const { return hasFerries; }
    const std::vector<std::vector<UpgradeDefinition>>* CustomUpgradeDefinitions() const {
        return customUpgradeDefinitions ? &*customUpgradeDefinitions : nullptr;
    }
    const std::vector<int>* NumberUpgradeOptions() const {
        return numberUpgradeOptions ? &*numberUpgradeOptions : nullptr;
    }

    // ---- Lines of user maps ----
    const std::vector<std::vector<AssetType>>& AllowedTrains() const;
    const std::vector<int>* MaxLocomotivesPerLine() const {
        return maxLocomotivesPerLine ? &*maxLocomotivesPerLine : nullptr;
    }
    const std::vector<std::optional<LineDefinition>>* PermanentLineDefinitions() const {
        return permanentLineDefinitions ? &*permanentLineDefinitions : nullptr;
    }
    const std::vector<std::vector<AssetType>>* PermanentLineAssets() const {
        return permanentLineAssets ? &*permanentLineAssets : nullptr;
    }
    const std::vector<bool>* CanEditLines() const { return canEditLines ? &*canEditLines : nullptr; }
    const std::vector<bool>* CanEditTrains() const { return canEditTrains ? &*canEditTrains : nullptr; }
    // The per-line lists as a user map's reader leaves them (tools and tests set them directly).
    void SetAllowedTrains(std::vector<std::vector<AssetType>> value) { allowedTrains = std::move(value); }
    void SetMaxLocomotivesPerLine(std::vector<int> value) { maxLocomotivesPerLine = std::move(value); }
    void SetCanEditTrains(std::optional<std::vector<bool>> value) { canEditTrains = std::move(value); }
    int PermanentLineCount() const;
    int PermanentLineAssetCount(AssetType assetType) const;
    const std::map<AssetType, std::string>& CustomAssetTitles() const { return customAssetTitles; }
    const std::map<AssetType, std::string>& CustomAssetDescriptions() const { return customAssetDescriptions; }
    const std::vector<AssetType>& CustomAssetForceDescription() const { return customAssetForceDescription; }

    // ---- Stations, points, spawning ----
    std::vector<StationDefinition>& Stations() { return stations; }
    const std::vector<StationDefinition>& Stations() const { return stations; }
    const StationDefinition& GetStation(int index) const { return stations.at(static_cast<std::size_t>(index)); }
    int StationCount() const { return static_cast<int>(stations.size()); }
    const StationDefinition* GetStationByTag(std::string_view tag) const;
    int StationTypeCount(StationType stationType) const;
    std::map<std::string, Vector2>& Points() { return points; }
    const std::map<std::string, Vector2>& Points() const { return points; }
    // The named point of the map; nothing for a name the city does not define.
    std::optional<Vector2> GetPoint(const std::string& name) const {
        auto found = points.find(name);
        return found != points.end() ? std::optional<Vector2>(found->second) : std::nullopt;
    }
    std::vector<ScheduleDefinition>& StationSpawnSchedules() { return stationSpawnSchedules; }
    const std::vector<ScheduleDefinition>& StationSpawnSchedules() const { return stationSpawnSchedules; }
    std::vector<StationType>& SpecialStationSpawns() { return specialStationSpawns; }
    const std::vector<StationType>& SpecialStationSpawns() const { return specialStationSpawns; }
    int StationSpawnCooldown() const { return stationSpawnCooldown; }
    void SetStationSpawnCooldown(int value) { stationSpawnCooldown = value; }
    std::vector<std::unique_ptr<CityAreaDefinition>>& CityAreas() { return cityAreas; }
    const CityAreaDefinition& GetCityArea(int index) const { return *cityAreas.at(static_cast<std::size_t>(index)); }
    int CityAreaCount() const { return static_cast<int>(cityAreas.size()); }

    // ---- Water ----
    std::vector<std::unique_ptr<ObstacleDefinition>>& Obstacles() { return obstacles; }
    const std::vector<std::unique_ptr<ObstacleDefinition>>& Obstacles() const { return obstacles; }
    const ObstacleDefinition& GetObstacle(int index) const { return *obstacles.at(static_cast<std::size_t>(index)); }
    int ObstacleCount() const { return static_cast<int>(obstacles.size()); }
    // Null for a user map without an "obstacles" array.
    ObstacleHull* GetObstacleHull() const { return obstacleHull.get(); }
    void SetObstacleHull(std::unique_ptr<ObstacleHull> value) { obstacleHull = std::move(value); }

    // ---- Camera paths ----
    // Null when the city holds none.
    const std::map<std::string, std::unique_ptr<TransitionDefinition>>* Transitions() const {
        return transitions ? &*transitions : nullptr;
    }
    std::map<std::string, std::unique_ptr<TransitionDefinition>>& MakeTransitions();
    const TransitionDefinition* GetTransition(const std::string& transitionId) const;
    std::vector<std::shared_ptr<FGeo>>& TransitionGeos() { return transitionGeos; }
    const std::vector<std::shared_ptr<FGeo>>& TransitionGeos() const { return transitionGeos; }
    // Lays the transition shapes in `backgroundLayer` (a city's background layer) in `backgroundColor`. The
    // sprites are made on first use in the scene's background partition and reused by every city of this
    // definition (a later city takes them over from an earlier one).
    void AttachTransitionSprites(Color32 backgroundColor, FContainer& backgroundLayer) const;
    int TransitionSpriteCount() const { return static_cast<int>(transitionSprites.size()); }

    // ---- Preview ----
    const Rect& PreviewWindow() const { return previewWindow; }
    void SetPreviewWindow(const Rect& value) { previewWindow = value; }
    const std::vector<StationDefinition>& PreviewStations() const { return previewStations; }
    const std::vector<LineDefinition>& PreviewLines() const { return previewLines; }
    const std::shared_ptr<FGeo>& PreviewStationFillGeo() const { return previewStationFillGeo; }
    const std::shared_ptr<FGeo>& PreviewStationOutlineGeo() const { return previewStationOutlineGeo; }
    const std::shared_ptr<FGeo>& PreviewObstacleBodyGeo() const { return previewObstacleBodyGeo; }
    const std::shared_ptr<FGeo>& PreviewIslandBodyGeo() const { return previewIslandBodyGeo; }
    const std::shared_ptr<FGeo>& PreviewObstacleEdgeGeo() const { return previewObstacleEdgeGeo; }
    void SetPreviewStationFillGeo(std::shared_ptr<FGeo> value) { previewStationFillGeo = std::move(value); }
    void SetPreviewStationOutlineGeo(std::shared_ptr<FGeo> value) { previewStationOutlineGeo = std::move(value); }
    void SetPreviewObstacleBodyGeo(std::shared_ptr<FGeo> value) { previewObstacleBodyGeo = std::move(value); }
    void SetPreviewIslandBodyGeo(std::shared_ptr<FGeo> value) { previewIslandBodyGeo = std::move(value); }
    void SetPreviewObstacleEdgeGeo(std::shared_ptr<FGeo> value) { previewObstacleEdgeGeo = std::move(value); }
    void AddPreviewLine(int colorIndex, std::shared_ptr<FGeo> geo);
    // Null (or -1) for an index out of range.
    FGeo* GetPreviewLineGeo(int lineIndex) const;
    int GetPreviewLineIndex(int lineIndex) const;
    int PreviewLineCount() const { return static_cast<int>(previewLineGeos.size()); }
    const std::vector<std::shared_ptr<FGeo>>& PreviewLineGeos() const { return previewLineGeos; }

private:
    std::vector<std::unique_ptr<CityAreaDefinition>> cityAreas;
    std::optional<std::map<std::string, std::unique_ptr<TransitionDefinition>>> transitions;
    std::vector<std::shared_ptr<FGeo>> transitionGeos;
    mutable std::vector<std::unique_ptr<FGeoSprite>> transitionSprites; // made by AttachTransitionSprites
    std::vector<std::unique_ptr<ObstacleDefinition>> obstacles;
    std::unique_ptr<ObstacleHull> obstacleHull;
    std::vector<StationDefinition> stations;
    std::vector<AssetType> initialUpgrades;
    std::array<std::vector<UpgradeDefinition>, UpgradeGroupCount> unlockableUpgrades;
    bool hasFerries = false;
    std::map<std::string, Vector2> points;
    std::vector<ScheduleDefinition> stationSpawnSchedules;
    std::vector<StationType> specialStationSpawns;
    int stationSpawnCooldown = 0;
    std::map<GameMode, Leaderboard> leaderboards;
    std::array<std::vector<std::string>, PlayableModeCount> requiredAchievements;
    Rect previewWindow;
    std::vector<StationDefinition> previewStations;
    std::vector<LineDefinition> previewLines;
    std::vector<std::shared_ptr<FGeo>> previewLineGeos;
    std::vector<int> previewLineIndices;
    std::shared_ptr<FGeo> previewStationFillGeo;
    std::shared_ptr<FGeo> previewStationOutlineGeo;
    std::shared_ptr<FGeo> previewObstacleBodyGeo;
    std::shared_ptr<FGeo> previewIslandBodyGeo;
    std::shared_ptr<FGeo> previewObstacleEdgeGeo;
    float startZoom = 0.0f;
    float endZoom = 0.0f;
    float earlyZoomCoefficient = 0.0f;
    float lateZoomCoefficient = 0.0f;
    int zoomDelay = 0;
    int zoomDuration = 0;
    int stationCapacity = 0;
    int interchangeCapacity = 0;
    float stationSeparationScale = 0.0f;
    bool isEmbarkingQuick = false;
    float passengerSpawnScale = 0.0f;
    std::string id;
    std::optional<std::string> baseCityId;
    CityDefinition* alternateCity = nullptr;
    std::string cacheId;
    std::optional<std::string> version;
    StringId nameId = StringId::NONE;
    StringId descriptionId = StringId::NONE;
    StringId countryId = StringId::NONE;
    std::optional<std::string> leaderboardName;
    std::optional<std::string> localeId;
    const Theme* theme = nullptr; // owned by the theme database, which outlives every city
    std::string themeId;
    int order = 0;
    bool isDisabled = false;
    Vector2 origin;
    Rect startArea;
    float fadeDuration = 0.0f;
    float fadeOffset = 0.0f;
    ::CrossingStyle crossingStyle = ::CrossingStyle::Bridge;
    bool isUgc = false;
    bool fromSteam = false;
    std::map<std::string, std::optional<std::string>> steamItemInfo;
    bool hasCustomPreview = false;
    std::optional<LocalizedString> customName;
    std::optional<LocalizedString> customDescription;
    std::optional<LocalizedString> customLocalName;
    std::optional<std::vector<int>> maxLocomotivesPerLine;
    mutable std::optional<std::vector<std::vector<AssetType>>> allowedTrains; // built-in: made on first use
    std::optional<std::vector<std::optional<LineDefinition>>> permanentLineDefinitions;
    std::optional<std::vector<std::vector<AssetType>>> permanentLineAssets;
    std::optional<std::vector<bool>> canEditLines;
    std::optional<std::vector<bool>> canEditTrains;
    std::optional<std::vector<std::vector<UpgradeDefinition>>> customUpgradeDefinitions;
    std::optional<std::vector<int>> numberUpgradeOptions;
    std::map<AssetType, std::string> customAssetTitles;
    std::map<AssetType, std::string> customAssetDescriptions;
    std::vector<AssetType> customAssetForceDescription;
    bool requireTunnelsInsideObstacles = false;
    bool allowCreativeStationsInsideObstacles = false;
    int lineCount = 0;
    bool hidePermanentLines = false;
    std::string audioLoadoutId;
    const ::TrainDefinition* givenTrainDefinition = nullptr; // not owned; null: the train database's
    std::string trainDefinitionId;

    friend class CitySource;
    friend struct CityStreamReader;
    friend struct CityUgcReader;
};
