/*
 * Checks a scripted scenario's events up front, then plays them against a game. Create returns a
 * runner only when FindProblem passes the whole definition, while the constructor checks nothing.
 * Update hands the next event and the previous one's completion time to the game, and an event
 * that does not complete stays next for the following call.
 */
#include "simulation/Scenario.h"

#include "base/Debug.h"
#include "base/Format.h"
#include "simulation/City.h"
#include "simulation/Game.h"

#include <cmath>

namespace {

bool IsSingleShape(StationType type) {
    return StationTypes::GetIndexForStationType(type) != StationTypeIndex::NONE;
}

// The problem of one event, or nothing.
std::optional<std::string> EventProblem(const ScenarioEvent& event) {
    const Vector2 position = event.Position();
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) {
        return "its position is not finite";
    }
    // Tested whatever the event's type, so the range checks below never meet a NaN.
    if (!std::isfinite(event.Time()) || !std::isfinite(event.Zoom()) || !std::isfinite(event.Score()) ||
        !std::isfinite(event.ActiveLineCount()) || !std::isfinite(event.ConnectedStationCount()) ||
        !std::isfinite(event.CrossingsOnActiveLinks())) {
        return "a number is not finite";
    }
    switch (event.Type()) {
    case ScenarioEventType::SET_ORIGIN:
        // Each axis picks where the view sits between the world's two edges; beyond them it shows nothing.
        if (std::fabs(position.x) > 1.0f || std::fabs(position.y) > 1.0f) {
            return "its origin lies outside -1 to 1";
        }
        break;
    case ScenarioEventType::SET_ZOOM:
    case ScenarioEventType::SET_ZOOM_TARGET:
        if (!(event.Zoom() > 0.0f)) {
            return "its zoom is not above 0";
        }
        break;
    case ScenarioEventType::SPAWN_STATION:
    case ScenarioEventType::SPAWN_PASSENGER:
        if (event.StationId() < 0 || event.StationId() >= City::MAX_STATION_COUNT) {
            return Veldra::FormatV("its station id {0} names no station slot", event.StationId());
        }
        if (!IsSingleShape(event.GetStationType())) {
            return Veldra::FormatV("its shape {0} is not a single shape", static_cast<int>(event.GetStationType()));
        }
        break;
    // Other types need only the finite numbers established above.
    default:
        break;
    }
    return std::nullopt;
}

} // namespace

Scenario::Scenario(ScenarioDefinition scenarioDefinition) : definition(std::move(scenarioDefinition)) {}

// Stops at the first bad event and names its zero-based index; a definition without events passes.
std::optional<std::string> Scenario::FindProblem(const ScenarioDefinition& scenarioDefinition) {
    for (int i = 0; i < scenarioDefinition.EventCount(); ++i) {
        const ScenarioEvent& event = *scenarioDefinition.GetEvent(i);
        if (auto problem = EventProblem(event)) {
            return Veldra::FormatV("Scenario: {0} is refused: event {1} ({2}): {3}.", scenarioDefinition.Id(), i,
                                   EnumName(event.Type()), *problem);
        }
    }
    return std::nullopt;
}

std::unique_ptr<Scenario> Scenario::Create(const ScenarioDefinition& scenarioDefinition) {
    if (auto problem = FindProblem(scenarioDefinition)) {
        Veldra::Debug::LogWarning("{0}", *problem);
        return nullptr;
    }
    return std::make_unique<Scenario>(scenarioDefinition);
}

// The -1 makes the next Update take its start time from the clock.
void Scenario::Restart() {
    nextEventIndex = 0;
    nextEventTime = -1.0f;
}

void Scenario::Update(Game& game) {
    // Used only before the loop, because an event can replace the city this reference belongs to.
    const Clock& clock = game.GetCity().Clock();
    if (nextEventTime == -1.0f) {
        nextEventTime = clock.Time();
    }
    while (AnyEventsRemaining()) {
        const ScenarioEvent& event = *definition.GetEvent(nextEventIndex);
        if (!game.RunEvent(event, nextEventTime)) {
            // Index and time both stay put, so a wait is measured from one fixed start: if the
            // previous event completed at 30.0, each retry receives 30.0 until this one completes.
            return;
        }
        ++nextEventIndex;
        // The game's city may have been replaced by the event; read its clock again.
        nextEventTime = game.GetCity().Clock().Time();
    }
}
