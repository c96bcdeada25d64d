// The leaderboard model: the display order of rows and the player's own row, the views (player-centred, global,
// friends), the daily challenge id, the download states against a scripted platform, and a board that lets go
// of the platform's signal when it goes.

#include "online/leaderboards/Leaderboard.h"

#include "LeaderboardFakes.h"
#include "TestSupport.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"
#include "online/leaderboards/Histogram.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"

#include <functional>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// "name rank" of every row, in board order.
std::vector<std::string> Order(const std::vector<LeaderboardEntry>& rows) {
    std::vector<std::string> out;
    for (const LeaderboardEntry& row : rows) {
        out.push_back(row.Name + " " + std::to_string(row.Rank));
    }
    return out;
}

// Ranks alone are enough where a test checks which stretch of the board a view cut out, whatever
// the rows are called.
std::vector<std::int64_t> Ranks(const std::vector<LeaderboardEntry>& rows) {
    std::vector<std::int64_t> out;
    for (const LeaderboardEntry& row : rows) {
        out.push_back(row.Rank);
    }
    return out;
}

// Both ends are included, so Range(1, 6) gives six ranks; a first above last gives an empty list.
std::vector<std::int64_t> Range(std::int64_t first, std::int64_t last) {
    std::vector<std::int64_t> out;
    for (std::int64_t r = first; r <= last; ++r) {
        out.push_back(r);
    }
    return out;
}

// The player's own row's name, as the current locale writes it.
std::string YouText() {
    const LocaleDatabase& locales = LocaleDatabase::Instance();
    // The current locale comes first and the fallback locale second. The expected name is looked
    // up here instead of written out, so the tests hold whatever language an earlier test or the
    // machine has left current.
    const auto& locale = locales.CurrentLocale() ? locales.CurrentLocale() : locales.FallbackLocale();
    return locale ? locale->GetString(StringKey(StringId::YOU)).Text() : "YOU";
}

// The built-in city, the database loaded first when no test has loaded it yet (a cache, as the guard counts it).
const CityDefinition* London() {
    // Themes load before the cities, and the database that lacks the city is released so that Load
    // fills a new one. The result is looked up again afterwards and is null if loading did not
    // bring the city in, which is why callers assert on it before they dereference it.
    if (!CityDatabase::Instance().Item("london")) {
        ThemeDatabase::Instance().Load();
        CityDatabase::ReleaseInstance();
        CityDatabase::Instance().Load();
    }
    return CityDatabase::Instance().Item("london");
}

// Members are built in this order and destroyed in reverse. The platform must be declared before
// the install that refers to it, so that it is uninstalled while it still exists, and the guard,
// declared first, outlives both.
class LeaderboardTest : public ::testing::Test {
protected:
    GlobalStateGuard globals;
    ScriptedLeaderboardPlatform platform;
    Platform::ScopedInstall installed{platform};
};

} // namespace

