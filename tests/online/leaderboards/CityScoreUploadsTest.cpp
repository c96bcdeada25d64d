// A finished london game's score on its way to the city's board, through the boards the application installs:
// a platform with a leaderboard service takes it (and the board, loaded before, is out of date), the
// service-less desktop platform refuses it, and its leaderboard panel then marks the player's new best on the
// histogram the loopback web API serves.

#include "online/leaderboards/CityLeaderboards.h"

#include "../../ingame/HudTestSupport.h"
#include "LeaderboardFakes.h"
#include "LoopbackHttpServer.h"
#include "content/CityProfile.h"
#include "content/CityStatistics.h"
#include "online/DailyChallenge.h"
#include "online/leaderboards/Histogram.h"
#include "online/leaderboards/Leaderboard.h"
#include "online/leaderboards/LeaderboardPanel.h"
#include "platform/AndroidPlatform.h"
#include "save/Profile.h"
#include "simulation/GameScores.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string_view>
#include <thread>

namespace {

class CityScoreUploadsTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        Profile::Instance().Reset();
        GameScores::InstallBoards(&uploads);
    }
    void TearDown() override {
        if (game) {
            game->Release();
            game.reset();
        }
        GameScores::InstallBoards(nullptr);
        CityLeaderboards::Clear();
        Histogram::ShutDownDownloads();
        Profile::Instance().Reset();
        HudTest::TearDown();
    }
    // A london game in `mode` that delivers `score` passengers and ends.
    void Play(GameMode mode, int score) {
        if (game) {
            game->Release();
            game.reset();
        }
        random = std::make_unique<Randomator>(7);
        game = std::make_unique<Game>(mode, std::make_unique<City>(*london, random.get(), 0, false), random.get(),
                                      false, *hub);
        for (int i = 0; i < score; ++i) {
            game->IncreaseScore();
        }
        game->SetIsOver(true);
    }

    // Whether a line of the log starts with `start`.
    static bool Logged(RecordingLog& log, std::string_view start) {
        for (const auto& line : log.Lines()) {
            if (line.text.rfind(start, 0) == 0) {
                return true;
            }
        }
        return false;
    }

    CityLeaderboards::Uploads uploads;
};

} // namespace

TEST_F(CityScoreUploadsTest, APlatformWithABoardServiceGetsTheFinishedGamesScoreOnce) {
    ScriptedLeaderboardPlatform platform;
    Platform::ScopedInstall installed(platform);
    platform.SetLeaderboardState(PlatformLeaderboardState::Available);
    Leaderboard* classic = CityLeaderboards::Get(*london, GameMode::CLASSIC);
    ASSERT_NE(classic, nullptr);
    classic->DownloadScores(false);
    classic->OnLoad(true);
    ASSERT_EQ(classic->State(), LeaderboardState::Ready);

    Play(GameMode::CLASSIC, 3);
    Play(GameMode::EXTREME, 5);
    Play(GameMode::ZEN, 4); // london has no board for it
    EXPECT_EQ(platform.uploads,
              (std::vector<ScriptedLeaderboardPlatform::Upload>{{london->GetLeaderboardId(GameMode::CLASSIC), 3},
                                                                {london->GetLeaderboardId(GameMode::EXTREME), 5}}));
    // The board the leaderboard screen shows is the one that took it: its rows are now out of date.
    EXPECT_EQ(classic->State(), LeaderboardState::OutOfDate);

    // A board service that refuses: logged, nothing else happens.
    platform.uploadAnswer = false;
    LogCapture log;
    Play(GameMode::CLASSIC, 2);
    EXPECT_TRUE(Logged(*log, "Leaderboard: The platform did not take the score 2 in"));
}

TEST_F(CityScoreUploadsTest, TheDesktopPlatformRefusesTheBoardAndItsPanelMarksTheNewBestOnTheHistogram) {
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Reply, 200,
                              R"({"platform":"steam","histogram":{"can_be_graphed":true,"bucket_size":1,)"
                              R"("buckets":[9,30,50,20,8,3]}})");
    const std::optional<std::string> previousAddress = Histogram::SetBaseAddress(server.BaseAddress());
    DRMFreePlatform platform;
    Platform::ScopedInstall installed(platform);
    ASSERT_TRUE(platform.Start());
    DailyChallenge::Instance().Reset();

    LogCapture log;
    Play(GameMode::CLASSIC, 4);
    EXPECT_TRUE(Logged(*log, "Leaderboard: The platform did not take the score 4 in"));
    EXPECT_EQ(Profile::Instance().GetCityProfile("london").GetStatistics(GameMode::CLASSIC).MaxTrips(), 4);

    Leaderboard* classic = CityLeaderboards::Get(*london, GameMode::CLASSIC);
    ASSERT_NE(classic, nullptr);
    LeaderboardPanel panel(nullptr, classic);
    classic->GetHistogram().RequestData();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (classic->GetHistogram().State() == HistogramState::Loading &&
           std::chrono::steady_clock::now() < deadline) {
        Histogram::PollDownloads();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(classic->GetHistogram().State(), HistogramState::Ready);
    EXPECT_EQ(server.RequestLines(),
              (std::vector<std::string>{"GET /1/quelmir/leaderboards/steam/london/ HTTP/1.1"}));
    panel.RefreshLeaderboard();
    EXPECT_EQ(panel.LocalPlayerScore(), 4);
    panel.Release();
    DailyChallenge::Instance().Reset();
    Histogram::SetBaseAddress(previousAddress);
}
