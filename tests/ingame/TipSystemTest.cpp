// The tip system in a london game driven by hand: gesture timers and their tips, the seen flags in the profile's
// "tips" object, and the text tips of the catalogue with their queue. The game has no fonts here, so the boxes and
// bubbles are not drawn; what is shown and when is the same.

#include "ingame/TipSystem.h"

#include "../editing/LondonGameFixture.h"
#include "../framework/FrameworkTestSupport.h"
#include "base/JSONTree.h"
#include "engine/RecordingDevice.h"
#include "engine/TweenManager.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/Scene.h"
#include "framework/text/Font.h"
#include "framework/text/FontDatabase.h"
#include "ingame/TipGestures.h"
#include "save/Profile.h"
#include "save/ProfileData.h"
#include "simulation/Peep.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/LinkError.h"
#include "text/LocaleDatabase.h"

#include <gtest/gtest.h>

namespace {

// Drives the tip system by hand through fixed 0.1 second updates and reads its timers, its current
// tip and the profile after each stretch. The fixture installs the TipSystem factory before a test
// calls StartGame, so the game's tips are of that type and the cast in Tips() holds. Timers count
// down in seconds, and -1 stands for one that is off. Seen flags live in the global profile, which
// is reset on both sides of each test. A second fixture further down adds a recording graphics
// device and the fonts, so that bubbles exist as well.
class TipSystemTest : public EditTest::LondonGame {
protected:
    void SetUp() override {
        LondonGame::SetUp();
        previous = GameTips::InstallFactory(&TipSystem::Create);
        Profile::Instance().Reset();
    }
    void TearDown() override {
        LondonGame::TearDown();
        GameTips::InstallFactory(std::move(previous));
        Profile::Instance().Reset();
    }
    TipSystem& Tips() { return *static_cast<TipSystem*>(game->Tips()); }
    // Frames of the tip system alone (no pulses move the game's clock here).
    void Run(float seconds, bool paused = false) {
        // The small slack keeps rounding in the summed t from adding a step: Run(0.2f) makes
        // exactly two updates.
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.1f) {
            Tips().Update(TimeInterval(0.1f, TimeScale::Single, paused), game->IsOver());
        }
    }
    std::string ShownText() {
        const TextTip* shown = Tips().ShownTextTip();
        return shown ? shown->Message().Text() : std::string();
    }
    // Gives -1 when the profile holds no entry for the tip, which differs from a stored 0.
    static int StoredTipFlag(std::string_view name) {
        const JSON::Tree tree = Profile::Instance().ProFileData().ToDictionary();
        const JSON::Tree& tips = tree.at("tips");
        return tips.contains(name) ? tips.at(std::string(name)).get<int>() : -1;
    }
    GameTips::Factory previous;
};

TEST_F(TipSystemTest, TheBuildLineTipShowsTheFingerThenWithBubblesAndALineDrawnMarksItSeen) {
    StartGame();
    Station* a = At({-300, 250}, StationType::CIRCLE);
    Station* b = At({-100, 250}, StationType::STAR);
    a->AddPeep(std::make_unique<Peep>(nullptr, StationType::STAR, GetCity().NextPeepId()));
    ASSERT_FLOAT_EQ(Tips().BuildLinkTimer().remaining, TipSystem::BUILD_LINK_TIME);
    EXPECT_FLOAT_EQ(Tips().ExtendLineTimer().remaining, TipSystem::EXTEND_ROUTE_WAIT_TIME);

    // 4.9 s and then 0.2 s more put the end of the wait between two checks: no tip at 4.9 s, the
    // finger by 5.1 s.
    Run(4.9f);
    EXPECT_EQ(Tips().CurrentTouchTip(), nullptr);
    Run(0.2f);
    auto* build = dynamic_cast<BuildLinkTip*>(Tips().CurrentTouchTip());
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(&build->End(), b);
    EXPECT_EQ(Tips().BuildLinkTimer().repeats, 1);
    // While the finger animates no timer counts; afterwards the tip fires again after its max time.
    const float left = Tips().BuildLinkTimer().remaining;
    Run(3.0f);
    EXPECT_FLOAT_EQ(Tips().BuildLinkTimer().remaining, left);
    // Together with the 3 s above this leaves 5.5 s for the animation to end, then one whole wait
    // for the second firing.
    Run(2.5f + TipSystem::BUILD_LINK_TIME);
    EXPECT_EQ(Tips().BuildLinkTimer().repeats, 2);

    // Two firings have stored nothing; it takes the player's own line to mark the tip seen and
    // stop its timer.
    EXPECT_EQ(StoredTipFlag("BuildLinkTip"), -1);
    Draw({a, b});
    EXPECT_FLOAT_EQ(Tips().BuildLinkTimer().remaining, -1.0f);
    EXPECT_FALSE(Profile::Instance().IsTipRequired("BuildLinkTip"));
    EXPECT_EQ(StoredTipFlag("BuildLinkTip"), 1);
}