// Each case feeds its rows one by one through AddEntry and compares the final order, so arrival
// order is part of the input. At most one LOCAL row survives on a board, and whether a new one
// replaces it depends on which of the two is ranked.
TEST_F(LeaderboardTest, RowsStandInScoreOrderRankedBeforeUnrankedAndThePlayersRowIsReplacedByRankedness) {
    using T = LeaderboardEntryType;
    struct Case {
        const char* what;
        std::vector<LeaderboardEntry> added;
        std::vector<std::string> order;
    };
    // An unranked row comes last only among equal scores: "u" with 100 and rank -1 stands behind
    // "a" and "b", yet ahead of "low" with 40 and rank 5. A replacing row is sorted afresh: "me
    // again" with 60 lands above "x" with 50. For a repeated player id the first arrival wins even
    // when the second has the higher score, 90 against 70.
    const std::vector<Case> cases = {
        {"score descending, ties by rank, unranked last",
         {Row("b", 100, 2), Row("u", 100, -1), Row("a", 100, 1), Row("low", 40, 5), Row("high", 300, 1)},
         {"high 1", "a 1", "b 2", "u -1", "low 5"}},
        {"equal score and rank keep arrival order", {Row("first", 50, 3), Row("second", 50, 3)},
         {"first 3", "second 3"}},
        {"a ranked local row replaces a ranked one",
         {Row("me", 10, 9, T::LOCAL), Row("x", 50, 1), Row("me again", 60, 1, T::LOCAL)}, {"me again 1", "x 1"}},
        {"an unranked local row is dropped beside a ranked one",
         {Row("me", 10, 9, T::LOCAL), Row("me cached", 999, -1, T::LOCAL)}, {"me 9"}},
        {"a ranked local row replaces an unranked one",
         {Row("me cached", 999, -1, T::LOCAL), Row("me", 10, 9, T::LOCAL)}, {"me 9"}},
        {"two unranked local rows: the newer stands",
         {Row("old", 5, -1, T::LOCAL), Row("new", 7, -1, T::LOCAL)}, {"new -1"}},
        {"the same player id twice: the second is ignored",
         {Row("p", 70, 1, T::GLOBAL, std::string("id1")), Row("p twice", 90, 1, T::GLOBAL, std::string("id1"))},
         {"p 1"}},
        {"rows without an id are never duplicates", {Row("p", 70, 1), Row("p", 70, 1)}, {"p 1", "p 1"}},
    };
    for (const Case& c : cases) {
        // A new board for each case, since a LOCAL row or a player id left from the case before
        // would change what AddEntry does.
        Leaderboard board("board", "daily_2026-12-28");
        for (const LeaderboardEntry& entry : c.added) {
            board.AddEntry(entry);
        }
        EXPECT_EQ(Order(board.Entries()), c.order) << c.what;
    }
}

// Rank 0 is neither a real rank nor the -1 of an unranked row. The assertion only reports it here:
// execution goes on and the row is kept.
TEST_F(LeaderboardTest, ARankZeroRowTripsTheAssertionAndIsStillInsertedWithItsLogLines) {
    // The capture has to start before the first AddEntry, because the messages are written while
    // the rows are added.
    LogCapture log;
    Leaderboard board("board", "daily_2026-12-28");
    board.AddEntry(Row("zero", 5, 0));
    board.AddEntry(Row("me", 10, 9, LeaderboardEntryType::LOCAL));
    board.AddEntry(Row("me cached", 999, -1, LeaderboardEntryType::LOCAL));
    // Three rows go in and two stay: "zero" and the ranked "me". The cached row is dropped despite
    // its score of 999, because a ranked local row is kept over an unranked one.
    EXPECT_EQ(board.EntryCount(), 2);
    EXPECT_TRUE(log->Contains("Leaderboard: Entry [LeaderboardEntry: Name=zero, Type=GLOBAL, Score=5, Rank=0, Date=, "
                              "DailyChallengeId=] has rank 0."));
    // The state in the text is still NotReady: adding rows directly does not count as a load.
    EXPECT_TRUE(log->Contains("Leaderboard: Adding entry [LeaderboardEntry: Name=me, Type=LOCAL, Score=10, Rank=9, "
                              "Date=, DailyChallengeId=] to leaderboard [Leaderboard: Id=board, "
                              "DailyChallengeId=daily_2026-12-28, State = NotReady]."));
    EXPECT_TRUE(log->Contains("Leaderboard: Ignoring new unranked local entry, because the ranked local entry "
                              "[LeaderboardEntry: Name=me, Type=LOCAL, Score=10, Rank=9, Date=, DailyChallengeId=] "
                              "already exists."));
}

