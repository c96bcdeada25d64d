#include "simulation/Game.h"

#include "HeadlessGameSupport.h"
#include "LocaleTestSupport.h"
#include "TestSupport.h"
#include "audio/AllocationCounter.h"
#include "audio/PulseTestSupport.h"
#include "base/Constants.h"
#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"
#include "engine/Host.h"
#include "ingame/MessageSystem.h"
#include "music/AudioSystem.h"
#include "platform/Platform.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/GameAudio.h"
#include "simulation/GameController.h"
#include "simulation/Peep.h"
#include "simulation/Randomator.h"
#include "simulation/Station.h"
#include "text/LocaleDatabase.h"
#include "text/Locale.h"
#include "simulation/network/LineBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

constexpr float Hour = Constants::HOUR_LENGTH;

struct PulseRecord {
    double time;
    int count;
};

// Records what the game does with the screens of its slots.
class RecordingScreen : public IGameScreen {
public:
    explicit RecordingScreen(std::vector<std::string>& sink, GameScreen screenSlot) : calls(sink), slot(screenSlot) {}
    void Release() override { Note("Release"); }
    void Update(const TimeInterval&) override {}
    void HandleTransitionIn(IGameScreen* previous) override { Note(previous ? "In from a screen" : "In"); }
    void HandleTransitionOut(IGameScreen* next) override { Note(next ? "Out to a screen" : "Out"); }
    void HandleThemeChanged() override {}
    void HandleProfileChanged() override {}
    void HandleOrientationChanged() override {}
    void HandleLocaleChanged(const Locale& locale) override { Note("Locale " + locale.Id()); }
    void HandleGameOver() override { Note("GameOver"); }
    void HandlePause() override { Note("Pause"); }
    void HandleGameCityChanged() override {}
    void HandleGameRestarted() override {}
    void HandleGameModeChanged() override {}

private:
    void Note(const std::string& what) { calls.push_back(EnumName(slot) + " " + what); }
    std::vector<std::string>& calls;
    GameScreen slot;
};

class RecordingScreenFactory : public IGameScreenFactory {
public:
    std::unique_ptr<IGameScreen> CreateScreen(GameScreen slot, Game&) override {
        return std::make_unique<RecordingScreen>(calls, slot);
    }
    std::vector<std::string> calls;
};

// A CLASSIC game on london over the offline audio backend, pumped one 1024-frame buffer per frame, with a hub of
// its own that has a sample bank (so that its master pulse, not the fake clock, drives the game).
class GameTest : public PulseClockTest {
protected:
    void SetUp() override {
        PulseClockTest::SetUp();
        ThemeDatabase::Instance().Load();
        london = CityDefinition::Load("london", false);
        ASSERT_TRUE(london);
        savedRoot = Engine::Get().GetResources().Root();
        folder = MakeSampleBankFolder("quelmir-game-");
        Engine::Get().GetResources().SetRoot(folder.string());
        hub = std::make_unique<AudioSystem>();
        ASSERT_TRUE(hub->Start(true));
        ASSERT_TRUE(hub->IsPulsed());
        pulses.reserve(4096);
        pulseConnection = hub->SignalPulse.Connect([this](double t, int, int count) { pulses.push_back({t, count}); });
        audio = std::make_unique<GameAudioScope>(*hub);
        previousFactory = GameScreens::InstalledFactory();
        GameScreens::InstallFactory(&screens);
    }
    void TearDown() override {
        game.reset();
        GameScreens::InstallFactory(previousFactory);
        audio.reset();
        pulseConnection.Disconnect();
        hub.reset();
        Engine::Get().GetResources().SetRoot(savedRoot);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        PulseClockTest::TearDown();
    }

    void StartGame(GameMode mode = GameMode::CLASSIC) {
        game = std::make_unique<Game>(mode, std::make_unique<City>(*london, &random, 0, false), &random, false, *hub);
    }

    // One frame: the audio thread mixed a buffer, the hub raised what fell due, then the game's frame. True when
    // a pulse sounded in this frame.
    bool Frame() {
        double before = Now();
        output->Pump();
        hub->Update(static_cast<float>(Buffer));
        game->Update(static_cast<float>(Buffer));
        for (auto it = pulses.rbegin(); it != pulses.rend(); ++it) {
            if (it->time <= Now() && it->time > before) {
                return true;
            }
        }
        return false;
    }
    // Frames until the game's clock has started; the DSP time of the pulse on which it started.
    double RunUntilClockStarts() {
        const double limit = Now() + 10.0;
        while (game->GetCity().Clock().Time() == Clock::CityStartTime && Now() < limit) {
            Frame();
        }
        return LastSoundedPulse();
    }
    // The DSP time of the last pulse that has sounded; -1 before the first.
    double LastSoundedPulse() const {
        for (auto it = pulses.rbegin(); it != pulses.rend(); ++it) {
            if (it->time <= Now()) {
                return it->time;
            }
        }
        return -1.0;
    }
    void RunPulseFrames(int count) {
        for (int n = 0; n < count && Now() < 600.0;) {
            n += Frame() ? 1 : 0;
        }
    }
    bool Logged(const std::string& prefix) {
        for (const auto& text : log->Texts()) {
            if (text.rfind(prefix, 0) == 0) {
                return true;
            }
        }
        return false;
    }
    float ClockElapsed() const { return game->GetCity().Clock().Time() - Clock::CityStartTime; }

