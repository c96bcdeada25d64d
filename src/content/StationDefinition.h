#pragma once
// One station that a city places when a game starts: its shape and, optionally, where it stands and how.
// Binary record: tag (string), type (int32), has-position (bool), [x, y (floats)], rotation (float),
// ghost (bool). The interchange and invincible flags are not stored in it.

#include "content/StationType.h"
#include "engine/Vector2.h"
#include "base/JSON.h"

#include <optional>
#include <string>

class BinaryReader;
class BinaryWriter;

class StationDefinition {
public:
    StationDefinition() = default;

    // The station's name inside its city; empty when it has none. Lines name their stops by it.
    const std::string& Tag() const { return tag; }
    void SetTag(std::string value) { tag = std::move(value); }
    StationType Type() const { return type; }
    void SetType(StationType value) { type = value; }
    // Absent: the station planner picks the place.
    const std::optional<Vector2>& Position() const { return position; }
    void SetPosition(std::optional<Vector2> value) { position = value; }
    // Rotation of the shape, used with a position.
    float Rotation() const { return rotation; }
    void SetRotation(float value) { rotation = value; }
    bool IsGhost() const { return isGhost; }
    void SetIsGhost(bool value) { isGhost = value; }
    bool IsInterchange() const { return isInterchange; }
    void SetIsInterchange(bool value) { isInterchange = value; }
    bool IsInvincible() const { return isInvincible; }
    void SetIsInvincible(bool value) { isInvincible = value; }

    bool ToStream(BinaryWriter& writer) const;
    // Nothing on a short record or a type with bits no shape uses (the reader is then failed).
    static std::optional<StationDefinition> FromStream(BinaryReader& reader);

    // Built-in content, unchecked: a missing "type" text or a "position" of fewer than two numbers raises.
    static StationDefinition FromJSON(const JSON::Dictionary& dictionary);
    // A user-made city's station: one log line per problem, falling back to defaults. A missing "type" text
    // still raises ContentError, which rejects the whole city.
    static StationDefinition FromUGC(const JSON::Dictionary& dictionary);

private:
    std::string tag;
    StationType type = StationType::NONE;
    std::optional<Vector2> position;
    float rotation = 0.0f;
    bool isGhost = false;
    bool isInterchange = false;
    bool isInvincible = false;
};