// In these cases the player's row takes the old rank of the row it lands in front of, and ranked
// rows from there down to its former place move by one. With 100, 80 and 40 on the board, a score
// of 50 takes rank 3 from "c", which becomes 4. Raising it to 90 takes rank 2 from "b", which
// becomes 3, while "c" stays at 4.
TEST_F(LeaderboardTest, AddLocalScoreInsertsOrRaisesThePlayersRowAndShiftsTheRanksBelow) {
    struct Case {
        const char* what;
        std::vector<LeaderboardEntry> rows;
        std::vector<int> localScores;
        std::vector<std::string> order;
    };
    const std::string you = YouText();
    // With no row below, there is no rank to take over, so the player gets -1, as on the empty
    // board. Landing in front of an unranked row gives -1 too, and that row's -1 is not shifted.
    const std::vector<Case> cases = {
        {"between two rows", {Row("a", 100, 1), Row("b", 80, 2), Row("c", 40, 3)}, {50},
         {"a 1", "b 2", you + " 3", "c 4"}},
        {"a lower score again changes nothing", {Row("a", 100, 1), Row("b", 80, 2), Row("c", 40, 3)}, {50, 30},
         {"a 1", "b 2", you + " 3", "c 4"}},
        {"a higher score moves the row up", {Row("a", 100, 1), Row("b", 80, 2), Row("c", 40, 3)}, {50, 90},
         {"a 1", you + " 2", "b 3", "c 4"}},
        {"below every row: unranked at the end", {Row("a", 100, 1)}, {10}, {"a 1", you + " -1"}},
        {"unranked rows keep their rank", {Row("a", 100, 1), Row("u", 20, -1)}, {50}, {"a 1", you + " -1", "u -1"}},
        {"an empty board", {}, {7}, {you + " -1"}},
    };
    for (const Case& c : cases) {
        Leaderboard board("board", "daily_2026-12-28");
        for (const LeaderboardEntry& row : c.rows) {
            board.AddEntry(row);
        }
        for (int score : c.localScores) {
            board.AddLocalScore(score);
        }
        EXPECT_EQ(Order(board.Entries()), c.order) << c.what;
        // ASSERT rather than EXPECT, because the next line dereferences the pointer.
        ASSERT_NE(board.GetLocalEntry(), nullptr) << c.what;
        EXPECT_FALSE(board.GetLocalEntry()->Id.has_value()) << c.what;
    }
}

// The window holds eleven rows at most: the player, five above and five below, with places that
// one side cannot fill given to the other. The player at 3 of 30 has two rows above, so eight
// follow and the window is 1 to 11. At 28 only two follow, so it starts at 20. A board of six rows
// is shown whole.
TEST_F(LeaderboardTest, ThePlayerCentredWindowPrefersFiveRowsAboveAndMovesUpWhenFewerFollow) {
    struct Case {
        int playerRank;
        int total;
        std::vector<std::int64_t> ranks;
    };
    const std::vector<Case> cases = {
        {3, 30, Range(1, 11)},   {20, 30, Range(15, 25)}, {28, 30, Range(20, 30)}, {1, 30, Range(1, 11)},
        {30, 30, Range(20, 30)}, {4, 6, Range(1, 6)},     {6, 11, Range(1, 11)},
    };
    for (const Case& c : cases) {
        Leaderboard board("board", "daily_2026-12-28");
        for (int r = 1; r <= c.total; ++r) {
            // The score falls by one with each rank, so sorting by score leaves the rows in rank
            // order.
            board.AddEntry(Row(r == c.playerRank ? "me" : "p" + std::to_string(r), 1000 - r, r,
                               r == c.playerRank ? LeaderboardEntryType::LOCAL : LeaderboardEntryType::GLOBAL));
        }
        const std::vector<LeaderboardEntry> window = board.GetFilteredEntries(LeaderboardFilter::PlayerCentred);
        EXPECT_EQ(Ranks(window), c.ranks) << "player at " << c.playerRank << " of " << c.total;
    }
    // A gap in the ranks ends the run on that side.
    Leaderboard gapped("board", "daily_2026-12-28");
    // Rank 3 and 4 are missing. Going up from the player at 6 the run stops at 5, so 1 and 2 stay
    // out although the window has room for them.
    for (std::int64_t r : {1, 2, 5, 6, 7}) {
        gapped.AddEntry(Row(r == 6 ? "me" : "p", 100 - static_cast<int>(r), r,
                            r == 6 ? LeaderboardEntryType::LOCAL : LeaderboardEntryType::GLOBAL));
    }
    EXPECT_EQ(Ranks(gapped.GetFilteredEntries(LeaderboardFilter::PlayerCentred)), (std::vector<std::int64_t>{5, 6, 7}));
    // Without a local row there is nothing to centre on, and the view is empty instead of falling
    // back to the top of the board.
    Leaderboard noPlayer("board", "daily_2026-12-28");
    noPlayer.AddEntry(Row("p", 10, 1));
    EXPECT_TRUE(noPlayer.GetFilteredEntries(LeaderboardFilter::PlayerCentred).empty());
}

