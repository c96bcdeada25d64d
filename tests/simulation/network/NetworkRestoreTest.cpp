// A network saved with its city, read back and saved again: the same bytes; and records the city cannot join
// up are refused.
#include "simulation/network/Line.h"

#include "NetworkTestSupport.h"
#include "TestSupport.h"
#include "TrainTestSupport.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/JSON.h"
#include "content/Theme.h"
#include "save/CityArchive.h"
#include "save/RecordChecks.h"
#include "simulation/Peep.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>

namespace {

// Adds what a round trip through a save needs: a network with many kinds of line, the bytes of a
// city, a record read back from them, and a text of all laid pieces by which two layouts can be
// compared.
struct RestoreFixture : NetTest::NetworkFixture {
    // Saves through the city's archive, as a game would be saved. Two cities count as the same
    // when these bytes match.
    std::vector<std::uint8_t> Bytes(const City& from) {
        BinaryWriter writer;
        EXPECT_TRUE(from.CreateArchive()->ToStream(writer));
        return writer.Take();
    }
    // The lookup answers with the fixture's own definition whatever name the record asks for, so
    // the definition must outlive the record. Callers check the result for null.
    std::unique_ptr<CityArchive> Read(const std::vector<std::uint8_t>& bytes) {
        BinaryReader reader(bytes);
        const CityDefinition* known = definition.get();
        return CityArchive::FromStream(reader, [known](std::string_view) { return known; });
    }
    // The rider takes the next id of the city's counter and sits in the given slot, even if the
    // slots before it are empty.
    void AddRider(Railcar& car, StationType type, int slot) {
        car.Peeps().AddPeep(std::make_unique<Peep>(definition->GetTheme(), type, city->NextPeepId()), slot);
    }
    // Four lines: open with two trains, a loop, open with a withdrawn link still in use, and a withdrawn line
    // whose train still runs; and a fifth being drawn, which is not saved.
    void BuildNetwork() {
        game.assets.AddAsset(AssetType::Line, 5);
        Station* a = At({0, 0});
        Station* b = At({200, 0}, StationType::SQUARE);
        Station* c = At({200, 200}, StationType::TRIANGLE);
        Line* open = Through({a, b, c});
        Train& train = TrainTest::StartOn(*open, AssetType::Tram, 1);
        train.SetDistance(30.0f);
        train.GetLocomotive()->SetSpeed(0.5f);
        // Slots 2, 0 and 4 leave gaps between the riders, so a record that kept only their order
        // would seat them elsewhere.
        AddRider(*train.GetRailcar(0), StationType::SQUARE, 2);
        AddRider(*train.GetRailcar(1), StationType::CIRCLE, 0);
        AddRider(*train.GetRailcar(1), StationType::TRIANGLE, 4);
        TrainTest::StartOn(*open).MothballTrain(); // being withdrawn

        Station* d = At({-300, 0});
        Station* e = At({-500, 0});
        Station* f = At({-400, 200});
        Line* loop = Through({d, e, f});
        // The third link leads back to d, and starting the line with it as the closing link makes
        // the line a loop.
        Link* closing = loop->AppendLink(loop->LastActiveLink(), LineDirection::FORWARDS, true);
        closing->End().SetStation(d);
        loop->Start(LineDirection::FORWARDS, closing, false, false, false);

        Station* g = At({0, -300});
        Station* h = At({200, -300});
        Station* i = At({400, -300});
        Line* partly = Through({g, h, i});
        TrainTest::StartOn(*partly).SetDistance(100.0f);
        // The line has run and a train is still on it, so the link stays in the line as mothballed
        // and gets into the record.
        partly->LastActiveLink()->SetState(LinkState::MOTHBALLED);

        Station* j = At({0, 400});
        Station* k = At({200, 400});
        Line* withdrawn = Through({j, k});
        TrainTest::StartOn(*withdrawn).SetDistance(20.0f);
        withdrawn->Mothball();

        city->AddLine(At({-300, -300}), -1, false, nullptr); // being drawn
    }
    // Every piece of every link and end bar (points as exact as they are stored, joint-curve flag, the stops
    // marked on it) and every joint's two welds, line by line.
    static std::string Layout(const City& of) {
        // The text is compared as a whole, so a piece missing, moved or in another order shows up
        // as a difference.
        std::ostringstream out;
        // Hexadecimal floats print each value exactly. Rounded decimals could make two slightly
        // different layouts look the same.
        out << std::hexfloat;
        auto point = [&](Vector2 p) { out << p.x << ' ' << p.y << ' '; };
        auto segment = [&](const LineSegment& s) {
            point(s.Start());
            point(s.End());
        };
        // A stop is written as its link's id times two plus its index, so stop 1 of link 7 gives
        // 15. With an index of 0 or 1 no two stops share a number, and -1 stands for no stop.
        auto stop = [&](const LinkStop* s) { out << (s ? s->GetLink()->Id() * 2 + s->Index() : -1) << ' '; };
        auto link = [&](const Link& l) {
            out << "link " << l.Id() << (l.AreTracksDirty() ? " dirty" : "") << ":\n";
            for (Track* t = l.FirstTrack(); t; t = t->NextTrackOnLink()) {
                segment(t->Line());
                out << t->IsWeld() << ' ';
                stop(t->StartStop());
                stop(t->EndStop());
                out << '\n';
            }
            // A joint is the connection of one of its stops and an inbound connection of the
            // other. Going through both kinds at every stop prints the weld on each side.
            for (int i = 0; i < 2; ++i) {
                const LinkStop& s = l.GetStop(i);
                if (s.Connection()) {
                    segment(s.Connection()->GetWeld(&s));
                }
                for (int k = 0; k < s.InboundConnectionCount(); ++k) {
                    segment(s.GetInboundConnection(k)->GetWeld(&s));
                }
                out << '\n';
            }
        };
        for (int l = 0; l < of.LineCount(); ++l) {
            const Line& line = *of.GetLine(l);
            out << "line " << l << '\n';
            for (int k = 0; k < line.Count(); ++k) {
                link(*line.GetItem(k));
            }
            for (int b = 0; b < 2; ++b) {
                // End bars are not among the line's items, so they are asked for separately. A
                // withdrawn line has none, and the pointer is then null.
                if (const Terminator* bar = line.GetTerminator(b)) {
                    link(*bar);
                }
            }
        }
        return out.str();
    }
};

} // namespace