TEST_F(TipSystemTest, WithNoPassengerWhoseShapeIsOpenNoBuildTipIsMadeAndTheTimerTriesAgain) {
    StartGame();
    Station* a = At({-300, 250}, StationType::CIRCLE);
    // The passenger wants a star and the city has no star station, so the tip has no station to
    // end at.
    a->AddPeep(std::make_unique<Peep>(nullptr, StationType::STAR, GetCity().NextPeepId()));
    Run(5.1f);
    EXPECT_EQ(Tips().CurrentTouchTip(), nullptr);
    EXPECT_EQ(Tips().BuildLinkTimer().repeats, 0);
    // The timer was set anew during the run and may have counted one 0.1 s step since, hence a
    // tolerance just above one step.
    EXPECT_NEAR(Tips().BuildLinkTimer().remaining, TipSystem::BUILD_LINK_TIME, 0.11f);
}

TEST_F(TipSystemTest, TheGestureTimersFollowTheModeAndWhatThePlayerHasSeen) {
    StartGame(GameMode::EXTREME);
    EXPECT_FLOAT_EQ(Tips().BuildLinkTimer().remaining, -1.0f);
    EXPECT_FLOAT_EQ(Tips().ExtendLineTimer().remaining, -1.0f);
    EXPECT_FLOAT_EQ(Tips().MiddleEditTimer().remaining, -1.0f);

    // The flag is set before StartGame because the timers get their first values as the game
    // starts. A player who has seen the tip waits the repeat time instead of the first one.
    Profile::Instance().SetTipRequired("BuildLinkTip", false);
    StartGame(GameMode::CLASSIC);
    EXPECT_FLOAT_EQ(Tips().BuildLinkTimer().remaining, TipSystem::BUILD_LINK_REPEAT_TIME);
    // The tip still counts as seen here, yet the timer is off instead of at the repeat time, so
    // the mode decides first.
    StartGame(GameMode::SANDBOX);
    EXPECT_FLOAT_EQ(Tips().BuildLinkTimer().remaining, -1.0f);
}

TEST_F(TipSystemTest, ADragHoldsTheExtendTimerAtTwoSecondsSoNoGestureTipInterruptsIt) {
    StartGame();
    // With the build timer off, only the extend timer could bring up a gesture tip during the
    // drag.
    Tips().SetBuildLinkTimer(-1.0f);
    Tips().SetExtendLineTimer(1.0f); // the smaller of what runs and the new time
    EXPECT_FLOAT_EQ(Tips().ExtendLineTimer().remaining, 1.0f);
    Station* a = At({-300, 250});
    At({-100, 250});
    a->HandleTouchBegan(Screen(*a));
    ASSERT_TRUE(Builder().IsBuilding());
    // Ten seconds would use up the 1 s left many times over; the drag lifts the timer to the
    // minimum delay and keeps it there.
    Run(10.0f);
    EXPECT_FLOAT_EQ(Tips().ExtendLineTimer().remaining, TipSystem::MIN_INTERACTION_DELAY);
    EXPECT_EQ(Tips().CurrentTouchTip(), nullptr);
    Builder().HandleTouchCanceled();
}