TEST_F(LeaderboardTest, TheGlobalFriendsAndOtherViews) {
    Leaderboard board("board", "daily_2026-12-28");
    board.AddEntry(Row("a", 90, 1));
    board.AddEntry(Row("b", 80, 2, LeaderboardEntryType::FRIEND));
    board.AddEntry(Row("c", 70, 4));
    board.AddEntry(Row("me", 60, 5, LeaderboardEntryType::LOCAL));
    // The global view is the run of consecutive ranks from the top. Rank 3 is missing, so "c" at 4
    // and the player at 5 are left out.
    EXPECT_EQ(Order(board.GetFilteredEntries(LeaderboardFilter::Global)), (std::vector<std::string>{"a 1", "b 2"}));
    // The friends view takes FRIEND rows and the player's own, and gaps in the ranks do not end
    // it.
    EXPECT_EQ(Order(board.GetFilteredEntries(LeaderboardFilter::Friends)), (std::vector<std::string>{"b 2", "me 5"}));
    // Only one view can be asked for at a time: two flags joined give no rows, not the union of
    // both views.
    for (LeaderboardFilter other : {LeaderboardFilter::Histogram, LeaderboardFilter::None,
                                    LeaderboardFilter::Global | LeaderboardFilter::Friends}) {
        EXPECT_TRUE(board.GetFilteredEntries(other).empty()) << EnumName(other);
    }
    // Twenty friends in unbroken rank order qualify for both views, so only the limit of eleven
    // rows can shorten them.
    Leaderboard many("board", "daily_2026-12-28");
    for (int r = 1; r <= 20; ++r) {
        many.AddEntry(Row("f", 100 - r, r, LeaderboardEntryType::FRIEND));
    }
    EXPECT_EQ(many.GetFilteredEntries(LeaderboardFilter::Global).size(), 11u);
    EXPECT_EQ(many.GetFilteredEntries(LeaderboardFilter::Friends).size(), 11u);
}

// The number is year * 10000 + month * 100 + day, read after the first six characters: 2024-05-01
// gives 20240501. Month 13 and day 45 pass unchecked and give 20241345. Anything but three numeric
// parts gives 0, so 0 doubles as the sign of an unreadable id.
TEST_F(LeaderboardTest, TheDailyIdIsReadAsItsDateNumberWithoutValidationAndAnUnreadableOneIsLogged) {
    struct Case {
        const char* id;
        int number;
        const char* name;
    };
    // The first six characters are skipped whatever they are, so the "xxxxxx" id still gives a
    // number. The display name is made separately by replacing "daily_", twice where it occurs
    // twice. A year of 999999999 fits an int, but the combined number would not, and the result is
    // 0.
    const std::vector<Case> cases = {
        {"daily_2024-05-01", 20240501, "Daily Challenge 2024-05-01"},
        {"daily_2024-13-45", 20241345, "Daily Challenge 2024-13-45"},
        {"xxxxxx2026-12-28", 20261228, "xxxxxx2026-12-28"},
        {"daily_x", 0, "Daily Challenge x"},
        {"daily_2024-05", 0, "Daily Challenge 2024-05"},
        {"daily_2024-05-01-07", 0, "Daily Challenge 2024-05-01-07"},
        {"daily_2024-05-1a", 0, "Daily Challenge 2024-05-1a"},
        {"daily_", 0, "Daily Challenge "},
        {"daily_999999999-05-01", 0, "Daily Challenge 999999999-05-01"},
        {"daily_daily_2024-1-2", 0, "Daily Challenge Daily Challenge 2024-1-2"},
    };
    for (const Case& c : cases) {
        // One capture per case, so a message from an earlier id cannot satisfy the check. It is
        // opened before the board is built and so covers the constructor as well.
        LogCapture log;
        Leaderboard board("platform id", c.id);
        EXPECT_EQ(board.DailyChallengeIntegerId(), c.number) << c.id;
        EXPECT_EQ(board.Name(), c.name) << c.id;
        EXPECT_EQ(board.Id(), "platform id");
        EXPECT_TRUE(board.IsDailyChallenge());
        // Two booleans are compared, which checks both directions: an unreadable id must be logged
        // and a readable one must not be.
        EXPECT_EQ(log->Contains(std::string("Leaderboard: Unable to parse daily challenge id '") + c.id + "'."),
                  c.number == 0)
            << c.id;
    }
}

