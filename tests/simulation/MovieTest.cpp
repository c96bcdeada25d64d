// The replay's frames: what a frame holds of the lines, when the list keeps or thins them, how a frame is laid
// out in the render city against the live city's stations, and the record round trip.
#include "simulation/Movie.h"

#include "TestSupport.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "simulation/network/Link.h"
#include "simulation/network/NetworkTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct MovieFixture : NetTest::NetworkFixture {
    GlobalStateGuard guard;

    std::vector<std::uint8_t> Bytes(const MovieArchive& archive) {
        BinaryWriter writer;
        EXPECT_TRUE(archive.ToStream(writer));
        return writer.Take();
    }
};

} // namespace

TEST_F(MovieFixture, AFrameHoldsTheRunningLinksOfLinesNotMothballed) {
    Station* a = At({0, 0});
    Station* b = At({100, 0}, StationType::SQUARE);
    Station* c = At({0, 100}, StationType::TRIANGLE);
    Line* kept = Through({a, b, c});
    Line* gone = Through({c, a});
    kept->GetItem(1)->SetState(LinkState::MOTHBALLED);
    gone->Mothball();

    Movie::Frame frame(*city, 42.0f);
    EXPECT_FLOAT_EQ(frame.Time(), 42.0f);
    ASSERT_EQ(frame.LineCount(), 1);
    EXPECT_EQ(frame.GetLine(0).Index(), kept->Index());
    ASSERT_EQ(frame.GetLine(0).LinkCount(), 1);
    EXPECT_EQ(frame.GetLine(0).GetLink(0).Id(), kept->GetItem(0)->Id());
    EXPECT_EQ(frame.GetLine(0).TrainCount(), 0);
}

TEST_F(MovieFixture, AnUnchangedNetworkAddsNoFrameAndTheTimeDoesNotCount) {
    Movie movie(*definition);
    Station* a = At({0, 0});
    Station* b = At({100, 0}, StationType::SQUARE);
    movie.AddFrame(*city, 1.0f);
    movie.AddFrame(*city, 2.0f);
    EXPECT_EQ(movie.FrameCount(), 1);
    // A station's shape is no part of a frame.
    b->SetType(StationType::STAR, false);
    movie.AddFrame(*city, 3.0f);
    EXPECT_EQ(movie.FrameCount(), 1);
    Through({a, b});
    movie.AddFrame(*city, 4.0f);
    ASSERT_EQ(movie.FrameCount(), 2);
    EXPECT_FLOAT_EQ(movie.GetFrame(1).Time(), 4.0f);
}

TEST_F(MovieFixture, AFrameTellsWhetherItShowsTheCityAsAFreshFrameWouldWithoutMakingOne) {
    Station* a = At({0, 0});
    Station* b = At({100, 0}, StationType::SQUARE);
    Station* c = At({0, 100}, StationType::TRIANGLE);
    Line* line = Through({a, b});
    Line* other = Through({b, c});
    // Each change in turn, kept for the next; after each the frame before it shows the city no more, and a
    // fresh one does, as Equals says.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"a link no longer running", [&] { line->GetItem(0)->SetState(LinkState::MOTHBALLED); }},
        {"a line mothballed", [&] { other->Mothball(); }},
        {"a new line", [&] { Through({c, a}); }},
    };
    auto before = std::make_unique<Movie::Frame>(*city, 0.0f);
    EXPECT_TRUE(before->Shows(*city));
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        Movie::Frame now(*city, 1.0f);
        EXPECT_FALSE(now == *before);
        EXPECT_FALSE(before->Shows(*city));
        EXPECT_TRUE(now.Shows(*city));
        before = std::make_unique<Movie::Frame>(now);
    }
}

TEST_F(MovieFixture, ThePastTheLimitFrameThinsTheListKeepingTheFirstAndTheLast) {
    Movie movie(*definition);
    Station* a = At({0, 0});
    Station* b = At({100, 0}, StationType::SQUARE);
    Line* line = nullptr;
    // Every frame differs from the one before: the line comes and goes.
    for (int i = 0; i < Movie::MaxFrameCount + 1; ++i) {
        if (line) {
            city->RemoveLine(line);
            line = nullptr;
        } else {
            line = Through({a, b});
        }
        movie.AddFrame(*city, static_cast<float>(i));
        ASSERT_EQ(movie.FrameCount(), i < Movie::MaxFrameCount ? i + 1 : 97) << i;
    }
    EXPECT_FLOAT_EQ(movie.GetFrame(0).Time(), 0.0f);
    EXPECT_FLOAT_EQ(movie.GetFrame(96).Time(), 128.0f);
    // Gone: 127, 123, ... 3 (every fourth from the second-to-last down); 126 stays, 127 does not.
    EXPECT_FLOAT_EQ(movie.GetFrame(95).Time(), 126.0f);
    EXPECT_FLOAT_EQ(movie.GetFrame(1).Time(), 1.0f);
    EXPECT_FLOAT_EQ(movie.GetFrame(3).Time(), 4.0f);
}

