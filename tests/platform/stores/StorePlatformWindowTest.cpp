// Each store platform chosen with QUELMIR_PLATFORM in the running application: a city's board, opened on the
// leaderboard screen, is fetched from the platform's desktop store and comes back to the screen's board and
// panel, and a completed achievement reaches the store under the platform's own id.

#include "../../menus/MenuWindowTest.h"
#include "TestSupport.h"
#include "base/JSONTree.h"
#include "content/AchievementDatabase.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "menus/CityScreen.h"
#include "online/leaderboards/CityLeaderboards.h"
#include "online/leaderboards/Leaderboard.h"
#include "online/leaderboards/LeaderboardPanel.h"
#include "online/leaderboards/LeaderboardScreen.h"
#include "platform/macOSGameCenterPlatform.h"
#include "platform/stores/AppGalleryPlatform.h"
#include "platform/stores/GameCenterPlatform.h"
#include "platform/stores/GooglePlayPlatform.h"
#include "save/Profile.h"

#include <gtest/gtest.h>

namespace {

// The platform's desktop store, seeded with two rivals on the city's board; answers whether the achievement's
// store id reached it.
struct StoreUnderTest {
    // Takes the game's own board id; each platform's version turns it into the key its store uses.
    // It stays empty when the platform has no desktop store, which the test checks first.
    std::function<void(const std::string& boardId)> seed;
    std::function<bool()> achievementReached;
    // False for a store without city boards, where the screen is expected to end in an error
    // instead of showing the rivals.
    bool hasCityBoards = true;
};

// Finds the running platform's type by trying each cast in turn and returns closures over its
// desktop store. They hold raw pointers into that store, so they are valid only while the platform
// lives.
StoreUnderTest Reach(Platform& platform) {
    StoreUnderTest store;
    // Shared by the two Game Center platforms, which differ in the suffix on their ids:
    // "store_walk" is looked up as "store_walk.china" for one and unchanged for the other. The
    // reference to store is used only before Reach returns; the inner closures copy the plugin
    // pointer and suffix.
    auto gameCenter = [&store](DesktopGameCenterPlugin* plugin, const std::string& suffix) {
        store.seed = [plugin, suffix](const std::string& boardId) {
            plugin->boards[boardId + suffix] = {{"G:1", "Ada", 910, 0, false}, {"G:2", "Bo", 870, 0, false}};
        };
        store.achievementReached = [plugin, suffix] {
            return plugin->completedAchievements.count("store_walk" + suffix) != 0;
        };
    };
    if (auto* ios = dynamic_cast<GameCenterPlatform*>(&platform)) {
        gameCenter(dynamic_cast<DesktopGameCenterPlugin*>(&ios->Store().API().Plugin()), ".china");
    } else if (auto* mac = dynamic_cast<macOSGameCenterPlatform*>(&platform); mac && mac->Store()) {
        gameCenter(dynamic_cast<DesktopGameCenterPlugin*>(&mac->Store()->API().Plugin()), "");
    } else if (auto* play = dynamic_cast<GooglePlayPlatform*>(&platform)) {
        auto* games = dynamic_cast<DesktopGooglePlayGames*>(play->StoreConnection());
        store.seed = [games](const std::string& boardId) {
            // The store's ids are looked up by upper-case name, so "london" becomes "LONDON".
            std::string upper = boardId;
            for (char& c : upper) {
                // The cast to unsigned char is needed because toupper is undefined for negative
                // values.
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            games->boards[GPGSValues::Find(upper)] = {{"u1", "Ada", 910, 0, ""}, {"u2", "Bo", 870, 0, ""}};
        };
        store.achievementReached = [games] { return games->completed.count("CgkPlayWalk") != 0; };
    } else if (auto* gallery = dynamic_cast<AppGalleryPlatform*>(&platform)) {
        auto* services = dynamic_cast<DesktopAppGalleryServices*>(gallery->ServiceObjects().account);
        // Seeds nothing, but must still be set: an empty function would read as a platform without
        // a desktop store.
        store.seed = [](const std::string&) {};
        store.achievementReached = [services] { return services->completed.count("AGWALK01") != 0; };
        store.hasCityBoards = false;
    }
    return store;
}

class StorePlatformWindowTest : public MenuWindowTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The city boards are static state and would carry over into the next platform's run, so they
    // are cleared once the menu is down.
    void TearDown() override {
        MenuWindowTest::TearDown();
        CityLeaderboards::Clear();
    }
};

TEST_P(StorePlatformWindowTest, ACitysBoardAndAnAchievementGoThroughTheStoreAndBackToTheScreen) {
    // Has to be set before StartMenu, since the setting decides which platform the application
    // runs on.
    ScopedEnvironment platformSetting("QUELMIR_PLATFORM", GetParam());
    StartMenu(true);
    // A skip or fatal failure inside StartMenu returns only from that helper, so the test has to
    // stop itself here.
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 900));
    Platform& platform = Platform::Instance();
    StoreUnderTest store = Reach(platform);
    ASSERT_TRUE(store.seed) << GetParam() << " has no desktop store";
    // The board is opened only after sign-in, so the fetch below meets a store that is ready.
    ASSERT_TRUE(FramesUntil([&] { return platform.LeaderboardState() == PlatformLeaderboardState::Available; }, 300))
        << "the desktop store signs the player in";

    const CityDefinition* london = CityDatabase::Instance().Item("london");
    ASSERT_NE(london, nullptr);
    // The rivals must be in the store before the screen asks for the board, and under the id of
    // the same mode the profile is set to next.
    store.seed(london->GetLeaderboardId(GameMode::CLASSIC));
    Profile::Instance().SetGameMode(GameMode::CLASSIC);
    GetMenu().SetOption(MenuOption::City, false, true);
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::City); }, 300));
    auto* screen = dynamic_cast<LeaderboardScreen*>(GetMenu().GetScreen(MenuOption::Leaderboard));
    ASSERT_NE(screen, nullptr);
    // The city is chosen before the screen opens, so that opening it loads this city's board.
    screen->SetCity(london);
    GetMenu().SetOption(MenuOption::Leaderboard, false, true);
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Leaderboard); }, 300));
    Leaderboard* board = screen->GetLeaderboard();
    ASSERT_NE(board, nullptr);
    // Error ends the wait as well, otherwise a store without city boards would use up all 600
    // frames.
    ASSERT_TRUE(FramesUntil([&] { return board->State() == LeaderboardState::Ready ||
                                         board->State() == LeaderboardState::Error; },
                            600));
    if (store.hasCityBoards) {
        EXPECT_EQ(board->State(), LeaderboardState::Ready);
        // At least two rather than exactly two, which leaves room for a row of the player's own.
        // It is an ASSERT because the next lines index the entries.
        ASSERT_GE(board->Entries().size(), 2u);
        EXPECT_EQ(board->Entries()[0].Name, "Ada");
        EXPECT_EQ(board->Entries()[1].Name, "Bo");
    } else {
        // The store keeps daily boards only: the city's board says it could not load.
        EXPECT_EQ(board->State(), LeaderboardState::Error);
    }
    ASSERT_NE(screen->Panel(), nullptr);
    // Lets the screen run for a while with its result before Escape leaves it.
    Frames(20);
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::City); }, 600));

    // An achievement completed in the profile is offered to the store under the platform's id for it.
    JSON::Value json = JSON::LoadFromString(
        R"({"id":"store_walk","type":"Score","city":"london","platformIds":{"play":"CgkPlayWalk","appgallery":"AGWALK01"}})");
    std::unique_ptr<AchievementDefinition> definition =
        AchievementDefinition::FromJSON(JSON::Dictionary(json.Shared()), nullptr);
    ASSERT_NE(definition, nullptr);
    // The definition must be in the database before the profile completes the achievement by its
    // id, because the store ids come from the definition.
    AchievementDatabase::Instance().Add(std::move(*definition));
    Profile::Instance().CompleteAchievement("store_walk", false, false);
    // Polled over frames, as the achievement need not reach the store within the call that
    // completes it.
    EXPECT_TRUE(FramesUntil([&] { return store.achievementReached(); }, 300));
}

// The setting's value doubles as the test's name suffix, so a new one may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, StorePlatformWindowTest,
                         ::testing::Values("ios", "gamecenter", "googleplay", "appgallery"),
                         [](const ::testing::TestParamInfo<const char*>& param) { return std::string(param.param); });

} // namespace