TEST_F(LeaderboardTest, ACityBoardTakesItsIdsFromTheCityAndItsHistogramFromItsName) {
    const CityDefinition* london = London();
    ASSERT_NE(london, nullptr);
    Leaderboard classic(*london, GameMode::CLASSIC);
    Leaderboard extreme(*london, GameMode::EXTREME);
    EXPECT_EQ(classic.Id(), london->GetLeaderboardId(GameMode::CLASSIC));
    EXPECT_EQ(extreme.Name(), london->GetLeaderboardName(GameMode::EXTREME));
    EXPECT_EQ(extreme.CityId(), std::optional<std::string>("london"));
    EXPECT_FALSE(extreme.IsDailyChallenge());
    EXPECT_EQ(extreme.Mode(), GameMode::EXTREME);
    EXPECT_EQ(extreme.DailyChallengeIntegerId(), 0);
    // A city board derives its histogram id from its display name, not from its platform id. The
    // daily board below uses the daily challenge id as it stands, and not "p".
    EXPECT_EQ(extreme.GetHistogram().LeaderboardId(), Histogram::FormatLeaderboardID(extreme.Name()));
    Leaderboard daily("p", "daily_2024-05-01");
    EXPECT_EQ(daily.GetHistogram().LeaderboardId(), "daily_2024-05-01");
}

// The flags set on the platform add up from step to step, so each expectation depends on the ones
// before it. The boards are built once and asked again, which shows that the answer is worked out
// from the platform at the time of the call.
TEST_F(LeaderboardTest, TheSupportedViewsFollowThePlatform) {
    const CityDefinition* london = London();
    ASSERT_NE(london, nullptr);
    Leaderboard city(*london, GameMode::CLASSIC);
    Leaderboard daily("p", "daily_2024-05-01");
    using F = LeaderboardFilter;
    platform.LikeAndroid();
    EXPECT_EQ(city.SupportedFilters(), F::Histogram);
    EXPECT_EQ(daily.SupportedFilters(), F::Histogram | F::PlayerCentred | F::Global);
    platform.social = true;
    platform.persistent = true;
    // The city board gains PlayerCentred and Friends but still no Global view, which among these
    // expectations appears for the daily board alone.
    EXPECT_EQ(city.SupportedFilters(), F::Histogram | F::PlayerCentred | F::Friends);
    platform.daily = false;
    platform.histogram = false;
    // Without daily support a daily board loses both PlayerCentred and Global; Friends remains
    // because social is still on.
    EXPECT_EQ(daily.SupportedFilters(), F::Friends);
    platform.daily = true;
    platform.surrounding = false;
    // Daily support brings Global back, but PlayerCentred also needs the surrounding flag.
    EXPECT_EQ(daily.SupportedFilters(), F::Friends | F::Global);
}

