/*
 * Builds a train's locomotive from JSON, by one route for built-in content and another for
 * user-made content. FromJSON throws on a missing or unsuitable type and takes the figures as
 * given. FromUGC returns null on a bad type, but repairs bad figures with defaults and logs them.
 * Both take the missing capacity from the owning train, so the owner's capacity must be set before
 * either is called.
 */
#include "content/LocomotiveDefinition.h"

#include "base/Debug.h"
#include "content/ContentParse.h"
#include "content/TrainDefinition.h"

#include <cmath>

std::unique_ptr<LocomotiveDefinition> LocomotiveDefinition::FromJSON(const TrainDefinition& owner,
                                                                     const JSON::Dictionary& dictionary) {
    auto definition = std::make_unique<LocomotiveDefinition>(&owner);
    auto text = dictionary.GetString("type");
    if (!text) {
        throw ContentError("LocomotiveDefinition: A locomotive has no \"type\".");
    }
    definition->type = ContentParse::EnumExact<AssetType>(*text, "LocomotiveDefinition");
    // A text can be a proper AssetType name and still be no locomotive, so the parsed value needs
    // this second test.
    if (!IsValidAssetType(definition->type)) {
        throw ContentError("LocomotiveDefinition: '" + *text + "' is not a locomotive type");
    }
    definition->speed = dictionary.GetFloat("speed", 0.0f);
    definition->acceleration = dictionary.GetFloat("acceleration", 0.0f);
    definition->deceleration = dictionary.GetFloat("deceleration", 0.0f);
    // The owner's capacity is read now; a later change to the owner does not reach this field.
    definition->capacity = dictionary.GetInt("capacity", owner.Capacity());
    return definition;
}

namespace {

// A positive, finite figure, or `fallback` with the log line.
float PositiveOr(const JSON::Dictionary& dictionary, std::string_view key, float fallback, std::string_view message) {
    float value = dictionary.GetFloat(key, fallback);
    // The negated comparison also catches NaN, for which every ordering test is false. Infinity
    // does pass "greater than 0", hence the separate finite test. A speed of -2 is logged and
    // replaced by the fallback.
    if (!(value > 0.0f) || !std::isfinite(value)) {
        Veldra::Debug::Log(message);
        return fallback;
    }
    return value;
}

} // namespace

std::unique_ptr<LocomotiveDefinition> LocomotiveDefinition::FromUGC(const TrainDefinition& owner,
                                                                    const JSON::Dictionary& dictionary) {
    using Veldra::Debug;
    auto text = dictionary.GetString("type");
    if (!text) {
        Debug::Log("LocomotiveDefinition.FromUGC: Locomotive definition is missing a type.");
        return nullptr;
    }
    auto type = EnumParse<AssetType>(*text);
    // The type is settled before anything is built, because it has no fallback: without a usable
    // one there is no locomotive.
    if (!type || (*type != AssetType::Locomotive && *type != AssetType::Shinkansen && *type != AssetType::Tram)) {
        Debug::Log("LocomotiveDefinition.FromUGC: Failed to load invalid locomotive type {0}. Valid types are "
                   "\"Locomotive\", \"Shinkansen\", and \"Tram\".",
                   *text);
        return nullptr;
    }
    auto definition = std::make_unique<LocomotiveDefinition>(&owner);
    definition->type = *type;
    definition->speed = PositiveOr(dictionary, "speed", DefaultSpeed,
                                   "LocomotiveDefinition.FromUGC: Locomotive speed must be greater than 0.");
    definition->acceleration =
        PositiveOr(dictionary, "acceleration", DefaultAcceleration,
                   "LocomotiveDefinition.FromUGC: Locomotive acceleration must be greater than 0.");
    definition->deceleration =
        PositiveOr(dictionary, "deceleration", DefaultDeceleration,
                   "LocomotiveDefinition.FromUGC: Locomotive deceleration must be greater than 0.");
    int capacity = dictionary.GetInt("capacity", owner.Capacity());
    // Too small and too large are treated differently. With an owner capacity of 6, a given 0
    // becomes 6, while a figure above MaxCapacity is lowered to that limit instead of going back
    // to the owner's value.
    if (capacity < 1) {
        Debug::Log("LocomotiveDefinition.FromUGC: Locomotive capacity must be greater than 0.");
        capacity = owner.Capacity();
    } else if (capacity > MaxCapacity) {
        Debug::Log("LocomotiveDefinition.FromUGC: Locomotive capacity must be at most {0}.", MaxCapacity);
        capacity = MaxCapacity;
    }
    definition->capacity = capacity;
    return definition;
}
