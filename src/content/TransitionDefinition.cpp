/*
 * Turns a path and two timing values into a transition and back, from binary streams, built-in
 * JSON or user JSON. The binary form is the path followed by the flight duration and the rotation
 * duration, and reader and writer must keep that order. Built-in JSON is taken largely as given
 * and throws on a malformed point, while user JSON is cleaned up, with null returned if no usable
 * path remains. A flight duration of -1 stands for one that was not given.
 */
#include "content/TransitionDefinition.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/Debug.h"
#include "content/ContentError.h"
#include "content/ContentParse.h"
#include "engine/Mathf.h"
#include "framework/FPath.h"

#include <cmath>

// Nothing is checked here. A null curve is accepted, but ToStream then returns false.
TransitionDefinition::TransitionDefinition(std::shared_ptr<const FPath> curve, float flightDuration,
                                           float rotationDuration)
    : path(std::move(curve)), duration(flightDuration), rotationDurationScale(rotationDuration) {}

bool TransitionDefinition::ToStream(BinaryWriter& writer) const {
    // The path is tested first, so without one nothing is written at all.
    if (!path || !path->ToStream(writer)) {
        return false;
    }
    writer.WriteSingle(duration);
    writer.WriteSingle(rotationDurationScale);
    return true;
}

std::unique_ptr<TransitionDefinition> TransitionDefinition::FromStream(BinaryReader& reader) {
    std::shared_ptr<FPath> curve = FPath::FromStream(reader);
    if (!curve) {
        // Marks the reader as failed, so that code reading on from the same stream can notice the
        // error and not just this caller.
        reader.Fail();
        return nullptr;
    }
    float flightDuration = reader.ReadSingle();
    float rotationDuration = reader.ReadSingle();
    // One check after both reads covers a stream that ends in either. NaN is refused explicitly,
    // while negative values pass, as -1 is a legitimate duration.
    if (!reader.Ok() || std::isnan(flightDuration) || std::isnan(rotationDuration)) {
        reader.Fail();
        return nullptr;
    }
    return std::make_unique<TransitionDefinition>(std::move(curve), flightDuration, rotationDuration);
}

std::unique_ptr<TransitionDefinition> TransitionDefinition::FromJSON(const JSON::Dictionary& dictionary) {
    auto curve = std::make_shared<FPath>(false);
    // A missing "points" array is no error here and leaves the path empty; only a malformed point
    // throws.
    if (std::optional<JSON::Array> points = dictionary.GetArray("points")) {
        for (int i = 0; i < points->Count(); ++i) {
            std::optional<Vector2> point = ContentParse::ReadPoint(*points, i);
            if (!point) {
                throw ContentError("TransitionDefinition: a point is not an array of two numbers.");
            }
            curve->AddPoint(*point);
        }
    }
    // A duration that is present is kept without a range check, unlike in FromUGC.
    float flightDuration = dictionary.ContainsKey("duration") ? dictionary.GetFloat("duration", -1.0f) : -1.0f;
    float rotationDuration = dictionary.ContainsKey("rotationDuration")
                                 ? dictionary.GetFloat("rotationDuration", DefaultRotationDuration)
                                 : DefaultRotationDuration;
    return std::make_unique<TransitionDefinition>(std::move(curve), flightDuration, rotationDuration);
}

std::unique_ptr<TransitionDefinition> TransitionDefinition::FromDic(const JSON::Dictionary& dictionary,
                                                                    std::string_view key) {
    std::optional<JSON::Array> transitions = dictionary.GetArray("transitions");
    if (!transitions) {
        return nullptr;
    }
    for (int i = 0; i < transitions->Count(); ++i) {
        std::optional<JSON::Dictionary> entry = transitions->GetDictionary(i);
        if (!entry) {
            continue;
        }
        std::optional<std::string> id = entry->GetString("id");
        // The first entry with the id wins and later ones are not looked at. Entries that are not
        // objects or have no "id" are passed over, but a bad point in the matching entry still
        // throws from FromJSON.
        if (id && *id == key) {
            return FromJSON(*entry);
        }
    }
    return nullptr;
}

std::unique_ptr<TransitionDefinition> TransitionDefinition::FromUGC(const JSON::Dictionary& dictionary) {
    std::optional<JSON::Array> points = dictionary.GetArray("points");
    if (!points) {
        return nullptr;
    }
    static constexpr std::string_view tooFew =
        "TransitionDefinition.LoadPathUGC: Transition path needs at least two valid points";
    const int count = points->Count();
    if (count == 0) {
        Veldra::Debug::Log(tooFew);
        return nullptr;
    }
    auto curve = std::make_shared<FPath>(false);
    for (int i = 0; i < count; ++i) {
        std::optional<Vector2> point = ContentParse::ReadPoint(*points, i);
        // The index wraps, so the last point is compared with the first; with three points, i = 2
        // looks at point 0. A single point is compared with itself.
        std::optional<Vector2> next = ContentParse::ReadPoint(*points, (i + 1) % count);
        if (!point || !next) {
            Veldra::Debug::Log("TransitionDefinition.FromUGC: Transition path has an invalid point array. Each entry "
                               "in a \"points\" array must be an array with two floats, corresponding to the x and "
                               "y coordinates.");
            return nullptr;
        }
        // A point that nearly equals its successor is dropped, so the last of a run of equal
        // points survives. For (0,0), (0,0), (5,0) the first is dropped and two remain.
        if (Mathf::Approximately(point->x, next->x) && Mathf::Approximately(point->y, next->y)) {
            continue;
        }
        curve->AddPoint(*point);
    }
    // Counted again after the dropping: a lone point, or several points all in one place, leaves
    // an empty path and ends here.
    if (curve->Count() < 2) {
        Veldra::Debug::Log(tooFew);
        return nullptr;
    }
    float flightDuration = dictionary.GetFloat("duration", -1.0f);
    // Written as a negated comparison so that NaN is caught along with zero and negative values;
    // all of them become -1, as if no duration were given.
    if (!dictionary.ContainsKey("duration") || !(flightDuration > 0.0f)) {
        flightDuration = -1.0f;
    }
    float rotationDuration = DefaultRotationDuration;
    if (dictionary.ContainsKey("rotationDuration")) {
        rotationDuration = dictionary.GetFloat("rotationDuration", 0.0f);
        // A bad value becomes 0 here, not the default, which applies only when the key is absent.
        // So -2 gives 0, and NaN does too, because the comparison with it is false.
        if (!(rotationDuration > 0.0f)) {
            rotationDuration = 0.0f;
        }
    }
    return std::make_unique<TransitionDefinition>(std::move(curve), flightDuration, rotationDuration);
}