// Each case brings a new board into a state through the public calls, then makes one
// DownloadScores call and checks the answer, the resulting state and how many requests reached the
// platform. NotReady, Error and OutOfDate are due for a download; Loading and Ready are not, and
// answer true without asking.
TEST_F(LeaderboardTest, DownloadsStartOnlyWhenDueAndWaitForThePlatform) {
    platform.SetLeaderboardState(PlatformLeaderboardState::Available);
    using S = LeaderboardState;
    struct Case {
        const char* what;
        std::function<void(Leaderboard&)> into;
        S before;
        bool platformAnswer;
        bool answer;
        S after;
        std::size_t asked;
    };
    auto fresh = [](Leaderboard&) {};
    auto loading = [](Leaderboard& b) { b.DownloadScores(false); };
    auto loaded = [](bool success) {
        // Captured by value: the returned function is run long after this call has ended, when a
        // reference to the parameter would dangle.
        return [success](Leaderboard& b) {
            b.DownloadScores(false);
            b.OnLoad(success);
        };
    };
    // An upload on a Ready board is what makes it OutOfDate, so the load has to succeed first.
    auto outOfDate = [](Leaderboard& b) {
        b.DownloadScores(false);
        b.OnLoad(true);
        b.UploadScore(10, 1, false);
    };
    const std::vector<Case> cases = {
        {"new", fresh, S::NotReady, true, true, S::Loading, 1},
        {"new, the platform refuses: still loading", fresh, S::NotReady, false, false, S::Loading, 1},
        {"failed: retried", loaded(false), S::Error, true, true, S::Loading, 1},
        {"out of date", outOfDate, S::OutOfDate, true, true, S::Loading, 1},
        {"loading: nothing", loading, S::Loading, true, true, S::Loading, 0},
        {"ready: nothing", loaded(true), S::Ready, true, true, S::Ready, 0},
    };
    for (const Case& c : cases) {
        Leaderboard board("p", "daily_2024-05-01");
        c.into(board);
        ASSERT_EQ(board.State(), c.before) << c.what;
        // The setup may already have sent a download of its own; only requests made by the call
        // under test are to be counted.
        platform.downloads.clear();
        // Set after the setup, which therefore still runs under the previous case's answer. That
        // does no harm, since a refused request leaves the board Loading just as an accepted one
        // does.
        platform.downloadAnswer = c.platformAnswer;
        EXPECT_EQ(board.DownloadScores(true), c.answer) << c.what;
        EXPECT_EQ(board.State(), c.after) << c.what;
        EXPECT_EQ(platform.downloads.size(), c.asked) << c.what;
    }
    platform.SetLeaderboardState(PlatformLeaderboardState::NotAvailable);
    Leaderboard waiting("p", "daily_2024-05-01");
    platform.downloads.clear();
    // With the platform away the call answers false and the board waits; nothing is sent, unlike a
    // refusal by an available platform.
    EXPECT_FALSE(waiting.DownloadScores(false));
    EXPECT_EQ(waiting.State(), S::Waiting);
    EXPECT_TRUE(platform.downloads.empty());
}

TEST_F(LeaderboardTest, AWaitingDownloadStartsByItselfWithItsPriorityWhenThePlatformComesBack) {
    platform.SetLeaderboardState(PlatformLeaderboardState::WaitingOnInitialization);
    Leaderboard board("p", "daily_2024-05-01");
    int changes = 0;
    // Connected before the first call, so the count of 1 below covers the step into Waiting and
    // the one into Loading together.
    board.SignalChange.Connect([&](Leaderboard&) { ++changes; });
    EXPECT_FALSE(board.DownloadScores(true));
    EXPECT_EQ(board.State(), LeaderboardState::Waiting);
    EXPECT_TRUE(board.IsWaitingRequestLowPriority());
    platform.SetLeaderboardState(PlatformLeaderboardState::Available);
    EXPECT_EQ(board.State(), LeaderboardState::Loading);
    // The low priority given while waiting is remembered and passed on when the request is finally
    // sent.
    EXPECT_EQ(platform.downloads, (std::vector<ScriptedLeaderboardPlatform::Download>{{"p", true}}));
    EXPECT_EQ(changes, 1);
    // Lost again while loading: waiting, and the change is signalled; a Ready board also waits.
    platform.SetLeaderboardState(PlatformLeaderboardState::NotAvailable);
    EXPECT_EQ(board.State(), LeaderboardState::Waiting);
    EXPECT_EQ(changes, 2);
    // A new board (NotReady) keeps its state, but hears the change too.
    Leaderboard other("q", "daily_2024-05-02");
    int otherChanges = 0;
    other.SignalChange.Connect([&](Leaderboard&) { ++otherChanges; });
    // Fired by hand with the platform still unavailable, so the signal itself is tested without a
    // change of state.
    platform.OnConnectionChange();
    EXPECT_EQ(other.State(), LeaderboardState::NotReady);
    EXPECT_EQ(otherChanges, 1);
    // Available again: a Ready board is left alone and not signalled.
    platform.SetLeaderboardState(PlatformLeaderboardState::Available);
    board.OnLoad(true);
    // Coming back and loading may have signalled, so the count starts again from zero for the
    // Ready check alone.
    changes = 0;
    platform.OnConnectionChange();
    EXPECT_EQ(board.State(), LeaderboardState::Ready);
    EXPECT_EQ(changes, 0);
}

