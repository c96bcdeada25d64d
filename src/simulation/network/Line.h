#pragma once
// One coloured line of the player's network. The city owns its lines; a line owns its links (one list in
// order of creation, whatever their state; travel order comes from their connections), its two end bars, the
// stop at which it closes into a loop, and its trains. It turns edits into link states, opens and deletes
// itself, rebuilds its end bars, joins in or throws away middle edits (LineEdits.cpp), clears away mothballed
// links no train needs and tells the city about what happened; its queries, touches and sound events are in
// LineQueries.cpp. Train movement and drawing are not here. Main thread only.

#include "audio/LineChangeType.h"
#include "content/AchievementRestrictionDefinition.h"
#include "content/AssetType.h"
#include "content/LineDirection.h"
#include "content/StationType.h"
#include "engine/Color.h"
#include "framework/FContainer.h"
#include "save/LineArchive.h"
#include "simulation/network/DirectedLink.h"
#include "simulation/network/Link.h"
#include "simulation/network/Terminator.h"
#include "simulation/network/Train.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

class City;
class FGeo;
class Station;
class TimeInterval;

class Line : public ITouchable {
public:
    // Passes of track laying a restored line takes at most before its trains are placed.
    static constexpr int MaxTrackPasses = 4;

    // The drawn width of a line in city units.
    static constexpr float LineWidth = 12.0f;

    // A new line: one DANGLING link whose start stop is at `startStation`. `index` -1: drawn without a free
    // line slot.
    Line(City& city, int index, Station* startStation, bool isAnimated);
    // Links in record order, joined by their connected link ids; the loop; end bars; the trains.
    Line(City& city, const LineArchive& archive);
    ~Line();
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    City& GetCity() const { return *city; }
    int Index() const { return index; }
    void SetIndex(int value) { index = value; }
    int ColorIndex() const { return colorIndex == -1 ? index : colorIndex; }
    void SetColorIndex(int value) { colorIndex = value; }
    LinkType Type() const { return type; }
    // Refused (logged) while a link is PENDING or ACTIVE; DANGLING links take the new type.
    void SetType(LinkType value);
    bool IsAnimated() const { return isAnimated; }
    void SetIsAnimated(bool value) { isAnimated = value; }
    bool IsMothballed() const { return isMothballed; }
    bool IsWaitingForLocomotive() const { return isWaitingForLocomotive; }
    float TerminatorLengthScale() const { return terminatorLengthScale; }
    void SetTerminatorLengthScale(float value) { terminatorLengthScale = value; }
    bool IsSelected() const { return isSelected; }
    // Highlights the line at every station of the city on it; clearing hides those highlights unless the line
    // builder is editing this line.
    void SetIsSelected(bool value);

    // ---- Colours ----
    // Error grey without a slot or colour index, the mothballed colour when mothballed, else the theme's.
    Color32 Color() const;
    Color32 MothballedColor() const;
    Color32 PeepColor() const;
    // Links, end bars and trains take the line's colours, over Constants::THEME_TWEEN_DURATION with `tween`.
    void UpdateColor(bool tween);
    // The city's theme changed: the colours follow, tweened.
    void HandleThemeChanged() { UpdateColor(true); }
    // Every link's drawing in one mesh (end bars left out), in list order; null when no link has strokes.
    std::shared_ptr<FGeo> CollateGeo() const;
    // A drawing that leaves with a tween after its owner went (a removed link's strokes): kept until it has
    // left its container, looked at in each Update.
    void RetireDrawing(std::unique_ptr<FContainer> drawing);
    int RetiringDrawingCount() const { return static_cast<int>(retiringDrawings.size()); }
    bool IsGameVisible() const { return isGameVisible; }
    void SetIsGameVisible(bool value);

    // ---- Links ----
    int Count() const { return static_cast<int>(links.size()); }
    Link* GetItem(int i) const { return links.at(static_cast<std::size_t>(i)).get(); }
    Link* GetLinkById(int id) const;
    Link* AddLink(Station* start, LineDirection direction);
    Link* AppendLink(Link* connectingLink, LineDirection direction, bool connectLink);
    // A DANGLING link at beforeLink's start (FORWARDS) or end (BACKWARDS) station, no connection: one half of
    // a middle edit.
    Link* InsertLink(Link* beforeLink, LineDirection direction);
    // Takes the link out of the list and frees it. A link that a train or a car of the line is still on is not
    // freed (their pointers would dangle): that is an assertion, and the link stays as it was.
    void RemoveLink(Link* link, bool tween);

