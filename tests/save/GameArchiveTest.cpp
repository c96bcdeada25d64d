// The saved game's root record: write, read and write again gives the same bytes; older and damaged records are
// refused as the file format requires; the file on disk is replaced atomically.

#include "save/GameArchive.h"
#include "save/GameArchiveFile.h"

#include "TestSupport.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "engine/Storage.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Checks the saved game's bytes field by field and the files that hold them, without running a
// game. Sample fills a record with known values, Write and Read carry it to bytes and back, and
// OffsetsOf tells where its fields lie so that tests can damage or remove them in place. Older
// versions are imitated by cutting bytes out and then correcting the version and the length in the
// header. NoCities resolves no id, so the records read here keep the name of their city without a
// definition. The second fixture works on real files in a temporary folder.
const CityArchive::CityLookup NoCities = [](std::string_view) -> const CityDefinition* { return nullptr; };

// MalformedRecordsGiveNoRecord computes positions from this city: the five letters of its id, an
// empty planner and one station. The time of 88.5 is how that test confirms it has found the
// clock.
std::unique_ptr<CityArchive> SampleCity() {
    auto city = std::make_unique<CityArchive>(nullptr, "paris");
    city->SetTime(88.5f);
    StationArchive station;
    station.SetId(1);
    station.SetOriginalType(StationType::CIRCLE);
    station.AddPeep(PeepArchive(4, StationType::SQUARE, -1, 90.0f));
    city->AddStation(station);
    return city;
}

StatisticsArchive SampleStatistics() {
    StatisticsArchive statistics;
    statistics.SetStatistics({1.0f, 2.0f, 3.0f});
    statistics.SetStart(2);
    statistics.SetLength(1);
    return statistics;
}

// The device id, the next map id and the running state are left unset. They are written as
// "default", an empty text and a block of three zero counts. The expiry lies 86400 seconds, one
// day, after the timestamp.
GameArchive Sample() {
    GameArchive archive;
    archive.SetUtcTimestamp(ProfileTime::FromUnixSeconds(1700000000));
    archive.SetDeviceModel("Test");
    archive.SetMotive(GameArchiveMotive::PlayerQuit);
    archive.SetMode(GameMode::EXTREME);
    archive.SetDailyChallengeExpiry(1700086400);
    archive.SetIsFirstDailyChallengeAttempt(true);
    archive.SetCity(SampleCity());
    auto movie = std::make_unique<MovieArchive>();
    FrameArchive frame;
    frame.SetTime(20.0f);
    movie->AddFrame(frame);
    archive.SetMovie(std::move(movie));
    archive.SetScore(120);
    archive.SetPeakRollingScore(14);
    archive.SetTimedScores({80.0f, 81.5f});
    archive.SetNextMilestone(150);
    archive.SetPendingAssetCount(1);
    archive.SetLastWeekAwardsProcessed(3);
    archive.SetReachedEndZoom(true);
    archive.SetZoomStart(1.0f);
    archive.SetZoomEnd(1.5f);
    archive.SetZoomStartTime(40.0f);
    archive.SetZoomEndTime(60.0f);
    archive.SetZoomEarlyCoefficient(0.25f);
    archive.SetZoomLateCoefficient(0.75f);
    // Ten kinds, the full number. Tests look up index 1 (2) and index 2 (3) by value, and the one
    // pending choice matters to the bound on a kind.
    archive.SetTotalAssets(std::vector<std::int32_t>{0, 2, 3, 0, 0, 0, 1, 0, 1, 0});
    archive.SetStatistics(SampleStatistics());
    // FreshMinimum fills the table with NoMinimum, so one changed entry shows that both a set and
    // an unset minimum survive. The maximum below starts from zeros instead.
    GameArchive::RestrictedAssetTable minimum = GameArchive::FreshMinimum();
    minimum[3][0] = 2;
    archive.SetRestrictedAssetMinimum(minimum);
    GameArchive::RestrictedAssetTable maximum{};
    maximum[6][1] = 9;
    archive.SetRestrictedAssetMaximum(maximum);
    archive.SetHarmonyIndex(2);
    archive.SetBassIndex(5);
    return archive;
}

// Take hands the buffer over, so the writer is not used again. A refused write is reported as a
// failure, but the test continues.
std::vector<std::uint8_t> Write(const GameArchive& archive) {
    BinaryWriter writer;
    EXPECT_TRUE(archive.ToStream(writer));
    return writer.Take();
}

// Gives null when the record is refused, which is what most tests below look for.
std::unique_ptr<GameArchive> Read(const std::vector<std::uint8_t>& bytes) {
    BinaryReader reader(bytes);
    return GameArchive::FromStream(reader, NoCities);
}

// Measures a part by writing it, so the offsets and cuts below follow a change in the layout of
// the city, the movie or the running state by themselves.
template <typename T> std::size_t SizeOf(const T& record) {
    BinaryWriter writer;
    record.ToStream(writer);
    return writer.Size();
}

// Where the fields of the sample lie in its bytes.
struct Offsets {
    // The motive occupies the four bytes just before this.
    std::size_t mode;
    // Four bytes, then one byte more, and then the city's record begins.
    std::size_t expiry;
    // The number of timed scores; the first of them lies four bytes further on.
    std::size_t timedCount;
    // The pending choices lie in the four bytes before this.
    std::size_t lastWeek;
    // The number of asset kinds. The count of kind k follows at 4 + 4 * k, so kind 1 is 8 bytes
    // on.
    std::size_t assetCount;
};