TEST_F(RestoreFixture, SaveLoadSaveKeepsEveryByte) {
    BuildNetwork();
    std::vector<std::uint8_t> bytes = Bytes(*city);
    std::unique_ptr<CityArchive> record = Read(bytes);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->LineCount(), 5);
    EXPECT_EQ(record->GetLine(0).LinkCount(), 2);
    EXPECT_EQ(record->GetLine(0).TrainCount(), 2);
    // The tram and its one car.
    EXPECT_EQ(record->GetLine(0).GetTrain(0).RailcarCount(), 2);
    EXPECT_EQ(record->GetLine(1).LinkCount(), 3);
    EXPECT_NE(record->GetLine(1).LoopingLinkId(), -1);
    EXPECT_EQ(record->GetLine(2).GetLink(1).State(), LinkState::MOTHBALLED);
    // The withdrawn link still holds the end bar's joint; end bars are not saved, so neither is the joint.
    EXPECT_EQ(record->GetLine(2).GetLink(1).GetStop(1).ConnectedLinkId(), -1);
    EXPECT_EQ(record->GetLine(4).LinkCount(), 0); // the drawing is left out

    std::unique_ptr<City> restored = City::FromArchive(&game, *record);
    ASSERT_TRUE(restored);
    // Saving the restored city again is the widest check here: a field lost, defaulted or
    // reordered on the way changes the bytes. The checks that follow name the parts that matter
    // most, so that a failure is easier to place.
    EXPECT_EQ(Bytes(*restored), bytes);

    ASSERT_EQ(restored->LineCount(), 5);
    Line* open = restored->GetLine(0);
    EXPECT_FALSE(open->IsMothballed());
    EXPECT_TRUE(open->GetTerminator(0) && open->GetTerminator(1));
    EXPECT_EQ(open->FirstActiveLink()->NextLink(), open->LastActiveLink());
    const Train* train = open->GetTrain(0);
    EXPECT_EQ(train->Link().GetLink(), open->FirstActiveLink());
    EXPECT_EQ(train->Direction(), LineDirection::FORWARDS);
    EXPECT_FLOAT_EQ(train->Distance(), 30.0f);
    EXPECT_EQ(train->GetLocomotive()->AssetType(), AssetType::Tram);
    EXPECT_EQ(train->RailcarCount(), 2);
    // One rider in the tram and two in the car behind it.
    EXPECT_EQ(train->PeepCount(), 3);
    EXPECT_TRUE(open->GetTrain(1)->PendingDeletion());
    EXPECT_TRUE(restored->GetLine(1)->IsLooping());
    EXPECT_TRUE(restored->GetLine(3)->IsMothballed());
    EXPECT_FALSE(restored->GetLine(3)->GetTerminator(0));
    // New links (the end bars among them) never reuse a saved id.
    int highest = 0;
    for (int l = 0; l < record->LineCount(); ++l) {
        for (int k = 0; k < record->GetLine(l).LinkCount(); ++k) {
            highest = std::max(highest, record->GetLine(l).GetLink(k).Id());
        }
    }
    // The bars are made during the restore, so an id above the highest saved one shows that the
    // counter had already moved past the saved links. An id used twice would leave it unclear
    // which link a train or a joint means.
    EXPECT_GT(open->GetTerminator(0)->Id(), highest);
    EXPECT_GT(open->GetTerminator(1)->Id(), highest);
    restored->Release();
}

