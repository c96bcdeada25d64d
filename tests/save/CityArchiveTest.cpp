// Saved city records: write, read and write again gives the same bytes; anything malformed gives no record.

#include "save/CityArchive.h"
#include "save/MovieArchive.h"
#include "save/StatisticsArchive.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

LinkStopArchive Stop(int station, CardinalDirection direction, int platform, int connected) {
    LinkStopArchive stop;
    stop.SetStationId(station);
    stop.SetConfiguration(LinkStopConfiguration(direction, platform));
    stop.SetConnectedLinkId(connected);
    return stop;
}

// The second stop names link id + 1 as its neighbour whether or not that link exists. In the
// sample, link 4 points to link 5, but link 5 points to a link 6 that the line lacks, and the
// record must still read.
LinkArchive Link(int id, int from, int to) {
    LinkArchive link;
    link.SetId(id);
    link.SetState(LinkState::ACTIVE);
    link.SetStop(0, Stop(from, CardinalDirection::EAST, 0, -1));
    link.SetStop(1, Stop(to, CardinalDirection::WEST, 1, id + 1));
    return link;
}

// A city of three stations (one with ferry directions and waiting passengers) and one line with a train.
CityArchive Sample() {
    // The city has an id but no definition, which is enough for writing, since the id is what
    // identifies it in the bytes.
    CityArchive city(nullptr, "london");
    CityPlannerArchive planner;
    planner.SetLastStationSpawnTime(31.5f);
    // Two boost times make the count in the bytes 2; HugeOrNegativeCountsAllocateNothing later
    // overwrites that count in place.
    planner.PeepSpawnBoostTimes() = {40.0f, 80.0f};
    city.SetPlanner(planner);
    city.SetTime(123.25f);
    city.SetOrigin({0.25f, -0.5f});
    city.SetCityCentre({1024.0f, 768.0f});
    city.SetTripCount(17);
    // Each station carries something the others lack, so a field that is dropped or mixed up
    // between stations changes the bytes: 1 is overcrowded with ferry directions and passengers, 2
    // is a star and an interchange, 3 is due to become a square at 150.
    for (int id = 1; id <= 3; ++id) {
        StationArchive station;
        station.SetId(id);
        station.SetOriginalType(id == 2 ? StationType::STAR : StationType::CIRCLE);
        station.SetScheduledType(id == 3 ? StationType::SQUARE : StationType::NONE);
        station.SetScheduledTypeChangeTime(id == 3 ? 150.0f : -1.0f);
        station.SetPosition({100.0f * id, 50.0f});
        station.SetActiveHour(id * 5);
        station.SetIsInterchange(id == 2);
        station.SetIsOvercrowding(id == 1);
        station.SetOvercrowdTimer(id == 1 ? 12.5f : 0.0f);
        if (id == 1) {
            station.AddFerryDirection(CardinalDirection::EAST);
            station.AddFerryDirection(CardinalDirection::NORTHWEST);
            station.AddPeep(PeepArchive(7, StationType::TRIANGLE, -1, 150.0f));
            station.AddPeep(PeepArchive(9, StationType::SQUARE, -1, -1.0f));
        }
        city.AddStation(station);
    }
    LineArchive line;
    line.SetIndex(2);
    // Links 4 and 5 join stations 1, 2 and 3 in a row, and the train below is placed on link 5.
    line.AddLink(Link(4, 1, 2));
    line.AddLink(Link(5, 2, 3));
    TrainArchive train;
    train.SetId(3);
    train.SetLinkId(5);
    train.SetLinkDirection(LineDirection::BACKWARDS);
    train.SetLinkDistance(12.0f);
    train.SetSpeed(0.5f);
    RailcarArchive car;
    car.SetId(8);
    // The third argument is the index that the round trip reads back as 3, reached through line,
    // train and railcar.
    car.AddPeep(PeepArchive(11, StationType::CIRCLE, 3, -1.0f));
    train.AddRailcar(car);
    line.AddTrain(train);
    city.AddLine(line);
    return city;
}

