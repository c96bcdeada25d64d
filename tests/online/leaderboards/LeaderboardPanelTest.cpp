// The leaderboard panel's rules, read from what it draws: the rows and the separator before the player's own
// row, the percentile texts, the filter buttons, the loading disc, the message line and the fall-back from a
// histogram that cannot be graphed; and the graph's columns, notches, marker and animation.

#include "online/leaderboards/LeaderboardPanel.h"

#include "../../ui/UiTestSupport.h"
#include "LeaderboardFakes.h"
#include "framework/FGeoSprite.h"
#include "framework/FInstancedGeoSprite.h"
#include "online/DailyChallenge.h"
#include "online/leaderboards/Histogram.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/common/TimeScale.h"
#include "ui/IconCircleRadioButton.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class LeaderboardPanelTest : public UiTextTest {
protected:
    // The base may skip the test, and then none of the settings below are made. The locale is
    // fixed because the tests compare English texts such as "You" and "6,000".
    void SetUp() override {
        UiTextTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        UseLocale("en_GB");
        // No daily challenge is loaded: a daily board's own row marks the player's score on the graph.
        DailyChallenge::Instance().Reset();
        platform.SetLeaderboardState(PlatformLeaderboardState::Available);
        // The clock reads the fixture's own field through this, so it must be replaced before the
        // fixture is destroyed. Both setters return the value they replace, which TearDown puts
        // back.
        previousClock = Histogram::SetClock([this] { return now; });
        previousAddress = Histogram::SetBaseAddress(std::string());
    }
    void TearDown() override {
        Histogram::SetClock(std::move(previousClock));
        Histogram::SetBaseAddress(std::move(previousAddress));
        DailyChallenge::Instance().Reset();
        UiTextTest::TearDown();
    }

    // A board of `count` consecutive ranks with the player's row at `playerRank` (0: none), loaded.
    std::unique_ptr<Leaderboard> Board(int count, int playerRank) {
        auto board = std::make_unique<Leaderboard>("board", "daily_2026-12-28");
        for (int r = 1; r <= count; ++r) {
            // Ranks start at 1, so a playerRank of 0 matches no row and the board has no LOCAL
            // entry.
            const bool me = r == playerRank;
            // Scores fall by 10 a rank, so a test can work out the player's score from the rank:
            // rank 3 has 1970 and rank 20 has 1800.
            board->AddEntry(Row(me ? "me" : "Player " + std::to_string(r), 2000 - 10 * r, r,
                                me ? LeaderboardEntryType::LOCAL : LeaderboardEntryType::GLOBAL));
        }
        board->DownloadScores(false);
        // The count equals the number of rows here. Tests that want a percentile from a larger
        // field raise it afterwards, before they build the panel.
        board->SetCount(count);
        board->OnLoad(true);
        return board;
    }
    // A histogram reply handed straight to the board's histogram.
    static void Serve(Histogram& histogram, const std::string& body) {
        // With no web API set this request fails at once. The reply handed over next takes the
        // place of that error, so the graph's data is there as soon as Serve returns.
        histogram.RequestData();
        histogram.OnRequestReceived(Histogram::Reply{Histogram::Outcome::Success, "https://api/x", "", body});
    }
    // The default service matches the id of the scripted platform, not its histogram id "arcade".
    // Passing another one is how a test gets a histogram from a foreign service.
    static std::string Buckets(const std::vector<int>& counts, int size, const std::string& platformId = "android") {
        std::string list;
        for (int c : counts) {
            list += (list.empty() ? "" : ",") + std::to_string(c);
        }
        return R"({"platform":")" + platformId + R"(","histogram":{"can_be_graphed":true,"bucket_size":)" +
               std::to_string(size) + R"(,"buckets":[)" + list + "]}}";
    }
    // Ranks are compared as the drawn text, because the row of a player without a score shows "-"
    // in place of a number.
    std::vector<std::string> RankColumn(const LeaderboardPanel& panel) {
        std::vector<std::string> ranks;
        for (const auto& row : panel.DrawnRows()) {
            ranks.push_back(row.rank);
        }
        return ranks;
    }
    // Advances the engine's frame count as well as the panel's time, since the loading disc logs
    // by frame number. Tweens are not updated here, so whatever moves does so through the panel's
    // own Update.
    void Frames(LeaderboardPanel& panel, int count, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < count; ++i) {
            Engine::Get().Time().BeginFrame(dt);
            TimeInterval time(dt, TimeScale::Single);
            time.SetUnsyncedDelta(dt);
            panel.Update(time);
        }
    }

    ScriptedLeaderboardPlatform platform;
    // Declared after platform, so it is built on a finished object and gone before that object is
    // destroyed.
    Platform::ScopedInstall installed{platform};
    // The histogram's clock stands still at this value unless a test changes it.
    std::int64_t now = 1'800'000'000;
    Histogram::Clock previousClock;
    std::optional<std::string> previousAddress;

};