TEST_F(LeaderboardTest, LoadsUploadsAndAPlatformThatAnswersAtOnce) {
    platform.SetLeaderboardState(PlatformLeaderboardState::Available);
    Leaderboard board("p", "daily_2024-05-01");
    int changes = 0;
    board.SignalChange.Connect([&](Leaderboard&) { ++changes; });
    board.SetCount(40);
    board.DownloadScores(false);
    board.OnLoad(false);
    EXPECT_EQ(board.State(), LeaderboardState::Error);
    // A failed load discards the count of 40 set above and puts -1 in its place.
    EXPECT_EQ(board.Count(), -1);
    EXPECT_TRUE(board.NeedsPopulating());
    // A success is accepted straight from Error, without another DownloadScores call in between.
    board.OnLoad(true);
    EXPECT_EQ(board.State(), LeaderboardState::Ready);
    // Counted since the connect: SetCount, the download call and both loads together give two
    // signals.
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(board.UploadScore(55, 3, false));
    EXPECT_EQ(board.State(), LeaderboardState::OutOfDate);
    EXPECT_EQ(platform.uploads, (std::vector<ScriptedLeaderboardPlatform::Upload>{{"p", 55}}));
    // A platform whose answer comes inside the call: the board keeps that answer, it is not left loading.
    platform.onDownload = [](PlatformLeaderboard& b) { b.OnLoad(false); };
    EXPECT_TRUE(board.DownloadScores(false));
    EXPECT_EQ(board.State(), LeaderboardState::Error);
}

TEST_F(LeaderboardTest, ABoardThatWentIsNotCalledByThePlatform) {
    // Held by pointer so that the board can end while the fixture's platform lives on.
    auto board = std::make_unique<Leaderboard>("p", "daily_2024-05-01");
    board->DownloadScores(false); // waits: the platform is not available
    board.reset();
    // The platform's signal must not reach the destroyed board (under ASan a call would be a use after free).
    platform.SetLeaderboardState(PlatformLeaderboardState::Available);
    platform.OnConnectionChange();
    // A board still connected would have left Waiting and sent its download, so an empty list
    // shows the disconnect even in a build without ASan.
    EXPECT_TRUE(platform.downloads.empty());
}

TEST_F(LeaderboardTest, LocalRowHelpersAndToString) {
    Leaderboard board("p", "daily_2024-05-01");
    board.AddEntry(Row("a", 9, 1, LeaderboardEntryType::GLOBAL, std::string("id-a")));
    board.AddEntry(Row("me", 5, 2, LeaderboardEntryType::LOCAL));
    EXPECT_TRUE(board.HasLocalScore());
    EXPECT_TRUE(board.HasScoreFromPlayerId(std::string("id-a")));
    // No id matches a row without one, which here is the player's own. Once that row is cleared
    // only "id-a" is left, and the same question answers false.
    EXPECT_TRUE(board.HasScoreFromPlayerId(std::nullopt));
    EXPECT_FALSE(board.HasScoreFromPlayerId(std::string("id-b")));
    board.ClearLocalScore();
    EXPECT_FALSE(board.HasLocalScore());
    EXPECT_FALSE(board.HasScoreFromPlayerId(std::nullopt));
    LeaderboardEntry dated = Row("d", 1, 3);
    // Single digits in each time part, so the text below shows that they are padded to two places.
    dated.Date = DateTime(2026, 12, 28, 9, 5, 7);
    dated.DailyChallengeId = "daily_2026-12-28";
    EXPECT_EQ(dated.ToString(), "[LeaderboardEntry: Name=d, Type=GLOBAL, Score=1, Rank=3, Date=2026-12-28 09:05:07, "
                                "DailyChallengeId=daily_2026-12-28]");
    board.Clear();
    EXPECT_EQ(board.EntryCount(), 0);
    EXPECT_EQ(board.ToString(), "[Leaderboard: Id=p, DailyChallengeId=daily_2024-05-01, State = NotReady]");
}
