#pragma once
// One line of a city at its least: its colour index, its links in order with the middle edit that a newly
// opened station makes, its trains, and its record. Train movement, track generation, end bars, drawing and
// audio belong to the network and are not here.

#include "network/LineDirection.h"
#include "network/Link.h"
#include "network/Train.h"
#include "save/LineArchive.h"

#include <memory>
#include <optional>
#include <vector>

class City;
class Station;
class TimeInterval;

class Line {
public:
    // A line whose first link starts, dangling, at `startStation`. `index` -1: not yet numbered.
    Line(City& city, int index, Station* startStation, bool isAnimated);
    // Links in record order joined by their connected link ids, the loop, and the trains with their riders.
    Line(City& city, const LineArchive& archive);
    ~Line();
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    City& GetCity() const { return *city; }
    int Index() const { return index; }
    int ColorIndex() const { return index; }
    bool IsMothballed() const { return isMothballed; }
    bool IsSelected() const { return isSelected; }
    void SetIsSelected(bool value) { isSelected = value; }
    // Some link is DANGLING or PENDING.
    bool IsBeingEdited() const;
    bool IsLooping() const { return loopStop != nullptr; }
    int Count() const { return static_cast<int>(links.size()); }
    Link* GetItem(int i) const { return links.at(static_cast<std::size_t>(i)).get(); }
    Link* FirstLink() const { return links.empty() ? nullptr : links.front().get(); }
    Link* FirstActiveLink() const;
    int TrainCount() const { return static_cast<int>(trains.size()); }
    Train* GetTrain(int i) const { return trains.at(static_cast<std::size_t>(i)).get(); }
    Train& AddTrain(int trainId);
    // Summed length of the ACTIVE links.
    float Length() const;
    int PeepCount() const;
    bool IsGameVisible() const { return isGameVisible; }
    void SetIsGameVisible(bool value) { isGameVisible = value; }

    Link* AppendLink(Link* connectingLink, LineDirection direction, bool connectLink);
    // A DANGLING link before `beforeLink` whose start (FORWARDS) or end (BACKWARDS) takes beforeLink's station
    // at that end: one half of a middle edit.
    Link* InsertLink(Link* beforeLink, LineDirection direction);
    // Joins the edit between prefix and suffix (either may be null at a line end): the links marked pending
    // mothball go, the new links become ACTIVE. A new link without a station at an end rolls the edit back.
    bool CommitMiddleEdit(Link* prefixLink, Link* suffixLink);
    void RollbackMiddleEdit();
    // Nothing when a link lacks a station at an end; otherwise PENDING links become ACTIVE and an end-loop
    // link closes the loop. Starting trains belongs to the network.
    void Start(LineDirection direction, Link* endLoopLink, bool startTrain, bool randomizeTrainPosition, bool tween);
    void Mothball();
    void Remove();
    void Release();
    void RemoveLink(Link* link);

    // False once mothballed with no train left (the city then removes the line).
    bool Update(const TimeInterval& time);
    void UpdateTrainLogic(const TimeInterval& time);
    void DirtyTracks() { tracksDirty = true; }
    bool AreTracksDirty() const { return tracksDirty; }
    bool IsTrainAtStation(const Station& station) const;
    // Takes the line's own asset from the game's stock unless mothballed.
    bool ConsumeAssets(bool snap);

    // Nothing for a mothballed line unless `archiveAllLinks`.
    std::optional<LineArchive> CreateArchive(bool archiveAllLinks, bool archiveTrains) const;

private:
    void Relink();

    City* city; // owns the line
    int index;
    bool isMothballed = false;
    bool isSelected = false;
    bool isGameVisible = true;
    bool tracksDirty = true;
    bool released = false;
    std::vector<std::unique_ptr<Link>> links;
    std::vector<std::unique_ptr<Train>> trains;
    LinkStop* loopStop = nullptr;
};
