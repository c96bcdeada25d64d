#pragma once
// One city on screen (a game's, the front end's live city, a preview, a replay or a help page): its definition,
// 128 station slots in which a station's id is its slot, its lines, obstacles, clock, planner, id counters and
// statistics. A game owns exactly one city and sets itself as the city's game; every other owner leaves it
// null and the game-dependent rules fall back to fixed values. Main thread only.

#include "audio/AudioEventType.h"
#include "content/AssetType.h"
#include "content/LinkStopConfiguration.h"
#include "content/StationType.h"
#include "engine/Rect.h"
#include "engine/Vector2.h"
#include "simulation/CityPlanner.h"
#include "simulation/CityServices.h"
#include "simulation/Clock.h"
#include "simulation/Obstacle.h"
#include "simulation/Randomator.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

class CityArchive;
class CityDefinition;
class CityGrid;
class DebugView;
class FGeo;
class FGeoSprite;
class CityLayer;
class ICityGame;
class Peep;
class ITrainTimetable;
class Line;
class ITouchable;
class ILineEditor;
class LineArchive;
class LineDefinition;
class Link;
class Station;
class TimeInterval;
class ICityAudioEnvironment;
class Track;
class TrackSection;
class LineSegment;
class LinkErrorSystem;
class LinkFootprint;
struct SimulationAudioEvent;

enum class AudioPulseType : int { Master = 0, Peep = 1 };

class City {
public:
    static constexpr int STATION_ID_BITS = 7;
    static constexpr int MAX_STATION_COUNT = 128;
    static constexpr float DefaultListenerRadius = 0.0f;
    static constexpr float DefaultRolloffRadius = 750.0f;
    // Clock seconds a station-spawn or station-mutate note is placed before its master pulse.
    static constexpr float StationEventLead = 0.0314f;

    // How a newly opened station cuts into a link: the link and the configurations of the two halves at the
    // station (where the first half arrives, where the second leaves).
    struct OverlappedLink {
        Link* link = nullptr;
        LinkStopConfiguration inConfiguration;
        LinkStopConfiguration outConfiguration;
    };

    // `random` null: the city makes an unseeded generator of its own (not owned when given). `services`: what the
    // city reads of its session (none given: the process's).
    City(const CityDefinition& definition, Randomator* random, int layer, bool isPreview,
         const CityServices& services = {});
    ~City();
    City(const City&) = delete;
    City& operator=(const City&) = delete;

    // The city of a saved game; null (logged) when the record cannot make a city: no definition, a station that
    // finds no slot, or a link stop naming no restored station. `random` as for the constructor.
    static std::unique_ptr<City> FromArchive(ICityGame* game, const CityArchive& archive, Randomator* random = nullptr,
                                             const CityServices& services = {});

    void Start(bool tween);
    void Restart();
    void Release();
    std::unique_ptr<CityArchive> CreateArchive() const;

    // ---- Plain accessors ----
    const CityDefinition& Definition() const { return *definition; }
    bool IsPreview() const { return isPreview; }
    int Layer() const { return layer; }
    ::Clock& Clock() { return clock; }
    const ::Clock& Clock() const { return clock; }
    ICityGame* Game() const { return game; }

    // ---- Drawing ----
    // The city's containers on screen, made with the city and detached when it is released; whoever shows the
    // city attaches them (CityLayer::SetContainer).
    CityLayer& GetCityLayer() const { return *cityLayerStack; }
    // The theme's background grid on the obstacle layer; null when the theme has none.
    CityGrid* GetCityGrid() const { return cityGrid.get(); }
    // Obstacles, stations, lines and the grid take the theme's colours again (after a theme or night-mode
    // change).
    void HandleThemeChanged();
    // The generator of the city's reproducible draws: the game's seeded one when given at construction.
    Randomator& Random() const { return *randomator; }
    void SetGame(ICityGame* value) { game = value; }

