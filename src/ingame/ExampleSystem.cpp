/*
 * Plays scripted line edits on the help city by sending a private line builder the calls a touch
 * would cause: a begin on a station, end bar or link, then moves, station over and out, and the
 * touch end. Each gesture either sends the whole sequence inside the call or hands its first and
 * last steps to the finger's drag through Animate. In the second case Update supplies the moves
 * and the release, so it has to run every frame. The destination station and the hover timer are
 * the only gesture state kept here, and a set destination makes further gestures return without
 * effect.
 */
#include "ingame/ExampleSystem.h"

#include "base/Debug.h"
#include "cityview/CityLayer.h"
#include "framework/KQRandom.h"
#include "ingame/TipGestures.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Game.h"
#include "simulation/Station.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/Line.h"
#include "simulation/network/LineBuilder.h"
#include "simulation/network/Link.h"
#include "simulation/network/LinkStop.h"
#include "simulation/network/Terminator.h"

// The builder is separate from the game's own, so an example can run without disturbing what the
// player is drawing. Haptics are off because no real finger is touching the screen.
ExampleSystem::ExampleSystem(Game& helpGame) : TouchTip(nullptr), game(helpGame) {
    builder = std::make_unique<::LineBuilder>(game);
    builder->SetDoesUseHaptics(false);
    // The finger is drawn, and its actions fire, only while it stands in the city's message layer.
    game.GetCity().GetCityLayer().MessageLayer().AddChild(this);
}

// Undoes the AddChild of the constructor, while the builder and the other members still exist.
ExampleSystem::~ExampleSystem() {
    RemoveFromContainer();
}

City& ExampleSystem::GetCity() const {
    return game.GetCity();
}

// Scales first, then shifts: with the layer at (100, 50) and a scale of 2, city point (10, 20)
// becomes (120, 90). The view is read at each call, so a gesture keeps hitting its targets if the
// city layer moves or zooms on the way.
Vector2 ExampleSystem::ToScreen(Vector2 cityPoint) const {
    const CityView& view = game.View();
    return view.LayerPosition() + cityPoint * view.LayerScale();
}

// Acts on the line the builder holds at this moment and does nothing without one, so the gestures
// call it after their touch has begun.
void ExampleSystem::MarkLineAnimated(bool animated) {
    if (Line* line = builder->GetLine()) {
        line->SetIsAnimated(animated);
    }
}

// Ownership goes by line index: a line belongs to the examples when its slot is among those
// allocated to this builder.
bool ExampleSystem::IsExampleLine(const Line& line) const {
    return builder->IsAllocatedLine(line.Index());
}

Line* ExampleSystem::GetFirstValidLine() const {
    Line* found = nullptr;
    const City& city = game.GetCity();
    for (int i = 0; i < city.LineCount(); ++i) {
        Line* line = city.GetLine(i);
        if (line != nullptr && IsExampleLine(*line) && !line->IsMothballed()) {
            found = line;
        }
    }
    return found;
}

// The returned action moves the touch to where the finger stands, touches the station and starts
// the rest. It does not lift the finger: Update does that when the timer runs out, so the finished
// line is seen for a moment before the touch ends. The station is held by pointer and must outlive
// the drag.
std::function<void()> ExampleSystem::EndActionForStation(Station& station) {
    return [this, target = &station] {
        builder->HandleTouchMove(ToScreen(GetPosition()));
        builder->HandleStationTouchOver(*target);
        endHoverTimer = END_HOVER_DURATION;
    };
}

// Sends over, out and end in the order the animated path also reaches them, only without the rest
// between.
void ExampleSystem::FinishAtOnce(Station& station) {
    builder->HandleStationTouchOver(station);
    builder->HandleStationTouchOut(station);
    builder->HandleTouchEnded();
}

void ExampleSystem::Animate(Station& destination, Vector2 start, Vector2 end, std::function<void()> startAction,
                            std::function<void()> endAction, std::vector<Vector2> path) {
    destinationStation = &destination;
    endHoverTimer = 0.0f;
    DoDrag(start, end, std::move(path), std::move(startAction), std::move(endAction));
}

