#pragma once
// Every train set by id: the built-in "Trains/default" and "Trains/small", and, where the platform allows
// user-made content, the "trains.json" of each content folder.

#include "content/TrainDefinition.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TrainDatabase {
public:
    // Made and loaded on first use.
    static TrainDatabase& Instance();
    // Returns the database unchanged when it exists; otherwise makes it, loads it and adds the user-made set
    // of each folder in order.
    static TrainDatabase& InstantiateWithUgc(const std::vector<std::string>& ugcPaths);
    // Drops the single database (tests, shutdown); the next use makes a new one.
    static void ReleaseInstance();

    TrainDatabase() = default;
    TrainDatabase(const TrainDatabase&) = delete;
    TrainDatabase& operator=(const TrainDatabase&) = delete;

    // Reads the built-in sets; a set that fails to read is logged and left out. Always true.
    bool Load();
    // Adds the "trains.json" of each folder that has one; failures are logged and left out.
    void LoadUgc(const std::vector<std::string>& ugcPaths);
    // Adds a set under its id; false (logged) when the id is taken.
    bool Add(std::unique_ptr<TrainDefinition> definition);

    // The set of that id, or null.
    const TrainDefinition* Item(const std::string& key) const;
    // The first built-in set (that of "Trains/default"); null before any loaded.
    const TrainDefinition* DefaultTrain() const { return defaultTrain; }
    std::size_t Count() const { return trains.size(); }

private:
    std::map<std::string, std::unique_ptr<TrainDefinition>> trains;
    const TrainDefinition* defaultTrain = nullptr;
};
