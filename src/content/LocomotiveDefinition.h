#pragma once
// The driving figures of one locomotive kind within a train set: top speed and acceleration in units per clock
// second (squared), braking deceleration, and passengers per car.

#include "content/AssetType.h"
#include "base/JSON.h"

#include <memory>

class TrainDefinition;

class LocomotiveDefinition {
public:
    // User-made figures used when a value is missing or not positive.
    static constexpr float DefaultSpeed = 130.0f;
    static constexpr float DefaultAcceleration = 55.0f;
    static constexpr float DefaultDeceleration = 110.0f;
    // Most passengers a car may seat; bounds what user-made content may ask for.
    static constexpr int MaxCapacity = 1000;

    // `owner` is the set the definition belongs to; it owns the definition and outlives it.
    explicit LocomotiveDefinition(const TrainDefinition* owner) : parent(owner) {}

    const TrainDefinition* Parent() const { return parent; }
    AssetType Type() const { return type; }
    void SetType(AssetType value) { type = value; }
    float Speed() const { return speed; }
    void SetSpeed(float value) { speed = value; }
    float Acceleration() const { return acceleration; }
    void SetAcceleration(float value) { acceleration = value; }
    float Deceleration() const { return deceleration; }
    void SetDeceleration(float value) { deceleration = value; }
    int Capacity() const { return capacity; }
    void SetCapacity(int value) { capacity = value; }

    // Built-in content, unchecked: a missing or unknown "type" name raises ContentError; figures default to 0,
    // the capacity to the set's.
    static std::unique_ptr<LocomotiveDefinition> FromJSON(const TrainDefinition& owner,
                                                          const JSON::Dictionary& dictionary);
    // A user-made locomotive: nothing after a logged problem with its type; bad figures are logged and fall back.
    static std::unique_ptr<LocomotiveDefinition> FromUGC(const TrainDefinition& owner,
                                                         const JSON::Dictionary& dictionary);

private:
    const TrainDefinition* parent;
    AssetType type = AssetType::Locomotive;
    float speed = 0.0f;
    float acceleration = 0.0f;
    float deceleration = 0.0f;
    int capacity = 0;
};
