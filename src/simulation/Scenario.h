#pragma once
// Plays a scripted scenario in a game: runs its events in order from the game's start, each completing at once
// except a WAIT, which holds the rest back until its conditions hold. What each event does is the game's
// (Game::RunEvent). Main thread only.

#include "content/ScenarioDefinition.h"

#include <memory>
#include <optional>
#include <string>

class Game;

class Scenario {
public:
    // The definition is copied: the runner keeps working whatever happens to the database that held it.
    explicit Scenario(ScenarioDefinition definition);

    // A runner for the definition, or null (logged, naming the scenario and the event) when an event holds a
    // value the game could not act on: a station id outside the city's slots, a station or passenger shape
    // that is not a single shape, a zoom that is not a positive number, a position or time that is not finite.
    static std::unique_ptr<Scenario> Create(const ScenarioDefinition& definition);
    // Why the definition is refused (the text logged by Create); nothing when it can be played.
    static std::optional<std::string> FindProblem(const ScenarioDefinition& definition);

    const ScenarioDefinition& Definition() const { return definition; }
    int NextEventIndex() const { return nextEventIndex; }
    // The clock time at which the previous event completed; -1 before the first update.
    float NextEventTime() const { return nextEventTime; }
    bool AnyEventsRemaining() const { return nextEventIndex < definition.EventCount(); }

    // Back to the first event; the next update starts the clock of the first event afresh.
    void Restart();
    // Runs events from the next one until one waits or none remain. Several may complete in one call.
    void Update(Game& game);

private:
    ScenarioDefinition definition;
    int nextEventIndex = 0;
    float nextEventTime = -1.0f;
};
