/*
 * Fills the id-to-scenario map from JSON resources. Each path goes through JSON::Load and
 * ScenarioDefinition::FromJSON, and the map owns the resulting definition; Item finds only what an
 * earlier load call has stored.
 */
#include "content/ScenarioDatabase.h"

#include "base/Debug.h"
#include "base/SharedReadOnly.h"

ScenarioDatabase& ScenarioDatabase::Instance() {
    static ScenarioDatabase instance;
    return instance;
}

bool ScenarioDatabase::Load() {
    return LoadResources({"Scenarios/tutorial"});
}

bool ScenarioDatabase::LoadResources(const std::vector<std::string>& resources) {
    SharedReadOnly::AssertWritable("the scenario database");
    using Veldra::Debug;
    Debug::Log("ScenarioDatabase: Loading scenarios.");
    for (const std::string& path : resources) {
        Debug::Log("ScenarioDatabase: Loading scenario '{0}'.", path);
        try {
            auto dictionary = JSON::ToDictionary(JSON::Load(path));
            if (!dictionary) {
                Debug::Log("ScenarioDatabase: Failed to load JSON.");
                continue;
            }
            auto definition = ScenarioDefinition::FromJSON(*dictionary);
            if (!definition) {
                Debug::Log("ScenarioDatabase: Failed to parse JSON.");
                continue;
            }
            // The first scenario with an id wins. The stored one is never replaced here, so a
            // pointer already returned by Item keeps pointing at the same definition.
            if (scenarios.count(definition->Id()) != 0) {
                Debug::LogWarning("ScenarioDatabase: A scenario with id '{0}' is already loaded; '{1}' is left out.",
                                  definition->Id(), path);
                continue;
            }
            std::string id = definition->Id();
            scenarios.emplace(std::move(id), std::move(definition));
        } catch (const std::exception& error) {
            // The try block sits inside the loop, so an exception costs only the resource being
            // read: scenarios stored before it stay, and the loop goes on with the next path.
            Debug::LogWarning("ScenarioDatabase: Failed to read scenario '{0}': {1}", path, error.what());
        }
    }
    return true;
}

const ScenarioDefinition* ScenarioDatabase::Item(const std::string& key) const {
    auto found = scenarios.find(key);
    return found == scenarios.end() ? nullptr : found->second.get();
}
