#pragma once
// A stored camera path of a city: the drawn curve (in the owning city's coordinates), the flight time and the
// rotation time. Immutable after loading.
// Binary record: path (FPath record: int32 point count, bool looping, x, y floats), float duration, float
// rotation duration.

#include "base/JSON.h"

#include <memory>
#include <string_view>

class BinaryReader;
class BinaryWriter;
class FPath;

class TransitionDefinition {
public:
    static constexpr float DefaultRotationDuration = 0.66f;

    TransitionDefinition(std::shared_ptr<const FPath> curve, float flightDuration, float rotationDuration);

    const std::shared_ptr<const FPath>& Path() const { return path; }
    // Seconds; -1 (or any value not above 0): derived from the curve's length.
    float Duration() const { return duration; }
    // Fraction of the flight time.
    float RotationDuration() const { return rotationDurationScale; }

    bool ToStream(BinaryWriter& writer) const;
    // Nothing on a malformed record (the reader is then failed).
    static std::unique_ptr<TransitionDefinition> FromStream(BinaryReader& reader);

    // Content form: "points" (array of [x, y]; a non-looping path), "duration" (-1 when absent),
    // "rotationDuration" (0.66 when absent). Raises ContentError for a malformed "points" array.
    static std::unique_ptr<TransitionDefinition> FromJSON(const JSON::Dictionary& dictionary);
    // The first element of the array "transitions" whose "id" is `key`, read with FromJSON; none when no
    // element matches.
    static std::unique_ptr<TransitionDefinition> FromDic(const JSON::Dictionary& dictionary, std::string_view key);
    // A user-made path: none without a "points" array; none, logged, with a bad point or fewer than two
    // distinct points.
    static std::unique_ptr<TransitionDefinition> FromUGC(const JSON::Dictionary& dictionary);

private:
    std::shared_ptr<const FPath> path;
    float duration;
    float rotationDurationScale;
};
