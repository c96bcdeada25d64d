// The Google Play platform: how a download's rows are ranked (top rows 1 to n, the player's own row among the
// surrounding ones or after them, leaked daily rows left out), the automatic sign-in the player can decline, and
// a city board's load through the store.

#include "platform/stores/GooglePlayPlatform.h"
#include "StoreFakes.h"
#include "TestSupport.h"

#include "engine/Preferences.h"

#include <gtest/gtest.h>

namespace {

using Type = GooglePlayPlatform::RequestType;

// Without a player argument the name also stands in as the player's id, so rows with different
// names count as different players. The player's own rows pass "p" instead, which lets a
// downloaded "me" row match the separate one.
PlatformLeaderboardStoreRow Row(const char* name, int score, int rank, const char* player = nullptr,
                                LeaderboardEntryType type = LeaderboardEntryType::GLOBAL) {
    return {PlatformLeaderboardRow{name, type, score, rank},
            player ? std::optional<std::string>(player) : std::optional<std::string>(name), std::nullopt};
}

// Cuts rows down to name and rank, so an expected list checks which rows came back, in which order
// and under which rank, but not their scores or types.
std::vector<std::pair<std::string, int>> NamesAndRanks(const std::vector<PlatformLeaderboardStoreRow>& rows) {
    std::vector<std::pair<std::string, int>> out;
    for (const PlatformLeaderboardStoreRow& r : rows) {
        out.emplace_back(r.row.name, r.row.rank);
    }
    return out;
}

TEST(GooglePlayRanks, TopAndSurroundingRowsAreRankedAndThePlayersRowPlaced) {
    // Scores fall by tens from 90 to 40 while the ranks run from 40 to 45. The ranks start well
    // above 1 to show that a surrounding view keeps the store's first rank.
    const std::vector<PlatformLeaderboardStoreRow> six = {Row("a", 90, 40), Row("b", 80, 41), Row("c", 70, 42),
                                                          Row("d", 60, 43), Row("e", 50, 44), Row("f", 40, 45)};
    // 75 falls between b's 80 and c's 70, while the 30 below is under every row. Both start at
    // rank -1, so any other rank in a result was given by the arranging.
    const PlatformLeaderboardStoreRow me75 = Row("me", 75, -1, "p", LeaderboardEntryType::LOCAL);
    const PlatformLeaderboardStoreRow me30 = Row("me", 30, -1, "p", LeaderboardEntryType::LOCAL);
    // The last ranked row is y at 9, since z's -1 is no rank, so rows that follow go on from 10.
    // The board already has the player's own row, so me75 must not be added again.
    const std::vector<PlatformLeaderboardStoreRow> rankedBoard = {Row("x", 100, 1), Row("me", 95, 7, "p",
                                                                                        LeaderboardEntryType::LOCAL),
                                                                  Row("y", 85, 9), Row("z", 0, -1)};
    struct Case {
        const char* name;
        Type type;
        // What the board already holds before this download is arranged, as opposed to the freshly
        // downloaded rows in the next field.
        std::vector<PlatformLeaderboardStoreRow> board;
        std::vector<PlatformLeaderboardStoreRow> rows;
        std::optional<PlatformLeaderboardStoreRow> player;
        std::vector<std::pair<std::string, int>> expected;
    };
    // In the surrounding cases a placed player takes the rank of the row pushed down and the rest
    // move on by one: me75 takes 42 from c, and f ends at 46. me30 beats nobody, so it goes in
    // after three of the six rows and takes 43 from d. On the ranked board, y is already there and
    // hi's 90 is above y's 85; neither comes back, and q and r become 10 and 11.
    const Case cases[] = {
        {"top rows 1 to n whatever the store said, the player after them",
         Type::DownloadTopScores, {}, {Row("a", 90, 17), Row("b", 80, 3)}, me75,
         {{"a", 1}, {"b", 2}, {"me", -1}}},
        {"top rows that hold the player's own add no second one",
         Type::DownloadTopScores, {}, {Row("a", 90, 5), Row("me", 75, 9, "p", LeaderboardEntryType::LOCAL)}, me75,
         {{"a", 1}, {"me", 2}}},
        {"friends keep their ranks, the player after them",
         Type::DownloadFriendScores, {}, {Row("a", 90, 17)}, me75, {{"a", 17}, {"me", -1}}},
        {"surrounding: the player before the first lower score",
         Type::DownloadSurroundingScores, {}, six, me75,
         {{"a", 40}, {"b", 41}, {"me", 42}, {"c", 43}, {"d", 44}, {"e", 45}, {"f", 46}}},
        {"surrounding: a player below them all goes to the middle, not the end",
         Type::DownloadSurroundingScores, {}, six, me30,
         {{"a", 40}, {"b", 41}, {"c", 42}, {"me", 43}, {"d", 44}, {"e", 45}, {"f", 46}}},
        {"surrounding on a board with a ranked local row: ranked on from the last ranked row",
         Type::DownloadSurroundingScores, rankedBoard,
         {Row("y", 85, 50), Row("hi", 90, 51), Row("q", 84, 52), Row("r", 80, 53)}, me75,
         {{"q", 10}, {"r", 11}}},
        {"surrounding with no rows adds nothing", Type::DownloadSurroundingScores, {}, {}, me75, {}},
    };
    // One board serves all the cases: it has no daily challenge id, and its rows are passed in
    // separately, so nothing carries over from one case to the next.
    StoreBoard cityBoard("london");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NamesAndRanks(GooglePlayPlatform::ArrangeDownloadedRows(c.type, cityBoard, c.board, c.rows, c.player)),
                  c.expected);
    }
}