    LogCapture log;
    std::unique_ptr<CityDefinition> london;
    Randomator random{11u};
    std::unique_ptr<AudioSystem> hub;
    std::unique_ptr<GameAudioScope> audio;
    RecordingScreenFactory screens;
    std::unique_ptr<Game> game;
    std::vector<PulseRecord> pulses;

private:
    Connection pulseConnection;
    IGameScreenFactory* previousFactory = nullptr;
    std::filesystem::path folder;
    std::string savedRoot;
};

} // namespace

TEST_F(GameTest, StartsAtFiveAndItsClockStartsExactlyOnAPulse) {
    StartGame();
    const Clock& clock = game->GetCity().Clock();
    EXPECT_FLOAT_EQ(clock.Time(), Clock::CityStartTime);
    EXPECT_NEAR(clock.Hour(), 5.0f, 1e-4f);
    EXPECT_EQ(game->NextPulseHour(), 5);
    EXPECT_EQ(game->Sync().State, AudioSyncState::WaitForFirstPulse);
    EXPECT_FALSE(game->IsSchedulingAudioEvents());
    EXPECT_GT(game->GetCity().StationCount(), 0);

    // The city's sounds reach the hub through the simulation's audio seam: its start sound once.
    int cityStarts = 0;
    int listener = hub->AddAudioEventListener([&](const std::shared_ptr<AudioEvent>&) { ++cityStarts; },
                                              AudioEventFilter(AudioEventType::CityStart));
    double startPulse = RunUntilClockStarts();
    RunPulseFrames(2);
    EXPECT_EQ(cityStarts, 1);
    hub->RemoveAudioEventListener(listener);
    ASSERT_GT(startPulse, 0.0);
    // The first pulse ends the wait; the clock then starts on the next one, exactly at its DSP time.
    ASSERT_GE(pulses.size(), 2u);
    EXPECT_NEAR(startPulse, pulses[1].time, 1e-9);
    EXPECT_NEAR(ClockElapsed(), Now() - startPulse, 1e-4);
    EXPECT_EQ(game->Sync().State, AudioSyncState::Synced);
    EXPECT_TRUE(game->IsSchedulingAudioEvents());
    EXPECT_EQ(game->NextPulseHour(), 8);
}

TEST_F(GameTest, AdvancesOneGameHourPerPulseWithoutCorrection) {
    StartGame();
    double startPulse = RunUntilClockStarts();
    for (int k = 0; k < 30; ++k) {
        RunPulseFrames(1);
        // The clock keeps the DSP time since its start pulse, and the hour it shows is the pulse's hour.
        EXPECT_NEAR(ClockElapsed(), Now() - startPulse, 2e-3) << k;
        float sinceLastPulse = static_cast<float>(Now() - LastSoundedPulse());
        float hourOnPulse = game->GetCity().Clock().GetAbsoluteHour(0.0f) - sinceLastPulse / Hour;
        EXPECT_NEAR(hourOnPulse, static_cast<float>(game->NextPulseHour() - 1), 0.01f) << k;
        EXPECT_FLOAT_EQ(game->AudioTimeScale(), 1.0f) << k;
    }
    EXPECT_EQ(game->NextPulseHour(), 36);
    EXPECT_EQ(game->LastHourScheduled(), 35);
    EXPECT_EQ(game->Day(), 1);
}

TEST_F(GameTest, ChangesSpeedOnlyOnThePulseTheMusicTakesItOver) {
    StartGame();
    RunUntilClockStarts();
    // Half-way between two pulses.
    double nextPulse = pulses.back().time + Hour;
    while (Now() < nextPulse - Hour / 2) {
        Frame();
    }
    game->SetScheduledTimeScale(TimeScale::Double);
    EXPECT_EQ(&hub->ScheduledPulseTimeScale(), &TimeScale::Double);
    bool switched = false;
    int switchFrames = 0;
    while (!switched && Now() < nextPulse + 3.0) {
        bool pulsed = Frame();
        switched = &game->Time().Scale() == &TimeScale::Double;
        if (switched) {
            ++switchFrames;
            EXPECT_TRUE(pulsed) << "the speed changed between pulses";
            EXPECT_EQ(&hub->ActivePulseTimeScale(), &TimeScale::Double);
        }
    }
    ASSERT_TRUE(switched);
    EXPECT_EQ(switchFrames, 1);
    // From then on two game hours pass per hour of music, still locked to the (faster) pulses.
    float clockBefore = game->GetCity().Clock().Time();
    double dspBefore = Now();
    RunPulseFrames(8);
    // Within one frame at double speed.
    EXPECT_NEAR(game->GetCity().Clock().Time() - clockBefore, 2.0 * (Now() - dspBefore), 4.0 * Buffer);
    EXPECT_FLOAT_EQ(game->AudioTimeScale(), 1.0f);
}

