#pragma once
// The saved record of a city: its definition (written as its id), the planner's state, the clock time, the
// view origin, the city centre, the trip count, every station in ascending id and every line in the city's
// order. Layout: id (string), CityPlannerArchive, time (float), origin (2 floats), city centre (2 floats), trip
// count (int32), stations (count, StationArchive each), lines (count, LineArchive each).

#include "engine/Vector2.h"
#include "save/CityPlannerArchive.h"
#include "save/LineArchive.h"
#include "save/StationArchive.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CityDefinition;

class CityArchive {
public:
    // A city has 128 station slots; a record holding more cannot be restored.
    static constexpr int MaxStations = 128;
    static constexpr int MaxLines = 256;

    // Finds a city definition by id (the city database, by default); null when none has it.
    using CityLookup = std::function<const CityDefinition*(std::string_view id)>;

    // `definition` may be null (then `definitionId` is what is written).
    explicit CityArchive(const CityDefinition* definition, std::string definitionId = {});

    const CityDefinition* Definition() const { return definition; }
    // The id as written or read, kept when no definition has it.
    const std::string& DefinitionId() const { return definitionId; }
    const CityPlannerArchive& Planner() const { return planner; }
    void SetPlanner(CityPlannerArchive value) { planner = std::move(value); }
    float Time() const { return time; }
    void SetTime(float value) { time = value; }
    Vector2 Origin() const { return origin; }
    void SetOrigin(Vector2 value) { origin = value; }
    Vector2 CityCentre() const { return cityCentre; }
    void SetCityCentre(Vector2 value) { cityCentre = value; }
    int TripCount() const { return tripCount; }
    void SetTripCount(int value) { tripCount = value; }

    void AddStation(StationArchive station) { stations.push_back(std::move(station)); }
    const StationArchive& GetStation(int index) const { return stations.at(static_cast<std::size_t>(index)); }
    int StationCount() const { return static_cast<int>(stations.size()); }
    void AddLine(LineArchive line) { lines.push_back(std::move(line)); }
    const LineArchive& GetLine(int index) const { return lines.at(static_cast<std::size_t>(index)); }
    int LineCount() const { return static_cast<int>(lines.size()); }

    bool ToStream(BinaryWriter& writer) const;
    // Null (and a failed reader) for a short record, a clock time outside 0..MaxClockTime, an origin or centre
    // that is no number, more than 128 stations, two stations of one id, a count out of bounds or a malformed
    // nested record. An id that names no city gives a record without definition.
    static std::unique_ptr<CityArchive> FromStream(BinaryReader& reader);
    static std::unique_ptr<CityArchive> FromStream(BinaryReader& reader, const CityLookup& lookup);

private:
    const CityDefinition* definition; // owned by the city database, which outlives every record
    std::string definitionId;
    CityPlannerArchive planner;
    float time = 0.0f;
    Vector2 origin;
    Vector2 cityCentre;
    int tripCount = 0;
    std::vector<StationArchive> stations;
    std::vector<LineArchive> lines;
};
