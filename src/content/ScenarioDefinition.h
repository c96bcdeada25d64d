#pragma once
// A scripted sequence of steps that drives a game (the tutorial is one): an id and its events in file order.

#include "content/ScenarioEvent.h"
#include "base/JSON.h"

#include <memory>
#include <string>
#include <vector>

class ScenarioDefinition {
public:
    // Bounds the steps one file may give.
    static constexpr int MaxEvents = 10000;

    explicit ScenarioDefinition(std::string scenarioId) : id(std::move(scenarioId)) {}

    const std::string& Id() const { return id; }
    void SetId(std::string value) { id = std::move(value); }
    int EventCount() const { return static_cast<int>(events.size()); }
    // The event at the index; null (asserted) outside 0..EventCount - 1.
    const ScenarioEvent* GetEvent(int eventIndex) const;
    void AddEvent(ScenarioEvent event) { events.push_back(std::move(event)); }

    // Null when the object has no "id" text. Steps that are rejected are dropped without a log line and the
    // following steps close up; bad names raise ContentError (see ScenarioEvent::FromJSON).
    static std::unique_ptr<ScenarioDefinition> FromJSON(const JSON::Dictionary& jsonDictionary);

private:
    std::string id;
    std::vector<ScenarioEvent> events;
};