TEST(GameDrift, CorrectionFactorsFollowTheNearestPulseHour) {
    struct Case {
        int pulseHour;
        float clockHour;
        float drift;
        float factor; // 0: within tolerance
    };
    const Case cases[] = {
        {10, 9.95f, 0.05f, 0.0f},  // just before the pulse: no correction
        {10, 9.7f, 0.3f, 1.3f},    // behind
        {10, 9.1f, 0.9f, 1.5f},    // far behind: clamped
        {10, 10.5f, -0.5f, 0.67f}, // ahead: clamped
        {24, 23.95f, 0.05f, 0.0f}, // the midnight pulse seen from just before midnight
        {23, 0.2f, -1.2f, 0.67f},  // just past midnight and ahead of the 23:00 pulse: slow down
        {47, 0.4f, -1.4f, 0.67f},  // the same a day later
        {0, 23.5f, 0.5f, 1.5f},    // behind across midnight
        {-1, 23.0f, 0.0f, 0.0f},   // before the start: the remainder keeps the pulse hour's sign
    };
    for (const Case& c : cases) {
        float d = Game::PulseDrift(c.pulseHour, c.clockHour);
        EXPECT_NEAR(d, c.drift, 1e-4f) << c.pulseHour << " at " << c.clockHour;
        if (c.factor == 0.0f) {
            EXPECT_LE(std::fabs(d), Game::DriftTolerance);
        } else {
            EXPECT_NEAR(Game::AudioTimeScaleForDrift(d), c.factor, 1e-4f) << c.pulseHour << " at " << c.clockHour;
        }
    }
}

TEST_F(GameTest, AClockAheadAcrossMidnightIsSlowedDown) {
    StartGame();
    RunUntilClockStarts();
    while (game->NextPulseHour() % 24 != 23 && Now() < 60.0) {
        Frame();
    }
    ASSERT_EQ(game->NextPulseHour() % 24, 23);
    // Just after the 22:00 pulse the clock jumps 1.2 hours ahead: past midnight when the 23:00 pulse sounds.
    Clock& clock = game->GetCity().Clock();
    clock.SetTime(clock.Time() + 1.2f * Hour);
    RunPulseFrames(1);
    EXPECT_FLOAT_EQ(game->AudioTimeScale(), Game::MinAudioTimeScale);
    EXPECT_TRUE(Logged("Game: audioTimeScale set to 0.67 (hit pulse 23 at hour 0."));
    // Slowed down, the clock falls back onto the pulses.
    RunPulseFrames(8);
    EXPECT_FLOAT_EQ(game->AudioTimeScale(), 1.0f);
    EXPECT_LE(std::fabs(Game::PulseDrift(game->NextPulseHour() - 1, clock.Hour())), 0.1f);
}

TEST_F(GameTest, AClockBehindIsSpedUpOnThePulse) {
    StartGame();
    RunUntilClockStarts();
    RunPulseFrames(2);
    Clock& clock = game->GetCity().Clock();
    clock.SetTime(clock.Time() - 0.3f * Hour);
    RunPulseFrames(1);
    // The clock is read at the frame in which the pulse sounded: up to a frame (0.05 hour) later.
    EXPECT_NEAR(game->AudioTimeScale(), 1.3f, 0.06f);
}

