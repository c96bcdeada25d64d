/*
 * Writes content definitions to bytes with ToStream and reads them back with FromStream, checking
 * which fields survive, how large some records are and which damaged inputs are refused. The
 * builders make sample definitions, and the small reader lambdas let the shared round-trip and
 * truncation helpers work on different types. Malformed records are written field by field or
 * patched in place, so those tests depend on the exact order and width of the fields. A change to
 * a record's layout must be matched here.
 */
#include "content/CityAreaDefinition.h"
#include "content/ContentTestSupport.h"
#include "content/LineDefinition.h"
#include "content/ScheduleDefinition.h"
#include "content/StationDefinition.h"
#include "content/StationSpawnDefinition.h"
#include "content/UpgradeDefinition.h"
#include "framework/FPath.h"

namespace {

// All three flags are set to true so that a flag the record drops shows up as false after reading,
// while one it keeps stays true.
StationDefinition Station(std::string tag, StationType type, std::optional<Vector2> position) {
    StationDefinition definition;
    definition.SetTag(std::move(tag));
    definition.SetType(type);
    definition.SetPosition(position);
    definition.SetRotation(12.5f);
    definition.SetIsGhost(true);
    definition.SetIsInterchange(true);
    definition.SetIsInvincible(true);
    return definition;
}

LineDefinition ThreeStopLine() {
    LineDefinition line;
    line.SetLineIndex(3);
    for (int i = 0; i < 3; ++i) {
        LinkStopDefinition stop;
        stop.SetTag("s" + std::to_string(i));
        // Slot 0 gets the direction i and the value -i, slot 1 gets NONE and i + 1, so swapped
        // slots, mixed-up stops or a lost sign would each be noticed. Stop 2, for example, holds
        // (2, -2) and (NONE, 3).
        stop.SetConfig(0, LinkStopConfiguration(static_cast<CardinalDirection>(i), -i));
        stop.SetConfig(1, LinkStopConfiguration(CardinalDirection::NONE, i + 1));
        line.AddLink(stop);
    }
    return line;
}

auto ReadStation = [](BinaryReader& r) { return StationDefinition::FromStream(r); };
auto ReadLine = [](BinaryReader& r) { return LineDefinition::FromStream(r); };
auto ReadUpgrade = [](BinaryReader& r) { return UpgradeDefinition::FromStream(r); };
auto ReadSpawn = [](BinaryReader& r) { return StationSpawnDefinition::FromStream(r); };
auto ReadSchedule = [](BinaryReader& r) { return ScheduleDefinition::FromStream(r); };
auto ReadArea = [](BinaryReader& r) { return CityAreaDefinition::FromStream(r); };

} // namespace

TEST(StationDefinitionRecord, RoundTripsWithAndWithoutPosition) {
    // The first pass has no position and the second has one with a negative fraction, so both
    // forms of the optional field are read back.
    for (std::optional<Vector2> position : {std::optional<Vector2>(), std::optional<Vector2>(Vector2(-3.5f, 70))}) {
        auto back = RoundTrip(Station("harbour", StationType::STAR, position), ReadStation);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Tag(), "harbour");
        EXPECT_EQ(back->Type(), StationType::STAR);
        EXPECT_EQ(back->Position().has_value(), position.has_value());
        if (position) {
            EXPECT_EQ(*back->Position(), *position);
        }
        EXPECT_EQ(back->Rotation(), 12.5f);
        EXPECT_TRUE(back->IsGhost());
        // Not part of the record.
        EXPECT_FALSE(back->IsInterchange());
        EXPECT_FALSE(back->IsInvincible());
    }
}

TEST(StationDefinitionRecord, WithoutPositionIsTagThenTenBytes) {
    BinaryWriter writer;
    Station("ab", StationType::CIRCLE, std::nullopt).ToStream(writer);
    // One length byte, the two characters of the tag, then ten bytes: four for the type, one for
    // the position flag, four for the rotation and one for the ghost flag.
    EXPECT_EQ(writer.Size(), 1u + 2u + 10u);
    ExpectEveryTruncationFails(writer.Bytes(), ReadStation);
}

