// Where a london game's result goes: the city's board for the mode and the daily challenge's board while the
// challenge is current (a day's grace), through recording seams; and canberra's hidden figure.

#include "simulation/GameScores.h"
#include "../simulation/network/NetworkTestSupport.h"
#include "HudTestSupport.h"
#include "simulation/network/Link.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One entry type for both recorders: `board` holds the leaderboard's id for a city upload and the
// challenge id for a daily submission.
struct Upload {
    std::string board;
    int score;
    int days;
    bool force;
};

class RecordingBoards final : public IScoreBoards {
public:
    // Only the board's id is kept; the city definition is ignored, so these tests tell boards
    // apart by id alone.
    void UploadScore(const CityDefinition&, const CityDefinition::Leaderboard& board, int score, int dayCount,
                     bool force) override {
        uploads.push_back({board.id, score, dayCount, force});
    }
    std::vector<Upload> uploads;
};

class RecordingDaily final : public IDailyChallengeScores {
public:
    std::optional<DailyScoreBoard> CurrentLeaderboard() const override { return board; }
    std::int64_t Expiry() const override { return expiry; }
    bool HasBeenPlayedLocally() const override { return played; }
    // True only once `hasScore` is set and the challenge is the recorder's own default one. No
    // test here sets it, so games are always told that there is no local score.
    bool HasLocalScore(const DailyScoreBoard& b) const override {
        return hasScore && b.challengeId == "daily_2026-12-27";
    }
    void SubmitScore(int score, int dayCount, const DailyScoreBoard& b, bool force) override {
        submitted.push_back({b.challengeId, score, dayCount, force});
    }
    std::optional<DailyScoreBoard> board = DailyScoreBoard{"board-6", "daily_2026-12-27"};
    std::int64_t expiry = 1'798'416'000;
    bool played = false;
    bool hasScore = false;
    std::vector<Upload> submitted;
};

class GameScoresTest : public HudTest {
protected:
    // The recorders go in before any game is made, because a game asks the daily challenge for its
    // expiry and board when it begins.
    void SetUp() override {
        HudTest::SetUp();
        GameScores::InstallBoards(&boards);
        GameScores::InstallDailyChallenge(&daily);
    }
    // The base releases the game while the recorders are still installed. Only then are the
    // pointers cleared, since the recorders are members of this fixture and would dangle after the
    // test.
    void TearDown() override {
        HudTest::TearDown();
        GameScores::InstallBoards(nullptr);
        GameScores::InstallDailyChallenge(nullptr);
    }
    // Unlike StartGame, this can make a daily challenge game, and it neither shows the city on the
    // scene nor makes the game a touch target. The previous game goes first because it was given a
    // raw pointer to the generator replaced below.
    void Start(GameMode mode, bool dailyChallenge) {
        if (game) {
            game->Release();
            game.reset();
        }
        random = std::make_unique<Randomator>(7);
        game = std::make_unique<Game>(mode, std::make_unique<City>(*london, random.get(), 0, false), random.get(),
                                      dailyChallenge, *hub);
    }

    RecordingBoards boards;
    RecordingDaily daily;
};

} // namespace

TEST_F(GameScoresTest, AFinishedGameGoesOnceToTheCitysBoardForItsMode) {
    for (GameMode mode : {GameMode::CLASSIC, GameMode::EXTREME}) {
        // The recorder lives through both modes, so without this the second pass would count the
        // first mode's upload too.
        boards.uploads.clear();
        Start(mode, false);
        game->IncreaseScore();
        game->IncreaseScore();
        game->SetIsOver(true);
        // Ending a game that is already over must not upload again; the count of 1 below is what
        // checks it.
        game->SetIsOver(true);
        ASSERT_EQ(boards.uploads.size(), 1u);
        EXPECT_EQ(boards.uploads[0].board, london->GetLeaderboardId(mode));
        EXPECT_EQ(boards.uploads[0].score, 2);
        EXPECT_EQ(boards.uploads[0].days, game->GetCity().Clock().Day());
        EXPECT_FALSE(boards.uploads[0].force);
        EXPECT_TRUE(daily.submitted.empty());
    }
    // The city has no board for the other modes.
    boards.uploads.clear();
    Start(GameMode::ZEN, false);
    game->SetIsOver(true);
    EXPECT_TRUE(boards.uploads.empty());
}

