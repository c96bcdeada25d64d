// A game's developer switches: at most one on, each change told to the installed overlays in order, releasing the
// game and unpausing it switching their modes off; the application installs overlays only in builds that have them.

#include "TestSupport.h"
#include "app/Main.h"
#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"
#include "engine/Engine.h"
#include "music/ILineLoopMonitor.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/common/DeveloperModes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Writes down what the switches ask of the overlays.
class RecordingViews : public IDeveloperViews {
public:
    void StartDebugging(DeveloperMode mode, Game&) override { calls.push_back("start " + EnumName(mode)); }
    void StopDebugging(DeveloperMode mode) override { calls.push_back("stop " + EnumName(mode)); }
    void HandleGameReleased(Game&) override { calls.push_back("released"); }
    std::vector<std::string> calls;
};

// The overlays are reached through one global pointer, so the fixture puts its recorder there and
// remembers what was installed before.
class DeveloperModesTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = DeveloperViews::Installed();
        DeveloperViews::Install(&views);
        ThemeDatabase::Instance().Load();
        definition = CityDefinition::Load("london", false);
        // A failed assertion leaves SetUp here, before the null definition would be dereferenced.
        ASSERT_TRUE(definition);
        game = std::make_unique<Game>(GameMode::CLASSIC, std::make_unique<City>(*definition, nullptr, 0, false));
    }
    void TearDown() override {
        // The game goes while the recorder is still installed, so whatever it reports on its way
        // out lands in the recorder and not in the overlays put back next.
        game.reset();
        DeveloperViews::Install(previous);
    }

    GlobalStateGuard globals;
    IDeveloperViews* previous = nullptr;
    RecordingViews views;
    std::unique_ptr<CityDefinition> definition;
    std::unique_ptr<Game> game;
};

} // namespace

TEST_F(DeveloperModesTest, SwitchingOneOnSwitchesTheOtherOffFirst) {
    DeveloperModes& modes = game->Developer();
    modes.SetIsDebuggingPathfind(true);
    modes.SetIsDebuggingPathfind(true); // the same value: nothing
    modes.SetIsDebuggingLines(true);
    EXPECT_FALSE(modes.IsDebuggingPathfind());
    EXPECT_TRUE(modes.IsDebuggingLines());
    modes.SetIsDebuggingLines(false);
    modes.SetIsDebuggingStationService(false); // already off: nothing
    // Five switch calls leave four entries: two change nothing, and turning the line mode on
    // yields both the stop of the old mode and the start of the new one, in that order.
    EXPECT_EQ(views.calls, (std::vector<std::string>{"start Pathfind", "stop Pathfind", "start Lines", "stop Lines"}));
}

TEST_F(DeveloperModesTest, UnpausingEndsTheRouteModeAndReleasingEndsAllButTheTrainMode) {
    DeveloperModes& modes = game->Developer();
    // The game has to be paused first, since it is the change back to unpaused that ends the mode.
    game->SetIsPaused(true);
    modes.SetIsDebuggingPathfind(true);
    game->SetIsPaused(false);
    EXPECT_FALSE(modes.IsDebuggingPathfind());

    modes.SetIsDebuggingStationService(true);
    game->Release();
    EXPECT_FALSE(modes.IsDebuggingStationService());
    modes.SetIsDebuggingTrains(true);
    views.calls.clear();
    // The modes are told directly, as the game itself was released above. The list was cleared
    // before, so a lone "released" proves that no stop was sent for the train mode.
    game->Developer().HandleGameReleased();
    EXPECT_TRUE(modes.IsDebuggingTrains()) << "the train mode outlives a release";
    EXPECT_EQ(views.calls, std::vector<std::string>{"released"});
}

TEST(DeveloperViews, TheApplicationInstallsOverlaysOnlyWhenBuiltWithThem) {
    GlobalStateGuard globals;
    Engine::Get().SetScreen(std::make_shared<NullScreen>(1280, 720, 0.0f));
    {
        // The inner block ends the application before the last checks, which expect both overlays
        // to be uninstalled by then. Comparing with IsBuilt lets the test hold in builds with and
        // without overlays.
        LogCapture log;
        Main main;
        main.Start();
        EXPECT_EQ(DeveloperViews::Installed() != nullptr, DeveloperViews::IsBuilt());
        EXPECT_EQ(LineLoopMonitor::Installed() != nullptr, DeveloperViews::IsBuilt()) << "the audio overlay";
    }
    EXPECT_EQ(DeveloperViews::Installed(), nullptr);
    EXPECT_EQ(LineLoopMonitor::Installed(), nullptr);
    Engine::Get().SetScreen(std::make_shared<NullScreen>());
}
