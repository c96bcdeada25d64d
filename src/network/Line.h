#pragma once
// One coloured line of the player's network. The city owns its lines; a line owns its links (one list in
// order of creation, whatever their state; travel order comes from their connections), its two end bars, the
// stop at which it closes into a loop, and its trains. It turns edits into link states, opens and deletes
// itself, rebuilds its end bars, joins in or throws away middle edits, clears away mothballed links no train
// needs and tells the city about what happened. Train movement, drawing and audio are not here. Main thread
// only.

#include "content/AchievementRestrictionDefinition.h"
#include "content/AssetType.h"
#include "network/DirectedLink.h"
#include "network/LineDirection.h"
#include "network/Link.h"
#include "network/Terminator.h"
#include "network/Train.h"
#include "save/LineArchive.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

class City;
class Station;
class TimeInterval;

class Line {
public:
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
    void SetIsSelected(bool value) { isSelected = value; }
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
    // Takes the link out of the list and frees it.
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
    void Start(LineDirection direction, Link* endLoopLink, bool startTrain, bool randomizeTrainPosition, bool tween);
    void Mothball();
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
    // Appends where the footprint crosses this line's PENDING and ACTIVE links, leaving out the line's own link
    // leaving a shared station the same way and crossings within 36 of a shared station.
    int GetLinkIntersections(const LinkFootprint& footprint, bool reverse, std::vector<Vector2>& intersections) const;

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
    std::string ToString() const;

private:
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
    // Set while Release tears the line down: trains leaving then start nothing elsewhere.
    bool isReleasing = false;
};
