#pragma once
// The scripted scenario a game plays, and what its events have set for the rest of the game: the upgrades forced
// on the next offer, the city and scenario the next restart switches to, and the in-game interface the events
// reach (not owned; null for none). Main thread only.

#include "content/AssetType.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class IGameInterface;
class Scenario; // complete where the game is made and destroyed

class ScenarioState {
public:
    std::unique_ptr<Scenario> scenario;
    std::optional<std::vector<AssetType>> forcedUpgrades;
    std::optional<std::string> nextMapId;
    std::optional<std::string> nextScenarioId;
    IGameInterface* gameInterface = nullptr;
};