// Each case starts a daily game under one state of the challenge, then changes that state before
// ending the game, so the outcome depends on comparing what the game noted at its start with what
// is current at its end.
TEST_F(GameScoresTest, ADailyChallengeSubmitsToItsBoardWhileTheChallengeIsAtMostADayOn) {
    struct Case {
        const char* what;
        bool boardAtStart;        // the challenge had a board when the game began
        // In seconds, so 86400 is exactly one day.
        std::int64_t expiryLater; // how far the current challenge's expiry has moved on at the end
        bool played;              // the challenge had been played on this device before
        bool submitted;
        // Read only when `submitted` is true.
        bool forced;
    };
    // With a board from the start the grace is inclusive: 86400 seconds later still submits, 86401
    // does not. Without one there is no grace: an unchanged expiry submits to the current board,
    // but a shift of 3600 seconds already counts as another challenge.
    const Case cases[] = {
        {"the first attempt is forced", true, 0, false, true, true},
        {"a later attempt is not", true, 0, true, true, false},
        {"within a day the game keeps its board", true, 86400, false, true, true},
        {"more than a day on it is dropped", true, 86401, false, false, false},
        {"without a board it takes the current one when the challenge is its own", false, 0, false, true, true},
        {"without a board and another challenge current nothing goes", false, 3600, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Assigning a fresh recorder in place clears the submissions, board and expiry of the last
        // case while the address installed in SetUp stays valid.
        daily = RecordingDaily{};
        daily.played = c.played;
        if (!c.boardAtStart) {
            daily.board.reset();
        }
        Start(GameMode::CLASSIC, true);
        // The expiry is noted even when the challenge had no board at the start, which is what
        // lets the game recognise its own challenge later.
        EXPECT_EQ(game->DailyChallengeExpiry(), daily.expiry);
        EXPECT_EQ(game->IsFirstDailyChallengeAttempt(), !c.played);
        game->IncreaseScore();
        // Every case ends with a board available, so a missing submission comes from the expiry
        // and not from the lack of a board.
        daily.board = DailyScoreBoard{"board-6", "daily_2026-12-27"};
        // Moved only after the game has noted the old expiry; the difference between the two
        // decides the case.
        daily.expiry += c.expiryLater;
        game->SetIsOver(true);
        // An assertion rather than an expectation, because the checks below index the first entry.
        ASSERT_EQ(daily.submitted.size(), c.submitted ? 1u : 0u);
        if (c.submitted) {
            EXPECT_EQ(daily.submitted[0].board, "daily_2026-12-27");
            EXPECT_EQ(daily.submitted[0].score, 1);
            EXPECT_EQ(daily.submitted[0].force, c.forced);
        }
    }
}

TEST_F(GameScoresTest, WithoutOnlineFeaturesNothingIsUploadedAndADailyGameKnowsNoChallenge) {
    // Takes out what SetUp installed. The recorders still exist, so the empty lists at the end
    // show that nothing reached them.
    GameScores::InstallBoards(nullptr);
    GameScores::InstallDailyChallenge(nullptr);
    Start(GameMode::CLASSIC, true);
    // -1 stands for no expiry when no daily challenge is installed, even though the game was
    // started as a daily one.
    EXPECT_EQ(game->DailyChallengeExpiry(), -1);
    EXPECT_FALSE(game->DailyChallengeLeaderboard().has_value());
    game->SetIsOver(true);
    EXPECT_TRUE(boards.uploads.empty());
    EXPECT_TRUE(daily.submitted.empty());
}

TEST_F(GameScoresTest, TheSigilCheckFindsTheTaggedLinksOnTheirLinesInEitherOrder) {
    std::unique_ptr<CityDefinition> canberra = CityDefinition::Load("canberra", false);
    ASSERT_TRUE(canberra);
    // Built by hand because Start makes its games on london.
    random = std::make_unique<Randomator>(7);
    game = std::make_unique<Game>(GameMode::CLASSIC, std::make_unique<City>(*canberra, random.get(), 0, false),
                                  random.get(), false, *hub);
    City& city = game->GetCity();
    std::vector<int> ids;
    // No line exists yet, so the pair is not found and nothing is added to `ids`.
    EXPECT_EQ(game->GetLineId("outer.8", "outer.7", ids), -1);
    EXPECT_FALSE(game->IsSigilComplete());
    Station* s8 = city.GetStationByTag("outer.8");
    Station* s7 = city.GetStationByTag("outer.7");
    Station* s4 = city.GetStationByTag("outer.4");
    Station* c1 = city.GetStationByTag("c.1");
    Station* c2 = city.GetStationByTag("c.2");
    ASSERT_TRUE(s8 && s7 && s4 && c1 && c2);
    // Drawn first, so this line has index 0 in the city's list and the outer one has index 1; the
    // results of GetLineId below rely on that order.
    NetTest::LineThrough(city, {c1, c2}, 0);
    Line* outer = NetTest::LineThrough(city, {s8, s7, s4}, 1);
    // Tags match either way round; the id is that of the line's link, the index the line's in the city's list.
    EXPECT_EQ(game->GetLineId("outer.7", "outer.8", ids), 1);
    EXPECT_EQ(game->GetLineId("outer.7", "outer.4", ids), 1);
    ASSERT_EQ(ids.size(), 2u);
    // Item 0 is the link from outer.8 to outer.7 and item 1 the one from outer.7 to outer.4, in
    // the order the two queries above asked for them.
    EXPECT_EQ(ids[0], outer->GetItem(0)->Id());
    EXPECT_EQ(ids[1], outer->GetItem(1)->Id());
    EXPECT_EQ(game->GetLineId("c.2", "c.1", ids), 0);
    // Both stations are on the outer line but outer.7 lies between them, and only a direct link
    // counts.
    EXPECT_EQ(game->GetLineId("outer.8", "outer.4", ids), -1);
    // Each hit appends one id and a miss appends none: two from the outer line, one from the c
    // line, and nothing for the last query.
    EXPECT_EQ(ids.size(), 3u);
    // Most of the figure is missing: no sigil, and no screen change.
    EXPECT_FALSE(game->IsSigilComplete());
    RunGame(0.2f);
    EXPECT_FALSE(game->HasShownSigil());
    EXPECT_EQ(game->Screen(), GameScreen::None);
}