void ExampleSystem::ShowLineCreationExample(Station* startStation, Station* endStation, bool tween,
                                            const std::vector<Vector2>& path) {
    if (IsDoingExample()) {
        return;
    }
    City& city = game.GetCity();
    const int count = city.NumStations();
    if ((startStation == nullptr || endStation == nullptr) && count >= 2) {
        // One draw serves both ends, so two missing stations become neighbours in slot order and
        // never the same one: r = 3 gives a line from slot 3 to slot 2.
        const int r = KQRandom::Range(1, count);
        if (startStation == nullptr) {
            startStation = city.GetStation(r);
        }
        if (endStation == nullptr) {
            endStation = city.GetStation(r - 1);
        }
    }
    if (startStation == nullptr || endStation == nullptr) {
        Veldra::Debug::Log("ExampleSystem: Need at least two stations on this city to run this example");
        return;
    }
    // The animated branch's actions run after this call has returned, so they capture station
    // pointers by value and not these local references.
    Station& from = *startStation;
    Station& to = *endStation;
    if (tween) {
        Animate(
            to, from.Position(), to.Position(),
            [this, s = &from] {
                builder->HandleStationTouchBegan(*s, ToScreen(s->Position()));
                MarkLineAnimated(true);
            },
            EndActionForStation(to), path);
        return;
    }
    builder->HandleStationTouchBegan(from, ToScreen(from.Position()));
    MarkLineAnimated(false);
    for (Vector2 p : path) {
        builder->HandleTouchMove(ToScreen(p));
    }
    FinishAtOnce(to);
}

void ExampleSystem::ShowLineExtendExample(Terminator* terminator, Station* endStation, bool tween) {
    if (IsDoingExample() || terminator == nullptr || endStation == nullptr) {
        return;
    }
    // Read once, here: the drag and its start action both use the place where the end bar stood
    // when the gesture was asked for.
    const Vector2 h = terminator->HandleCentre();
    Station& to = *endStation;
    if (tween) {
        Animate(
            to, h, to.Position(),
            [this, terminator, h] {
                builder->HandleTerminatorTouchBegan(*terminator, h);
                MarkLineAnimated(true);
            },
            EndActionForStation(to));
        return;
    }
    builder->HandleTerminatorTouchBegan(*terminator, h);
    MarkLineAnimated(false);
    FinishAtOnce(to);
}

void ExampleSystem::ShowLineExtendExample(Line* line, bool tween) {
    if (line == nullptr) {
        line = GetFirstValidLine();
    }
    if (line == nullptr || !IsExampleLine(*line)) {
        return;
    }
    Terminator* terminator = line->GetTerminator(0);
    if (terminator == nullptr) {
        return;
    }
    // The last station in slot order that the line does not reach yet.
    Station* target = nullptr;
    City& city = game.GetCity();
    for (int i = 0; i < city.NumStations(); ++i) {
        Station* station = city.GetStation(i);
        if (station != nullptr && !line->ContainsStation(*station)) {
            target = station;
        }
    }
    // The target is still null when the line already reaches every station, and the overload
    // called here then returns without a touch. With five stations and a line through slots 0 and
    // 1, the target is slot 4.
    ShowLineExtendExample(terminator, target, tween);
}

// Searches the links that stop at the start station for an end bar. When two stand there the later
// one in the stop list is taken, and without one nothing happens. The cast relies on the
// IsTerminator check before it.
void ExampleSystem::ShowLineExtendExample(Station& startStation, Station& endStation, bool tween) {
    Terminator* terminator = nullptr;
    for (LinkStop* stop : startStation.LinkStops()) {
        Link* link = stop ? stop->GetLink() : nullptr;
        if (link != nullptr && link->IsTerminator()) {
            terminator = static_cast<Terminator*>(link);
        }
    }
    if (terminator != nullptr) {
        ShowLineExtendExample(terminator, &endStation, tween);
    }
}