// Both ends are included: Numbers(1, 11) gives eleven texts. A first above last gives an empty
// list.
std::vector<std::string> Numbers(int first, int last) {
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i) {
        out.push_back(std::to_string(i));
    }
    return out;
}

} // namespace

TEST_F(LeaderboardPanelTest, TheGlobalTableKeepsItsLastLineForThePlayerWithASeparatorWhereRanksAreSkipped) {
    struct Case {
        const char* what;
        int playerRank;
        std::vector<std::string> ranks;
        int separators;
        int highlighted; // index of the LOCAL row
    };
    std::vector<std::string> toTen = Numbers(1, 10);
    // Takes the list by value, so toTen stays at ten entries for the cases that follow.
    auto with = [&](std::vector<std::string> ranks, const std::string& last) {
        ranks.push_back(last);
        return ranks;
    };
    // Ten ranks and one last line make eleven rows in each case. Rank 25 skips 11 to 24 and needs
    // the separator; rank 11 follows on directly. A player inside the table leaves the last line
    // to rank 11.
    const std::vector<Case> cases = {
        {"player at 25: ranks 1 to 10, a separator, the player", 25, with(toTen, "25"), 1, 10},
        {"player at 11: no separator", 11, with(toTen, "11"), 0, 10},
        {"player at 7: eleven rows, the seventh highlighted", 7, Numbers(1, 11), 0, 6},
        {"no player: a separator and an empty row", 0, with(toTen, "-"), 1, 10},
    };
    for (const Case& c : cases) {
        platform.daily = true;
        std::unique_ptr<Leaderboard> board = Board(30, c.playerRank);
        LeaderboardPanel panel(nullptr, board.get());
        panel.SetFilter(LeaderboardFilter::Global);
        panel.RefreshLeaderboard();
        EXPECT_EQ(RankColumn(panel), c.ranks) << c.what;
        EXPECT_EQ(panel.SeparatorCount(), c.separators) << c.what;
        // Asserted rather than expected, because the highlighted index below can be 10 and would
        // run past a shorter list.
        ASSERT_EQ(panel.DrawnRows().size(), 11u) << c.what;
        const auto& local = panel.DrawnRows()[static_cast<std::size_t>(c.highlighted)];
        EXPECT_TRUE(local.isLocal) << c.what;
        // Only the beginning is compared, as a percentile may follow the name.
        EXPECT_EQ(local.name.rfind("You", 0), 0u) << c.what;
        if (c.playerRank == 0) {
            EXPECT_EQ(local.score, "- ") << c.what;
        }
        panel.Release();
    }
}

