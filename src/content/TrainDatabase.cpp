/*
 * Keeps one process-wide table of train sets, made and filled on first use and droppable again.
 * Instance loads only the built-in sets, while InstantiateWithUgc adds the user folders just after
 * that. Because the latter leaves an existing database alone, it has to run before anything else
 * calls Instance if user sets are wanted. Every set passes through Add, where the first holder of
 * an id keeps it.
 */
#include "content/TrainDatabase.h"

#include "base/Debug.h"
#include "base/Format.h"
#include "base/SharedReadOnly.h"
#include "engine/BoundedFile.h"

#include <filesystem>

namespace {

// A function-local holder is built on first call, so it does not depend on the initialization
// order of other statics. Being a unique_ptr, it can be emptied by ReleaseInstance and filled
// again.
std::unique_ptr<TrainDatabase>& Single() {
    static std::unique_ptr<TrainDatabase> instance;
    return instance;
}

std::string FolderName(const std::string& path) {
    std::filesystem::path folder(path);
    // A trailing separator leaves no filename: "mods/abc/" is cut to "mods/abc", which yields
    // "abc", the same as without the separator.
    if (!folder.has_filename()) {
        folder = folder.parent_path();
    }
    return folder.filename().string();
}

} // namespace

TrainDatabase& TrainDatabase::Instance() {
    auto& instance = Single();
    if (!instance) {
        instance = std::make_unique<TrainDatabase>();
        instance->Load();
    }
    return *instance;
}

TrainDatabase& TrainDatabase::InstantiateWithUgc(const std::vector<std::string>& ugcPaths) {
    auto& instance = Single();
    // The paths are ignored here, so a second call cannot add more folders.
    if (instance) {
        return *instance;
    }
    TrainDatabase& database = Instance();
    database.LoadUgc(ugcPaths);
    return database;
}

// Destroys every set, so pointers from Item or DefaultTrain, and the reference from Instance, must
// not be used afterwards.
void TrainDatabase::ReleaseInstance() {
    SharedReadOnly::AssertWritable("the train database");
    Single().reset();
}

bool TrainDatabase::Load() {
    SharedReadOnly::AssertWritable("the train database");
    for (const char* resource : {"Trains/default", "Trains/small"}) {
        // The try block sits inside the loop so that a set that throws, for instance for lacking
        // an "id", does not keep the other from loading.
        try {
            JSON::Value value = JSON::Load(resource);
            if (!value) {
                continue;
            }
            auto definition = TrainDefinition::FromJSON(value);
            if (!definition) {
                continue;
            }
            // Taken before the move, since the unique_ptr is empty afterwards while the object
            // keeps its address. It is used only if Add accepted the set; a refused one is already
            // destroyed.
            const TrainDefinition* added = definition.get();
            // The first set accepted becomes the default, so if "Trains/default" fails to load,
            // "Trains/small" takes its place.
            if (Add(std::move(definition)) && defaultTrain == nullptr) {
                defaultTrain = added;
            }
        } catch (const std::exception& error) {
            Veldra::Debug::LogWarning("TrainDatabase: Failed to load '{0}': {1}", resource, error.what());
        }
    }
    return true;
}

void TrainDatabase::LoadUgc(const std::vector<std::string>& ugcPaths) {
    SharedReadOnly::AssertWritable("the train database");
    for (const std::string& folder : ugcPaths) {
        std::string file = Veldra::FormatV("{0}/{1}", folder, "trains.json");
        std::error_code error;
        if (!std::filesystem::exists(file, error)) {
            continue;
        }
        std::string name = FolderName(folder);
        std::unique_ptr<TrainDefinition> definition;
        if (auto text = BoundedFile::ReadText(file, FileKind::UgcTrains, "TrainDatabase")) {
            definition = TrainDefinition::FromUGC(JSON::LoadFromString(*text), name);
        }
        if (!definition) {
            Veldra::Debug::Log("TrainDatabase: Failed to parse UGC trains definition in {0}.", name);
            continue;
        }
        // The result can be ignored because Add logs a duplicate id itself. User sets never become
        // the default train.
        Add(std::move(definition));
    }
}

bool TrainDatabase::Add(std::unique_ptr<TrainDefinition> definition) {
    SharedReadOnly::AssertWritable("the train database");
    if (!definition) {
        return false;
    }
    // A copy, because the definition is moved into the map together with its key.
    std::string id = definition->Id();
    if (trains.count(id) != 0) {
        Veldra::Debug::LogWarning(
            "TrainDatabase: A train set with id '{0}' is already loaded; the new one is left out.", id);
        return false;
    }
    trains.emplace(std::move(id), std::move(definition));
    return true;
}

const TrainDefinition* TrainDatabase::Item(const std::string& key) const {
    auto found = trains.find(key);
    return found == trains.end() ? nullptr : found->second.get();
}