    // ---- The session's services (CityServices.h) ----
    // The unseeded sources: the engine kind (passenger picks, spawns dropped at a full station) and the shared
    // kind (patience, shapes, openings).
    EngineRandom& EngineRandomSource() const;
    KQRandomSource& SharedRandom() const;
    // The audio seam (null: silent), its clock (0 without one) and an event sent to it (dropped without one).
    ISimulationAudio* Audio() const;
    double AudioDspTime() const;
    void ScheduleAudioEvent(const SimulationAudioEvent& event) const;
    IPeepRouteFinder* RouteFinder() const;
    ILineEditor* LineEditor() const;
    const CityServices& Services() const { return services; }
    // The line editor exists only once its game does (Game::GetLineBuilder).
    void SetLineEditor(ILineEditor* editor) { services.lineEditor = editor; }
    bool IsUnarchiving() const { return isUnarchiving; }
    Vector2 Origin() const { return origin; }
    void SetOrigin(Vector2 value) { origin = value; }
    Vector2 CityCentre() const { return cityCentre; }
    void SetCityCentre(Vector2 value) { cityCentre = value; }
    void CalculateCityCentre();
    CityPlanner& Planner() { return *planner; }
    float StationZoomScale() const { return stationZoomScale; }
    void SetStationZoomScale(float value) { stationZoomScale = value; }
    float PeepZoomScale() const { return peepZoomScale; }
    void SetPeepZoomScale(float value) { peepZoomScale = value; }
    // The part of the city the view shows (city coordinates); everything until the view sets it.
    const Rect& VisibleRect() const { return visibleRect; }
    void SetVisibleRect(const Rect& value) { visibleRect = value; }

    // ---- Stations ----
    // id -1: the next free slot. Null, and nothing changed, when no slot is free. The station's id is the slot
    // it is stored in.
    Station* AddStation(StationType type, int hour, Vector2 position, bool tween, int id, bool isGhost);
    bool HasSpaceForNewStation() const { return NextAvailableSlot(false) != -1; }
    // Active stations.
    int StationCount() const;
    // Occupied slots.
    int NumStations() const;
    // The index-th active station in slot order.
    Station* GetStation(int index) const;
    Station* GetStationById(int id) const;
    Station* GetStationByTag(std::string_view tag) const;
    Station* GetSlot(int slot) const { return stations.at(static_cast<std::size_t>(slot)).get(); }
    // Active stations of the type in slot order.
    std::vector<Station*> GetStationsOfType(StationType type) const;
    std::vector<Station*> GetStationsOfType(StationTypeIndex typeIndex) const;
    // Every slot, null where no station stands: a walk over the stations that makes no list.
    std::span<const std::unique_ptr<Station>> StationSlots() const { return stations; }
    bool AnyStationsOfType(StationType type) const;
    std::vector<StationType> GetListOfAllStationTypes(bool includeOriginalStationTypes) const;
    Station* OvercrowdedStation() const;
    bool ActivateStation(Station& station);
    bool CanStationActivate(const Station& station) const;
    void ActivateAllStations();
    void RemoveStation(Station& station);
    void RemoveInactiveStations();
    // Takes every station not yet open out of the city (slot 127 down to 0) and asks the planner to schedule
    // again from `fromHour`, or from the earliest hour taken out when -1. Returns that hour (-1: none).
    int RescheduleStationSpawns(int fromHour);
    // The overlapped links of a station (at most one per line); the list is empty when there are none.
    std::vector<OverlappedLink> GetOverlappingLinks(const Station& station) const;
    static bool IsStationOnLine(Vector2 station, Vector2 p, Vector2 q);

    // ---- Lines ----
    Line* AddLine(Station* startStation, int lineIndex, bool isLineAnimated, const std::vector<int>* allocatedLines);
    Line* AddLine(const LineArchive& archive);
    // Takes the line out of the list and releases it. The line itself is destroyed at the start of the city's
    // next Update (or at its release), so that whoever asked (the line mothballing itself, the line builder)
    // may still read it, released, until it returns.
    void RemoveLine(Line* line);
    // Destroys the lines RemoveLine took out now, for a city that is never updated (a replay's): nothing of
    // theirs may be running.
    void DestroyRemovedLines();
    int GetNextFreeLineIndex(int lineIndex, const std::vector<int>* allocatedLines) const;
    int LineCount() const { return static_cast<int>(lines.size()); }
    int MaxLineCount() const;
    Line* GetLine(int index) const { return lines.at(static_cast<std::size_t>(index)).get(); }
    Line* GetLineByIndex(int index) const;
    // The collated drawing of the line at `index` of the list (Line::CollateGeo); null outside the list.
    std::shared_ptr<FGeo> CollateLineGeo(int index) const;
    // Every slotted station's inside (outline) as it stands, in one mesh; null without stations.
    std::shared_ptr<FGeo> CollateStationFillGeo() const;
    std::shared_ptr<FGeo> CollateStationOutlineGeo() const;
    Line* SelectedLine() const;

