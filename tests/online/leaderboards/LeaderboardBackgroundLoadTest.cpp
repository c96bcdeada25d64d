// A board that the sign-in sync asked for in the background (low priority) and that the player then opens: the
// player's load goes ahead of the other background loads and comes back with the store's rows, each once, whether
// the background load of the board is still queued, under way or already over.

#include "online/leaderboards/Leaderboard.h"
#include "platform/macOSGameCenterPlatform.h"
#include "../../platform/stores/StoreFakes.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

class LeaderboardBackgroundLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        macOSGameCenterPlatform::Services mac;
        mac.plugin = &plugin;
        mac.stores = services.Make();
        platform = std::make_unique<macOSGameCenterPlatform>(std::move(mac));
        install = std::make_unique<Platform::ScopedInstall>(*platform);
        platform->Start();
        platform->Update();
        ASSERT_EQ(platform->LeaderboardState(), PlatformLeaderboardState::Available);
    }
    void TearDown() override {
        first.reset();
        second.reset();
        install.reset();
        platform.reset();
    }
    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i) {
            platform->Update();
            services.now += 0.5;
        }
    }
    static std::vector<std::string> Names(const Leaderboard& board) {
        std::vector<std::string> names;
        for (const LeaderboardEntry& entry : board.Entries()) {
            names.push_back(entry.Name);
        }
        return names;
    }

    GlobalStateGuard guard;
    DesktopGameCenterPlugin plugin;
    RecordedStoreServices services;
    std::unique_ptr<macOSGameCenterPlatform> platform;
    std::unique_ptr<Platform::ScopedInstall> install;
    // Two daily boards stand for the sync's boards; the player opens the second.
    std::unique_ptr<Leaderboard> first = std::make_unique<Leaderboard>("monday_0", "daily_2026-12-28");
    std::unique_ptr<Leaderboard> second = std::make_unique<Leaderboard>("tuesday_0", "daily_2026-12-29");
};

TEST_F(LeaderboardBackgroundLoadTest, ThePlayersLoadOfABoardComesBackWithItsRowsWhateverTheBackgroundLoadDid) {
    struct Case {
        const char* name;
        int stepsBeforeOpening; // after the sync asked for both boards
    };
    // A request takes two steps (started, then found finished); the second board's background load starts on the
    // seventh step and ends on the twelfth.
    const Case cases[] = {{"queued behind the other board's", 1}, {"under way", 8}, {"over", 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        first = std::make_unique<Leaderboard>("monday_0", "daily_2026-12-28");
        second = std::make_unique<Leaderboard>("tuesday_0", "daily_2026-12-29");
        plugin.boards.clear();
        plugin.boards["monday_0"] = {{"G:9", "Cy", 500, 0, false}};
        ASSERT_TRUE(first->DownloadScores(true));
        ASSERT_TRUE(second->DownloadScores(true));
        Step(c.stepsBeforeOpening);
        // What the store holds by the time the player looks.
        plugin.boards["tuesday_0"] = {{"G:1", "Ada", 910, 0, false}, {"G:2", "Bo", 870, 0, false}};
        int loads = 0;
        ScopedConnection counting = second->SignalChange.Connect([&](Leaderboard& board) {
            loads += board.State() == LeaderboardState::Ready ? 1 : 0;
        });

        second->DownloadScores(false);
        Step(8); // the request under way ends, then the player's three downloads run at normal priority
        EXPECT_EQ(second->State(), LeaderboardState::Ready);
        EXPECT_EQ(Names(*second), (std::vector<std::string>{"Ada", "Bo"}));
        Step(20);
        EXPECT_EQ(Names(*second), (std::vector<std::string>{"Ada", "Bo"})) << "each row once";
        EXPECT_EQ(loads, 1);
        EXPECT_EQ(first->State(), LeaderboardState::Ready);
        EXPECT_EQ(Names(*first), std::vector<std::string>{"Cy"});
        EXPECT_EQ(platform->Store()->Queue().QueuedCount(), 0u);

        // The player's own rows stand: asking again fetches nothing more.
        const std::size_t calls = plugin.calls.size();
        second->DownloadScores(false);
        EXPECT_EQ(plugin.calls.size(), calls);
    }
}

} // namespace