Offsets OffsetsOf(const GameArchive& archive) {
    Offsets at{};
    // The header takes 12 bytes, 4 for the version and 8 for the length. Three texts follow, each
    // behind a single length byte, which holds while they are short. With "default" and "Test" the
    // position is 12 + 1 + 1 + 7 + 1 + 4 = 26 plus the length of the timestamp text.
    std::size_t position = 12 + 1 + ProfileTime::ToText(archive.UtcTimestamp()).size() + 1 + archive.DeviceId().size() +
                           1 + archive.DeviceModel().size();
    at.mode = position + 4;
    at.expiry = at.mode + 4;
    // The city and the movie vary in size and are measured; what surrounds them is fixed.
    position = at.expiry + 4 + 1 + SizeOf(*archive.City()) + SizeOf(*archive.Movie()) + 8;
    at.timedCount = position;
    // With the sample's two scores this is 4 + 8 + 8 = 20 bytes past the count.
    at.lastWeek = at.timedCount + 4 + 4 * archive.TimedScores().size() + 8;
    // The next map id and the text after it each take a length byte. Both are empty in the sample,
    // which makes this 4 + 1 + 0 + 1 + 24 = 30 bytes past the week awards.
    at.assetCount = at.lastWeek + 4 + 1 + archive.NextMapId().size() + 1 + 24;
    return at;
}

// Overwrites four bytes, lowest first, so 20 becomes 14 00 00 00 in hex. The value is made
// unsigned before shifting, which turns -1 into four bytes of FF. All four bytes must already
// exist, because indexing does not grow the vector.
void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
    }
}

// The inverse of Put32. The bytes are joined as unsigned, so that the top one is not shifted into
// a sign bit.
std::int32_t Get32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(bytes[at + static_cast<std::size_t>(i)]) << (8 * i);
    }
    return static_cast<std::int32_t>(value);
}

// `at` is the first byte of the record, not of its length: the 4 added below skips the version. A
// test that changes the size of a record calls this afterwards, as a wrong length is refused by
// itself and would hide the behaviour under test.
void PutLength(std::vector<std::uint8_t>& bytes, std::size_t at, std::int64_t length) {
    for (int i = 0; i < 8; ++i) {
        bytes[at + 4 + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(static_cast<std::uint64_t>(length) >> (8 * i));
    }
}

} // namespace

TEST(GameArchive, RoundTripKeepsEveryByte) {
    std::vector<std::uint8_t> bytes = Write(Sample());
    std::unique_ptr<GameArchive> read = Read(bytes);
    ASSERT_TRUE(read);
    // Equal bytes cover the fields that are not checked singly below.
    EXPECT_EQ(Write(*read), bytes);
    EXPECT_EQ(read->UtcTimestamp(), ProfileTime::FromUnixSeconds(1700000000));
    EXPECT_EQ(read->DeviceId(), "default");
    EXPECT_EQ(read->Motive(), GameArchiveMotive::PlayerQuit);
    EXPECT_EQ(read->Mode(), GameMode::EXTREME);
    EXPECT_EQ(read->DailyChallengeExpiry(), 1700086400);
    EXPECT_EQ(read->LastWeekAwardsProcessed(), 3);
    EXPECT_EQ(read->NextMapId(), "");
    EXPECT_EQ(read->ActiveChallengeAchievementId(), "");
    EXPECT_EQ(read->TimedScores(), (std::vector<float>{80.0f, 81.5f}));
    EXPECT_EQ(read->TotalAssets()->at(2), 3);
    EXPECT_EQ(read->RestrictedAssetMinimum()[3][0], 2);
    // An entry the sample did not set must come back as NoMinimum and not as 0.
    EXPECT_EQ(read->RestrictedAssetMinimum()[0][0], GameArchive::NoMinimum);
    EXPECT_EQ(read->RestrictedAssetMaximum()[6][1], 9);
    EXPECT_EQ(read->City()->DefinitionId(), "paris");
    EXPECT_EQ(read->City()->GetStation(0).PeepCount(), 1);
    EXPECT_EQ(read->Movie()->FrameCount(), 1);
    EXPECT_EQ(*read->Statistics(), SampleStatistics());
    EXPECT_FALSE(read->IsAuthoritative());
    // The stored length counts the whole record.
    EXPECT_EQ(Get32(bytes, 0), GameArchive::Version);
    // Four bytes of the eight-byte length are compared, enough for a record of this size.
    EXPECT_EQ(Get32(bytes, 4), static_cast<std::int32_t>(bytes.size()));
}

TEST(GameArchive, ExpiryStaysThirtyTwoBitsOnDisk) {
    GameArchive archive = Sample();
    archive.SetDailyChallengeExpiry(5000000000); // beyond 2038
    std::unique_ptr<GameArchive> read = Read(Write(archive));
    ASSERT_TRUE(read);
    // A value too large is held at the limit. Keeping its low 32 bits instead would give
    // 705032704, a date long past.
    EXPECT_EQ(read->DailyChallengeExpiry(), 2147483647);
    archive.SetDailyChallengeExpiry(GameArchive::NoDailyChallenge);
    read = Read(Write(archive));
    ASSERT_TRUE(read);
    // The marker for no challenge is negative and must pass the same limiting unchanged.
    EXPECT_EQ(read->DailyChallengeExpiry(), -1);
}

