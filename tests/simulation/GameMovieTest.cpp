// The game's replay: when frames are taken (start, each new day, game over), which modes take none, what a
// restart and a resume leave, and that the saved game carries the frames.
#include "HeadlessGameSupport.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "save/GameArchive.h"
#include "simulation/Movie.h"
#include "simulation/Station.h"
#include "simulation/network/NetworkTestSupport.h"

namespace {

struct GameMovieTest : SimTest::HeadlessGameFixture {
    // A new day of the clock, and the frame that sees it.
    void NextDay() {
        Clock& clock = game->GetCity().Clock();
        clock.SetTime(clock.Time() + Clock::DAY_LENGTH);
        game->Update(0.0f);
    }
    void ConnectTwo() {
        City& city = game->GetCity();
        Station* a = city.AddStation(StationType::CIRCLE, 0, {0, 0}, false, -1, false);
        Station* b = city.AddStation(StationType::SQUARE, 0, {100, 0}, false, -1, false);
        NetTest::LineThrough(city, {a, b}, -1);
    }
};

} // namespace

TEST_F(GameMovieTest, ACityWithoutStationsAtTheStartRecordsItsFirstFrameOnTheFirstNewDay) {
    Start();
    EXPECT_EQ(game->GetMovie().FrameCount(), 0);
    ConnectTwo();
    NextDay();
    ASSERT_EQ(game->GetMovie().FrameCount(), 1);
    EXPECT_EQ(game->GetMovie().GetFrame(0).LineCount(), 1);
    // A day without change adds nothing.
    NextDay();
    EXPECT_EQ(game->GetMovie().FrameCount(), 1);
}

TEST_F(GameMovieTest, ASandboxGameNeverRecords) {
    Start(GameMode::SANDBOX);
    ConnectTwo();
    NextDay();
    game->Restart();
    ConnectTwo();
    NextDay();
    EXPECT_EQ(game->GetMovie().FrameCount(), 0);
}

TEST_F(GameMovieTest, ARestartKeepsOnlyTheNewStartsFrame) {
    StationDefinition opening;
    opening.SetType(StationType::CIRCLE);
    opening.SetPosition(Vector2(-50, -50));
    definition->Stations().push_back(opening);
    Start();
    ASSERT_EQ(game->GetMovie().FrameCount(), 1);
    ConnectTwo();
    NextDay();
    ASSERT_EQ(game->GetMovie().FrameCount(), 2);
    game->Restart();
    ASSERT_EQ(game->GetMovie().FrameCount(), 1);
    EXPECT_EQ(game->GetMovie().GetFrame(0).LineCount(), 0);
    EXPECT_FLOAT_EQ(game->GetMovie().GetFrame(0).Time(), game->GetCity().Clock().Time());
}

TEST_F(GameMovieTest, AResumedGameReplaysExactlyTheSavedFrames) {
    Start();
    ConnectTwo();
    NextDay();
    NextDay();
    std::unique_ptr<GameArchive> saved = game->CreateArchive(GameArchiveMotive::Autosave);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->Movie()->FrameCount(), 1);
    const float time = saved->Movie()->GetFrame(0).Time();

    BinaryWriter writer;
    ASSERT_TRUE(saved->ToStream(writer));
    const std::vector<std::uint8_t> bytes = writer.Take();
    BinaryReader reader(bytes);
    const CityArchive::CityLookup lookup = [&](std::string_view) -> const CityDefinition* { return definition.get(); };
    std::unique_ptr<GameArchive> read = GameArchive::FromStream(reader, lookup);
    ASSERT_TRUE(read);
    game.reset();
    game = std::make_unique<Game>(*read, false, hub, &random);
    ASSERT_EQ(game->GetMovie().FrameCount(), 1);
    EXPECT_FLOAT_EQ(game->GetMovie().GetFrame(0).Time(), time);
    // What it saves again holds the same replay, byte for byte.
    BinaryWriter before;
    BinaryWriter after;
    saved->Movie()->ToStream(before);
    game->CreateArchive(GameArchiveMotive::Autosave)->Movie()->ToStream(after);
    EXPECT_EQ(before.Take(), after.Take());
}
