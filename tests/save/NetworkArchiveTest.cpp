// The network's saved records on their own: their bytes, their equality, and every damaged field refused.

#include "save/LineArchive.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "save/RecordChecks.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Builds one sample line in memory, writes it to bytes, and checks the byte layout, the way back,
// the equality operators and the refusal of damaged input. Stop and Sample make the records, Bytes
// writes a line and Read reads one, and the tests chain them, so a damaged record is first written
// without complaint and must then be refused by the reader. Bytes and Read hold expectations of
// their own, so a failure can be reported from inside them too.
LinkStopArchive Stop(int station, CardinalDirection direction, int platform, int connected) {
    LinkStopArchive stop;
    stop.SetStationId(station);
    stop.SetConfiguration(LinkStopConfiguration(direction, platform));
    stop.SetConnectedLinkId(connected);
    return stop;
}

// Two joined links and a train of two cars, one rider each.
LineArchive Sample() {
    LineArchive line;
    line.SetIndex(3);
    line.SetLoopingLinkId(11);
    line.SetLoopingLinkStopIndex(0);
    for (int id : {11, 12}) {
        LinkArchive link;
        link.SetId(id);
        link.SetType(id == 12 ? LinkType::Nautical : LinkType::Terrestrial);
        link.SetState(id == 12 ? LinkState::MOTHBALLED : LinkState::ACTIVE);
        link.SetHasCrossing(id == 12);
        // The links meet at station 2. Link 11 runs from station 1 to 2 and its end stop names
        // link 12; link 12 runs from station 2 to 3 and its start stop names link 11. The outer
        // stops carry -1 for no connection.
        link.SetStop(0, Stop(id - 10, CardinalDirection::EAST, 0, id == 12 ? 11 : -1));
        link.SetStop(1, Stop(id - 9, CardinalDirection::SOUTHWEST, -1, id == 11 ? 12 : -1));
        line.AddLink(link);
    }
    TrainArchive train;
    train.SetId(4);
    train.SetLinkId(12);
    train.SetLinkDirection(LineDirection::BACKWARDS);
    train.SetLinkDistance(17.25f);
    train.SetSpeed(0.5f);
    train.SetPendingDeletion(true);
    train.SetAssetType(AssetType::Shinkansen);
    for (int id : {20, 21}) {
        RailcarArchive car;
        car.SetId(id);
        // Car 20 gets rider 120 with index 0 and car 21 gets rider 121 with index 1, so the index
        // read back from the second car shows that riders stay with their own car.
        car.AddPeep(PeepArchive(id + 100, StationType::SQUARE, id - 20, -1.0f));
        train.AddRailcar(car);
    }
    line.AddTrain(train);
    return line;
}

std::vector<std::uint8_t> Bytes(const LineArchive& line) {
    BinaryWriter writer;
    // Writing has to succeed even for the out-of-range values of the last test, because the
    // refusal is expected from FromStream.
    EXPECT_TRUE(line.ToStream(writer));
    return writer.Take();
}

std::optional<LineArchive> Read(const std::vector<std::uint8_t>& bytes) {
    BinaryReader reader(bytes);
    std::optional<LineArchive> line = LineArchive::FromStream(reader);
    // A refused line has to leave the reader failed and an accepted one has to leave it good, so a
    // caller can go by either sign.
    EXPECT_EQ(line.has_value(), reader.Ok());
    return line;
}

} // namespace