TEST(GooglePlayRanks, ADailyBoardLeavesOutRowsPostedForAnotherDay) {
    StoreBoard daily("monday_0", "daily_2026-12-28", 20261228);
    // Today's row has the lowest score and is passed in last, so it can come out at rank 1 only if
    // the other two are removed before the ranks are given.
    PlatformLeaderboardStoreRow today = Row("a", 90, 1);
    today.dailyChallengeId = "daily_2026-12-28";
    PlatformLeaderboardStoreRow yesterday = Row("b", 95, 1);
    yesterday.dailyChallengeId = "daily_2026-12-27";
    // A row with no challenge id at all is left out of a daily board too, just like one from
    // another day.
    const PlatformLeaderboardStoreRow none = Row("c", 99, 1);
    EXPECT_EQ(NamesAndRanks(GooglePlayPlatform::ArrangeDownloadedRows(Type::DownloadTopScores, daily, {},
                                                                      {none, yesterday, today}, std::nullopt)),
              (std::vector<std::pair<std::string, int>>{{"a", 1}}));
}

class GooglePlayPlatformTest : public ::testing::Test {
protected:
    // Builds a platform on the fixture's own store, preferences and recorded services. It keeps
    // pointers into the fixture, so it must not outlive the test body.
    std::unique_ptr<GooglePlayPlatform> Make() {
        GooglePlayPlatform::Options options;
        options.store = &store;
        // Read at each call rather than copied, so a test can change playedTutorial after the
        // platform is built.
        options.profile.hasPlayedTutorial = [this] { return playedTutorial; };
        // Does nothing, so playedTutorial changes only where a test sets it.
        options.profile.setHasPlayedTutorial = [] {};
        options.profile.syncsToCloud = [] { return true; };
        return std::make_unique<GooglePlayPlatform>(AndroidPlatform::Services{}, options, services.Make(&prefs));
    }
    // Each step updates first and then moves the clock half a second, so the default 40 steps
    // cover 20 seconds and 4 steps cover 2. The frame count stays where it is.
    void Run(Platform& platform, int steps = 40) {
        for (int i = 0; i < steps; ++i) {
            platform.Update();
            services.now += 0.5;
        }
    }

    GlobalStateGuard guard;
    DesktopGooglePlayGames store;
    Preferences prefs{nullptr};
    RecordedStoreServices services;
    bool playedTutorial = false;
};

TEST_F(GooglePlayPlatformTest, StartsSignedInThroughTheStoreAndRemembersIt) {
    auto platform = Make();
    EXPECT_TRUE(platform->Start());
    EXPECT_EQ(platform->Id(), "googleplay");
    // Start only begins the sign-in; its result arrives through the updates that follow.
    EXPECT_EQ(platform->LeaderboardState(), PlatformLeaderboardState::NotAvailable);
    Run(*platform, 4);
    EXPECT_EQ(platform->LeaderboardState(), PlatformLeaderboardState::Available);
    EXPECT_EQ(prefs.GetInt(GooglePlayPlatform::AUTO_PLAY_CONNECT), 1);
    EXPECT_EQ(services.syncs, std::vector<std::string>{"achievements"});
}

TEST_F(GooglePlayPlatformTest, ADisconnectIsRememberedAndSkipsTheAutomaticConnectButNotAManualOne) {
    auto platform = Make();
    platform->Start();
    Run(*platform, 4);
    platform->OnDisconnectionRequest();
    Run(*platform, 2);
    EXPECT_EQ(platform->LeaderboardState(), PlatformLeaderboardState::NotLoggedIn);
    EXPECT_EQ(prefs.GetInt(GooglePlayPlatform::AUTO_PLAY_CONNECT), -1);
    // Drops the calls of the first sign-in, so the checks below see only what the two connection
    // attempts ask of the store.
    store.calls.clear();
    // The automatic connect: with -1 remembered it must not reach the store at all.
    platform->Connect(true);
    EXPECT_TRUE(store.calls.empty());
    platform->OnConnectionRequest();
    // Checked before any update, so the manual request has to reach the store at once.
    EXPECT_EQ(store.calls, std::vector<std::string>{"sign in"});
    Run(*platform, 3);
    EXPECT_EQ(platform->LeaderboardState(), PlatformLeaderboardState::Available);
}