// A restored line lays each link and end bar once (the bars first, as laying a bar asks for its link's tracks
// again), and the network then stands as laying every link again would lay it. A line restored after another
// finds its crossings with it, on either of its links.
TEST_F(RestoreFixture, EveryLinkIsLaidOnceAndStandsAsLaidAgain) {
    BuildNetwork();
    Station* p = At({150, 150});
    Station* q = At({300, 150});
    // Added after the other lines, so that on restore the line it crosses already stands.
    Line* across = Through({p, q}); // crosses the open line's second link, from b north to c, at (200, 150)
    ASSERT_EQ(across->GetItem(0)->Crossings().size(), 1u);
    std::unique_ptr<CityArchive> record = Read(Bytes(*city));
    ASSERT_TRUE(record);

    // Pieces take ids in turn: the ids taken by the restore count the pieces it made.
    const int firstId = Track(nullptr, {0, 0}, {1, 0}, false).Id() + 1;
    std::unique_ptr<City> restored = City::FromArchive(&game, *record);
    ASSERT_TRUE(restored);
    // If the first probe took id 50, the restore starts at 51. After 100 pieces the second probe
    // takes 151, and 151 - 51 = 100.
    const int made = Track(nullptr, {0, 0}, {1, 0}, false).Id() - firstId;
    int standing = 0;
    for (int l = 0; l < restored->LineCount(); ++l) {
        const Line& line = *restored->GetLine(l);
        EXPECT_FALSE(line.HoldsCrossableBounds()) << "line " << l;
        for (int k = 0; k < line.Count(); ++k) {
            standing += line.GetItem(k)->TrackCount();
        }
        for (int b = 0; b < 2; ++b) {
            standing += line.GetTerminator(b) ? line.GetTerminator(b)->TrackCount() : 0;
        }
    }
    // Keeps the next check from passing on an empty network, where 0 would equal 0.
    EXPECT_GT(standing, 20);
    // A piece that was laid and then replaced has used up an id but no longer stands, so any link
    // laid twice makes the first number the larger one.
    EXPECT_EQ(made, standing);

    const Link& crossing = *restored->GetLine(restored->LineCount() - 1)->GetItem(0);
    ASSERT_EQ(crossing.Crossings().size(), 1u);
    EXPECT_NEAR(crossing.Crossings()[0].Position().x, 200.0f, 1e-3f);
    EXPECT_NEAR(crossing.Crossings()[0].Position().y, 150.0f, 1e-3f);

    const std::string laid = Layout(*restored);
    for (int l = 0; l < restored->LineCount(); ++l) {
        Line& line = *restored->GetLine(l);
        line.DirtyTracks();
        // Laying a bar marks its link dirty again, so one pass may not be enough. The limit ends
        // the loop if the tracks never settle, and the comparison below then decides.
        for (int pass = 0; pass < Line::MaxTrackPasses && line.AreTracksDirty(); ++pass) {
            line.UpdateTrack();
        }
    }
    EXPECT_EQ(Layout(*restored), laid);
    restored->Release();
}

