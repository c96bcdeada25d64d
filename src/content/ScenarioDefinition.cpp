/*
 * Builds a scenario from its JSON object, keeping the accepted steps in file order, and hands them
 * out by index.
 */
#include "content/ScenarioDefinition.h"

#include "base/Debug.h"
#include "content/ContentError.h"

const ScenarioEvent* ScenarioDefinition::GetEvent(int eventIndex) const {
    if (eventIndex < 0 || eventIndex >= EventCount()) {
        Veldra::Debug::Assert(false, "ScenarioDefinition: No event {0} in scenario {1}.", eventIndex, id);
        return nullptr;
    }
    // Points into the vector, so a later AddEvent may reallocate it and leave this pointer
    // dangling.
    return &events[static_cast<std::size_t>(eventIndex)];
}

std::unique_ptr<ScenarioDefinition> ScenarioDefinition::FromJSON(const JSON::Dictionary& jsonDictionary) {
    auto id = jsonDictionary.GetString("id");
    if (!id) {
        return nullptr;
    }
    auto definition = std::make_unique<ScenarioDefinition>(*id);
    if (auto list = jsonDictionary.GetArray("events")) {
        // Tested on the raw list before any step is parsed, so elements that would be dropped
        // count towards the limit too.
        if (list->Count() > MaxEvents) {
            throw ContentError("ScenarioDefinition: Scenario " + *id + " has too many events.");
        }
        for (int i = 0; i < list->Count(); ++i) {
            auto step = list->GetDictionary(i);
            // Dropping shifts later indices: if the middle one of three elements is no object, the
            // third becomes event 1.
            if (!step) {
                continue;
            }
            if (auto event = ScenarioEvent::FromJSON(*step)) {
                definition->events.push_back(std::move(*event));
            }
        }
    }
    return definition;
}