    // ---- Touches (CityTouch.cpp) ----
    // The object a finger at `point` (city coordinates) acts on: of the kinds in `touchableTypes`
    // (ITouchable's bits), a station the point lies inside at once, else the nearest within each kind's reach.
    // With `favourSelectedLine` only the selected line's end bars, cars and links count, and they win over
    // stations. `focus` (the object under the finger until now) keeps a station a little longer; `lineEditor`
    // (may be null) says which lines may be touched. Null when nothing is within reach.
    ITouchable* GetTouchableAt(Vector2 point, int touchableTypes, bool isPlacingAsset, const ITouchable* focus,
                               bool favourSelectedLine, const ILineEditor* lineEditor) const;
    // Whether `touchable` is still one of the city's stations, lines, end bars, cars or passengers.
    bool HasTouchable(const ITouchable* touchable) const;
    // The developer route-search overlay's lookup: the first passenger drawn whose touch circle holds `point`
    // (stage coordinates, as a finger gives them): waiting ones station slot by slot, then riders line by line,
    // train by train, car by car. Null when none is hit.
    Peep* GetPeepAt(Vector2 point) const;
    int DefaultMaxLocomotivesPerLine() const;
    int GetMaxLocomotivesPerLine(int lineIndex) const;
    // Builds a line through the stations tagged as the definition's stops and starts it (not looped).
    Line* BuildPredefinedLine(const LineDefinition& definition, bool loop);
    // Every looping line lays its end bars again.
    void RefreshLoopTerminators();

    // ---- Identifiers (each read hands out the counter, then increments it) ----
    int NextPeepId() { return nextPeepId++; }
    int NextLinkId() { return nextLinkId++; }
    int NextTrainId() { return nextTrainId++; }
    int NextRailcarId() { return nextRailcarId++; }
    int PeekNextStationId() const { return nextStationId; }
    int PeekNextPeepId() const { return nextPeepId; }
    int PeekNextLinkId() const { return nextLinkId; }
    int PeekNextTrainId() const { return nextTrainId; }
    int PeekNextRailcarId() const { return nextRailcarId; }

    // ---- Assets ----
    // The map's initial upgrades, then (from a saved game) as many more of each kind as the game had been
    // granted; then every line and station takes its own. Nothing without a game.
    void RegisterAssets(const std::vector<int>* totalAssets);
    bool ConsumeAssets(bool snap);
    bool UnlockUpgrade(int queue, AssetType assetType);

    // ---- Rules, with the game's values or fixed ones without a game ----
    bool AreSpawnsRestricted() const;
    bool IsStationCapacityLimited() const;
    int MaxStationOverflow() const;
    bool DoCarriagesEmbarkInParallel() const;
    bool ArePeepsVerbose() const;
    bool DoPeepsExpire() const;
    bool DoesServiceAffectPeepSpawns() const;
    float MaxService() const;
    float PeepSpawnScale() const;
    // PeepSpawnScale as it stood at the earlier clock time `t` of this game.
    float PeepSpawnScaleAt(float t) const;
    bool IsAudioMuted() const;
    bool IsSchedulingAudioEvents() const;
    void SetIsSchedulingAudioEvents(bool value) { isSchedulingAudioEvents = value; }
    // The music of the definition's loadout (none: the city stays silent); `menu`: the front end owning the city.
    void StartAudio(const void* menu, bool isGainDynamic);
    // Every slotted station, then every line, resumes its sounds (after the audio clock resumes).
    void ResumeAudio();
    void FadeOutAudio();
    ICityAudioEnvironment* AudioEnvironment() const { return audioEnvironment.get(); }
    // The passenger pulses: the environment's, else 2 steps per master pulse, rhythm 1, half an hour each.
    int PeepPulseStepCount() const;
    int PeepPulseRhythm() const;
    float PeepPulsePeriod() const; // hours

    // ---- Frame and pulses ----
    void Update(const TimeInterval& time);
    // Once per audio pulse: waiting passengers beyond capacity shout on the first of every four pulses and
    // jump on the second (the count holds while the game is paused).
    void Pulse(const TimeInterval& time);
    int PulseCount() const { return pulseCount; }
    // The clock's hourly sounds and, once per city life, the city's start sound; the stations' and lines' own
    // events arrive with their audio.
    void ScheduleAudioEvents(float latency);
    void OnPulse(float pulseTime, int pulseStep);
    // A city resumed in the same session takes over where `previous` (the city it was saved from) stood among
    // the pulses: the last pulse heard and the passengers' complaint beat.
    void ContinuePulsesOf(const City& previous);
    // The latest passenger pulse the rhythm allows at clock time + latency.
    int GetLatentPeepPulse(float latency) const;
    // The clock time at which an event of the pulse sounds: on the pulse, moved by the audio environment's note
    // timing of the event.
    float SyncTimeWithAudio(int pulseIndex, AudioPulseType pulse, AudioEventType eventType, StationType stationType,
                            bool isTransfer) const;
    void DirtyConnectivity() { isConnectivityDirty = true; }