TEST_F(LeaderboardPanelTest, PercentilesReadBothWaysAndAFarPlayerCarriesTheirs) {
    struct Case {
        std::int64_t rank;
        int count;
        const char* text;
    };
    // Shares are rounded up to a step: rank 50 is 5 % and reads 5, rank 51 is 5.1 % and already
    // reads 10. From rank 501 the text counts from the bottom. A rank beyond the count, such as
    // 5000 of 1000, stays at the bottom step instead of failing.
    const std::vector<Case> cases = {
        {3, 1000, "(Top 1%)"},      {50, 1000, "(Top 5%)"},     {51, 1000, "(Top 10%)"},
        {120, 1000, "(Top 15%)"},   {500, 1000, "(Top 50%)"},   {501, 1000, "(Bottom 50%)"},
        {900, 1000, "(Bottom 15%)"}, {1000, 1000, "(Bottom 5%)"}, {5000, 1000, "(Bottom 5%)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LeaderboardPanel::GetPercentileString(c.rank, c.count), c.text) << c.rank << " of " << c.count;
    }
    UseLocale("ar");
    const std::string rtl = LeaderboardPanel::GetPercentileString(120, 1000);
    // In a right-to-left locale the returned text itself has its brackets exchanged, so it begins
    // with the closing one.
    EXPECT_EQ(rtl.front(), ')');
    EXPECT_EQ(rtl.back(), '(');
    // The English locale must be back before the panel below is built, since its row is compared
    // with "You".
    UseLocale("en_GB");

    std::unique_ptr<Leaderboard> board = Board(30, 25);
    board->SetCount(1000);
    LeaderboardPanel panel(nullptr, board.get());
    panel.SetFilter(LeaderboardFilter::Global);
    panel.RefreshLeaderboard();
    ASSERT_FALSE(panel.DrawnRows().empty());
    // Rank 25 of 1000 is 2.5 %, which reads as 3: near the top the steps are finer than five.
    EXPECT_EQ(panel.DrawnRows().back().name, "You (Top 3%)");
    panel.Release();
}

TEST_F(LeaderboardPanelTest, FilterButtonsStandInTheirOrderAndASingleViewHasNone) {
    std::unique_ptr<Leaderboard> board = Board(5, 2);
    // Must come before the panel is constructed, because the buttons are looked at without a
    // refresh. Without friends three filters are left: histogram, surrounding scores and globe.
    platform.LikeAndroid();
    LeaderboardPanel panel(nullptr, board.get());
    ASSERT_EQ(panel.FilterButtons().size(), 3u);
    std::vector<float> xs;
    for (IconCircleRadioButton* button : panel.FilterButtons()) {
        xs.push_back(button->GetPosition().x);
    }
    // The buttons stand 58 apart, and the missing friends button leaves no gap.
    EXPECT_EQ(xs, (std::vector<float>{34.0f, 92.0f, 150.0f}));
    EXPECT_TRUE(panel.FilterButtons()[0]->IsSelected());
    EXPECT_EQ(panel.SelectedFilter(), LeaderboardFilter::Histogram);
    // Pressing the globe shows the table.
    panel.FilterButtons()[2]->Click();
    EXPECT_EQ(panel.SelectedFilter(), LeaderboardFilter::Global);
    EXPECT_EQ(panel.CurrentlyShownFilter(), LeaderboardFilter::Global);
    // All five ranks fit and the player is among them, so no empty row is added.
    EXPECT_EQ(panel.DrawnRows().size(), 5u);
    panel.Release();

    // LikeAndroid has already turned the all-time boards off. With daily boards gone as well, only
    // the histogram remains, although surrounding is still true, and a single choice gets no
    // button.
    platform.daily = false;
    platform.social = false;
    LeaderboardPanel single(nullptr, board.get());
    EXPECT_TRUE(single.FilterButtons().empty());
    EXPECT_EQ(single.SelectedFilter(), LeaderboardFilter::Histogram);
    single.Release();
}

TEST_F(LeaderboardPanelTest, WhileTheBoardLoadsTheDiscIsRebuiltEveryFrameAndLoggedEverySixtiethFrame) {
    auto board = std::make_unique<Leaderboard>("board", "daily_2026-12-28");
    // The scripted platform accepts the download and, with no onDownload set, never answers it, so
    // the board stays in Loading until OnLoad is called below.
    board->DownloadScores(false);
    ASSERT_EQ(board->State(), LeaderboardState::Loading);
    LeaderboardPanel panel(nullptr, board.get());
    panel.SetFilter(LeaderboardFilter::Global);
    panel.RefreshLeaderboard();
    ASSERT_NE(panel.LoadingIndicator(), nullptr);
    Engine::Get().Time().SetFrameCount(1);
    const FGeoSprite* first = panel.LoadingIndicator();
    // Cleared after the panel is set up, so that only lines written during the 120 frames are
    // counted.
    engineLog->Clear();
    Frames(panel, 120);
    EXPECT_NE(panel.LoadingIndicator(), first) << "rebuilt";
    EXPECT_NEAR(panel.TimeSinceLoad(), 2.0f, 0.01f);
    int lines = 0;
    for (const std::string& line : engineLog->Texts()) {
        lines += line.rfind("LeaderboardPanel.UpdateLoadingIndicator, ", 0) == 0 ? 1 : 0;
    }
    // Any 120 frames in a row contain exactly two whose number is a multiple of 60.
    EXPECT_EQ(lines, 2);
    // The download ends: the rows replace the disc.
    board->AddEntry(Row("a", 10, 1));
    board->OnLoad(true);
    EXPECT_EQ(panel.LoadingIndicator(), nullptr);
    // Only another player's row was added; the second one drawn is the player's own, empty.
    EXPECT_EQ(panel.DrawnRows().size(), 2u);
    panel.Release();
}

TEST_F(LeaderboardPanelTest, AFailedBoardShowsThePlayersCachedRowAndTheMessageUnlessSuppressed) {
    for (bool suppress : {false, true}) {
        // Set before the panel is built, so each round sees a single setting from start to end.
        platform.suppressOfflineErrors = suppress;
        auto board = std::make_unique<Leaderboard>("board", "daily_2026-12-28");
        board->DownloadScores(false);
        board->OnLoad(false);
        LeaderboardPanel panel(nullptr, board.get());
        panel.SetFilter(LeaderboardFilter::Global);
        // The failed board has no rows, so this score is the only source for the player's line.
        panel.SetDefaultScore(321);
        EXPECT_EQ(panel.HasErrorMessage(), !suppress);
        ASSERT_EQ(panel.DrawnRows().size(), 1u);
        EXPECT_EQ(panel.DrawnRows()[0].score, "321 ");
        panel.Release();
    }
}

TEST_F(LeaderboardPanelTest, AHistogramThatCannotBeGraphedFallsBackToTheGlobalTableAndAConnectionErrorSaysSo) {
    platform.LikeAndroid();
    std::unique_ptr<Leaderboard> board = Board(5, 3);
    LeaderboardPanel panel(nullptr, board.get());
    panel.RefreshLeaderboard();
    // No web API is set: the request fails at once as a connection error.
    EXPECT_EQ(board->GetHistogram().Error(), HistogramError::ConnectionError);
    EXPECT_TRUE(panel.HasErrorMessage());
    EXPECT_EQ(panel.CurrentlyShownFilter(), LeaderboardFilter::Histogram);

    // Asks again, because the first request has already ended in an error. No refresh follows: the
    // panel takes up the new reply by itself.
    board->GetHistogram().RequestData();
    board->GetHistogram().OnRequestReceived(Histogram::Reply{
        Histogram::Outcome::Success, "u", "", R"({"histogram":{"can_be_graphed":false}})"});
    // The choice and the view are kept apart. The selected filter and its button stay on the
    // histogram, while the shown filter moves to the table.
    EXPECT_EQ(panel.SelectedFilter(), LeaderboardFilter::Histogram);
    EXPECT_EQ(panel.CurrentlyShownFilter(), LeaderboardFilter::Global);
    EXPECT_EQ(panel.DrawnRows().size(), 5u);
    EXPECT_FALSE(panel.HasErrorMessage());
    EXPECT_TRUE(panel.FilterButtons()[0]->IsSelected());
    panel.Release();
}

TEST_F(LeaderboardPanelTest, NotchIncrements) {
    struct Case {
        float maxScore;
        int increment;
    };
    // A fifth of the largest score, brought down to a round step: 5400 / 5 = 1080 becomes 1000 and
    // 1450 / 5 = 290 becomes 250, while 6000 and 60000 keep their exact fifths, 1200 and 12000.
    const std::vector<Case> cases = {{6000, 1200}, {5400, 1000}, {2700, 500}, {1450, 250}, {1080, 200}, {54, 10},
                                     {260, 50},    {5399, 1000}, {60000, 12000}};
    for (const Case& c : cases) {
        EXPECT_EQ(LeaderboardPanel::CalculateHistogramNotchIncrement(c.maxScore), c.increment) << c.maxScore;
    }
}

TEST_F(LeaderboardPanelTest, TheGraphSpansTheBucketsWithEmptyPaddingAndItsMarkerFallsToTheAxis) {
    platform.LikeAndroid();
    std::unique_ptr<Leaderboard> board = Board(5, 3);
    std::vector<int> sixty(60, 10);
    // One bucket stands out, so the tallest column is well defined; heights are relative to it and
    // its own is 1.
    sixty[30] = 100;
    Serve(board->GetHistogram(), Buckets(sixty, 100));
    LeaderboardPanel panel(nullptr, board.get());
    panel.RefreshLeaderboard();
    EXPECT_EQ(panel.HistogramMaxScore(), 6000.0f);
    // Notches run from 0 to 6000 in steps of 1200, which makes six labels with the largest score
    // at index 5.
    ASSERT_EQ(panel.HistogramNotchLabels().size(), 6u);
    EXPECT_EQ(panel.HistogramNotchLabels()[5]->GetText(), "6,000");
    EXPECT_EQ(board->GetHistogram().Buckets().size(), 60u);
    ASSERT_EQ(panel.HistogramColumnHeights().size(), 26u);
    EXPECT_FLOAT_EQ(*std::max_element(panel.HistogramColumnHeights().begin(), panel.HistogramColumnHeights().end()),
                    1.0f);

    // Ten buckets are drawn over 54, the 44 added ones empty; the histogram keeps its own ten.
    std::unique_ptr<Leaderboard> small = Board(5, 3);
    Serve(small->GetHistogram(), Buckets({5, 9, 20, 9, 5, 3, 2, 2, 1, 1}, 10));
    LeaderboardPanel few(nullptr, small.get());
    few.RefreshLeaderboard();
    EXPECT_EQ(few.HistogramMaxScore(), 540.0f);
    EXPECT_EQ(small->GetHistogram().Buckets().size(), 10u);
    // 54 buckets over 26 columns are about 2.08 a column, so the ten real ones end inside column 4
    // and the padding fills the rest.
    for (std::size_t c = 5; c < 26; ++c) {
        EXPECT_EQ(few.HistogramColumnHeights()[c], 0.0f) << "column " << c << " holds nobody";
    }
    // The player's score (1970, rank 3 of 5): the marker's dots run from under the texts to above the baseline.
    EXPECT_NEAR(few.HistogramPlayerX(), 1.0f, 1e-6f) << "a score past the end stands at the right edge";
    ASSERT_GT(few.ShownYouDotCount(), 0u);
    // Only the first ShownYouDotCount dots belong to the marker, so the last one is found through
    // that count and not from the end of the list.
    const float lastDot = few.HistogramYouDots()[few.ShownYouDotCount() - 1]->GetPosition().y;
    EXPECT_GT(lastDot, few.MinHistogramY());
    // One more dot would stand on or below the baseline, so the marker reaches down as far as its
    // spacing allows.
    EXPECT_LE(lastDot - LeaderboardPanel::HistogramDotSpacing, few.MinHistogramY());
    few.Release();
    panel.Release();
}

TEST_F(LeaderboardPanelTest, ThePercentileShowsOnlyForTheSameServiceAndTheAnimationSettles) {
    platform.LikeAndroid();
    for (const char* service : {"android", "steam"}) {
        std::unique_ptr<Leaderboard> board = Board(30, 20);
        board->SetCount(1000);
        std::vector<int> buckets(60, 10);
        Serve(board->GetHistogram(), Buckets(buckets, 100, service));
        LeaderboardPanel panel(nullptr, board.get());
        panel.RefreshLeaderboard();
        EXPECT_EQ(panel.IsPercentileShown(), std::string(service) == "android") << service;
        // Rank 20 scores 1800 on an axis of 60 * 100 = 6000. At 0.3 of 26 columns the player's is
        // column 7, with others on both sides, which the three shapes expected below depend on.
        EXPECT_NEAR(panel.HistogramPlayerX(), 1800.0f / 6000.0f, 1e-6f);
        EXPECT_TRUE(panel.IsHistogramAnimating());
        Frames(panel, 12);
        EXPECT_TRUE(panel.IsHistogramAnimating()) << "mid-way";
        EXPECT_GT(panel.HistogramColumnSpriteCount(), 0u);
        // 2.5 x 0.55 s plus 25 x 0.0289 s: every column and the marker stand still.
        Frames(panel, static_cast<int>((2.5f * 0.55f + 25 * 0.0289f) * 60.0f) + 30);
        EXPECT_FALSE(panel.IsHistogramAnimating()) << service;
        EXPECT_EQ(panel.HistogramYouLabel().alpha(), 255);
        // The player's column is a shape of its own: three shapes (before, the player's, after).
        EXPECT_EQ(panel.HistogramColumnSpriteCount(), 3u);
        panel.Release();
    }
}