TEST(StationDefinitionRecord, TypeWithUnknownBitsIsRefused) {
    BinaryWriter writer;
    writer.WriteString("x");
    // The other fields form a complete record without a position, so the type is the only reason
    // to refuse it. The refusal must also leave the reader marked as failed.
    writer.WriteInt32(1024);
    writer.WriteBool(false);
    writer.WriteSingle(0);
    writer.WriteBool(false);
    BinaryReader reader(writer.Bytes());
    EXPECT_FALSE(StationDefinition::FromStream(reader));
    EXPECT_TRUE(reader.Failed());
}

TEST(LineDefinitionRecord, RoundTripsStopsAndConfigurations) {
    auto back = RoundTrip(ThreeStopLine(), ReadLine);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->LineIndex(), 3);
    ASSERT_EQ(back->Links().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const auto& stop = back->Links()[static_cast<std::size_t>(i)];
        EXPECT_EQ(stop.Tag(), "s" + std::to_string(i));
        EXPECT_EQ(stop.GetConfig(0), LinkStopConfiguration(static_cast<CardinalDirection>(i), -i));
        EXPECT_EQ(stop.GetConfig(1), LinkStopConfiguration(CardinalDirection::NONE, i + 1));
    }
    EXPECT_FALSE(back->IsLoop());
}

TEST(LineDefinitionRecord, MalformedRecordsGiveNothing) {
    BinaryWriter writer;
    ThreeStopLine().ToStream(writer);
    ExpectEveryTruncationFails(writer.Bytes(), ReadLine);

    struct Case {
        const char* name;
        std::int32_t count;
        std::int32_t direction;
    };
    const Case cases[] = {
        {"negative count", -1, 0},
        {"count beyond the bytes", 1000, 0},
        {"count beyond the bound", LineDefinition::MaxStops + 1, 0},
        {"direction below NONE", 1, -2},
        {"direction past NORTHWEST", 1, 8},
    };
    for (const Case& c : cases) {
        BinaryWriter w;
        w.WriteInt32(0);
        // Whatever count is claimed, exactly one stop follows. With a count of 1 the record is
        // therefore complete and only the direction can make it fail; with 1000 the reader would
        // run out of bytes.
        w.WriteInt32(c.count);
        w.WriteString("a");
        // A stop carries two configurations, each a direction followed by a value, and both get
        // the bad direction.
        for (int i = 0; i < 2; ++i) {
            w.WriteInt32(c.direction);
            w.WriteInt32(0);
        }
        BinaryReader reader(w.Bytes());
        EXPECT_FALSE(LineDefinition::FromStream(reader)) << c.name;
    }
}

TEST(UpgradeDefinitionRecord, RoundTripsAndDropsMaxWeek) {
    UpgradeDefinition upgrade(AssetType::Carriage, 2, 5, 0.75f, 3);
    // Set to a value other than 0 so that the 0 read back proves the field is not stored.
    upgrade.SetMaxWeek(9);
    auto back = RoundTrip(upgrade, ReadUpgrade);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Type(), AssetType::Carriage);
    EXPECT_EQ(back->Count(), 2);
    EXPECT_EQ(back->Max(), 5);
    EXPECT_EQ(back->Weight(), 0.75f);
    EXPECT_EQ(back->Week(), 3);
    EXPECT_EQ(back->MaxWeek(), 0);

    BinaryWriter writer;
    upgrade.ToStream(writer);
    EXPECT_EQ(writer.Size(), UpgradeDefinition::RecordBytes);
    ExpectEveryTruncationFails(writer.Bytes(), ReadUpgrade);
}

TEST(UpgradeDefinitionRecord, TypeOutsideTheKindsIsRefused) {
    for (std::int32_t raw : {-1, 10, 11, 1 << 30}) {
        BinaryWriter writer;
        UpgradeDefinition(AssetType::Line, 1, 0, 1, 0).ToStream(writer);
        std::vector<std::uint8_t> bytes = writer.Take();
        for (int i = 0; i < 4; ++i) {
            // Overwrites the type, which is the first four bytes of the record, lowest byte first:
            // 10 becomes 0A 00 00 00. Going through an unsigned type makes -1 four FF bytes.
            bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(raw) >> (8 * i));
        }
        BinaryReader reader(bytes);
        EXPECT_FALSE(UpgradeDefinition::FromStream(reader)) << raw;
    }
}