    // ---- Where a sound source sits in the music ----
    // 0 at the left edge of the view .. 1 at the right, clamped.
    float GetPan(Vector2 position) const;
    // Distance roll-off of a source (radii -1: 0 and 750). 1: the city has no audio environment, whose gain
    // would be dynamic.
    float GetGain(Vector2 position, float listenerRadius, float rolloffRadius) const;
    bool IsConnectivityDirty() const { return isConnectivityDirty; }
    void SetConnectivityUpdated(int frame);
    int LastConnectivityUpdateFrame() const { return lastConnectivityUpdateFrame; }
    // ---- Route network (CityConnectivity.cpp) ----
    // When dirty, rebuilds every station's outbound connections from the itineraries of the running trains
    // (as `timetable` places them) and the stations' heuristic caches, and stamps the frame; else nothing.
    void UpdateConnectivity(const ITrainTimetable& timetable);
    // Rebuilds so far: two rebuilds never share a count, even within one frame.
    long long ConnectivityRebuildCount() const { return connectivityRebuildCount; }

    // ---- Statistics ----
    void RecordTrip(float distanceTravelled, float waitingTime, int numTransfers);
    void RecordPeepSpawn() { ++newPeepCount; }
    void MeasureHourlyStatistics();
    void ResetStatistics();
    int NewTripCount() const { return newTripCount; }
    int TripCount() const { return tripCount; }
    int NewPeepCount() const { return newPeepCount; }
    int MaxPeepCount() const { return maxPeepCount; }
    int NewStationCount() const { return newStationCount; }
    float TotalDistanceTravelled() const { return totalDistanceTravelled; }
    float TotalWaitingTime() const;
    int TotalNumTransfers() const { return totalNumTransfers; }
    int PeepCount() const;
    int ImpatientPeepCount() const { return impatientPeeps; }
    int TotalCapacity() const { return totalCapacity; }
    float TrackLength() const { return trackLength; }
    float PassengersInTransit() const { return static_cast<float>(passengersInTransit); }

    // ---- Obstacles and crossings ----
    const std::vector<std::unique_ptr<Obstacle>>& Obstacles() const { return obstacles; }
    bool IsPointInObstacle(Vector2 point) const;
    bool IsPointWithinDistanceToStation(Vector2 point, float distance) const;
    // The footprint's segments with its two end stations (either may be null).
    bool HasCrossingSection(std::span<const LineSegment> footprint, const Station* startStation,
                            const Station* endStation) const;
    // Parameter 0..1 along `line` of the crossing nearest its start; -1 and false without a crossing.
    bool GetFirstCrossing(const LineSegment& line, float& position) const;
    bool GetFirstCrossing(std::span<const LineSegment> footprint, const Station* startStation,
                          const Station* endStation, bool reverse, Vector2& start) const;
    std::optional<TrackSection> GetCrossingSection(Track* firstTrack, Track* lastTrack, bool reverse) const;
    std::optional<std::vector<TrackSection>> GetAmbiguousSections(Track* firstTrack, Track* lastTrack,
                                                                  bool reverse) const;
    Station* GetFirstAmbiguousStation(const Line& line) const;
    // Where the footprint crosses the links of every line, in one list shared by every call (valid until the
    // next one).
    const std::vector<Vector2>& GetLinkIntersections(const LinkFootprint& footprint, bool reverse) const;
    LinkErrorSystem& LinkErrors() { return *linkErrorSystem; }