TEST_F(MovieFixture, AShownFrameHasTheStationsOpenThenInTheShapeTheyHadThen) {
    Station* a = At({0, 0});
    Station* b = At({100, 0}, StationType::SQUARE);
    Through({a, b});
    Movie movie(*definition);
    movie.AddFrame(*city, city->Clock().Time());
    const float frameTime = movie.GetFrame(0).Time();

    // Later: a station opens after the frame, and b changes shape after it.
    const int hour = static_cast<int>(city->Clock().GetAbsoluteHour(0.0f));
    Station* late = city->AddStation(StationType::TRIANGLE, hour + 10, {0, -100}, false, -1, false);
    ASSERT_GT(late->ActiveTime(), frameTime);
    b->ScheduleTypeChange(StationType::STAR, hour + 5);
    ASSERT_GT(b->ScheduledTypeChangeTime(), frameTime);
    b->SetType(StationType::STAR, false); // as the station's update does when the time comes

    City& shown = *movie.RenderCity();
    movie.GetFrame(0).ConfigureCity(*city, shown);
    ASSERT_NE(shown.GetStationById(a->Id()), nullptr);
    ASSERT_NE(shown.GetStationById(b->Id()), nullptr);
    EXPECT_EQ(shown.GetStationById(b->Id())->Type(), StationType::SQUARE);
    EXPECT_EQ(shown.LineCount(), 1);
    EXPECT_EQ(shown.GetStationById(late->Id()), nullptr);
    // A frame after both: the new shape, and the late station shown.
    Movie::Frame after(*city, late->ActiveTime() + 1.0f);
    after.ConfigureCity(*city, shown);
    EXPECT_EQ(shown.GetStationById(b->Id())->Type(), StationType::STAR);
    ASSERT_NE(shown.GetStationById(late->Id()), nullptr);
    EXPECT_TRUE(shown.GetStationById(late->Id())->IsVisible());
    // And back: the late station hidden again.
    movie.GetFrame(0).ConfigureCity(*city, shown);
    EXPECT_FALSE(shown.GetStationById(late->Id())->IsVisible());
    EXPECT_EQ(shown.GetStationById(b->Id())->Type(), StationType::SQUARE);
    // Laid out again, the lines are replaced, not added to.
    movie.GetFrame(0).ConfigureCity(*city, shown);
    EXPECT_EQ(shown.LineCount(), 1);
    EXPECT_EQ(shown.Layer(), 1);
}

TEST_F(MovieFixture, ALineOfADamagedFrameThatCannotStandIsLeftOutWithAWarning) {
    Station* a = At({0, 0});
    Station* b = At({100, 0}, StationType::SQUARE);
    Through({a, b});
    Movie::Frame good(*city, 0.0f);
    FrameArchive damaged = good.CreateArchive();
    LineArchive strange = good.GetLine(0);
    strange.SetIndex(3);
    LinkArchive link = strange.GetLink(0);
    LinkStopArchive stop = link.GetStop(1);
    stop.SetStationId(77); // no such station
    link.SetStop(1, stop);
    LineArchive toNowhere;
    toNowhere.SetIndex(3);
    toNowhere.AddLink(link);
    damaged.AddLine(toNowhere);
    damaged.AddLine(good.GetLine(0)); // the same links again

    LogCapture log;
    Movie movie(*definition);
    Movie::Frame frame(damaged);
    EXPECT_TRUE(frame.ConfigureCity(*city, *movie.RenderCity()));
    EXPECT_EQ(movie.RenderCity()->LineCount(), 1);
    EXPECT_TRUE(log->Contains("Movie: The frame at 0 has line 3 stop at station 77, which was not open then; the "
                              "line is left out."));
}

TEST_F(MovieFixture, TheRecordRoundTripsByteForByteAndKeepsTheTimes) {
    Movie movie(*definition);
    Station* a = At({0, 0});
    Station* b = At({100, 0}, StationType::SQUARE);
    Station* c = At({0, 100}, StationType::TRIANGLE);
    Through({a, b});
    movie.AddFrame(*city, 5.5f);
    Through({b, c});
    movie.AddFrame(*city, 25.25f);

    const std::vector<std::uint8_t> bytes = Bytes(*movie.CreateArchive());
    BinaryReader reader(bytes);
    std::unique_ptr<MovieArchive> read = MovieArchive::FromStream(reader);
    ASSERT_TRUE(read);
    EXPECT_TRUE(reader.AtEnd());
    Movie resumed(*definition, *read);
    ASSERT_EQ(resumed.FrameCount(), 2);
    EXPECT_FLOAT_EQ(resumed.GetFrame(1).Time(), 25.25f);
    EXPECT_EQ(Bytes(*resumed.CreateArchive()), bytes);
}

TEST(MovieArchive, ADamagedRecordIsRefused) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"a short count", {1, 0}},
        {"more frames than the bytes hold", {0xFF, 0xFF, 0, 0}},
        {"a negative count", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"a frame cut short", {1, 0, 0, 0, 0, 0, 0x80, 0x3F}},
        {"a time that is no number", {1, 0, 0, 0, 0, 0, 0xC0, 0x7F, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        BinaryReader reader(c.bytes);
        EXPECT_EQ(MovieArchive::FromStream(reader), nullptr) << c.what;
        EXPECT_FALSE(reader.Ok()) << c.what;
    }
}