TEST(NetworkArchive, BytesInTheirOrderAndReadBackEqual) {
    LineArchive line = Sample();
    std::vector<std::uint8_t> bytes = Bytes(line);
    // 3 numbers, links (count + 2 x 45), trains (count + 29 + 2 cars of 8 bytes and one rider each).
    EXPECT_EQ(bytes.size(), 12u + 4u + 2u * LinkArchive::Bytes + 4u + TrainArchive::MinBytes +
                                2u * (RailcarArchive::MinBytes + PeepArchive::Bytes));
    // The size check above is built from the constants themselves, so this literal pins one of
    // them: 4 bytes each for id, type and state, 1 for the crossing flag and 2 stops of 16 bytes
    // make 45.
    EXPECT_EQ(LinkArchive::Bytes, 45u);
    BinaryReader reader(bytes);
    EXPECT_EQ(reader.ReadInt32(), 3);
    EXPECT_EQ(reader.ReadInt32(), 11);
    EXPECT_EQ(reader.ReadInt32(), 0);
    // The link count, at byte 12 after the three numbers. The last test writes its damaged counts
    // over this place.
    EXPECT_EQ(reader.ReadInt32(), 2);
    // The first link: id, type before state, crossing flag, then its start stop and its end stop.
    EXPECT_EQ(reader.ReadInt32(), 11);
    EXPECT_EQ(reader.ReadInt32(), 0);
    EXPECT_EQ(reader.ReadInt32(), 4);
    EXPECT_FALSE(reader.ReadBool());
    // Each stop is four numbers: station, direction, platform, connected link. Link 11 starts at
    // station 1 facing EAST, written as 2, on platform 0 with no connection.
    for (int expected : {1, 2, 0, -1, 2, 5, -1, 12}) { // SOUTHWEST is 5, then the platform -1
        EXPECT_EQ(reader.ReadInt32(), expected);
    }

    std::optional<LineArchive> back = Read(bytes);
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == line);
    // Line equality leaves the trains out, so the train has to be compared on its own.
    EXPECT_EQ(back->GetTrain(0), line.GetTrain(0));
    EXPECT_EQ(Bytes(*back), bytes);
    const TrainArchive& train = back->GetTrain(0);
    EXPECT_TRUE(train.PendingDeletion());
    EXPECT_EQ(train.AssetType(), AssetType::Shinkansen);
    EXPECT_EQ(train.GetRailcar(1).GetPeep(0).Index(), 1);

    // A stop whose direction was never set reads back as it was written.
    LineArchive unset = Sample();
    LinkArchive link = unset.GetLink(0);
    link.SetStop(0, Stop(1, CardinalDirection::NONE, 0, -1));
    LineArchive withUnset;
    // This line keeps its default index and loop values and holds link 11 alone, whose end stop
    // still names link 12. It must be read all the same, so a connected id need not be found in
    // the line.
    withUnset.AddLink(link);
    std::optional<LineArchive> unsetBack = Read(Bytes(withUnset));
    ASSERT_TRUE(unsetBack);
    EXPECT_EQ(unsetBack->GetLink(0).GetStop(0).Configuration().Direction(), CardinalDirection::NONE);
}