// Writing is expected to succeed for damaged cities as well, so a refusal in these tests comes
// from the reader.
std::vector<std::uint8_t> Write(const CityArchive& city) {
    BinaryWriter writer;
    EXPECT_TRUE(city.ToStream(writer));
    return writer.Take();
}

// The lookup knows no city at all, so a record that reads has a null definition; a null return
// means the record was refused.
std::unique_ptr<CityArchive> Read(const std::vector<std::uint8_t>& bytes) {
    BinaryReader reader(bytes);
    return CityArchive::FromStream(reader, [](std::string_view) { return nullptr; });
}

} // namespace

// Comparing the second writing with the first covers every stored field at once, because a value
// lost or altered while reading would change the bytes. The checks after it look at single values
// that the reader treats specially or that lie deep in the record.
TEST(CityArchive, RoundTripKeepsEveryByte) {
    std::vector<std::uint8_t> bytes = Write(Sample());
    std::unique_ptr<CityArchive> read = Read(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(Write(*read), bytes);
    EXPECT_EQ(read->Definition(), nullptr); // no city of that id: read on without a definition
    EXPECT_EQ(read->DefinitionId(), "london");
    EXPECT_EQ(read->StationCount(), 3);
    const StationArchive& first = read->GetStation(0);
    ASSERT_TRUE(first.FerryDirections());
    EXPECT_EQ(*first.FerryDirections(),
              (std::vector<CardinalDirection>{CardinalDirection::EAST, CardinalDirection::NORTHWEST}));
    EXPECT_EQ(first.PeepCount(), 2);
    EXPECT_FALSE(read->GetStation(1).FerryDirections()); // written with count 0, read back without a list
    EXPECT_EQ(read->Planner().PeepSpawnBoostTimes().size(), 2u);
    EXPECT_EQ(read->GetLine(0).GetTrain(0).GetRailcar(0).GetPeep(0).Index(), 3);
    EXPECT_FLOAT_EQ(read->CityCentre().x, 1024.0f);
}

// Each case spoils one detail of a fresh sample and expects the reader to refuse it.
TEST(CityArchive, MalformedRecordsGiveNoCity) {
    struct Case {
        const char* name;
        std::function<void(CityArchive&)> damage;
    };
    // Builds a damage function for the station at an index, not with an id: index 1 is the station
    // with id 2. The city is rebuilt in order around a changed copy of that station. Planner,
    // stations and lines are carried over, while the time, origin, centre and trip count go back
    // to those of a new archive.
    auto station = [](int index, const std::function<void(StationArchive&)>& change) {
        return [index, change](CityArchive& city) {
            CityArchive copy(nullptr, "london");
            copy.SetPlanner(city.Planner());
            for (int i = 0; i < city.StationCount(); ++i) {
                StationArchive s = city.GetStation(i);
                if (i == index) {
                    change(s);
                }
                copy.AddStation(s);
            }
            for (int i = 0; i < city.LineCount(); ++i) {
                copy.AddLine(city.GetLine(i));
            }
            city = std::move(copy);
        };
    };
    auto line = [](const std::function<void(LineArchive&)>& change) {
        return [change](CityArchive& city) {
            CityArchive copy(nullptr, "london");
            for (int i = 0; i < city.StationCount(); ++i) {
                copy.AddStation(city.GetStation(i));
            }
            LineArchive l = city.GetLine(0);
            change(l);
            copy.AddLine(l);
            city = std::move(copy);
        };
    };
    // Some values lie one step past what is accepted: station 128 where the slots are 0 to 127, or
    // platform 2 where the sample uses 0 and 1. The duplicate case gives the second station id 1,
    // which the first already has.
    const Case cases[] = {
        {"negative station id", station(0, [](StationArchive& s) { s.SetId(-1); })},
        {"duplicate station id", station(1, [](StationArchive& s) { s.SetId(1); })},
        {"two shapes", station(0, [](StationArchive& s) { s.SetOriginalType(StationType::STANDARD); })},
        {"no shape", station(0, [](StationArchive& s) { s.SetOriginalType(StationType::NONE); })},
        {"scheduled set", station(0, [](StationArchive& s) { s.SetScheduledType(StationType::SPECIAL); })},
        {"ferry direction 8", station(2, [](StationArchive& s) { s.AddFerryDirection(CardinalDirection(8)); })},
        {"ferry direction none", station(2, [](StationArchive& s) { s.AddFerryDirection(CardinalDirection::NONE); })},
        {"passenger id", station(0, [](StationArchive& s) { s.AddPeep(PeepArchive(-4, StationType::GEM, -1, 0)); })},
        {"passenger type", station(0, [](StationArchive& s) { s.AddPeep(PeepArchive(4, StationType(3), -1, 0)); })},
        {"passenger index", station(0, [](StationArchive& s) { s.AddPeep(PeepArchive(4, StationType::GEM, -2, 0)); })},
        {"line index", line([](LineArchive& l) { l.SetIndex(-2); })},
        {"loop stop", line([](LineArchive& l) { l.SetLoopingLinkStopIndex(2); })},
        {"link state", line([](LineArchive& l) {
             // Link makes an active link that would otherwise be accepted in the sample, so the
             // state is the one thing that differs.
             LinkArchive link = Link(9, 1, 2);
             link.SetState(LinkState::PENDING);
             l.AddLink(link);
         })},
        {"link type", line([](LineArchive& l) {
             LinkArchive link = Link(9, 1, 2);
             link.SetType(LinkType(2));
             l.AddLink(link);
         })},
        {"stop station", line([](LineArchive& l) { l.AddLink(Link(9, 1, 128)); })},
        {"stop platform", line([](LineArchive& l) {
             // This puts back the same station and direction that Link gave the first stop,
             // changing the platform from 0 to 2.
             LinkArchive link = Link(9, 1, 2);
             link.SetStop(0, Stop(1, CardinalDirection::EAST, 2, -1));
             l.AddLink(link);
         })},
        {"train direction", line([](LineArchive& l) {
             TrainArchive train;
             train.SetLinkDirection(LineDirection(2));
             l.AddTrain(train);
         })},
        {"train kind", line([](LineArchive& l) {
             TrainArchive train;
             train.SetAssetType(AssetType::Count);
             l.AddTrain(train);
         })},
    };
    for (const Case& c : cases) {
        CityArchive city = Sample();
        c.damage(city);
        EXPECT_FALSE(Read(Write(city))) << c.name;
    }
    // Too many stations for the 128 slots.
    CityArchive crowded(nullptr, "london");
    // The ids run from 0 to 128, so the last station is past the end by its id as well as by the
    // count.
    for (int id = 0; id < 129; ++id) {
        StationArchive s;
        s.SetId(id);
        s.SetOriginalType(StationType::CIRCLE);
        crowded.AddStation(s);
    }
    EXPECT_FALSE(Read(Write(crowded)));
    // Every truncation fails.
    std::vector<std::uint8_t> bytes = Write(Sample());
    // The sizes run from the empty record to one byte short of the whole, which is left out
    // because it reads. The assertion stops at the first length that is wrongly accepted and
    // prints it.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        ASSERT_FALSE(Read(cut)) << size;
    }
}