// A resume places each train's cars once all are added, and lays out each queue and car once all its passengers
// are in: every car, rider and waiting passenger must stand where the saved game had them.
TEST_F(RestoreFixture, CarsRidersAndQueuesStandWhereTheSavedOnesDid) {
    // A theme of the test's own, so that riders wear their train's tint.
    std::unique_ptr<Theme> theme = Theme::FromJSON(JSON::LoadFromString(
        R"({"name": "restore-test", "lineColors": [{"day": [200, 0, 0]}, {"day": [0, 0, 200]}, {"day": [0, 150, 0]}]})"));
    ASSERT_TRUE(theme);
    // Set before the network is built, because every rider and waiting passenger is given the
    // definition's theme when it is made.
    definition->SetTheme(theme.get());
    // Declared after the theme and so destroyed before it. The definition belongs to the fixture
    // and lives on after this test, and must not be left pointing to a theme that is gone.
    struct Unset {
        CityDefinition& city;
        ~Unset() { city.SetTheme(nullptr); } // before the theme goes, whatever fails below
    } unset{*definition};
    BuildNetwork();
    Station* busy = city->GetStation(0);
    const StationType shapes[] = {StationType::SQUARE, StationType::TRIANGLE, StationType::CROSS, StationType::TRIANGLE,
                                  StationType::SQUARE};
    // The five shapes repeat in turn, so passengers 0, 5 and 10 are squares, and the queue is a
    // mixed one that has to come back in the same order.
    for (int i = 0; i < 13; ++i) {
        busy->AddPeep(std::make_unique<Peep>(definition->GetTheme(), shapes[i % 5], city->NextPeepId()));
    }
    ASSERT_EQ(busy->PeepCount(), 13);
    std::unique_ptr<CityArchive> record = Read(Bytes(*city));
    ASSERT_TRUE(record);
    std::unique_ptr<City> restored = City::FromArchive(&game, *record);
    ASSERT_TRUE(restored);

    const Station* again = restored->GetStationById(busy->Id());
    ASSERT_TRUE(again);
    ASSERT_EQ(again->PeepCount(), busy->PeepCount());
    for (int i = 0; i < busy->PeepCount(); ++i) {
        // Compared without a tolerance: the restored queue must be laid out to the very same
        // floats.
        EXPECT_EQ(again->GetPeep(i)->Position(), busy->GetPeep(i)->Position()) << "waiting " << i;
        EXPECT_EQ(again->GetPeep(i)->NodePosition(), busy->GetPeep(i)->NodePosition()) << "waiting " << i;
    }
    int cars = 0;
    for (int l = 0; l < city->LineCount(); ++l) {
        const Line* saved = city->GetLine(l);
        const Line* back = restored->GetLine(l);
        // Must hold before the loop below, which uses the saved train's index on the restored
        // line.
        ASSERT_EQ(back->TrainCount(), saved->TrainCount()) << "line " << l;
        for (int t = 0; t < saved->TrainCount(); ++t) {
            const Train* was = saved->GetTrain(t);
            const Train* is = back->GetTrain(t);
            ASSERT_EQ(is->RailcarCount(), was->RailcarCount());
            for (int c = 0; c < was->RailcarCount(); ++c, ++cars) {
                const Railcar& a = *was->GetRailcar(c);
                const Railcar& b = *is->GetRailcar(c);
                const std::string where =
                    "line " + std::to_string(l) + ", train " + std::to_string(t) + ", car " + std::to_string(c);
                EXPECT_EQ(b.Position(), a.Position()) << where;
                EXPECT_EQ(b.Rotation(), a.Rotation()) << where;
                // The two cities have links of their own, so ids are compared and not pointers. A
                // car may have no link at one end, which counts as -1 on both sides.
                EXPECT_EQ(b.FrontLink() ? b.FrontLink()->Id() : -1, a.FrontLink() ? a.FrontLink()->Id() : -1) << where;
                EXPECT_EQ(b.RearLink() ? b.RearLink()->Id() : -1, a.RearLink() ? a.RearLink()->Id() : -1) << where;
                ASSERT_EQ(b.PeepCount(), a.PeepCount()) << where;
                for (int p = 0; p < a.PeepCount(); ++p) {
                    EXPECT_EQ(b.GetPeep(p)->Position(), a.GetPeep(p)->Position()) << where << ", rider " << p;
                    // Riders wear their train's tint (these were seated without it), not the theme's own.
                    EXPECT_TRUE(b.GetPeep(p)->Color() == CircadianColor(is->PeepColor(), is->PeepColor()))
                        << where << ", rider " << p;
                }
            }
        }
    }
    // The tram's two cars and at least one in each of the three other trains. This shows that the
    // loops above did compare something.
    EXPECT_GE(cars, 5);
    // The tint must differ from the theme's own rider colour, or the colour checks above would
    // also pass for riders that never got it.
    ASSERT_FALSE(restored->GetLine(0)->GetTrain(0)->PeepColor() == theme->PeepColor().Resolve());
    restored->Release();
}