    // ---- Middle edits (LineEdits.cpp) ----
    // A link pulled apart in the middle of the line: it is marked pending mothball and two DANGLING halves
    // follow the finger, so the line has more than one DANGLING link while the edit lasts. `prefixLink` is the
    // live link before the pulled one and `suffixLink` the one after it (null where it was at a line end).
    bool HasMiddleEdit() const;
    // The PENDING links go; every pending-mothball mark is cleared. The DANGLING halves are the builder's.
    void RollbackMiddleEdit();
    // The links marked pending mothball become MOTHBALLED (they stay while trains need their tracks).
    void MothballMiddleEdit();
    // Joins the new run (found from the first PENDING link) to its neighbours and mothballs the marked links,
    // moving the loop stop onto the run when the loop's own link was pulled. False, changing nothing, without
    // a PENDING link.
    bool ConnectMiddleEdit(Link* prefixLink, Link* suffixLink);
    // ConnectMiddleEdit, then the PENDING links become ACTIVE; rolls back when there was nothing to join.
    bool CommitMiddleEdit(Link* prefixLink, Link* suffixLink);
    // The way from a train on MOTHBALLED track back to the live line, from the train's own link in travel order
    // to the mothballed link next to live track; nothing when the train is not on mothballed track or no way
    // exists. With `tryReverse` the way behind the train is tried too: the one that meets the line straight on
    // wins, else the shorter.
    std::optional<std::vector<DirectedLink>> GetLineToActiveLink(const Train& train, bool tryReverse) const;
    // Once per frame: MOTHBALLED links that no train is on or needs go, and the track of trains still on
    // mothballed links is led into the live line (one way). Nothing without a MOTHBALLED link.
    void PurgeMothballedLinks();

    // ---- Life cycle ----
    // Commits the edit, closes the loop at `endLoopLink`, lays the end bars and, with `startTrain`, puts the
    // first train of a new line at the start of its first link (FORWARDS) or the end of its last. With
    // `randomizeTrainPosition` it goes either way from the matching end of any link, drawn from KQRandom.
    void Start(LineDirection direction, Link* endLoopLink, bool startTrain, bool randomizeTrainPosition, bool tween);
    // Deletes the line: with trains it stays, mothballed, until they are gone; without, the city removes it at
    // once (Remove). Either way the line is still there, released, when the call returns.
    void Mothball();
    // The city takes the line out and releases it; it destroys it only in its next update.
    void Remove();
    void Release();
    void UpdateTrainLogic(const TimeInterval& time);
    // False asks the city to remove the line.
    bool Update(const TimeInterval& time);
    void UpdateTrack();

    // ---- Loops ----
    bool IsLooping() const { return loopingLinkStop != nullptr; }
    LinkStop* LoopLinkStop() const { return loopingLinkStop; }
    Station* LoopStation() const;
    void BreakLoop() { loopingLinkStop = nullptr; }

    // ---- End bars ----
    Terminator* GetTerminator(int i) const;
    void GenerateTerminators();
    void RemoveTerminator(Terminator* terminator, bool tween);
    bool RemoveTerminator(const Station* station, bool tween);
    void RefreshTerminators();

    // ---- Derived ----
    bool IsBeingEdited() const;
    bool IsSane() const;
    int LiveLinkCount() const;
    float Length() const;
    float PendingLength() const;
    Link* FirstActiveLink() const;
    Link* LastActiveLink() const;
    Link* FirstLink() const;
    void DirtyTracks();
    bool AreTracksDirty() const;
    void UpdateCrossings();

    // ---- Trains ----
    int TrainCount() const { return static_cast<int>(trains.size()); }
    Train* GetTrain(int i) const { return trains.at(static_cast<std::size_t>(i)).get(); }
    // Takes a made train into the list (the caller starts it or has restored it).
    Train& AppendTrain(std::unique_ptr<Train> train);
    int PeepCount() const;
    bool IsTrainAtStation(const Station& station) const;
    // The line's own asset, its trains' locomotives and carriages and its links' crossings, taken from the
    // game's stock unless mothballed. True when everything was there.
    bool ConsumeAssets(bool snap);