TEST_F(GameTest, TheHourlyStepOpensTheUpgradeScreenOnThePulseThatStartsAWeek) {
    StartGame();
    ASSERT_NE(game->GetScreen(GameScreen::NewAsset), nullptr);
    EXPECT_EQ(game->GetScreen(static_cast<GameScreen>(6)), nullptr);
    EXPECT_EQ(game->GetScreen(GameScreen::Statistics), nullptr); // phones have no statistics screen
    int newAssetEvents = 0;
    int listener = hub->AddAudioEventListener([&](const std::shared_ptr<AudioEvent>&) { ++newAssetEvents; },
                                              AudioEventFilter(AudioEventType::NewAsset));
    RunUntilClockStarts();
    // To 18:00 of the week's last day: six hours before the next week starts.
    game->GetCity().Clock().SkipToEndOfWeek();
    EXPECT_EQ(game->PendingAssetCount(), 0);
    while (game->LastHourScheduled() < 167 && Now() < 60.0) {
        Frame();
    }
    EXPECT_EQ(game->Screen(), GameScreen::None);
    EXPECT_EQ(game->PendingAssetCount(), 0);
    EXPECT_EQ(game->LastWeekAwardsProcessed(), -1);
    while (!game->IsScreenChangeScheduled() && Now() < 60.0) {
        Frame();
    }
    EXPECT_EQ(game->LastHourScheduled(), 168);
    EXPECT_EQ(game->PendingAssetCount(), 1);
    EXPECT_EQ(game->LastWeekAwardsProcessed(), 1);
    EXPECT_EQ(game->ScheduledScreen(), GameScreen::NewAsset);
    EXPECT_EQ(newAssetEvents, 1);
    // The screen waits for the beat.
    while (!Frame()) {
        EXPECT_EQ(game->Screen(), GameScreen::None);
    }
    EXPECT_EQ(game->Screen(), GameScreen::NewAsset);
    EXPECT_FALSE(game->IsScreenChangeScheduled());
    EXPECT_EQ(screens.calls, std::vector<std::string>{"NewAsset In"});
    game->StartWeek();
    EXPECT_EQ(game->PendingAssetCount(), 0);
    hub->RemoveAudioEventListener(listener);
}

TEST_F(GameTest, TheWeeklyOfferWaitsWhileALineIsBeingDrawn) {
    StartGame();
    RunUntilClockStarts();
    game->GetCity().Clock().SkipToEndOfWeek();
    Station* station = game->GetCity().AddStation(StationType::CIRCLE, 0, Vector2(-300, 250), false, -1, false);
    ASSERT_NE(station, nullptr);
    const CityView& view = game->View();
    LineBuilder& builder = game->GetLineBuilder();
    builder.HandleStationTouchBegan(*station, station->Position() * view.LayerScale() + view.LayerPosition());
    ASSERT_TRUE(builder.IsBuilding());
    while (game->LastHourScheduled() < 170 && Now() < 60.0) {
        Frame();
    }
    // The week's award is in, but its offer does not open under the finger.
    EXPECT_EQ(game->PendingAssetCount(), 1);
    EXPECT_EQ(game->ScheduledScreen(), GameScreen::None);
    builder.HandleTouchEnded();
    ASSERT_FALSE(builder.IsBuilding());
    while (!game->IsScreenChangeScheduled() && game->Screen() == GameScreen::None && Now() < 60.0) {
        Frame();
    }
    EXPECT_EQ(game->ScheduledScreen(), GameScreen::NewAsset);
}

TEST_F(GameTest, ZenAndSandboxGamesGetNoWeeklyUpgrade) {
    for (GameMode mode : {GameMode::ZEN, GameMode::SANDBOX}) {
        StartGame(mode);
        RunUntilClockStarts();
        game->GetCity().Clock().SkipToEndOfWeek();
        while (game->LastHourScheduled() < 170 && Now() < 120.0) {
            Frame();
        }
        EXPECT_EQ(game->LastWeekAwardsProcessed(), 1) << EnumName(mode);
        EXPECT_EQ(game->PendingAssetCount(), 0) << EnumName(mode);
        EXPECT_EQ(game->ScheduledScreen(), GameScreen::None) << EnumName(mode);
        game.reset();
    }
}

TEST_F(GameTest, PausingStopsTheClockAndUnpausingResumesInPhase) {
    StartGame();
    RunUntilClockStarts();
    RunPulseFrames(3);
    game->SetIsPaused(true);
    // Every built screen handled the pause: all twelve slots but 6, 8 and the phone's statistics.
    EXPECT_EQ(std::count_if(screens.calls.begin(), screens.calls.end(),
                            [](const std::string& c) { return c.ends_with(" Pause"); }),
              9);
    float stopped = game->GetCity().Clock().Time();
    RunPulseFrames(3);
    EXPECT_FLOAT_EQ(game->GetCity().Clock().Time(), stopped);
    game->SetIsPaused(false);
    EXPECT_EQ(game->Sync().State, AudioSyncState::ResumeClock);
    RunPulseFrames(4);
    EXPECT_EQ(game->Sync().State, AudioSyncState::Synced);
    EXPECT_GT(game->GetCity().Clock().Time(), stopped);
    // The clock resumed where the music's hour matched its own: it is on the pulses again.
    EXPECT_LE(std::fabs(Game::PulseDrift(game->NextPulseHour() - 1, game->GetCity().Clock().Hour())), 0.1f);
}