// Restores the same line with one train at a time, whose saved place may lie outside the link. A
// distance is held between 0 and the link's length, and a train on an unknown link starts anew on
// the first one.
TEST_F(RestoreFixture, ATrainStaysWithinItsLink) {
    Station* a = At({0, 0});
    Station* b = At({200, 0});
    Line* line = Through({a, b});
    // Recorded while the line has no train, so each case adds exactly one to its own copy.
    std::optional<LineArchive> saved = line->CreateArchive(true, true);
    ASSERT_TRUE(saved);
    struct Case {
        const char* name;
        int linkId;
        LineDirection direction;
        float distance;
        int expectedLinkId;
        LineDirection expectedDirection;
        float expectedDistance;
    };
    int id = line->FirstLink()->Id();
    float length = line->FirstLink()->Length();
    // Each record says BACKWARDS, so the fallback for the unknown link shows in the direction too:
    // it gives up the saved direction and the distance of 40 and starts FORWARDS at 0. In the
    // other cases the direction stays and only the distance is brought into range, so that -5
    // becomes 0.
    const Case cases[] = {
        {"within", id, LineDirection::BACKWARDS, 40.0f, id, LineDirection::BACKWARDS, 40.0f},
        {"beyond the end", id, LineDirection::BACKWARDS, length + 50.0f, id, LineDirection::BACKWARDS, length},
        {"before the start", id, LineDirection::BACKWARDS, -5.0f, id, LineDirection::BACKWARDS, 0.0f},
        {"unknown link", id + 100, LineDirection::BACKWARDS, 40.0f, id, LineDirection::FORWARDS, 0.0f},
    };
    for (const Case& c : cases) {
        LineArchive record = *saved;
        TrainArchive train;
        train.SetId(9);
        train.SetLinkId(c.linkId);
        train.SetLinkDirection(c.direction);
        train.SetLinkDistance(c.distance);
        RailcarArchive locomotive;
        locomotive.SetId(3);
        train.AddRailcar(locomotive);
        record.AddTrain(train);
        // The record carries the link ids of the line that still stands, so that line goes before
        // its copy is added. From then on the pointer means the restored line, which the next
        // round removes in turn.
        line->Remove();
        line = city->AddLine(record);
        ASSERT_EQ(line->TrainCount(), 1) << c.name;
        const Train* restored = line->GetTrain(0);
        ASSERT_TRUE(restored->Link().GetLink()) << c.name;
        EXPECT_EQ(restored->Link().GetLink()->Id(), c.expectedLinkId) << c.name;
        EXPECT_EQ(restored->Direction(), c.expectedDirection) << c.name;
        EXPECT_NEAR(restored->Distance(), c.expectedDistance, 1e-3f) << c.name;
    }
}