void ExampleSystem::ShowStationRemoveExample(Line* line, bool tween) {
    if (line == nullptr) {
        line = GetFirstValidLine();
    }
    if (line == nullptr || !IsExampleLine(*line)) {
        return;
    }
    ShowStationRemoveExample(line->GetTerminator(1), tween);
}

void ExampleSystem::ShowStationRemoveExample(Terminator* terminator, bool tween) {
    if (IsDoingExample() || terminator == nullptr) {
        return;
    }
    LinkStop* anchored = terminator->AnchoredStop();
    Station* station = anchored ? anchored->GetStation() : nullptr;
    if (station == nullptr) {
        return;
    }
    const Vector2 h = terminator->HandleCentre();
    const Vector2 p = station->Position();
    // The end bar's position mirrored through the station, so the finger passes right over the
    // stop: a bar at (10, 0) and a station at (4, 0) give an end of (-2, 0).
    const Vector2 beyond = p + (p - h);
    if (tween) {
        Animate(
            *station, h, beyond,
            [this, terminator, h] {
                builder->HandleTerminatorTouchBegan(*terminator, h);
                builder->HandleTouchMove(ToScreen(h));
                MarkLineAnimated(true);
            },
            EndActionForStation(*station));
        return;
    }
    builder->HandleTerminatorTouchBegan(*terminator, h);
    builder->HandleTouchMove(ToScreen(h));
    MarkLineAnimated(false);
    builder->HandleTouchMove(ToScreen(h));
    FinishAtOnce(*station);
}

void ExampleSystem::ShowLoopUndoExample(Line* line, bool tween) {
    if (IsDoingExample() || line == nullptr) {
        return;
    }
    Terminator* terminator = line->GetTerminator(0);
    LinkStop* anchored = terminator ? terminator->AnchoredStop() : nullptr;
    Station* station = anchored ? anchored->GetStation() : nullptr;
    if (station == nullptr) {
        return;
    }
    const Vector2 h = terminator->HandleCentre();
    // As far to the left of the bar as the station is away from it, in whatever direction the
    // station lies: a bar at (10, 10) and a station at (10, 16) give (4, 10).
    const Vector2 end = h - Vector2::Right() * Vector2::Distance(h, station->Position());
    auto begin = [this, terminator, h](bool animated) {
        builder->HandleTerminatorTouchBegan(*terminator, h);
        builder->HandleTouchMove(ToScreen(h));
        MarkLineAnimated(animated);
    };
    // `begin` is copied into the start action because the local is gone by the time the drag runs.
    // The at-once branch below moves and lifts the finger without touching the station at all.
    if (tween) {
        // The station is touched by the update once the finger comes within reach.
        Animate(
            *station, h, end, [begin] { begin(true); },
            [this] {
                builder->HandleTouchMove(ToScreen(GetPosition()));
                endHoverTimer = END_HOVER_DURATION;
            });
        return;
    }
    begin(false);
    builder->HandleTouchMove(ToScreen(end));
    builder->HandleTouchEnded();
}

void ExampleSystem::ShowMiddleEditExample(bool tween) {
    if (IsDoingExample()) {
        return;
    }
    Link* link = nullptr;
    Station* station = nullptr;
    // The search fills in `link` and `station`; both are checked again because they are
    // dereferenced below.
    if (!MiddleEditTip::GetLinkStationPair(game.GetCity(), link, station, false, false, builder.get()) ||
        link == nullptr || station == nullptr) {
        return;
    }
    LinkGesture(*link, *station, station->Position(), tween);
}

void ExampleSystem::ShowMiddleEditRemoveExample(Line* line, bool tween) {
    // A line with a single live link has no stop between two links that could be taken out.
    if (IsDoingExample() || line == nullptr || line->LiveLinkCount() <= 1) {
        return;
    }
    Link* link = line->FirstActiveLink();
    Station* station = link ? link->End().GetStation() : nullptr;
    if (station == nullptr) {
        return;
    }
    const Vector2 p = station->Position();
    // Overshoots the stop by half the distance from the link's midpoint: a midpoint at (0, 0) and
    // a station at (10, 0) end the drag at (15, 0).
    LinkGesture(*link, *station, p + (p - MiddleEditTip::GetLinkMidpoint(*link)) * 0.5f, tween);
}