TEST_F(TipSystemTest, LinkErrorTipsShowOnceEachAndALimitTipRaisedWhileAnotherShowsIsDropped) {
    StartGame();
    NoLine noLine(Vector2(0, 0));
    Tips().HandleLinkErrorAdded(noLine);
    ASSERT_NE(Tips().ShownTextTip(), nullptr);
    EXPECT_EQ(Tips().ShownTextTip()->Type(), "NoLineTip");
    // The flag is stored as soon as the tip shows, not when its time is up.
    EXPECT_EQ(StoredTipFlag("NoLineTip"), 1);
    // A limit tip now is dropped, not queued.
    Tips().HandleLineCarriageCapacityExceeded();
    EXPECT_EQ(Tips().ShownTextTip()->Type(), "NoLineTip");
    EXPECT_EQ(Tips().PendingTipCount(), 0u);
    Run(TextTip::DURATION + 0.2f);
    EXPECT_EQ(Tips().ShownTextTip(), nullptr);

    Tips().HandleLinkErrorAdded(noLine); // seen: not again
    EXPECT_EQ(Tips().ShownTextTip(), nullptr);
    Tips().HandleLineCapacityExceeded(); // limits have no flag: every time
    ASSERT_NE(Tips().ShownTextTip(), nullptr);
    EXPECT_EQ(Tips().ShownTextTip()->Type(), "LocomotiveLimitTip");
}

TEST_F(TipSystemTest, TheFirstZenPointQueuesTwoTipsTheSecondOneSecondAfterTheFirstHasGone) {
    StartGame(GameMode::ZEN);
    // The gesture timers are turned off so that only text tips can appear while the queue is
    // timed.
    Tips().SetBuildLinkTimer(-1.0f);
    Tips().SetExtendLineTimer(-1.0f);
    Tips().SetMiddleEditTimer(-1.0f);
    game->IncreaseScore();
    EXPECT_EQ(Tips().PendingTipCount(), 2u);
    // The tip is marked seen when it is queued, before it has been shown.
    EXPECT_EQ(StoredTipFlag("EfficiencyTip"), 1);
    // Queued tips wait for an update: the first one comes up in this single step.
    Run(0.1f);
    ASSERT_NE(Tips().ShownTextTip(), nullptr);
    EXPECT_EQ(Tips().ShownTextTip()->Type(), "EfficiencyTip");
    Run(TextTip::DURATION + 0.1f);
    EXPECT_EQ(Tips().ShownTextTip(), nullptr);
    // The pause is checked from both sides: nothing after 0.8 s more, the second tip after 1.2 s.
    Run(0.8f);
    EXPECT_EQ(Tips().ShownTextTip(), nullptr);
    Run(0.4f);
    ASSERT_NE(Tips().ShownTextTip(), nullptr);
    EXPECT_EQ(Tips().ShownTextTip()->Type(), "MilestoneTip");
    game->IncreaseScore(); // only the first point
    EXPECT_EQ(Tips().PendingTipCount(), 0u);
}

TEST_F(TipSystemTest, APulseTipForAKindWithoutOneIsAnArgumentError) {
    StartGame();
    Tips().PulseAssetTip(AssetType::Line);
    // The pulse is only scheduled by the call; with no update run, the whole delay is still left.
    EXPECT_FLOAT_EQ(Tips().LineDeleteDelay(), TipSystem::LINE_DELETE_DELAY_TIME);
    Tips().PulseAssetTip(AssetType::Crossing);
    EXPECT_FLOAT_EQ(Tips().CrossingDelay(), TipSystem::CROSSING_ASSET_DELAY_TIME);
    try {
        Tips().PulseAssetTip(AssetType::Carriage);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Asset Type Carriage does not have a supported pulse tip!");
    }
}

TEST_F(TipSystemTest, GameOverStopsEveryGestureTip) {
    StartGame();
    // No update follows, so setting the game over must itself turn the timers off.
    game->SetIsOver(true);
    EXPECT_FLOAT_EQ(Tips().BuildLinkTimer().remaining, -1.0f);
    EXPECT_FLOAT_EQ(Tips().ExtendLineTimer().remaining, -1.0f);
    EXPECT_FLOAT_EQ(Tips().MiddleEditTimer().remaining, -1.0f);
    EXPECT_FLOAT_EQ(Tips().PlaceAssetTimer().remaining, -1.0f);
}

} // namespace