TEST(GameArchive, RecordWithinAContainer) {
    // Written after other bytes and followed by more: the length counts from the record's first byte, and the
    // reader leaves what follows unread.
    BinaryWriter writer;
    writer.WriteInt32(77);
    ASSERT_TRUE(Sample().ToStream(writer));
    const std::size_t end = writer.Size();
    writer.WriteInt32(99);
    std::vector<std::uint8_t> bytes = writer.Take();
    // The record starts at byte 4, behind the 77, so its version lies at 4 and its length at 8.
    // The stored length leaves out those first four bytes.
    EXPECT_EQ(Get32(bytes, 8), static_cast<std::int32_t>(end - 4));
    BinaryReader reader(bytes);
    EXPECT_EQ(reader.ReadInt32(), 77);
    std::unique_ptr<GameArchive> read = GameArchive::FromStream(reader, NoCities);
    ASSERT_TRUE(read);
    // The reader must stop on the record's last byte, or the 99 behind it would be read from the
    // wrong place.
    EXPECT_EQ(reader.Position(), end);
    EXPECT_EQ(reader.ReadInt32(), 99);
}

TEST(GameArchive, VersionTwentyHasNoWeekAwards) {
    GameArchive archive = Sample();
    std::vector<std::uint8_t> bytes = Write(archive);
    // Without the running state written last from version 22 on (an empty one: three counts of 0).
    bytes.resize(bytes.size() - SizeOf(RunningStateArchive()));
    // The offsets are worked out for the current layout and still apply, since the bytes cut so
    // far came off the end.
    const std::size_t at = OffsetsOf(archive).lastWeek;
    // Proves that the offset really finds the week awards before those four bytes are removed.
    ASSERT_EQ(Get32(bytes, at), 3);
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + 4));
    Put32(bytes, 0, 20);
    // The length goes in last, when both cuts have been made.
    PutLength(bytes, 0, static_cast<std::int64_t>(bytes.size()));
    std::unique_ptr<GameArchive> read = Read(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->LastWeekAwardsProcessed(), 0);
    // The bass index is stored after the removed field, so a right value shows that the reader
    // skipped nothing else.
    EXPECT_EQ(read->BassIndex(), 5);
    EXPECT_FALSE(read->RunningState());
    // Written again it is a record of this version.
    EXPECT_EQ(Get32(Write(*read), 0), GameArchive::Version);
}

// A passenger boarding, one leaving, one with a seat reserved, and the journeys of both.
RunningStateArchive SampleRunningState() {
    RunningStateArchive state;
    state.stations = {{1, 2.5f, 0.75f}, {3, 1.0f, 1.1f}};
    RunningStateArchive::PassengerState waiting;
    waiting.id = 4;
    waiting.startWaitTime = 80.25f;
    waiting.totalWaitTime = 3.5f;
    waiting.distanceTravelled = 120.0f;
    waiting.transfers = 1;
    waiting.stops = 2;
    waiting.complaintCount = 1;
    waiting.isImpatient = true;
    waiting.visitedStations = {3, 1};
    RunningStateArchive::PassengerState rider;
    rider.id = 9;
    rider.stops = 1;
    // The lowest value a visited station may have; ABadRunningStateRefusesTheRecord shows that -2
    // is refused.
    rider.visitedStations = {-1};
    // These three route fields are absent from the version 22 layout, and
    // VersionTwentyTwoHasNoRoutes resets exactly them for this passenger.
    rider.routeReachesGoal = true;
    rider.stationsUntilDestination = 2;
    rider.stationsUntilDisembark = 1;
    // The order matters: tests reach the waiting passenger as index 0 and the rider as index 1.
    state.passengers = {waiting, rider};
    RunningStateArchive::TrainState train;
    train.id = 2;
    train.atStop = true;
    train.hadReservations = true;
    train.stopTime = 81.0f;
    train.departTime = 82.5f;
    train.releaseTime = 82.0f;
    // The highest status accepted, since 3 is refused as unknown.
    train.embarkationStatus = 2;
    train.lastPeepPulseScheduled = 17;
    // A link has two ends, so 1 is the last valid stop index and 2 is refused.
    train.nextStop = {5, 1};
    train.lastCheckedStop = {5, 1};
    train.lastVisitedStationId = 1;
    // Passenger 4 is both reserved for and boarding, while passenger 9 leaves from the same car,
    // so the ids here match the two passengers above.
    train.reservations = {4};
    RunningStateArchive::CarState car;
    car.id = 7;
    car.embarks = {{4, 81.5f}};
    car.disembarks = {{9, 81.25f}};
    train.cars = {car};
    state.trains = {train};
    return state;
}

TEST(GameArchive, TheRunningStateRoundTrips) {
    GameArchive archive = Sample();
    archive.SetRunningState(SampleRunningState());
    const std::vector<std::uint8_t> bytes = Write(archive);
    std::unique_ptr<GameArchive> read = Read(bytes);
    ASSERT_TRUE(read);
    ASSERT_TRUE(read->RunningState());
    EXPECT_EQ(*read->RunningState(), SampleRunningState());
    EXPECT_EQ(Write(*read), bytes);
}

// A version-21 record (everything up to the challenge id) reads as before, without a running state; the same
// bytes marked as version 22 lack the block and are refused.
TEST(GameArchive, VersionTwentyOneHasNoRunningState) {
    GameArchive archive = Sample();
    archive.SetRunningState(SampleRunningState());
    std::vector<std::uint8_t> bytes = Write(archive);
    bytes.resize(bytes.size() - SizeOf(SampleRunningState()));
    // With the length corrected, the refusal on the next line must be due to the absent block and
    // not to the size.
    PutLength(bytes, 0, static_cast<std::int64_t>(bytes.size()));
    EXPECT_FALSE(Read(bytes));
    // Nothing but the version changes, and the same bytes become readable.
    Put32(bytes, 0, 21);
    std::unique_ptr<GameArchive> read = Read(bytes);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->RunningState());
    EXPECT_EQ(read->BassIndex(), 5);
    EXPECT_EQ(read->LastWeekAwardsProcessed(), 3);
}