TEST(NetworkArchive, EqualityOfStopsAndLinksAndAbsentRecords) {
    LinkArchive link = Sample().GetLink(0);
    LinkArchive other = link;
    EXPECT_TRUE(link == other);
    struct Change {
        const char* name;
        std::function<void(LinkArchive&)> apply;
    };
    const Change changes[] = {
        {"id", [](LinkArchive& l) { l.SetId(99); }},
        {"type", [](LinkArchive& l) { l.SetType(LinkType::Nautical); }},
        {"state", [](LinkArchive& l) { l.SetState(LinkState::MOTHBALLED); }},
        {"crossing", [](LinkArchive& l) { l.SetHasCrossing(true); }},
        {"station", [](LinkArchive& l) { l.SetStop(0, Stop(7, CardinalDirection::EAST, 0, -1)); }},
        {"direction", [](LinkArchive& l) { l.SetStop(0, Stop(1, CardinalDirection::WEST, 0, -1)); }},
        {"platform", [](LinkArchive& l) { l.SetStop(0, Stop(1, CardinalDirection::EAST, 1, -1)); }},
        {"connection", [](LinkArchive& l) { l.SetStop(1, Stop(2, CardinalDirection::SOUTHWEST, -1, 13)); }},
    };
    // Each row changes one field of link 11 and repeats its other values, so a row that still
    // compares equal names the field that the operator overlooks.
    for (const Change& change : changes) {
        LinkArchive changed = link;
        change.apply(changed);
        EXPECT_FALSE(changed == link) << change.name;
        EXPECT_TRUE(changed != link) << change.name;
    }
    // An absent record equals only another absent one, on either side.
    std::optional<LinkStopArchive> none;
    std::optional<LinkStopArchive> stop = link.GetStop(0);
    EXPECT_FALSE(none == stop);
    EXPECT_FALSE(stop == none);
    EXPECT_TRUE(none == std::optional<LinkStopArchive>());
    std::optional<LineArchive> noLine;
    std::optional<LineArchive> line = Sample();
    EXPECT_FALSE(noLine == line);
    EXPECT_FALSE(line == noLine);
    EXPECT_TRUE(noLine == std::optional<LineArchive>());
    // Two line records that differ only in their trains are equal; a first record matching by id decides.
    LineArchive withoutTrains;
    withoutTrains.SetIndex(3);
    withoutTrains.SetLoopingLinkId(11);
    withoutTrains.SetLoopingLinkStopIndex(0);
    // The links go in reversed, so the comparison has to pair them by id and not by position.
    withoutTrains.AddLink(line->GetLink(1));
    withoutTrains.AddLink(line->GetLink(0));
    EXPECT_TRUE(withoutTrains == *line);
    LineArchive otherLoop = withoutTrains;
    otherLoop.SetLoopingLinkStopIndex(1);
    EXPECT_FALSE(otherLoop == *line);
}

