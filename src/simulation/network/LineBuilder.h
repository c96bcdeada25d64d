#pragma once
// Turns one finger gesture into an edit of one line: pressing a station starts a new line (or extends the line
// whose end bar stands there), pressing an end bar extends its line or opens its loop, pressing the middle of a
// link pulls it apart so that the finger can re-route it (a middle edit). The loose ends follow the finger as
// DANGLING links; entering a station attaches it, re-entering the station just attached takes it off again, and
// lifting the finger commits the result. Each stop's direction and platform come from the link configuration
// search that assigning a station runs.
//
// The game owns one builder with haptics on and forwards finger movement, the end of the touch and the frame to
// it; the help pages' examples own one without haptics. Stations and end bars reach it through ILineEditor.
// The builder only refers to lines, links and stations: the city owns them. Main thread only.

#include "audio/LineChangeType.h"
#include "engine/Vector2.h"
#include "simulation/common/ITouchable.h"
#include "simulation/common/LinkModifyType.h"
#include "simulation/network/DirectedLink.h"
#include "simulation/network/LineEditing.h"

#include <array>
#include <optional>
#include <vector>

class City;
class IAssetPanel;
class IGameTips;
class Line;
class Link;
class Station;
class Terminator;
class TimeInterval;
enum class HapticEventType : int;

// What the builder asks of the game that owns it (the game implements it).
class ILineBuilderGame : public ITouchGame {
public:
    virtual City& GetCity() = 0;
    // A screen point in city coordinates through the city layer's own position and scale.
    virtual Vector2 LayerToCity(Vector2 screenPosition) const = 0;
    virtual IAssetPanel* GetAssetPanel() = 0;
    virtual IGameTips* Tips() const = 0;
    virtual bool IsScreenChangeScheduled() const = 0;
    virtual bool CanRemoveTracks() const = 0;
    virtual void OnLineEditComplete() = 0;
};

class LineBuilder : public ILineEditor {
public:
    using LinkModifyType = ::LinkModifyType;

    // A half of a middle edit much shorter than the other keeps the long half's directions when re-joined.
    static constexpr float DominantLinkFraction = 0.3f;
    // ... and the long half is at most this many times the distance between the halves' stations.
    static constexpr float MaxDominantLinkLength = 1.1f;
    // Seconds within which a station at which a loop was just opened is not attached again.
    static constexpr float LoopBreakGuard = 1.0f;
    // Seconds after which finger movement wakes the haptic engine again.
    static constexpr float HapticPrepareInterval = 1.0f;
    // Greatest distance along the loose link at which the no-free-line marker stands (city units).
    static constexpr float NoLineErrorDistance = 75.0f;

    // `game` owns the builder and outlives it.
    explicit LineBuilder(ILineBuilderGame& game);
    LineBuilder(const LineBuilder&) = delete;
    LineBuilder& operator=(const LineBuilder&) = delete;

    // ---- Touches (stations, end bars and links; positions as named) ----
    // `screenPosition` on the screen.
    void HandleStationTouchBegan(Station& station, Vector2 screenPosition) override;
    // `point` in city coordinates.
    void HandleTerminatorTouchBegan(Terminator& bar, Vector2 point) override;
    // `point` in city coordinates.
    void HandleLinkTouchBegan(Link& link, Vector2 point) override;
    // `screenPosition` on the screen.
    void HandleTouchMove(Vector2 screenPosition) override;
    void HandleStationTouchOver(Station& station) override;
    void HandleStationTouchOut(Station& station) override;
    bool IsEditingLine(const Line& edited) const override { return line == &edited; }
    // In the sandbox's edit mode a touched line goes to the game's station editor.
    bool IsStationEditModeActive() const override;
    void HandleStationEditorLinkTouchBegan(Link& link) override;
    // Ends the gesture. False when a middle edit could not be re-joined, or when nothing was being edited.
    bool HandleTouchEnded() override;
    bool HandleTouchCanceled() override { return HandleTouchEnded(); }
    bool HandleGameOver() { return HandleTouchEnded(); }

    // Once per frame: moves the no-free-line marker along the loose link after the finger moved.
    void Update(const TimeInterval& time);

    // ---- State ----
    bool IsBuilding() const override { return line != nullptr; }
    Line* GetLine() const { return line; }
    LinkModifyType LinkModify() const { return linkModify; }
    bool DoesUseHaptics() const { return doesUseHaptics; }
    void SetDoesUseHaptics(bool value) { doesUseHaptics = value; }
    // The loose link `i` (0 or 1) following the finger; null when unused.
    const DirectedLink& GetLooseLink(int i) const { return links.at(static_cast<std::size_t>(i)); }
    // The station under the finger, or the one the gesture started at.
    Station* Focus() const { return focus; }

    // ---- Lines the gesture may touch (scripted examples) ----
    // With a list while one is held, adds its indices; otherwise holds the given list (null: every line).
    void AllocateLines(const std::vector<int>* indices);
    bool IsAllocatedLine(int index) const override;
    // Removes at once (`instantly`) or mothballs every line of the city whose index is allocated.
    void RemoveAllocatedLines(City& city, bool instantly);

private:
    void SetLine(Line* value);
    City& GetCity() const;
    // The screen point in the city's coordinates.
    Vector2 ToCity(Vector2 screenPosition) const;
    void ShowStationHighlights();
    void HideStationHighlights();
    void TriggerHaptic(HapticEventType type) const;
    void PrepareHaptics();
    // Steps of HandleStationTouchOver.
    void HandleContainedStation(Station& station);
    void HandleNewStation(Station& station);
    // The middle edit's side `i` has nothing left before `station`, an end of the line.
    void EndMiddleSide(int i, Station& station);
    // Picks element 0's directions for the link that re-joins the halves of a middle edit.
    void ChooseRejoinDirections();
    // `endSound` is the line's sound for the end of the gesture: Completed, or FailedEdit when rolled back.
    bool EndMiddleEdit(LineChangeType& endSound);
    static double Now();

    ILineBuilderGame* game; // owns the builder
    Line* line = nullptr;
    std::array<DirectedLink, 2> links;
    LineDirection linkDirection = LineDirection::FORWARDS;
    std::array<DirectedLink, 2> prefixLinks;
    Vector2 lastTouchPosition;
    std::optional<std::vector<int>> allocatedLineIndices;
    Station* focus = nullptr;
    Station* loopBreak = nullptr;
    double loopBreakTime = 0.0;
    bool linkErrorDirty = false;
    double lastFramePreparedHaptic = -1000.0;
    LinkModifyType linkModify = LinkModifyType::NONE;
    bool doesUseHaptics = true;
};