// Damages one thing at a time in a record that is otherwise good, and expects no city at all
// rather than one with the bad part left out.
TEST_F(RestoreFixture, RecordsTheCityCannotJoinUpAreRefused) {
    BuildNetwork();
    std::unique_ptr<CityArchive> good = Read(Bytes(*city));
    ASSERT_TRUE(good);
    struct Case {
        const char* name;
        std::function<void(std::vector<LineArchive>&)> damage;
    };
    // Makes a damage that gives one link another id. The line is rebuilt from its index and links
    // alone; its trains and looping link are left out, so neither can still refer to the old id.
    auto renameLink = [](int line, int link, int newId) {
        return [=](std::vector<LineArchive>& lines) {
            LineArchive copy;
            copy.SetIndex(lines[line].Index());
            for (int k = 0; k < lines[line].LinkCount(); ++k) {
                LinkArchive record = lines[line].GetLink(k);
                if (k == link) {
                    record.SetId(newId);
                }
                copy.AddLink(record);
            }
            lines[line] = copy;
        };
    };
    int firstId = good->GetLine(0).GetLink(0).Id();
    const Case cases[] = {
        {"one id twice in a line", renameLink(0, 1, firstId)},
        {"one id in two lines", renameLink(1, 0, firstId)},
        {"a rider id leaving the counter no room",
         [](std::vector<LineArchive>& lines) {
             TrainArchive train;
             RailcarArchive car;
             // One above the limit is the nearest id that has to fail. A restored city goes on
             // counting from the highest id it has read, so there must be room left above it.
             car.AddPeep(PeepArchive(RecordChecks::MaxCounterId + 1, StationType::CIRCLE, 0, -1.0f));
             train.AddRailcar(car);
             lines[0].AddTrain(train);
         }},
    };
    for (const Case& c : cases) {
        // Copied afresh for each case, so that no damage carries over into the next one.
        std::vector<LineArchive> lines;
        for (int l = 0; l < good->LineCount(); ++l) {
            lines.push_back(good->GetLine(l));
        }
        c.damage(lines);
        CityArchive damaged(definition.get());
        // The stations go in unchanged, so that the links still find the ones they name and the
        // refusal comes from the damaged line.
        for (int s = 0; s < good->StationCount(); ++s) {
            damaged.AddStation(good->GetStation(s));
        }
        for (const LineArchive& line : lines) {
            damaged.AddLine(line);
        }
        LogCapture log;
        EXPECT_FALSE(City::FromArchive(&game, damaged)) << c.name;
    }
    // The undamaged record restores.
    std::unique_ptr<City> restored = City::FromArchive(&game, *good);
    // Shows that the refusals above come from the damage and not from the network itself.
    ASSERT_TRUE(restored);
    restored->Release();
}