// `end` shapes only the animated drag; the at-once branch goes straight to the station.
void ExampleSystem::LinkGesture(Link& link, Station& station, Vector2 end, bool tween) {
    const Vector2 m = MiddleEditTip::GetLinkMidpoint(link);
    if (tween) {
        Animate(
            station, m, end,
            [this, target = &link, m] {
                builder->HandleLinkTouchBegan(*target, m);
                MarkLineAnimated(true);
            },
            EndActionForStation(station));
        return;
    }
    builder->HandleLinkTouchBegan(link, m);
    MarkLineAnimated(false);
    FinishAtOnce(station);
}

void ExampleSystem::ConnectStations(const std::vector<Station*>& stations,
                                    const std::vector<std::vector<Vector2>>& paths) {
    if (IsDoingExample() || stations.size() < 2) {
        return;
    }
    // All stations are checked before the first touch, so a null entry cannot leave the builder in
    // the middle of a gesture.
    for (Station* station : stations) {
        if (station == nullptr) {
            return;
        }
    }
    Station& first = *stations.front();
    builder->HandleStationTouchBegan(first, ToScreen(first.Position()));
    MarkLineAnimated(false);
    if (!paths.empty()) {
        for (Vector2 p : paths.front()) {
            builder->HandleTouchMove(ToScreen(p));
        }
    }
    for (std::size_t i = 1; i < stations.size(); ++i) {
        if (i + 1 < stations.size() && i < paths.size()) {
            for (Vector2 p : paths[i]) {
                builder->HandleTouchMove(ToScreen(p));
            }
        }
        builder->HandleStationTouchOver(*stations[i]);
    }
    builder->HandleStationTouchOut(*stations.back());
    builder->HandleTouchEnded();
}

bool ExampleSystem::Update(const TimeInterval& time) {
    TouchTip::Update(time);
    // Resting on the destination: the finger is lifted once the timer reaches zero, and clearing
    // the destination allows the next gesture. The frame that ends the rest still returns true, so
    // the caller sees the system idle one update later.
    if (endHoverTimer > 0.0f) {
        endHoverTimer -= time.Delta();
        if (endHoverTimer <= 0.0f) {
            endHoverTimer = 0.0f;
            if (destinationStation != nullptr) {
                builder->HandleStationTouchOut(*destinationStation);
            }
            builder->HandleTouchEnded();
            destinationStation = nullptr;
        }
        builder->Update(time);
        return true;
    }
    // Idle, but the builder is still updated so that its own work goes on between gestures.
    if (destinationStation == nullptr) {
        builder->Update(time);
        return false;
    }
    const Vector2 fingerAt = GetPosition();
    // Sent in every frame the finger is within reach, not just on the first. The distance is
    // measured in city units, before the position is turned into screen coordinates.
    if (Vector2::Distance(fingerAt, destinationStation->Position()) < STATION_TOUCH_RADIUS) {
        builder->HandleStationTouchOver(*destinationStation);
    }
    builder->HandleTouchMove(ToScreen(fingerAt));
    builder->Update(time);
    return true;
}

// Lifts the finger where it stands with an ordinary touch end, not a cancel, so the builder
// finishes whatever has been drawn so far. The early return keeps an idle system from sending a
// touch end that has no beginning.
void ExampleSystem::StopExample() {
    if (destinationStation == nullptr && endHoverTimer <= 0.0f) {
        return;
    }
    if (destinationStation != nullptr) {
        builder->HandleStationTouchOut(*destinationStation);
    }
    builder->HandleTouchEnded();
    TouchTip::Release();
    destinationStation = nullptr;
    endHoverTimer = 0.0f;
}