TEST(NetworkArchive, DamagedFieldsAreRefused) {
    // The first value past MaxCounterId, which probes just outside the upper bound. Being
    // constexpr, it can be used in the lambdas below without a capture, while nan and inf are
    // plain constants that have to be captured.
    constexpr int Big = RecordChecks::MaxCounterId + 1;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Turns a change to one link into a change to a whole line, by rebuilding the line around a
    // changed copy of its first link. The loop values stay at their defaults, which the unset
    // direction check above shows to be readable, so they do not cause the refusal.
    auto link = [](const std::function<void(LinkArchive&)>& change) {
        return [change](LineArchive& line) {
            LineArchive copy;
            copy.SetIndex(line.Index());
            LinkArchive l = line.GetLink(0);
            change(l);
            copy.AddLink(l);
            copy.AddLink(line.GetLink(1));
            copy.AddTrain(line.GetTrain(0));
            line = copy;
        };
    };
    // Appends a changed copy of the train after the untouched one, so the reader has to get
    // through a whole good train before it meets the damage.
    auto train = [](const std::function<void(TrainArchive&)>& change) {
        return [change](LineArchive& line) {
            TrainArchive t = line.GetTrain(0);
            change(t);
            line.AddTrain(t);
        };
    };
    // Builds on the train helper: the appended train gets a third car, with id 30 beside 20 and
    // 21, and the change is made there.
    auto car = [train](const std::function<void(RailcarArchive&)>& change) {
        return train([change](TrainArchive& t) {
            RailcarArchive c;
            c.SetId(30);
            change(c);
            t.AddRailcar(c);
        });
    };
    struct Case {
        const char* name;
        std::function<void(LineArchive&)> damage;
    };
    // Where -1 is a legal value, as for a platform or a connection, the case uses -2; where it is
    // not, as for a link id or a station, -1 is itself the damage.
    const Case cases[] = {
        {"line index 256", [](LineArchive& l) { l.SetIndex(256); }},
        {"looping link id -2", [](LineArchive& l) { l.SetLoopingLinkId(-2); }},
        {"looping link id without room", [](LineArchive& l) { l.SetLoopingLinkId(Big); }},
        {"loop stop index -2", [](LineArchive& l) { l.SetLoopingLinkStopIndex(-2); }},
        {"link id -1", link([](LinkArchive& l) { l.SetId(-1); })},
        {"link id without room", link([](LinkArchive& l) { l.SetId(Big); })},
        {"link type -1", link([](LinkArchive& l) { l.SetType(LinkType(-1)); })},
        {"link state DANGLING", link([](LinkArchive& l) { l.SetState(LinkState::DANGLING); })},
        {"link state LIVE", link([](LinkArchive& l) { l.SetState(LinkState::LIVE); })},
        {"stop station -1", link([](LinkArchive& l) { l.SetStop(1, Stop(-1, CardinalDirection::EAST, 0, -1)); })},
        {"stop direction -2", link([](LinkArchive& l) { l.SetStop(0, Stop(1, CardinalDirection(-2), 0, -1)); })},
        {"stop direction 8", link([](LinkArchive& l) { l.SetStop(0, Stop(1, CardinalDirection(8), 0, -1)); })},
        {"stop platform -2", link([](LinkArchive& l) { l.SetStop(0, Stop(1, CardinalDirection::EAST, -2, -1)); })},
        {"stop connection -2", link([](LinkArchive& l) { l.SetStop(0, Stop(1, CardinalDirection::EAST, 0, -2)); })},
        {"stop connection without room",
         link([](LinkArchive& l) { l.SetStop(0, Stop(1, CardinalDirection::EAST, 0, Big)); })},
        {"train id -1", train([](TrainArchive& t) { t.SetId(-1); })},
        {"train id without room", train([](TrainArchive& t) { t.SetId(Big); })},
        {"train link id -2", train([](TrainArchive& t) { t.SetLinkId(-2); })},
        {"train direction 2", train([](TrainArchive& t) { t.SetLinkDirection(LineDirection(2)); })},
        {"train distance NaN", train([nan](TrainArchive& t) { t.SetLinkDistance(nan); })},
        {"train distance infinite", train([inf](TrainArchive& t) { t.SetLinkDistance(-inf); })},
        {"train speed NaN", train([nan](TrainArchive& t) { t.SetSpeed(nan); })},
        {"train speed infinite", train([inf](TrainArchive& t) { t.SetSpeed(inf); })},
        {"train kind None", train([](TrainArchive& t) { t.SetAssetType(AssetType::None); })},
        {"train kind Carriage", train([](TrainArchive& t) { t.SetAssetType(AssetType::Carriage); })},
        {"train kind Ferry", train([](TrainArchive& t) { t.SetAssetType(AssetType::Ferry); })},
        {"car id -1", car([](RailcarArchive& c) { c.SetId(-1); })},
        {"car id without room", car([](RailcarArchive& c) { c.SetId(Big); })},
        {"rider id -1", car([](RailcarArchive& c) { c.AddPeep(PeepArchive(-1, StationType::CIRCLE, 0, -1.0f)); })},
        {"rider shape", car([](RailcarArchive& c) { c.AddPeep(PeepArchive(1, StationType(3), 0, -1.0f)); })},
    };
    for (const Case& c : cases) {
        LineArchive line = Sample();
        c.damage(line);
        EXPECT_FALSE(Read(Bytes(line))) << c.name;
    }
    // Every truncation fails; a count beyond what the bytes could hold allocates nothing.
    std::vector<std::uint8_t> bytes = Bytes(Sample());
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        ASSERT_FALSE(Read(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size))))
            << size;
    }
    for (std::int32_t count : {-1, std::numeric_limits<std::int32_t>::max(), LineArchive::MaxLinks + 1}) {
        std::vector<std::uint8_t> damaged = bytes;
        for (int b = 0; b < 4; ++b) {
            // Overwrites the link count, lowest byte first: -1 becomes four bytes of 255, and
            // 2147483647 becomes 255, 255, 255, 127. The cast to unsigned makes the shift work on
            // plain bits.
            damaged[12 + static_cast<std::size_t>(b)] =
                static_cast<std::uint8_t>(static_cast<std::uint32_t>(count) >> (8 * b));
        }
        EXPECT_FALSE(Read(damaged)) << count;
    }
}