namespace {

// With the baked fonts the bubbles exist: the second firing of the build tip grows its pair at the two stations.
class TipSystemBubbleTest : public TipSystemTest {
protected:
    // The device and screen are in place before Corvane and the scene are made, and the fonts are
    // loaded before the test body starts its game. A skip in SetUp leaves out the test body but
    // still runs TearDown, so TearDown has to cope with a game that was never started.
    void SetUp() override {
        device = std::make_shared<RecordingDevice>();
        Engine::Get().SetGraphics(device);
        Engine::Get().SetScreen(std::make_shared<NullScreen>(1280, 720));
        corvane = std::make_unique<Corvane>();
        corvane->Init(GameCorvaneParams());
        scene = std::make_unique<Scene>();
        TipSystemTest::SetUp();
        LocaleDatabase::Instance().Load();
        LocaleDatabase::Instance().SetCurrentLocaleId("en_US");
        fonts = std::make_unique<FontDatabase>();
        fonts->LoadFonts();
        if (FontDatabase::Helvetica28 == nullptr ||
            !FontDatabase::Helvetica28->GetFFont(*LocaleDatabase::Instance().FallbackLocale())) {
            GTEST_SKIP() << "the fonts are not baked";
        }
    }
    void TearDown() override {
        TipSystemTest::TearDown();
        // The tweens are stopped before the fonts and scene they may be working with are freed.
        TweenManager::Instance().StopAll();
        TweenManager::Instance().Update(0.0f);
        fonts.reset();
        scene.reset();
        corvane.reset();
        // The mesh pools are shared by the whole program, so they are emptied while the device is
        // still installed.
        FQuadRenderLayer::ClearMeshPool();
        FTriangleRenderLayer::ClearMeshPool();
        Engine::Get().Time() = EngineTime();
        Engine::Get().SetScreen(std::make_shared<NullScreen>());
        Engine::Get().SetGraphics(nullptr);
    }
    // Bubbles grow and shrink through tweens, which updating the tips alone does not move on, so
    // each step advances both by the same 0.1 s.
    void RunWithTweens(float seconds) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.1f) {
            Tips().Update(TimeInterval(0.1f, TimeScale::Single, false), game->IsOver());
            TweenManager::Instance().Update(0.1f);
        }
    }
    std::shared_ptr<RecordingDevice> device;
    std::unique_ptr<Corvane> corvane;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<FontDatabase> fonts;
};

TEST_F(TipSystemBubbleTest, TheSecondBuildTipGrowsItsStartAndEndBubblesAtTheStations) {
    StartGame();
    Station* a = At({-300, 250}, StationType::CIRCLE);
    Station* b = At({-100, 250}, StationType::STAR);
    a->AddPeep(std::make_unique<Peep>(nullptr, StationType::STAR, GetCity().NextPeepId()));
    // The pair is fetched once and its pointers are used to the end: the bubbles are shown and
    // hidden, not made anew for each firing.
    TipSystem::BubblePair pair = Tips().BuildPair();
    ASSERT_NE(pair.First, nullptr);
    EXPECT_EQ(pair.First->GetStringId(), StringId::BUILD_LINE_START_TIP);
    EXPECT_EQ(pair.Second->GetStringId(), StringId::BUILD_LINE_END_TIP);

    RunWithTweens(5.1f + 5.0f); // the first firing and its animation: the finger alone
    EXPECT_FALSE(pair.First->IsVisible());
    EXPECT_FALSE(pair.Second->IsVisible());
    // The wait runs out and 1.2 s of the second animation pass, enough for the finger to press at
    // the first station but not to reach the other.
    RunWithTweens(TipSystem::BUILD_LINK_TIME + 1.2f); // the second firing, pressed
    ASSERT_EQ(Tips().BuildLinkTimer().repeats, 2);
    EXPECT_TRUE(pair.First->IsVisible());
    EXPECT_EQ(pair.First->GetPosition(), a->Position());
    EXPECT_TRUE(a->IsTipTarget());
    EXPECT_FALSE(pair.Second->IsVisible());
    // At most 40 steps, or 4 s, so a bubble that does not come fails the checks below instead of
    // looping for good.
    for (int i = 0; i < 40 && !pair.Second->IsVisible(); ++i) { // until the move ends at the other station
        RunWithTweens(0.1f);
    }
    EXPECT_GE(Tips().CurrentTouchTip()->Elapsed(), 3.5f - 1e-3f);
    EXPECT_TRUE(pair.Second->IsVisible());
    EXPECT_EQ(pair.Second->GetPosition(), b->Position());

    Draw({a, b});
    // Two seconds let the bubble shrink away; it then leaves its container, and the station is no
    // longer marked as a target.
    RunWithTweens(2.0f);
    EXPECT_FALSE(pair.First->IsVisible());
    EXPECT_EQ(pair.First->container(), nullptr);
    EXPECT_FALSE(a->IsTipTarget());
}

} // namespace