// A version-22 record's block has neither the stations' centrality nor the passengers' routes: it reads with them
// unknown (the resumed game keeps its own), and the same block marked as version 23 is refused.
TEST(GameArchive, VersionTwentyTwoHasNoRoutes) {
    GameArchive archive = Sample();
    archive.SetRunningState(SampleRunningState());
    std::vector<std::uint8_t> bytes = Write(archive);
    bytes.resize(bytes.size() - SizeOf(SampleRunningState()));
    BinaryWriter block;
    // Writes the block in its older layout, which then takes the place of the current one at the
    // end of the record.
    ASSERT_TRUE(SampleRunningState().ToStream(block, 22));
    bytes.insert(bytes.end(), block.Bytes().begin(), block.Bytes().end());
    PutLength(bytes, 0, static_cast<std::int64_t>(bytes.size()));
    // The header still carries the current version, so the reader expects fields that this block
    // does not have.
    EXPECT_FALSE(Read(bytes));
    Put32(bytes, 0, 22);
    std::unique_ptr<GameArchive> read = Read(bytes);
    ASSERT_TRUE(read);
    ASSERT_TRUE(read->RunningState());
    RunningStateArchive expected = SampleRunningState();
    for (RunningStateArchive::StationState& station : expected.stations) {
        // -1 stands for an unknown centrality.
        station.centrality = -1.0f;
    }
    // The rider alone is adjusted. The waiting passenger never had route values set, so its
    // defaults already equal what an older block gives.
    expected.passengers[1].routeReachesGoal = false;
    expected.passengers[1].stationsUntilDestination = -1;
    expected.passengers[1].stationsUntilDisembark = -1;
    EXPECT_EQ(*read->RunningState(), expected);
    // Written again it is a record of this version, which holds the same.
    const std::vector<std::uint8_t> again = Write(*read);
    EXPECT_EQ(Get32(again, 0), GameArchive::Version);
    std::unique_ptr<GameArchive> reread = Read(again);
    ASSERT_TRUE(reread && reread->RunningState());
    // Unknown values stay unknown when they are written in the current layout and read once more.
    EXPECT_EQ(*reread->RunningState(), expected);
    // No other layout is written.
    BinaryWriter other;
    // Version 21 had no such block, so asking for it is refused and must leave the writer empty.
    EXPECT_FALSE(SampleRunningState().ToStream(other, 21));
    EXPECT_EQ(other.Size(), 0u);
}

// A running state that breaks a rule of its own refuses the whole record, whatever the rest holds.
TEST(GameArchive, ABadRunningStateRefusesTheRecord) {
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        // Breaks one rule in an otherwise good state, so that a refusal can be put down to that
        // rule.
        std::function<void(RunningStateArchive&)> spoil;
    } cases[] = {
        {"a station id past the city's slots", [](RunningStateArchive& s) { s.stations[0].id = 128; }},
        {"a station named twice", [](RunningStateArchive& s) { s.stations[1].id = 1; }},
        {"a service that is no number", [nan](RunningStateArchive& s) { s.stations[0].service = nan; }},
        {"a centrality that is no number", [nan](RunningStateArchive& s) { s.stations[1].centrality = nan; }},
        {"stations to go below -1", [](RunningStateArchive& s) { s.passengers[1].stationsUntilDestination = -2; }},
        {"stations to ride below -1", [](RunningStateArchive& s) { s.passengers[1].stationsUntilDisembark = -2; }},
        {"a passenger named twice", [](RunningStateArchive& s) { s.passengers[1].id = 4; }},
        {"a negative passenger id", [](RunningStateArchive& s) { s.passengers[0].id = -1; }},
        {"negative stops", [](RunningStateArchive& s) { s.passengers[0].stops = -1; }},
        {"a wait that is no number", [nan](RunningStateArchive& s) { s.passengers[0].startWaitTime = nan; }},
        {"a visited station below -1", [](RunningStateArchive& s) { s.passengers[0].visitedStations[0] = -2; }},
        {"an unknown boarding status", [](RunningStateArchive& s) { s.trains[0].embarkationStatus = 3; }},
        {"a stop index past a link's two ends", [](RunningStateArchive& s) { s.trains[0].nextStop.index = 2; }},
        {"a train named twice", [](RunningStateArchive& s) { s.trains.push_back(s.trains[0]); }},
        {"a pulse below -1", [](RunningStateArchive& s) { s.trains[0].lastPeepPulseScheduled = -2; }},
        {"a boarding time that is no number", [nan](RunningStateArchive& s) { s.trains[0].cars[0].embarks[0].time = nan; }},
        {"a leaving passenger of no id", [](RunningStateArchive& s) { s.trains[0].cars[0].disembarks[0].passengerId = -1; }},
    };
    GameArchive archive = Sample();
    archive.SetRunningState(SampleRunningState());
    std::vector<std::uint8_t> head = Write(archive);
    // Keeps what comes before the running state. Its length field is out of date from here on, so
    // PutLength is called after a block has been joined on.
    head.resize(head.size() - SizeOf(SampleRunningState()));
    for (const Case& c : cases) {
        // Starts afresh for each case, so that the damage does not add up.
        RunningStateArchive state = SampleRunningState();
        c.spoil(state);
        BinaryWriter block;
        state.ToStream(block);
        std::vector<std::uint8_t> bytes = head;
        bytes.insert(bytes.end(), block.Bytes().begin(), block.Bytes().end());
        PutLength(bytes, 0, static_cast<std::int64_t>(bytes.size()));
        LogCapture log;
        EXPECT_FALSE(Read(bytes)) << c.what;
        // The wording is left open, but a refusal must not be silent.
        EXPECT_FALSE(log->Texts().empty()) << c.what;
        // Nor does the game write such a record.
        GameArchive spoilt = Sample();
        spoilt.SetRunningState(state);
        BinaryWriter writer;
        EXPECT_FALSE(spoilt.ToStream(writer)) << c.what;
    }
    // A count far beyond what is left is refused before anything is made for it.
    std::vector<std::uint8_t> bytes = head;
    // Appends four numbers by hand. The second claims 131072 entries while eight bytes are all
    // that follow it, so the reader has to compare the count with what remains before reserving
    // room.
    for (std::int32_t count : {0, 1 << 17, 0, 0}) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(count) >> (8 * i)));
        }
    }
    PutLength(bytes, 0, static_cast<std::int64_t>(bytes.size()));
    EXPECT_FALSE(Read(bytes));
}

