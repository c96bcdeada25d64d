#pragma once
// A point of a JSON points list, as content and the shapes built from it read one.

#include "base/JSON.h"
#include "engine/Vector2.h"

#include <optional>

// A point entry of a JSON "points" array: an array of at least two numbers; nothing otherwise.
inline std::optional<Vector2> ReadJSONPoint(const JSON::Array& points, int index) {
    std::optional<JSON::Array> entry = points.GetArray(index);
    if (!entry || entry->Count() < 2) {
        return std::nullopt;
    }
    for (int i = 0; i < 2; ++i) {
        JSON::Kind kind = entry->Item(i).GetKind();
        if (kind != JSON::Kind::Integer && kind != JSON::Kind::Float) {
            return std::nullopt;
        }
    }
    return Vector2(entry->GetFloat(0), entry->GetFloat(1));
}