    // ---- Visibility ----
    // The game's overlays: the end bar, train, station warning, highlight and timer layers, then every station
    // and line.
    bool IsGameVisible() const { return isGameVisible; }
    void SetIsGameVisible(bool value);
    // The message layer.
    bool AreMessagesVisible() const;
    void SetAreMessagesVisible(bool value);
    // Reads the station warning layer; writing sets the warning and the timer layers.
    bool AreStationWarningsVisible() const;
    void SetAreStationWarningsVisible(bool value);
    // The obstacle layer (water and the grid).
    bool AreObstaclesVisible() const;
    void SetAreObstaclesVisible(bool value);
    // The planner's candidate points as developer markers on the debug layer; hiding removes every marker of
    // the city's developer view.
    bool IsStationGridVisible() const { return isStationGridVisible; }
    void SetIsStationGridVisible(bool value);
    // The developer markers over the city, on its debug layer; made on first use.
    DebugView& GetDebugView();
    // Entering a transition lays the definition's transition shapes over the background in the theme's
    // background colour (the sprites are made once and kept); leaving takes every child off the background
    // layer. Either way the transitional obstacles show exactly while in transition.
    bool IsInTransition() const { return isInTransition; }
    void SetIsInTransition(bool value);
    int TransitionSpriteCount() const;
    void SetObstacleAlpha(int alpha);

private:
    City(const CityDefinition& definition, ICityGame* game, const CityArchive& archive, Randomator* random,
         const CityServices& services);
    void Construct(Randomator* random);
    // The theme's background grid over the whole screen at zoom 0.5, when the theme has a grid.
    void CreateGrid();
    // The next free slot (see the source); -1 when none, after logging.
    int NextAvailableSlot(bool logWhenFull) const;
    void PickRandomOrigin();
    // `picked` moved as little as it takes for the definition's own stations to stand inside the start view.
    Vector2 KeepStartingStationsInView(Vector2 picked) const;
    bool RestoreStations(const CityArchive& archive);
    bool RestoreLines(const CityArchive& archive);

    const CityDefinition* definition; // owned by the city database, which outlives every city
    int nextStationId = 1;
    int nextPeepId = 1;
    int nextLinkId = 1;
    int nextTrainId = 1;
    int nextRailcarId = 1;
    std::array<std::unique_ptr<Station>, MAX_STATION_COUNT> stations;
    std::vector<std::unique_ptr<Line>> lines;
    std::vector<std::unique_ptr<Line>> removedLines; // released; destroyed by the next Update
    std::vector<std::unique_ptr<Obstacle>> obstacles;
    bool isPreview = false;
    int layer = 0;
    std::unique_ptr<CityLayer> cityLayerStack; // the city's CityLayer
    std::unique_ptr<CityGrid> cityGrid;
    std::unique_ptr<DebugView> debugView;                       // on the debug layer once made
    Vector2 origin;
    ::Clock clock{::Clock::CityStartTime};
    ICityGame* game = nullptr; // owns the city when set
    bool isUnarchiving = false;
    int pulseCount = 0;
    std::unique_ptr<CityPlanner> planner;
    std::unique_ptr<LinkErrorSystem> linkErrorSystem;
    std::unique_ptr<ICityAudioEnvironment> audioEnvironment; // null until started, and for a silent city
    bool isConnectivityDirty = true;
    bool isInTransition = false;
    bool isStationGridVisible = false;
    bool isGameVisible = true;
    int newTripCount = 0;
    int tripCount = 0;
    int newPeepCount = 0;
    int maxPeepCount = 0;
    int newStationCount = 0;
    float totalDistanceTravelled = 0.0f;
    float totalWaitingTime = 0.0f;
    int totalNumTransfers = 0;
    int totalCapacity = 0;
    int passengersInTransit = 0;
    int impatientPeeps = 0;
    float trackLength = 0.0f;
    int lastHour = 0;
    float lastPulseTime = 0.0f;
    int lastPulseStep = 0;
    int lastConnectivityUpdateFrame = -1;
    long long connectivityRebuildCount = 0;
    bool isSchedulingAudioEvents = true;
    bool hasScheduledStartAudioEvent = false;
    std::unique_ptr<Randomator> ownRandomator;
    Randomator* randomator = nullptr; // the given generator or ownRandomator
    CityServices services;            // given at construction
    float stationZoomScale = 1.0f;
    float peepZoomScale = 1.0f;
    Vector2 cityCentre;
    Rect visibleRect{-1.0e9f, -1.0e9f, 2.0e9f, 2.0e9f};
    bool released = false;
};

// ---- Where a sound source sits in the music ----
// Inline: every car asks for both after each of its placements.

inline float City::GetPan(Vector2 position) const {
    // The visible rectangle is the screen in city units, so the screen x over the screen width is the point's
    // place across the rectangle.
    if (visibleRect.width <= 0.0f) {
        return 0.5f;
    }
    return std::clamp((position.x - visibleRect.xMin()) / visibleRect.width, 0.0f, 1.0f);
}