TEST(GameArchive, OnlyTheVersionsThisBuildReadsAreRead) {
    LogCapture log;
    const std::vector<std::uint8_t> bytes = Write(Sample());
    // The next version, one far ahead, and the largest value the field can hold.
    for (std::int32_t version : {GameArchive::Version + 1, 127, 0x7fffffff}) {
        log->Clear();
        std::vector<std::uint8_t> later = bytes;
        Put32(later, 0, version);
        EXPECT_FALSE(Read(later)) << version;
        // One message and nothing else. The 23 in it is written out while the versions tried
        // follow GameArchive::Version, so raising the constant means changing this text too.
        EXPECT_EQ(log->Texts(), std::vector<std::string>{"GameArchive: Expected at most version 23, found " +
                                                         std::to_string(version) + "."});
    }
}

TEST(GameArchive, TimestampThatIsNoNumberIsRefused) {
    LogCapture log;
    std::vector<std::uint8_t> bytes = Write(Sample());
    // The header fills bytes 0 to 11 and byte 12 is the length of the text, which puts its first
    // character at 13.
    bytes[13] = 'x'; // the first digit of the timestamp text
    EXPECT_FALSE(Read(bytes));
    ASSERT_EQ(log->Lines().size(), 1u);
    EXPECT_TRUE(log->Lines()[0].isWarning);
    // Searching backwards from position 0 can match at the very start or not at all, so this tests
    // the beginning and ignores the rest of the timestamp.
    EXPECT_EQ(log->Lines()[0].text.rfind("GameArchive: Unable to parse timestamp x", 0), 0u);
}

TEST(GameArchive, RefusedRecordsSayWhy) {
    LogCapture log;
    std::vector<std::uint8_t> bytes = Write(Sample());

    std::vector<std::uint8_t> old = bytes;
    Put32(old, 0, 19);
    EXPECT_FALSE(Read(old));
    EXPECT_EQ(log->Texts(), std::vector<std::string>{"GameArchive: Expected at least version 20, found 19."});

    // The length must match exactly, so one byte too many and one too few are both refused. For a
    // record of 400 bytes the messages would name 401 and 399 as expected and 400 as read.
    for (std::int64_t delta : {1, -1}) {
        log->Clear();
        std::vector<std::uint8_t> wrong = bytes;
        const std::int64_t stored = static_cast<std::int64_t>(bytes.size()) + delta;
        PutLength(wrong, 0, stored);
        EXPECT_FALSE(Read(wrong));
        EXPECT_EQ(log->Texts(), std::vector<std::string>{"GameArchive: Expected " + std::to_string(stored) +
                                                         " bytes, read " + std::to_string(bytes.size()) + "."});
    }

    log->Clear();
    GameArchive noTime = Sample();
    BinaryWriter writer;
    ASSERT_TRUE(noTime.ToStream(writer));
    std::vector<std::uint8_t> empty = writer.Take();
    // Replace the timestamp text by the empty string.
    const std::size_t textLength = empty[12];
    empty.erase(empty.begin() + 13, empty.begin() + 13 + static_cast<std::ptrdiff_t>(textLength));
    empty[12] = 0;
    // Without this the record would be refused over its length as well, and the timestamp message
    // would not be the one line expected below.
    PutLength(empty, 0, static_cast<std::int64_t>(empty.size()));
    EXPECT_FALSE(Read(empty));
    ASSERT_EQ(log->Lines().size(), 1u);
    EXPECT_TRUE(log->Lines()[0].isWarning);
    // The two spaces in a row are right: the empty text stands between them.
    EXPECT_EQ(log->Lines()[0].text, "GameArchive: Unable to parse timestamp  as binary timestamp.");

    log->Clear();
    // The length keeps its old value, as in a file whose end was lost.
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 3);
    EXPECT_FALSE(Read(cut));
    // The general message comes first; the second line carries the cause and is left unchecked.
    ASSERT_EQ(log->Texts().size(), 2u);
    EXPECT_EQ(log->Texts()[0], "GameArchive: Failed to load.");
}

TEST(GameArchive, TruncationAtEveryByteGivesNoRecord) {
    LogCapture log;
    std::vector<std::uint8_t> bytes = Write(Sample());
    // Begins with no bytes at all and ends one byte short of the whole, so each field is at some
    // point cut in the middle.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(Read(cut)) << "cut at " << size;
    }
}