TEST_F(GooglePlayPlatformTest, AFailedManualSignInDeclinesTheAutomaticOne) {
    // Both sign-ins below fail in the same way; what differs is who asked, and only the player's
    // own request may write the preference.
    store.signInSucceeds = false;
    auto platform = Make();
    platform->Start();
    Run(*platform, 4);
    EXPECT_FALSE(prefs.HasKey(GooglePlayPlatform::AUTO_PLAY_CONNECT)); // an automatic failure is not a choice
    platform->OnConnectionRequest();
    Run(*platform, 4);
    EXPECT_EQ(prefs.GetInt(GooglePlayPlatform::AUTO_PLAY_CONNECT), -1);
    EXPECT_EQ(platform->LeaderboardState(), PlatformLeaderboardState::NotLoggedIn);
}

TEST_F(GooglePlayPlatformTest, ACityBoardLoadsTopSurroundingAndFriendsAsOneLoad) {
    const std::string id = GPGSValues::Find("LONDON");
    // The id is the key the store's board is seeded under, so the test stops here if the name has
    // none.
    ASSERT_FALSE(id.empty());
    // "g-desktop" is the signed-in player, whose row must come back as LOCAL. The stored ranks are
    // all 0, so the 1 and 3 expected below come from the order of the rows.
    store.boards[id] = {{"u1", "Ann", 900, 0, ""}, {"u2", "Bo", 800, 0, ""}, {"g-desktop", "Me", 700, 0, ""}};
    auto platform = Make();
    platform->Start();
    Run(*platform, 4);
    StoreBoard board("london");
    EXPECT_TRUE(platform->DownloadScores(board, false));
    Run(*platform);
    EXPECT_EQ(store.calls.size(), 5u); // sign-in, achievements, then the three views
    EXPECT_EQ(store.calls[2], "top " + id);
    EXPECT_EQ(store.calls[3], "surrounding " + id);
    EXPECT_EQ(store.calls[4], "top friends " + id);
    // Three views were fetched, yet the board hears of a single successful load.
    EXPECT_EQ(board.loads, std::vector<bool>{true});
    EXPECT_EQ(board.count, 3);
    EXPECT_EQ(board.rows[0].row, (PlatformLeaderboardRow{"Ann", LeaderboardEntryType::GLOBAL, 900, 1}));
    EXPECT_EQ(board.rows[2].row, (PlatformLeaderboardRow{"Me", LeaderboardEntryType::LOCAL, 700, 3}));
    EXPECT_EQ(services.syncs.back(), "player score london trusted");
    // A board the store has no id for is not left loading.
    StoreBoard unknown("atlantis");
    // The load ends with a failure reported to the board, so whoever waits for it is not kept
    // waiting.
    platform->DownloadScores(unknown, false);
    Run(*platform, 4);
    EXPECT_EQ(unknown.loads, std::vector<bool>{false});
}

TEST_F(GooglePlayPlatformTest, AGameStartsAtOnceForAPlayerWhoPlayedTheTutorial) {
    auto platform = Make();
    playedTutorial = true;
    // Asked before Start, so a player who has done the tutorial does not depend on the sign-in.
    EXPECT_TRUE(platform->CanGameStart());
    playedTutorial = false;
    // With the tutorial not yet played, the game has to wait until the sign-in has ended.
    platform->Start();
    EXPECT_TRUE(platform->IsAuthenticating());
    EXPECT_FALSE(platform->CanGameStart());
    Run(*platform, 4);
    EXPECT_TRUE(platform->CanGameStart());
}

TEST_F(GooglePlayPlatformTest, WithoutAStoreConnectionNothingStarts) {
    // Default options name no store, so Start and downloads answer false and no sign-in is left
    // pending.
    GooglePlayPlatform platform(AndroidPlatform::Services{}, GooglePlayPlatform::Options{}, services.Make(&prefs));
    EXPECT_FALSE(platform.Start());
    EXPECT_EQ(platform.LeaderboardState(), PlatformLeaderboardState::NotAvailable);
    StoreBoard board("london");
    EXPECT_FALSE(platform.DownloadScores(board, false));
    EXPECT_FALSE(platform.IsAuthenticating());
}

} // namespace
