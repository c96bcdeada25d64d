#pragma once
// The saved record of one train. Layout: id, link id, link direction (LineDirection), int32 each; link distance,
// speed (floats); pending deletion (bool); locomotive kind (AssetType, int32); cars (count, RailcarArchive each,
// the locomotive first).

#include "content/AssetType.h"
#include "content/LineDirection.h"
#include "save/RailcarArchive.h"

#include <optional>
#include <vector>

class TrainArchive {
public:
    static constexpr int MaxRailcars = 256;
    // Bytes of a train without cars (its car count included).
    static constexpr std::size_t MinBytes = 29;

    int Id() const { return id; }
    void SetId(int value) { id = value; }
    int LinkId() const { return linkId; }
    void SetLinkId(int value) { linkId = value; }
    ::LineDirection LinkDirection() const { return linkDirection; }
    void SetLinkDirection(::LineDirection value) { linkDirection = value; }
    float LinkDistance() const { return linkDistance; }
    void SetLinkDistance(float value) { linkDistance = value; }
    float Speed() const { return speed; }
    void SetSpeed(float value) { speed = value; }
    bool PendingDeletion() const { return pendingDeletion; }
    void SetPendingDeletion(bool value) { pendingDeletion = value; }
    ::AssetType AssetType() const { return assetType; }
    void SetAssetType(::AssetType value) { assetType = value; }
    void AddRailcar(RailcarArchive railcar) { railcars.push_back(std::move(railcar)); }
    const RailcarArchive& GetRailcar(int index) const { return railcars.at(static_cast<std::size_t>(index)); }
    int RailcarCount() const { return static_cast<int>(railcars.size()); }

    bool ToStream(BinaryWriter& writer) const;
    // Nothing (and a failed reader) for a short record, an id outside 0..2^30, a link id below -1, an
    // unknown direction, a distance or speed that is not finite, a kind that is no locomotive (Locomotive,
    // Shinkansen, Tram), a count out of bounds or a malformed car.
    static std::optional<TrainArchive> FromStream(BinaryReader& reader);

    // By value (the replay's line comparison leaves trains out; tests compare records read back).
    bool operator==(const TrainArchive&) const = default;

private:
    int id = 0;
    int linkId = -1;
    ::LineDirection linkDirection = ::LineDirection::FORWARDS;
    float linkDistance = 0.0f;
    float speed = 0.0f;
    bool pendingDeletion = false;
    ::AssetType assetType = ::AssetType::Locomotive;
    std::vector<RailcarArchive> railcars;
};