TEST_F(GameTest, ScreensSwitchWithTransitionsAndAPausedApplicationShowsThePauseScreen) {
    StartGame();
    game->SetScreen(GameScreen::Pause);
    game->SetScreen(GameScreen::Pause);
    game->SetScreen(GameScreen::Photo);
    game->SetScreen(GameScreen::None);
    const std::vector<std::string> expected = {"Pause In", "Pause Out to a screen", "Photo In from a screen",
                                               "Photo Out"};
    EXPECT_EQ(screens.calls, expected);
    screens.calls.clear();
    game->SetIsLocked(true);
    game->HandleApplicationPaused();
    EXPECT_EQ(game->Screen(), GameScreen::None);
    game->SetIsLocked(false);
    game->HandleApplicationPaused();
    EXPECT_EQ(game->Screen(), GameScreen::Pause);
    game->SetScreen(static_cast<GameScreen>(42));
    EXPECT_EQ(game->Screen(), GameScreen::Pause);
}

TEST_F(GameTest, ALocaleChangeReachesEveryScreenWhileTheGameIsPlayed) {
    GlobalStateGuard guard;
    ScratchResources resources; // the hub has read its bank already
    resources.WriteLocale("zh_CN", LocaleFile("zh_CN"));
    resources.WriteLocale("en_US", LocaleFile("en_US"));
    LocaleDatabase::Instance().Load();
    LocaleDatabase::Instance().SetCurrentLocaleId("zh_CN");
    StartGame();
    auto localeCalls = [&] {
        return std::count_if(screens.calls.begin(), screens.calls.end(),
                             [](const std::string& c) { return c.ends_with(" Locale en_US"); });
    };
    {
        GameController controller(*game);
        LocaleDatabase::Instance().SetCurrentLocaleId("en_US");
        // Every built screen: all twelve slots but 6, 8 and the phone's statistics.
        EXPECT_EQ(localeCalls(), 9);
        controller.Release();
        MessageSystem::Instance().Reset(); // the controller entered a game
    }
    screens.calls.clear();
    LocaleDatabase::Instance().SetCurrentLocaleId("zh_CN");
    LocaleDatabase::Instance().SetCurrentLocaleId("en_US");
    EXPECT_EQ(localeCalls(), 0); // the controller that played it has gone
}

TEST_F(GameTest, RulesDifferByMode) {
    StartGame(GameMode::CLASSIC);
    EXPECT_TRUE(game->DoStationsOvercrowd());
    EXPECT_EQ(game->MaxStationOverflow(), -1);
    EXPECT_FALSE(game->AreSpawnsRestricted());
    game->CanStationsOvercrowd = false;
    EXPECT_EQ(game->MaxStationOverflow(), 0);
    EXPECT_TRUE(game->AreSpawnsRestricted());
    EXPECT_EQ(game->MaxLocomotivesPerRoute(), 11 - london->LineCount());
    EXPECT_EQ(game->ModeString(), "CLASSIC");
    EXPECT_FALSE(game->HasInfiniteAssets());
    game.reset();

    StartGame(GameMode::SANDBOX);
    EXPECT_TRUE(game->HasInfiniteAssets());
    EXPECT_TRUE(game->DoPeepsExpire());
    EXPECT_EQ(game->MaxStationOverflow(), 2);
    EXPECT_EQ(game->MaxLocomotivesPerRoute(),
              std::max(Constants::MAX_LOCOMOTIVES_PER_ROUTE_SANDBOX(), 11 - london->LineCount()));
    EXPECT_GE(game->Assets().GetTotalAssets(AssetType::Line), london->LineCount());
    EXPECT_TRUE(game->ReachedEndZoom());
    game.reset();

    EXPECT_EQ(Game::GameModeString(GameMode::CLASSIC), 4016);
    EXPECT_EQ(Game::GameModeString(GameMode::SANDBOX), 4019);
    EXPECT_EQ(Game::GameModeString(GameMode::FAQ), -1);
    EXPECT_EQ(Game::GameModeString(GameMode::PLAYABLE_COUNT), -1);
}