TEST(GameArchive, MalformedRecordsGiveNoRecord) {
    LogCapture log;
    const GameArchive sample = Sample();
    const Offsets at = OffsetsOf(sample);
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    // Cases that reach into the city count from its first byte, 5 past the expiry. Its id takes 1
    // + 5 bytes ("paris") and the planner 8, so the clock lies at 14 and the origin at 18. The
    // pending choices and the motive are reached backwards, four bytes before lastWeek and mode. A
    // different city name in SampleCity moves all of these.
    const Case cases[] = {
        {"mode 4", [&](auto& b) { Put32(b, at.mode, 4); }},
        {"mode -1", [&](auto& b) { Put32(b, at.mode, -1); }},
        {"mode FAQ", [&](auto& b) { Put32(b, at.mode, static_cast<std::int32_t>(GameMode::FAQ)); }},
        {"motive 4", [&](auto& b) { Put32(b, at.mode - 4, 4); }},
        {"motive -1", [&](auto& b) { Put32(b, at.mode - 4, -1); }},
        {"expiry -2", [&](auto& b) { Put32(b, at.expiry, -2); }},
        {"timed scores -1", [&](auto& b) { Put32(b, at.timedCount, -1); }},
        {"timed scores huge", [&](auto& b) { Put32(b, at.timedCount, 0x7fffffff); }},
        {"timed scores past the end", [&](auto& b) { Put32(b, at.timedCount, 100000); }},
        {"asset kinds 11", [&](auto& b) { Put32(b, at.assetCount, 11); }},
        {"asset kinds -1", [&](auto& b) { Put32(b, at.assetCount, -1); }},
        {"asset count negative", [&](auto& b) { Put32(b, at.assetCount + 8, -3); }},
        {"asset count beyond any game",
         [&](auto& b) { Put32(b, at.assetCount + 4, GameArchive::MaxAssetsOfAType + 1); }},
        {"pending choices -1", [&](auto& b) { Put32(b, at.lastWeek - 4, -1); }},
        {"pending choices beyond any game",
         [&](auto& b) { Put32(b, at.lastWeek - 4, GameArchive::MaxPendingAssets + 1); }},
        {"pending choices would take a kind past its bound",
         [&](auto& b) { Put32(b, at.assetCount + 8, GameArchive::MaxAssetsOfAType); }},
        {"delivery time NaN", [&](auto& b) { Put32(b, at.timedCount + 4, 0x7fc00000); }},
        {"city clock NaN", [&](auto& b) { Put32(b, at.expiry + 5 + 1 + 5 + 8, 0x7fc00000); }},
        {"city clock infinite", [&](auto& b) { Put32(b, at.expiry + 5 + 1 + 5 + 8, 0x7f800000); }},
        {"city clock before the start",
         [&](auto& b) { Put32(b, at.expiry + 5 + 1 + 5 + 8, static_cast<std::int32_t>(0xbf800000u)); }},
        {"city origin NaN", [&](auto& b) { Put32(b, at.expiry + 5 + 1 + 5 + 12, 0x7fc00000); }},
        {"city station count huge",
         [&](auto& b) {
             // The city's station count follows its id, planner (time, empty boost list) and six values.
             const std::size_t city = at.expiry + 5;
             // Six four-byte values, the clock first, follow the planner, so the count lies 38
             // bytes into the city. A count of 1 << 30 stations cannot fit in the few bytes left.
             Put32(b, city + 1 + 5 + 4 + 4 + 24, 1 << 30);
         }},
    };
    const std::vector<std::uint8_t> bytes = Write(sample);
    // These checks confirm the offsets on the undamaged bytes. With a wrong one, a case could
    // spoil some other field, be refused for that, and pass without testing what its name says.
    ASSERT_EQ(Get32(bytes, at.mode), static_cast<std::int32_t>(GameMode::EXTREME));
    ASSERT_EQ(Get32(bytes, at.assetCount), 10);
    ASSERT_EQ(Get32(bytes, at.timedCount), 2);
    // The case that sets a kind to MaxAssetsOfAType needs this: that count is at the bound, and
    // the choice still owed would take it one past.
    ASSERT_EQ(Get32(bytes, at.lastWeek - 4), 1); // one pending choice
    ASSERT_EQ(Get32(bytes, at.assetCount + 8), 2);
    ASSERT_EQ(Get32(bytes, at.expiry + 5 + 1 + 5 + 4 + 4 + 24), 1); // the sample city's one station
    // The bits are copied into a float, because reading them through a cast pointer would break
    // the aliasing rules and could be misaligned.
    float clock = 0.0f;
    std::memcpy(&clock, bytes.data() + at.expiry + 5 + 1 + 5 + 8, 4);
    ASSERT_EQ(clock, 88.5f);
    for (const Case& c : cases) {
        std::vector<std::uint8_t> damaged = bytes;
        c.damage(damaged);
        EXPECT_FALSE(Read(damaged)) << c.name;
    }
}

TEST(GameArchive, IncompleteRecordIsNotWritten) {
    BinaryWriter writer;
    // Four bytes stand in the writer beforehand. They must be all that is left at the end, so a
    // refused record has to take back what it wrote without touching what was there.
    writer.WriteInt32(5);
    GameArchive fresh;
    // A new record has no city yet and so is not complete.
    EXPECT_FALSE(fresh.ToStream(writer));
    GameArchive tooMany = Sample();
    // Eleven kinds are one more than there are.
    tooMany.SetTotalAssets(std::vector<std::int32_t>(11, 0));
    EXPECT_FALSE(tooMany.ToStream(writer));
    EXPECT_EQ(writer.Size(), 4u);
}

