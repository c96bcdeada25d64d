#pragma once
// A train set: the driving figures of each locomotive kind that a city's lines can run. Every city names one;
// each train takes the definition of its kind from its city's set. Sets are held by the train database and
// never move (locomotive definitions point back at their set).

#include "content/LocomotiveDefinition.h"
#include "base/JSON.h"

#include <memory>
#include <string>
#include <vector>

class TrainDefinition {
public:
    // User-made default of passengers per car.
    static constexpr int DefaultUgcCapacity = 6;
    // Bounds the locomotive list a file may give.
    static constexpr int MaxLocomotives = 64;

    TrainDefinition() = default;
    TrainDefinition(const TrainDefinition&) = delete;
    TrainDefinition& operator=(const TrainDefinition&) = delete;

    const std::string& Id() const { return id; }
    void SetId(std::string value) { id = std::move(value); }
    // Default passengers per car of the set's locomotives.
    int Capacity() const { return capacity; }
    void SetCapacity(int value) { capacity = value; }
    const std::vector<std::unique_ptr<LocomotiveDefinition>>& Locomotives() const { return locomotives; }
    void AddLocomotive(std::unique_ptr<LocomotiveDefinition> locomotive) {
        locomotives.push_back(std::move(locomotive));
    }

    // The set's definition of the kind, in list order; when there is none and `alsoSearchDefault` holds, the
    // one of the train database's set "default" (searched once); else null.
    const LocomotiveDefinition* GetLocomotiveDefinition(AssetType type, bool alsoSearchDefault) const;
    // The same with the fallback set given (null: none).
    const LocomotiveDefinition* GetLocomotiveDefinition(AssetType type, const TrainDefinition* fallback) const;

    // Built-in content: null when the value is no object; a missing "id" or a bad locomotive raises ContentError.
    static std::unique_ptr<TrainDefinition> FromJSON(const JSON::Value& value);
    // A user-made set from the folder `ugcId`, with id "{ugcId}-{id}": null after logged problems.
    static std::unique_ptr<TrainDefinition> FromUGC(const JSON::Value& value, const std::string& ugcId);

private:
    const LocomotiveDefinition* Find(AssetType type) const;

    std::string id;
    int capacity = 0;
    std::vector<std::unique_ptr<LocomotiveDefinition>> locomotives;
};