TEST_F(GameTest, TheAutomaticZoomBlendsFromTheEarlyIntoTheLateCurve) {
    StartGame();
    const float start = game->ZoomMinimum();
    game->BeginZoom(0.5f, 100.0f, 10.0f, 1.0f, 2.0f);
    const float t0 = Clock::CityStartTime + 10.0f;
    EXPECT_FLOAT_EQ(game->GetZoomAtTime(t0 - 5.0f), start);
    EXPECT_FLOAT_EQ(game->GetZoomAtTime(t0 + 100.0f), 0.5f);
    // From a tenth of the way on only the late curve counts.
    const float p = 0.5f;
    const float late = start + (0.5f - start) * (1.0f - std::cos(p * p * 3.14159265f)) / 2.0f;
    EXPECT_NEAR(game->GetZoomAtTime(t0 + 50.0f), late, 1e-4f);
    game->BeginZoom(0.4f, 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(game->GetZoomAtTime(0.0f), 0.4f);
}

TEST_F(GameTest, TheControllerLeavesTheFirstTwoFramesOfTheApplicationAlone) {
    StartGame();
    EngineTime savedTime = Engine::Get().Time();
    {
        GameController controller(*game);
        EXPECT_NE(log->IndexOf("GameController: Starting CLASSIC game on london."), -1);
        EXPECT_TRUE(controller.IsGameController());
        for (int frame = 1; frame <= 2; ++frame) {
            Engine::Get().Time().SetFrameCount(frame);
            controller.Update(0.1f);
            EXPECT_FLOAT_EQ(game->TotalTime(), 0.0f) << frame;
        }
        Engine::Get().Time().SetFrameCount(3);
        controller.Update(0.1f);
        EXPECT_FLOAT_EQ(game->TotalTime(), 0.1f);
        controller.Release();
        controller.Update(0.1f);
        EXPECT_FLOAT_EQ(game->TotalTime(), 0.1f);
    }
    Engine::Get().Time() = savedTime;
    MessageSystem::Instance().Reset();
}

TEST_F(GameTest, ReleasingLeavesThePulseSignal) {
    StartGame();
    RunPulseFrames(2);
    game->Release();
    game->Release();
    std::size_t queued = game->QueuedPulseCount();
    PumpTo(Now() + 3.0);
    hub->Update(3.0f);
    EXPECT_EQ(game->QueuedPulseCount(), queued);
}

TEST_F(GameTest, TheCameraFollowsTheAutomaticZoomOutToItsEnd) {
    StartGame();
    ASSERT_GT(london->StartZoom(), london->EndZoom());
    EXPECT_FLOAT_EQ(game->View().Zoom(), london->StartZoom());
    EXPECT_FALSE(game->ReachedEndZoom());
    RunUntilClockStarts();
    Clock& clock = game->GetCity().Clock();
    const float middle =
        (game->ZoomEndTime() + std::max(clock.ZoomTime(), game->ZoomEndTime() - london->ZoomDuration() * 20.0f)) / 2.0f;
    clock.SetTime(middle);
    Frame();
    EXPECT_LT(game->View().Zoom(), london->StartZoom());
    EXPECT_GT(game->View().Zoom(), london->EndZoom());
    EXPECT_FLOAT_EQ(game->View().Zoom(), game->ZoomMinimum());
    clock.SetTime(game->ZoomEndTime() + 1.0f);
    Frame();
    EXPECT_TRUE(game->ReachedEndZoom());
    EXPECT_FLOAT_EQ(game->View().Zoom(), london->EndZoom());
}

TEST_F(GameTest, SeveralPulsesInOneFrameAdvanceThePulseHourByTheirNumber) {
    StartGame();
    RunUntilClockStarts();
    RunPulseFrames(2);
    const int before = game->NextPulseHour();
    // A stalled frame: the audio ran on for two and a half hours of music before the hub and the game looked, and
    // the host hands the game at most a third of a second.
    const double stallStart = Now();
    PumpTo(Now() + 2.5 * Hour);
    hub->Update(static_cast<float>(Now() - stallStart));
    game->Update(FrameStepper::MaximumDeltaTime);
    EXPECT_EQ(game->NextPulseHour(), before + 2);
    // The clock is far behind the music: it catches up at the fastest rate and is back on the pulses soon.
    EXPECT_FLOAT_EQ(game->AudioTimeScale(), Game::MaxAudioTimeScale);
    RunPulseFrames(8);
    EXPECT_EQ(game->NextPulseHour(), before + 10);
    EXPECT_FLOAT_EQ(game->AudioTimeScale(), 1.0f);
    EXPECT_LE(std::fabs(Game::PulseDrift(game->NextPulseHour() - 1, game->GetCity().Clock().Hour())), 0.1f);
}

TEST_F(GameTest, WhileLockedTheHourlyStepTakesOneHourPerFrame) {
    StartGame();
    RunUntilClockStarts();
    game->SetIsLocked(true);
    game->GetCity().Clock().SkipToEndOfWeek();
    const int first = game->LastHourScheduled();
    for (int frame = 1; frame <= 5; ++frame) {
        Frame();
        EXPECT_EQ(game->LastHourScheduled(), first + frame);
    }
    game->SetIsLocked(false);
    Frame();
    EXPECT_GT(game->LastHourScheduled(), first + 100);
}

TEST_F(GameTest, AGameOverStopsTheClockAndTheScore) {
    StartGame();
    RunUntilClockStarts();
    game->IncreaseScore();
    EXPECT_EQ(game->Score(), 1);
    game->SetIsOver(true);
    game->IncreaseScore();
    EXPECT_EQ(game->Score(), 1);
    const float stopped = game->GetCity().Clock().Time();
    RunPulseFrames(2);
    EXPECT_FLOAT_EQ(game->GetCity().Clock().Time(), stopped);
}

TEST_F(GameTest, ARestartWaitsForThePulseAgainAndStartsAtFive) {
    StartGame();
    int restarts = 0;
    int listener = hub->AddAudioEventListener([&](const std::shared_ptr<AudioEvent>&) { ++restarts; },
                                              AudioEventFilter(AudioEventType::GameRestart));
    RunUntilClockStarts();
    RunPulseFrames(4);
    game->SetScheduledTimeScale(TimeScale::Double);
    game->IncreaseScore();
    game->Restart();
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(game->Score(), 0);
    EXPECT_EQ(game->Sync().State, AudioSyncState::WaitForFirstPulse);
    EXPECT_EQ(game->Sync().NextSyncState(), AudioSyncState::StartClock);
    EXPECT_EQ(&game->ScheduledTimeScale(), &TimeScale::Single);
    EXPECT_EQ(&hub->ScheduledPulseTimeScale(), &TimeScale::Single);
    EXPECT_FLOAT_EQ(game->GetCity().Clock().Time(), Clock::CityStartTime);
    EXPECT_EQ(game->NextPulseHour(), 6);
    EXPECT_EQ(game->QueuedPulseCount(), 0u);
    hub->RemoveAudioEventListener(listener);
}

TEST_F(GameTest, AStationOvercrowdedTooLongEndsTheGameOnTheBeat) {
    StartGame();
    int gameOverEvents = 0;
    int listener = hub->AddAudioEventListener([&](const std::shared_ptr<AudioEvent>&) { ++gameOverEvents; },
                                              AudioEventFilter(AudioEventType::GameOver));
    RunUntilClockStarts();
    Station* station = game->GetCity().GetStation(0);
    ASSERT_NE(station, nullptr);
    const StationType other = station->Type() == StationType::CIRCLE ? StationType::SQUARE : StationType::CIRCLE;
    for (int i = 0; i < 40; ++i) {
        station->AddPeep(std::make_unique<Peep>(nullptr, other, game->GetCity().NextPeepId()));
    }
    const double limit = Now() + 120.0;
    while (!game->IsScreenChangeScheduled() && Now() < limit) {
        Frame();
    }
    ASSERT_EQ(game->ScheduledScreen(), GameScreen::GameOver);
    EXPECT_EQ(game->GetOvercrowdedStation(), station);
    EXPECT_TRUE(game->IsAudioMuted());
    EXPECT_EQ(gameOverEvents, 1);
    EXPECT_NE((*log).IndexOf("Station overflow; game over at station " + EnumName(station->Type())), -1);
    // Every screen heard of it; the game-over screen opens on the next pulse.
    EXPECT_EQ(std::count(screens.calls.begin(), screens.calls.end(), "GameOver GameOver"), 1);
    EXPECT_FALSE(station->AreEmbarksAllowed());
    while (!Frame()) {
    }
    EXPECT_EQ(game->Screen(), GameScreen::GameOver);
    // Continuing endlessly switches to ZEN: boarding resumes and the passengers wait afresh.
    game->SetMode(GameMode::ZEN);
    EXPECT_TRUE(station->AreEmbarksAllowed());
    EXPECT_GE(station->GetPeep(0)->StationAbandonTime(), game->GetCity().Clock().Time());
    hub->RemoveAudioEventListener(listener);
}

namespace {
struct PresenceRecorder : Platform {
    struct Presence {
        std::string location;
        bool isKey;
        std::string mode;
        int score;
    };
    void SetRichPresence(const std::string& location, bool isKey, const std::string& mode, int score) override {
        presences.push_back({location, isKey, mode, score});
    }
    void SetIsIdleTimerDisabled(bool value) override { idleTimerDisabled = value; }
    std::vector<Presence> presences;
    bool idleTimerDisabled = false;
};
} // namespace

TEST_F(GameTest, ThePlatformHearsOfTheCityModeAndScoreWhenTheyChange) {
    PresenceRecorder platform;
    Platform::ScopedInstall installed(platform);
    StartGame();
    {
        GameController controller(*game);
        ASSERT_EQ(platform.presences.size(), 1u);
        EXPECT_EQ(platform.presences[0].location, "LONDON");
        EXPECT_TRUE(platform.presences[0].isKey);
        EXPECT_EQ(platform.presences[0].mode, "CLASSIC");
        EXPECT_EQ(platform.presences[0].score, 0);
        EXPECT_TRUE(platform.idleTimerDisabled);
        controller.Release();
    }
    for (int i = 0; i < 20; ++i) {
        Frame();
    }
    EXPECT_EQ(platform.presences.size(), 1u);
    game->IncreaseScore();
    Frame();
    Frame();
    ASSERT_EQ(platform.presences.size(), 2u);
    EXPECT_EQ(platform.presences[1].score, 1);
    game->SetIsPaused(true);
    EXPECT_FALSE(platform.idleTimerDisabled);
    game->SetIsPaused(false);
    EXPECT_TRUE(platform.idleTimerDisabled);
    game.reset();
    MessageSystem::Instance().Reset();
}

TEST_F(GameTest, SteadyFramesAllocateNothing) {
    StartGame(GameMode::ZEN);
    // New stations and passengers are new objects; the frame around them is what is measured.
    game->IsAutoStationSpawningEnabled = false;
    game->SetIsAutoPassengerSpawningEnabled(false);
    RunUntilClockStarts();
    RunPulseFrames(30); // events made in the first second come back for reuse after it
    CountAllocations count;
    RunPulseFrames(12);
    EXPECT_EQ(count.Count(), 0u);
}

// Three weeks of a game with the real upgrade offer, each answered by taking the leftmost offer of every row: the
// offer opens on the beat of each week's first hour, every choice reaches the inventory, and the week starts
// (the clock runs on, nothing pending) only once the last row is answered.
TEST_F(GameTest, AHeadlessGamePassesItsWeekStartsWithTheOfferAnswered) {
    SimTest::OfferScreenFactory offers;
    SimTest::ScreenFactoryScope factory(&offers);
    StartGame();
    ASSERT_NE(offers.offer, nullptr);
    // No game over while nobody builds lines: spawns stop at full stations.
    game->CanStationsOvercrowd = false;
    RunUntilClockStarts();
    Clock& clock = game->GetCity().Clock();
    const Veldra::AssetDatabase& assets = game->Assets();
    for (int week = 1; week <= 3; ++week) {
        SCOPED_TRACE(week);
        clock.SkipToEndOfWeek();
        while (game->Screen() != GameScreen::NewAsset && Now() < 600.0) {
            Frame();
        }
        ASSERT_EQ(game->Screen(), GameScreen::NewAsset);
        EXPECT_EQ(game->PendingAssetCount(), 1);
        EXPECT_EQ(game->LastWeekAwardsProcessed(), week);
        EXPECT_TRUE(game->IsPaused());
        int totalBefore = 0;
        for (int type = 0; type < AssetTypeCount; ++type) {
            totalBefore += assets.GetTotalAssets(static_cast<AssetType>(type));
        }
        int granted = 0;
        int rows = 0;
        while (game->Screen() == GameScreen::NewAsset && rows < 10) {
            const auto& buttons = offers.offer->GetView().buttons;
            ASSERT_FALSE(buttons.empty());
            if (rows == 0) {
                EXPECT_EQ(buttons[0].type, AssetType::Locomotive);
            }
            granted += buttons[0].count;
            offers.offer->Choose(0);
            ++rows;
            // Frames while the offer is open stop the clock and keep the week from starting.
            if (game->Screen() == GameScreen::NewAsset) {
                const float stopped = clock.Time();
                Frame();
                EXPECT_EQ(clock.Time(), stopped);
                EXPECT_EQ(game->PendingAssetCount(), 1);
            }
        }
        EXPECT_EQ(rows, 2); // the locomotive row and the week's upgrade row
        int totalAfter = 0;
        for (int type = 0; type < AssetTypeCount; ++type) {
            totalAfter += assets.GetTotalAssets(static_cast<AssetType>(type));
        }
        EXPECT_EQ(totalAfter, totalBefore + granted);
        EXPECT_EQ(game->PendingAssetCount(), 0);
        EXPECT_FALSE(game->IsPaused());
        EXPECT_FALSE(game->IsLocked());
        const float resumed = clock.Time();
        RunPulseFrames(2);
        EXPECT_GT(clock.Time(), resumed);
    }
    EXPECT_FALSE(game->IsOver());
}

// A scenario held by a wait is tried again every frame; that costs no allocation either.
TEST_F(GameTest, FramesOfAWaitingScenarioAllocateNothing) {
    ScenarioDefinition definition("waiting");
    for (ScenarioEventType type :
         {ScenarioEventType::SET_AUTOMATIC_STATION_SPAWNING, ScenarioEventType::SET_AUTOMATIC_PASSENGER_SPAWNING}) {
        ScenarioEvent event;
        event.SetType(type);
        definition.AddEvent(event);
    }
    ScenarioEvent wait;
    wait.SetType(ScenarioEventType::WAIT);
    wait.SetConnectedStationCount(2.0f);
    wait.SetScore(5.0f);
    wait.SetGameScreen(GameScreen::NewAsset);
    definition.AddEvent(wait);
    game = std::make_unique<Game>(GameMode::ZEN, Scenario::Create(definition),
                                  std::make_unique<City>(*london, &random, 0, false), &random, false, *hub);
    ASSERT_TRUE(game->HasScenario());
    EXPECT_FALSE(game->IsAutoStationSpawningEnabled);
    RunUntilClockStarts();
    RunPulseFrames(30);
    CountAllocations count;
    RunPulseFrames(12);
    EXPECT_EQ(count.Count(), 0u);
    EXPECT_EQ(game->GetScenario()->NextEventIndex(), 2);
}