TEST(SpawnAndScheduleRecords, RoundTrip) {
    StationSpawnDefinition spawn;
    spawn.SetType(StationType::STANDARD);
    spawn.SetWeight(2.5f);
    // A negative maximum has to come back with its sign.
    spawn.SetMaximum(-1);
    spawn.SetActiveDay(4);
    auto spawnBack = RoundTrip(spawn, ReadSpawn);
    ASSERT_TRUE(spawnBack);
    EXPECT_EQ(spawnBack->Type(), StationType::STANDARD);
    EXPECT_EQ(spawnBack->Weight(), 2.5f);
    EXPECT_EQ(spawnBack->Maximum(), -1);
    EXPECT_EQ(spawnBack->ActiveDay(), 4);

    ScheduleDefinition schedule;
    schedule.SetNumDays(3);
    schedule.SetRandomness(0.25f);
    schedule.SetTypes({StationType::CIRCLE, StationType::SPECIAL});
    auto scheduleBack = RoundTrip(schedule, ReadSchedule);
    ASSERT_TRUE(scheduleBack);
    EXPECT_EQ(scheduleBack->NumDays(), 3);
    EXPECT_EQ(scheduleBack->Randomness(), 0.25f);
    EXPECT_EQ(scheduleBack->Types(), schedule.Types());

    BinaryWriter writer;
    schedule.ToStream(writer);
    ExpectEveryTruncationFails(writer.Bytes(), ReadSchedule);

    BinaryWriter huge;
    huge.WriteInt32(1);
    huge.WriteSingle(0);
    // The largest positive count with no types behind it: the reader must give up on it instead of
    // trusting the number.
    huge.WriteInt32(0x7fffffff);
    BinaryReader reader(huge.Bytes());
    EXPECT_FALSE(ScheduleDefinition::FromStream(reader));
}

TEST(CityAreaDefinitionRecord, RoundTripsShapeSpawnsAndGrid) {
    CityAreaDefinition area(2);
    FPath square(true);
    for (Vector2 p : {Vector2(0, 0), Vector2(0, 100), Vector2(100, 100), Vector2(100, 0)}) {
        square.AddPoint(p);
    }
    std::vector<Vector2> grid;
    ASSERT_TRUE(area.AddPath(grid, square));
    StationSpawnDefinition spawn;
    spawn.SetType(StationType::CIRCLE);
    spawn.SetWeight(1);
    area.AddStationSpawn(spawn);

    BinaryWriter writer;
    area.ToStream(writer);
    BinaryReader first(writer.Bytes());
    auto back = CityAreaDefinition::FromStream(first);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Index(), 2);
    EXPECT_EQ(back->BoundingBox(), area.BoundingBox());
    // No density is set above, so this is the value the area starts with, carried through the
    // record.
    EXPECT_EQ(back->Density(), 1.0f);
    EXPECT_EQ(back->Triangles().size(), area.Triangles().size());
    EXPECT_EQ(back->StationSpawns().size(), 1u);
    // The centre lies on both diagonals of the square. If the square is split into two triangles,
    // the point falls on their shared side, and it must still count as inside.
    EXPECT_TRUE(back->Contains({50, 50}));
    ExpectEveryTruncationFails(writer.Bytes(),
                               [](BinaryReader& r) { return CityAreaDefinition::FromStream(r) != nullptr; });

    CityAreaDefinition::GridBudget budget;
    // The second area comes from JSON, so its grid is compared point by point, in order, after the
    // round trip.
    auto fromJson = CityAreaDefinition::FromJSON(
        Dict(R"({"points": [[0,0],[0,100],[100,100],[100,0]], "stationSpawns": [{"type": "circle"}]})"), budget);
    ASSERT_TRUE(fromJson);
    auto jsonBack = RoundTrip(*fromJson, ReadArea);
    ASSERT_TRUE(jsonBack);
    EXPECT_EQ(jsonBack->Grid().size(), fromJson->Grid().size());
    for (std::size_t i = 0; i < jsonBack->Grid().size(); ++i) {
        EXPECT_EQ(jsonBack->Grid()[i], fromJson->Grid()[i]);
    }
}