    // ---- Queries, touch and sound (LineQueries.cpp) ----
    // Links that take part below: ACTIVE or PENDING and not marked pending mothball, unless said otherwise.
    // The crossing of a planned footprint with this line nearest the footprint's start (its end when
    // `reverse`); links touching either station of the footprint are left out. False (and zero) for none.
    bool TryLinkIntersection(const LinkFootprint& footprint, bool reverse, Vector2& intersection) const;
    // Appends where the footprint crosses this line's links, leaving out the line's own link leaving a shared
    // station the same way and crossings within 36 of a shared station; returns how many were appended.
    // `reverse` changes nothing. Uses one scratch list shared by all lines: never from two lines at once.
    int GetLinkIntersections(const LinkFootprint& footprint, bool reverse, std::vector<Vector2>& intersections) const;
    // ---- Crossing search bounds (LineQueries.cpp) ----
    // While held, the rectangle around the footprints of the links that take part in GetLinkIntersections: a
    // footprint whose rectangle lies apart from it crosses none of them, and the search returns at once. The
    // bounds are worked out when they are taken and not followed after that, so they may be held only while
    // nothing changes the line's links (their stops, states and list): a restored line holds those of the lines
    // restored before it while it lays its own tracks. Let go before anything else runs.
    void HoldCrossableBounds();
    void LetGoCrossableBounds() { crossableBounds.reset(); }
    bool HoldsCrossableBounds() const { return crossableBounds.has_value(); }
    // The nearest track position on the links that are neither DANGLING nor MOTHBALLED (the first on ties); a
    // position without a track when there is none.
    TrackPosition GetPositionAtPoint(Vector2 position) const;
    // The crossing of the first ACTIVE link that has one.
    bool GetCrossingPosition(Vector2& crossingPosition) const;
    bool IsPositionOnCrossing(const TrackPosition& position) const;
    // City units from the point to the nearest edge of the line's drawn width (0 on it) over the links that
    // are neither DANGLING nor MOTHBALLED; -1 without such links.
    float DistanceToPoint(Vector2 point) const;
    // At an end of a link that is neither MOTHBALLED nor marked pending mothball.
    bool ContainsStation(const Station& station) const;
    // A station of exactly this shape at an end of a link that is not MOTHBALLED (links marked pending
    // mothball count).
    bool ContainsStationOfType(StationType stationType) const;

    // City units beyond the drawn width of a line within which a touch reaches it.
    static constexpr float TouchReach(bool isTouchDevice) { return isTouchDevice ? 25.0f : 10.0f; }
    // A touch at `point` (city coordinates) on the nearest ACTIVE link within reach goes to the installed
    // editor: the station editor in its edit mode, else the line builder's middle edit. A permanent line of a
    // user-made city only shows its tip. True when an editor took the touch.
    bool HandleTouchBegan(Vector2 point);
    void HandleTouchMoved(Vector2) {}
    void HandleTouchEnded(Vector2) {}
    // The upgrade drag over (out of) the line.
    void HandleTouchOver(Vector2 point);
    void HandleTouchOut(Vector2 point);
    // Whether the city lets the player edit this line (false for a permanent line of a user-made city).
    bool IsEditable() const;
    // ITouchable: the game's touch routing (screen positions, taken to the city's coordinates).
    void HandleTouchBegan(ITouchGame& game, Vector2 position) override;
    void HandleTouchMoved(ITouchGame&, Vector2) override {}
    void HandleTouchEnded(ITouchGame&, Vector2) override {}
    void HandleTouchOver(ITouchGame& game, Vector2 position) override;
    void HandleTouchOut(ITouchGame& game, Vector2 position) override;
    // Taps on a line in the sandbox's edit mode reach the station editor through the line editor's touch (the
    // routing hands them over there); the line itself does nothing with them.
    void HandleSingleTap(ITouchGame&) override {}
    void HandleDoubleTap(ITouchGame&) override {}
    bool OnlyTouchOnMove() const override { return false; }