TEST(CityArchive, HugeOrNegativeCountsAllocateNothing) {
    std::vector<std::uint8_t> bytes = Write(Sample());
    // The planner's boost count sits right after the id string ("london": 1 + 6 bytes) and its spawn time.
    for (std::int32_t count : {-1, 0x7fffffff, 65537}) {
        std::vector<std::uint8_t> damaged = bytes;
        for (int b = 0; b < 4; ++b) {
            // The id takes 7 bytes and the spawn time 4, so the count starts at byte 11, low byte
            // first: 65537 is stored as 01 00 01 00. Converting to unsigned first makes the shifts
            // of -1 give four bytes of ff.
            damaged[11 + b] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(count) >> (8 * b));
        }
        EXPECT_FALSE(Read(damaged)) << count;
    }
}

TEST(LineArchive, EqualityComparesLinksByIdAndIgnoresTrains) {
    LineArchive a;
    a.SetIndex(1);
    a.AddLink(Link(1, 1, 2));
    a.AddLink(Link(2, 2, 3));
    LineArchive b;
    b.SetIndex(1);
    // The same two links in the opposite order, with an extra train, must still compare equal.
    b.AddLink(Link(2, 2, 3));
    b.AddLink(Link(1, 1, 2));
    b.AddTrain(TrainArchive());
    EXPECT_TRUE(a == b);
    LineArchive c;
    c.SetIndex(1);
    c.AddLink(Link(1, 1, 2));
    // This link joins the same stations as link 2 above but has another id, which is enough to
    // make the lines differ.
    c.AddLink(Link(7, 2, 3));
    EXPECT_FALSE(a == c);
    LineArchive noLoop;
    BinaryWriter writer;
    noLoop.ToStream(writer);
    BinaryReader reader(writer.Bytes());
    // Skips the first integer so that the next two can be checked: on a new line both are written
    // as -1, not 0.
    reader.ReadInt32();
    EXPECT_EQ(reader.ReadInt32(), -1);
    EXPECT_EQ(reader.ReadInt32(), -1);
}

