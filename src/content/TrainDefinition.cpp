/*
 * Builds train sets from JSON and finds the locomotive of a given kind in them, falling back to
 * another set when asked. The two loaders treat bad input differently: built-in content throws so
 * that the caller can report it, whereas user content is corrected, skipped or turned into null
 * with a log entry. In both, the set exists on the heap before its locomotives are read, since
 * each is parsed with a reference to it.
 */
#include "content/TrainDefinition.h"

#include "base/Debug.h"
#include "content/ContentError.h"
#include "content/TrainDatabase.h"

// A linear scan that returns the first match, so list order decides between two entries of one
// kind.
const LocomotiveDefinition* TrainDefinition::Find(AssetType type) const {
    for (const auto& locomotive : locomotives) {
        if (locomotive->Type() == type) {
            return locomotive.get();
        }
    }
    return nullptr;
}

const LocomotiveDefinition* TrainDefinition::GetLocomotiveDefinition(AssetType type, bool alsoSearchDefault) const {
    if (const LocomotiveDefinition* own = Find(type)) {
        return own;
    }
    if (!alsoSearchDefault) {
        return nullptr;
    }
    // Picks the overload taking a set pointer, which accepts null when there is no set "default".
    // Instance makes and loads the database if none exists yet.
    return GetLocomotiveDefinition(type, TrainDatabase::Instance().Item("default"));
}

const LocomotiveDefinition* TrainDefinition::GetLocomotiveDefinition(AssetType type,
                                                                     const TrainDefinition* fallback) const {
    if (const LocomotiveDefinition* own = Find(type)) {
        return own;
    }
    // Searches the fallback's own list only, never its fallback in turn, so the lookup ends even
    // when the fallback is this very set.
    return fallback != nullptr ? fallback->Find(type) : nullptr;
}

std::unique_ptr<TrainDefinition> TrainDefinition::FromJSON(const JSON::Value& value) {
    auto dictionary = JSON::ToDictionary(value);
    if (!dictionary) {
        return nullptr;
    }
    auto definition = std::make_unique<TrainDefinition>();
    auto id = dictionary->GetString("id");
    if (!id) {
        throw ContentError("TrainDefinition: A train set has no \"id\".");
    }
    definition->id = *id;
    // Id and capacity are filled in before the loop, so a locomotive parsed against this set
    // already finds them there.
    definition->capacity = dictionary->GetInt("capacity", 0);
    if (auto list = dictionary->GetArray("locomotives")) {
        // Checked before anything is parsed: 64 entries pass, 65 throw. The count includes entries
        // that are not objects, which the loop then skips.
        if (list->Count() > MaxLocomotives) {
            throw ContentError("TrainDefinition: Too many locomotives in train set " + *id);
        }
        for (int i = 0; i < list->Count(); ++i) {
            if (auto element = list->GetDictionary(i)) {
                definition->locomotives.push_back(LocomotiveDefinition::FromJSON(*definition, *element));
            }
        }
    }
    return definition;
}

std::unique_ptr<TrainDefinition> TrainDefinition::FromUGC(const JSON::Value& value, const std::string& ugcId) {
    using Veldra::Debug;
    auto dictionary = JSON::ToDictionary(value);
    if (!dictionary) {
        return nullptr;
    }
    try {
        auto definition = std::make_unique<TrainDefinition>();
        // The folder name as prefix keeps sets of different folders apart: id "fast" in folder
        // "abc" becomes "abc-fast". A missing id is tolerated and gives "abc-".
        definition->id = Veldra::FormatV("{0}-{1}", ugcId, dictionary->GetString("id").value_or(""));
        definition->capacity = dictionary->GetInt("capacity", DefaultUgcCapacity);
        // An out-of-range capacity is pulled to the nearest bound rather than rejected, so 0 or -5
        // becomes 1. It has to happen before the locomotives are read against the set.
        if (definition->capacity < 1) {
            Debug::Log("TrainDefinition.FromUGC: Train capacity must be greater than 0.");
            definition->capacity = 1;
        } else if (definition->capacity > LocomotiveDefinition::MaxCapacity) {
            Debug::Log("TrainDefinition.FromUGC: Train capacity must be at most {0}.",
                       LocomotiveDefinition::MaxCapacity);
            definition->capacity = LocomotiveDefinition::MaxCapacity;
        }
        auto list = dictionary->GetArray("locomotives");
        if (!list) {
            Debug::Log("TrainDefinition.FromUGC: Failed to find a valid \"locomotives\" array.");
            // Caught by the handler at the end of this function, so the caller gets null and not
            // an exception.
            throw ContentError("The train set has no \"locomotives\" array.");
        }
        for (int i = 0; i < list->Count(); ++i) {
            auto element = list->GetDictionary(i);
            if (!element) {
                continue;
            }
            auto locomotive = LocomotiveDefinition::FromUGC(*definition, *element);
            if (!locomotive) {
                continue;
            }
            // Of two entries of one kind the first is kept. The list therefore holds each kind at
            // most once, which the size check after the loop relies on.
            if (definition->Find(locomotive->Type()) != nullptr) {
                Debug::Log("TrainDefinition.FromUGC: Attempting to add duplicate locomotive definition for {0}.",
                           locomotive->Type());
                continue;
            }
            definition->locomotives.push_back(std::move(locomotive));
        }
        // Only a notice: an incomplete set is still returned, and a lookup for an absent kind can
        // then use the fallback set.
        if (definition->locomotives.size() < 3) {
            Debug::Log("TrainDefinition.FromUGC: Did not find locomotive definitions for all train types. Valid types "
                       "are \"Locomotive\", \"Shinkansen\", and \"Tram\".");
        }
        return definition;
    } catch (const std::exception& error) {
        Debug::Log("TrainDefinition.FromUGC: Encountered an unexpected error loading UGC trains:");
        Debug::Log(std::string_view(error.what()));
        Debug::Log(std::string_view(Debug::StackTrace()));
        return nullptr;
    }
}