    // One line sound event now, unless the city schedules none or this mothballed line's index belongs to a
    // newer live line.
    void ScheduleAudioEvent(LineChangeType changeType, const Station* station);
    // Kept for the next Update, which schedules it.
    void ForceAudioEventSchedule(LineChangeType changeType, const Station* station);
    LineChangeType ForcedAudioEventType() const { return forcedAudioEventType; }
    // On each new passenger pulse: every train places its coming sounds `latency` seconds ahead.
    void ScheduleAudioEvents(float latency);
    // The city's audio starts again: StationAdded, then every train's own.
    void ResumeAudio();
    // The line's slot gain in the city's audio environment; 1 while the city has none.
    float Gain() const;
    // ---- Trains and upgrades (LineTrains.cpp) ----
    // Creates and starts a train of a locomotive kind: at `position` when it has a track, else where the line
    // chooses (the widest gap). `existingTrain`: the train whose cars an upgrade drag moves here. Null when
    // there is no track to start on.
    Train* AddTrain(AssetType type, bool tween, float delay, std::optional<TrackPosition> position,
                    LineDirection direction, Train* existingTrain);
    // Takes the train off the line and releases it; a running train's stock goes back (and its locomotive kind
    // to the first line waiting for one, unless the line is being torn down).
    void RemoveTrain(Train* train, bool tween);
    // One carriage on the train closest to `position`, or on the shortest train; null when none qualifies.
    Railcar* AddCarriage(bool tween, Train* ignoreTrain, float delay, std::optional<TrackPosition> position,
                         Railcar* existingAsset);
    // Null when the position lies on another line or no train qualifies.
    Train* GetClosestTrain(const TrackPosition& trackPosition, const Train* excludeTrain) const;
    // One upgrade (a locomotive kind or a carriage); false, with nothing changed, when refused. A line takes at
    // most Constants::MAX_CARRIAGES_PER_ROUTE carriages.
    bool ApplyAsset(AssetType type, std::optional<TrackPosition> position, LineDirection direction,
                    Railcar* existingAsset, bool scheduleAudioEvent, bool duringSetup, bool tween);
    // Crossings, carriages or locomotives counted for an achievement restriction; `anchor` is where its message
    // points when the count passes the restriction's limit (empty otherwise).
    int GetAssetCount(AssetType assetType) const;
    int GetAssetCount(AssetType assetType, int accumulatedGlobalCount, std::optional<Vector2>& anchor,
                      const AchievementRestrictionDefinition* restriction) const;
    int MaxLocomotivesPerLine() const;
    // The lowest free train slot, else the lowest held only by withdrawing trains; -1 when none.
    int NextTrainIndex() const;
    // Trains whose locomotive is not withdrawn.
    int ActiveTrainCount() const;
    // Cars after the locomotives that are not withdrawn (copies being moved in count).
    int CarriageCount() const;

    // Nothing for a mothballed line unless `archiveAllLinks`.
    std::optional<LineArchive> CreateArchive(bool archiveAllLinks, bool archiveTrains) const;
    // Whether CreateArchive(false, false) would give a record equal to `archive` (made nothing: no allocation).
    bool MatchesArchive(const LineArchive& archive) const;
    std::string ToString() const;

private:
    // The end of Update: the kept sound event, else LinkReleased when links went since `linkCountBefore`.
    void ScheduleUpdateAudioEvent(int linkCountBefore);
    Link* NewLink();
    // Trains and upgrades: where a new train starts when no position is given.
    bool ChooseNewTrainPlace(DirectedLink& at, LineDirection& direction) const;
    void RaisePlacedEvents(Railcar& car) const;
    void ConnectTerminator(Terminator& bar, int barStopIndex, LinkStop& lineStop);

    City* city; // owns the line
    int index;
    int colorIndex = -1;
    LinkType type = LinkType::Terrestrial;
    std::vector<std::unique_ptr<Link>> links;
    LinkStop* loopingLinkStop = nullptr;
    float terminatorLengthScale = 1.0f;
    std::array<std::unique_ptr<Terminator>, 2> terminators;
    bool isMothballed = false;
    bool isWaitingForLocomotive = false;
    std::vector<std::unique_ptr<Train>> trains;
    bool isSelected = false;
    bool isAnimated = false;
    bool isGameVisible = true;
    bool released = false;
    std::vector<std::unique_ptr<FContainer>> retiringDrawings;

    // The sound event kept for the next Update (None: none).
    LineChangeType forcedAudioEventType = LineChangeType::None;
    int audioEventStationId = -1; // looked up when scheduled: the station may be gone by then
    // Set while Release tears the line down: trains leaving then start nothing elsewhere.
    bool isReleasing = false;
    // See HoldCrossableBounds.
    std::optional<LinkFootprint::Box> crossableBounds;
};