TEST(GameArchive, WhatTheReaderWouldRefuseIsNeverWritten) {
    // One capture spans all the cases, which is why the messages are looked for after the loop.
    LogCapture log;
    struct Case {
        const char* name;
        std::function<void(GameArchive&)> change;
    };
    const Case cases[] = {
        {"pending choices beyond any game", [](GameArchive& a) { a.SetPendingAssetCount(10000); }},
        {"a kind past its bound",
         [](GameArchive& a) {
             a.SetTotalAssets(std::vector<std::int32_t>{0, GameArchive::MaxAssetsOfAType + 1});
         }},
        {"a station outside every city",
         [](GameArchive& a) {
             // The city is copied, extended and then set, so the sample's other content stays
             // valid.
             auto city = std::make_unique<CityArchive>(*a.City());
             StationArchive far;
             // Id 1 belongs to the sample's own station; a different one leaves the position as
             // the fault to be found.
             far.SetId(2);
             far.SetOriginalType(StationType::SQUARE);
             far.SetPosition(Vector2(1.4e20f, 0.0f));
             city->AddStation(far);
             a.SetCity(std::move(city));
         }},
        {"a delivery time that is no number", [](GameArchive& a) { a.SetTimedScores({std::nanf("")}); }},
    };
    for (const Case& c : cases) {
        GameArchive archive = Sample();
        c.change(archive);
        BinaryWriter writer;
        writer.WriteInt32(5);
        EXPECT_FALSE(archive.ToStream(writer)) << c.name;
        EXPECT_EQ(writer.Size(), 4u) << c.name;
    }
    EXPECT_TRUE(log->Contains("GameArchive: The record would not read back; it is not written."));
    // The 64 here is GameArchive::MaxPendingAssets written out, so the text has to change along
    // with it.
    EXPECT_TRUE(log->Contains("GameArchive: 10000 pending upgrade choices, more than the 64 a game may owe."));
}

TEST(GameArchive, NewRecordDefaults) {
    // Taken before the record is made, so the record's own stamp can be equal or later but not
    // earlier.
    const ProfileTime::Ticks before = ProfileTime::UtcNow();
    GameArchive fresh;
    EXPECT_GE(fresh.UtcTimestamp(), before);
    EXPECT_EQ(fresh.DeviceId(), "default");
    EXPECT_EQ(fresh.HarmonyIndex(), 0);
    EXPECT_EQ(fresh.City(), nullptr);
    EXPECT_FALSE(fresh.TotalAssets());
    // A new record holds plain zeros; NoMinimum appears once FreshMinimum or a running game fills
    // the table.
    EXPECT_EQ(fresh.RestrictedAssetMinimum()[0][0], 0);
}

// Gives each test an empty folder of its own. The process id and the test's name are both in the
// folder's name, so tests running side by side in several processes do not meet.
class GameArchiveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder =
            std::filesystem::temp_directory_path() / ("quelmir-game-archive-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run that ended early may have left under the same name, since process ids
        // are used again.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

TEST_F(GameArchiveFileTest, WritesTheRecordAndVouchesForIt) {
    Storage storage(folder.string());
    // An empty folder is reported as Missing, distinct from Damaged.
    EXPECT_EQ(GameArchiveFile::Read(storage).status, GameArchiveFile::ReadStatus::Missing);
    const std::vector<std::uint8_t> bytes = Write(Sample());
    ASSERT_TRUE(GameArchiveFile::Write(storage, bytes));
    // The file holds the record's bytes and nothing else; the check sits beside it.
    EXPECT_EQ(*storage.ReadBytes("savegame.dat", 1 << 20), bytes);
    EXPECT_TRUE(storage.Exists(GameArchiveFile::CheckFileName));
    GameArchiveFile::Contents read = GameArchiveFile::Read(storage);
    EXPECT_EQ(read.status, GameArchiveFile::ReadStatus::Read);
    EXPECT_TRUE(read.vouched);
    EXPECT_EQ(read.bytes, bytes);
    EXPECT_EQ(read.checksum, GameArchiveFile::Checksum(bytes.data(), bytes.size()));
    // A standard CRC-32.
    const std::uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // The value every standard CRC-32 gives for these nine digits. The array has no closing zero,
    // so sizeof counts exactly nine.
    EXPECT_EQ(GameArchiveFile::Checksum(digits, sizeof digits), 0xCBF43926u);

    // A save written before the game kept a check reads, vouched for by nobody.
    storage.Delete(GameArchiveFile::CheckFileName);
    read = GameArchiveFile::Read(storage);
    EXPECT_EQ(read.status, GameArchiveFile::ReadStatus::Read);
    EXPECT_FALSE(read.vouched);

    // The check was deleted above, so the record is saved again and then marked. All three files
    // now exist, and Delete has to remove each of them.
    ASSERT_TRUE(GameArchiveFile::Write(storage, bytes));
    ASSERT_TRUE(GameArchiveFile::MarkResuming(storage, read.checksum));
    EXPECT_TRUE(GameArchiveFile::Delete(storage));
    for (const char* name :
         {GameArchiveFile::FileName, GameArchiveFile::CheckFileName, GameArchiveFile::ResumeMarkerName}) {
        EXPECT_FALSE(storage.Exists(name)) << name;
    }
}

TEST_F(GameArchiveFileTest, EveryFourByteDamageIsFound) {
    Storage storage(folder.string());
    const std::vector<std::uint8_t> bytes = Write(Sample());
    ASSERT_TRUE(GameArchiveFile::Write(storage, bytes));
    const std::string path = (folder / "savegame.dat").string();
    int found = 0;
    int tried = 0;
    // Moves on in whole groups of four; if the size is no multiple of four, the last one to three
    // bytes are not altered here.
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        std::vector<std::uint8_t> damaged = bytes;
        for (std::size_t i = 0; i < 4; ++i) {
            // The masks are 5A, 5B, 5C and 5D in hex. None is zero, so all four bytes are sure to
            // change.
            damaged[at + i] ^= static_cast<std::uint8_t>(0x5A + i);
        }
        // Writes past GameArchiveFile, straight to the record's path, so the check beside it still
        // describes the undamaged bytes.
        ASSERT_TRUE(WriteFileAtomic(path, damaged.data(), damaged.size()));
        ++tried;
        found += GameArchiveFile::Read(storage).status == GameArchiveFile::ReadStatus::Damaged ? 1 : 0;
    }
    // A CRC-32 catches any damage confined to 32 bits in a row, so all of them must be found, not
    // merely nearly all.
    EXPECT_EQ(found, tried);
    // Longer or shorter by a byte is damage too.
    for (std::size_t size : {bytes.size() - 1, bytes.size() + 1}) {
        std::vector<std::uint8_t> resized = bytes;
        // Growing adds a zero byte at the end, shrinking drops the last one.
        resized.resize(size);
        ASSERT_TRUE(WriteFileAtomic(path, resized.data(), resized.size()));
        EXPECT_EQ(GameArchiveFile::Read(storage).status, GameArchiveFile::ReadStatus::Damaged) << size;
    }
}

