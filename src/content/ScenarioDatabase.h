#pragma once
// Every scenario by id, read from the scenario resources at start-up; read-only afterwards.

#include "content/ScenarioDefinition.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class ScenarioDatabase {
public:
    // Made empty on first use.
    static ScenarioDatabase& Instance();

    ScenarioDatabase() = default;
    ScenarioDatabase(const ScenarioDatabase&) = delete;
    ScenarioDatabase& operator=(const ScenarioDatabase&) = delete;

    // Reads the built-in scenarios. A resource that fails to read is logged and left out; always true.
    bool Load();
    // The same over the given resource names.
    bool LoadResources(const std::vector<std::string>& resources);

    // The scenario of that id, or null.
    const ScenarioDefinition* Item(const std::string& key) const;
    std::size_t Count() const { return scenarios.size(); }

private:
    std::map<std::string, std::unique_ptr<ScenarioDefinition>> scenarios;
};