TEST(StatisticsArchive, RoundTripAndPartialRestore) {
    StatisticsArchive archive;
    archive.SetStatistics({1.0f, 2.0f, 3.0f});
    // 364 is the highest start accepted here; 365 is refused further down.
    archive.SetStart(364);
    archive.SetLength(365);
    BinaryWriter writer;
    archive.ToStream(writer);
    BinaryReader reader(writer.Bytes());
    std::optional<StatisticsArchive> read = StatisticsArchive::FromStream(reader);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, archive);
    // Filling the ring with -1 shows which slots are written. The three values go to slots 0 to 2
    // although the start is 364, and slot 3 keeps its -1.
    std::vector<float> ring(StatisticsArchive::ValueCount, -1.0f);
    read->RestoreInto(ring);
    EXPECT_EQ(ring[2], 3.0f);
    EXPECT_EQ(ring[3], -1.0f);
    archive.SetStart(365);
    BinaryWriter bad;
    archive.ToStream(bad);
    BinaryReader badReader(bad.Bytes());
    EXPECT_FALSE(StatisticsArchive::FromStream(badReader));
}

TEST(MovieArchive, RoundTripKeepsEveryByte) {
    MovieArchive movie;
    // Time, line index and link id all differ from frame to frame, so frames that changed places
    // would show in the bytes.
    for (int f = 0; f < 3; ++f) {
        FrameArchive frame;
        frame.SetTime(10.0f * f);
        LineArchive line;
        line.SetIndex(f);
        line.AddLink(Link(f + 1, 1, 2));
        frame.AddLine(line);
        movie.AddFrame(frame);
    }
    movie.AddFrame(FrameArchive()); // a frame whose only line was mothballed
    BinaryWriter writer;
    movie.ToStream(writer);
    BinaryReader reader(writer.Bytes());
    std::unique_ptr<MovieArchive> read = MovieArchive::FromStream(reader);
    ASSERT_TRUE(read);
    // The empty frame must come back as a frame of its own, or the ones after it would move up.
    EXPECT_EQ(read->GetFrame(3).LineCount(), 0);
    BinaryWriter again;
    read->ToStream(again);
    EXPECT_EQ(again.Bytes(), writer.Bytes());
}