TEST_F(GameArchiveFileTest, AWriteCutShortLeavesTheOldRecordVouchedFor) {
    Storage storage(folder.string());
    const std::vector<std::uint8_t> old = Write(Sample());
    ASSERT_TRUE(GameArchiveFile::Write(storage, old));
    GameArchive changed = Sample();
    // The different score gives the two records different bytes, so the checks below can tell
    // which of them is on disk.
    changed.SetScore(999);
    const std::vector<std::uint8_t> next = Write(changed);

    // The temporary file of the record cannot be made where a folder of its name stands: the check file is
    // written, the record is not.
    const std::filesystem::path blocker = folder / ("savegame.dat.tmp-" + std::to_string(::getpid()));
    // The folder's name has to be the one the writer forms for its temporary file, process id
    // included. Should that scheme change, the write would succeed and the next line would fail.
    std::filesystem::create_directories(blocker);
    EXPECT_FALSE(GameArchiveFile::Write(storage, next));
    GameArchiveFile::Contents read = GameArchiveFile::Read(storage);
    EXPECT_EQ(read.status, GameArchiveFile::ReadStatus::Read);
    EXPECT_EQ(read.bytes, old);
    // The check file was written before the record failed, so it must still cover the old record
    // as well as the new one; otherwise a save cut short would make the good old file look
    // damaged.
    EXPECT_TRUE(read.vouched);

    // Cut short again: the record on disk, not the one that never landed, is what stays vouched for.
    EXPECT_FALSE(GameArchiveFile::Write(storage, Write(Sample())));
    EXPECT_EQ(GameArchiveFile::Read(storage).status, GameArchiveFile::ReadStatus::Read);
    // With the folder gone the same write goes through, and the new record takes over from the
    // old.
    std::filesystem::remove(blocker);
    ASSERT_TRUE(GameArchiveFile::Write(storage, next));
    read = GameArchiveFile::Read(storage);
    EXPECT_EQ(read.bytes, next);
    EXPECT_TRUE(read.vouched);
}

TEST_F(GameArchiveFileTest, AResumeMarkNamesItsRecordAndANewSaveClearsIt) {
    Storage storage(folder.string());
    const std::vector<std::uint8_t> bytes = Write(Sample());
    ASSERT_TRUE(GameArchiveFile::Write(storage, bytes));
    const std::uint32_t checksum = GameArchiveFile::Checksum(bytes.data(), bytes.size());
    EXPECT_FALSE(GameArchiveFile::WasResumeInterrupted(storage, checksum));
    ASSERT_TRUE(GameArchiveFile::MarkResuming(storage, checksum));
    EXPECT_TRUE(GameArchiveFile::WasResumeInterrupted(storage, checksum));
    // A checksum one higher stands for some other record: the mark holds for the record it names
    // and no other.
    EXPECT_FALSE(GameArchiveFile::WasResumeInterrupted(storage, checksum + 1));
    // Resumes in a row are counted; one of another record starts the count again.
    EXPECT_EQ(GameArchiveFile::InterruptedResumeCount(storage, checksum), 1);
    ASSERT_TRUE(GameArchiveFile::MarkResuming(storage, checksum));
    // Marking the same record twice without a save in between adds up.
    EXPECT_EQ(GameArchiveFile::InterruptedResumeCount(storage, checksum), 2);
    EXPECT_EQ(GameArchiveFile::InterruptedResumeCount(storage, checksum + 1), 0);
    ASSERT_TRUE(GameArchiveFile::MarkResuming(storage, checksum + 1));
    EXPECT_EQ(GameArchiveFile::InterruptedResumeCount(storage, checksum + 1), 1);
    // There is room for one record's count, so marking another forgets the first.
    EXPECT_EQ(GameArchiveFile::InterruptedResumeCount(storage, checksum), 0);
    // A marker of the first form (0 for its one resume) still counts as one.
    char hex[9];
    // Eight hex digits, padded with zeros, and the closing zero fill the nine characters.
    std::snprintf(hex, sizeof hex, "%08x", checksum);
    storage.WriteAtomic(GameArchiveFile::ResumeMarkerName, std::string("quelmir-savegame-resuming 1\n0 ") + hex + "\n");
    EXPECT_EQ(GameArchiveFile::InterruptedResumeCount(storage, checksum), 1);
    GameArchive changed = Sample();
    changed.SetScore(5);
    // A successful save removes the mark, so resumes of the earlier record are not held against
    // the new one.
    ASSERT_TRUE(GameArchiveFile::Write(storage, Write(changed)));
    EXPECT_FALSE(storage.Exists(GameArchiveFile::ResumeMarkerName));
}
