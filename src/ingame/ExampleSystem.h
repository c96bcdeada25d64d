#pragma once
// The help pages' line gestures on the help city: creating a line, extending it, taking its last station off,
// undoing a loop, and editing or removing a stop in the middle. Each runs at once (finished within the call, to
// set a page up) or animated, with the drawn finger performing it over a few seconds. Either way the system
// feeds a line builder of its own with the touches a player's finger would make, so the line that results is
// built by the ordinary line editing. Positions are city coordinates; touch positions handed to the builder are
// turned into screen coordinates first, as the builder turns them back.
//
// Idle (no destination) -> animating (destination set, the finger moves) -> resting on the destination for
// END_HOVER_DURATION -> idle. StopExample returns to idle from any state. Main thread only.

#include "engine/Vector2.h"
#include "ingame/Tip.h"

#include <memory>
#include <vector>

class City;
class Game;
class Line;
class Link;
class LineBuilder;
class Station;
class Terminator;
class TimeInterval;

class ExampleSystem : public TouchTip {
public:
    static constexpr float END_HOVER_DURATION = 0.4f;   // seconds
    static constexpr float STATION_TOUCH_RADIUS = 2.0f; // city units

    // `game` outlives the system.
    explicit ExampleSystem(Game& game);
    ~ExampleSystem() override;

    // True while an animated gesture runs or rests on its destination.
    bool Update(const TimeInterval& time) override;
    void StopExample();

    // ---- Gestures (`tween`: animated with the finger, otherwise finished within the call) ----
    // A missing station is replaced by a random one; with fewer than two stations nothing happens.
    void ShowLineCreationExample(Station* startStation, Station* endStation, bool tween,
                                 const std::vector<Vector2>& path);
    void ShowLineExtendExample(Terminator* terminator, Station* endStation, bool tween);
    // Without a line, the example line.
    void ShowLineExtendExample(Line* line, bool tween);
    // From the end bar standing at `startStation`.
    void ShowLineExtendExample(Station& startStation, Station& endStation, bool tween);
    // The last station (the second end bar's) of the line, the example line without one.
    void ShowStationRemoveExample(Line* line, bool tween);
    void ShowStationRemoveExample(Terminator* terminator, bool tween);
    void ShowLoopUndoExample(Line* line, bool tween);
    void ShowMiddleEditExample(bool tween);
    void ShowMiddleEditRemoveExample(Line* line, bool tween);
    // At once: one line through the stations in order, the first link along paths[0], link i along paths[i].
    void ConnectStations(const std::vector<Station*>& stations, const std::vector<std::vector<Vector2>>& paths);

    // The line of the builder's allocation that is not mothballed (the last in the city's order), or null.
    Line* GetFirstValidLine() const;

    ::LineBuilder& GetLineBuilder() { return *builder; }
    City& GetCity() const;
    bool IsDoingExample() const { return destinationStation != nullptr; }
    bool IsEndingExample() const { return endHoverTimer > 0.0f; }
    bool CanDoExample() const { return destinationStation == nullptr; }
    Station* DestinationStation() const { return destinationStation; }

private:
    Vector2 ToScreen(Vector2 cityPoint) const;
    void MarkLineAnimated(bool animated);
    // Starts the finger's drag, with the destination set first.
    void Animate(Station& destination, Vector2 start, Vector2 end, std::function<void()> startAction,
                 std::function<void()> endAction, std::vector<Vector2> path = {});
    // The usual end of an animated gesture: over the destination, then resting.
    std::function<void()> EndActionForStation(Station& station);
    // The at-once end: over and out of the station, and the touch end.
    void FinishAtOnce(Station& station);
    bool IsExampleLine(const Line& line) const;
    // A middle edit from the link's midpoint, the finger ending at `end` over `station`.
    void LinkGesture(Link& link, Station& station, Vector2 end, bool tween);

    Game& game;
    std::unique_ptr<::LineBuilder> builder;
    Station* destinationStation = nullptr; // the city's
    float endHoverTimer = 0.0f;
};
