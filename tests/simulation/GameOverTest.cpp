// Whole games on london, driven by the offline audio clock with a fixed seed and no lines: the first station
// that stays overcrowded ends a CLASSIC game, at the same station and hour on every run; a ZEN game never ends.
#include "simulation/Game.h"

#include "TestSupport.h"
#include "audio/PulseTestSupport.h"
#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"
#include "engine/Engine.h"
#include "music/AudioSystem.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/GameAudio.h"
#include "simulation/Randomator.h"
#include "simulation/Station.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Screens that do nothing, so that the game-over screen opens without ending anything else.
class QuietScreen : public IGameScreen {
public:
    void Release() override {}
    void Update(const TimeInterval&) override {}
    void HandleTransitionIn(IGameScreen*) override {}
    void HandleTransitionOut(IGameScreen*) override {}
    void HandleThemeChanged() override {}
    void HandleProfileChanged() override {}
    void HandleOrientationChanged() override {}
    void HandleGameOver() override {}
    void HandlePause() override {}
    void HandleGameCityChanged() override {}
    void HandleGameRestarted() override {}
    void HandleGameModeChanged() override {}
};

// The requested screen kind and the game are ignored: each call hands over a new QuietScreen, so
// while this factory is installed every kind has a screen to open, including the game-over and
// new-asset ones.
class QuietScreenFactory : public IGameScreenFactory {
public:
    std::unique_ptr<IGameScreen> CreateScreen(GameScreen, Game&) override { return std::make_unique<QuietScreen>(); }
};

// What Play reports. The defaults describe a game that did not end: stationId, stationType, hour
// and logged are written only once the game-over screen is scheduled, while score and clockTime
// are filled in either way.
struct Outcome {
    bool over = false;
    int stationId = -1;
    std::string stationType;
    int hour = -1; // absolute game hour at which the game-over line was logged
    bool logged = false;
    int score = 0;
    float clockTime = 0.0f;
};

// Points two process-wide settings at its own objects, the resource root and the installed screen
// factory, and puts both back in TearDown so that later tests find them as they were.
class GameOverTest : public PulseClockTest {
protected:
    void SetUp() override {
        PulseClockTest::SetUp();
        ThemeDatabase::Instance().Load();
        // The themes and the city are loaded while the resource root is still the original one;
        // the root moves to the sample bank folder only afterwards.
        london = CityDefinition::Load("london", false);
        ASSERT_TRUE(london);
        savedRoot = Engine::Get().GetResources().Root();
        folder = MakeSampleBankFolder("quelmir-gameover-");
        Engine::Get().GetResources().SetRoot(folder.string());
        previousFactory = GameScreens::InstalledFactory();
        GameScreens::InstallFactory(&screens);
    }
    // Undoes SetUp in reverse order. The factory has to go back here because the installed one is
    // a member of the fixture and dies with it.
    void TearDown() override {
        GameScreens::InstallFactory(previousFactory);
        Engine::Get().GetResources().SetRoot(savedRoot);
        // With an error_code, remove_all reports a failed delete through it instead of throwing
        // out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        PulseClockTest::TearDown();
    }

    // A game on a fresh audio clock, engine randomness and seed.
    struct Run {
        // Members are built in their declaration order, so hub, missing from this list, is
        // default-constructed before Prepare receives it. Prepare then runs ahead of the city and
        // the game, which therefore start on the seeded engine randomness and the started audio.
        explicit Run(GameOverTest& test, GameMode mode)
            : output(std::make_shared<OfflineAudioOutput>(24000, 1024)), hubStarted(Prepare(output, hub)), audio(hub),
              random(11u), game(mode, std::make_unique<City>(*test.london, &random, 0, false), &random, false, hub) {}
        // The seed, the new output and the zeroed sync time are all set before the hub starts, so
        // a second Run in the same process begins from the same state as the first. The result is
        // kept in hubStarted for the caller to check.
        static bool Prepare(const std::shared_ptr<OfflineAudioOutput>& out, AudioSystem& h) {
            Engine::Get().Random().Seed(7);
            Engine::Get().SetAudio(out);
            Tonwerk::TWKInfo::SetSyncDspTime(0.0);
            return h.Start(true);
        }
        // The audio output is pumped first, then the hub and the game advance by the same step.
        // Swapping these calls would change what each frame sees.
        void Frame() {
            output->Pump();
            hub.Update(static_cast<float>(Buffer));
            game.Update(static_cast<float>(Buffer));
        }
        // Frames until the clock reaches `time` (or the audio clock runs far past it).
        void RunTo(float time) {
            // Guards against a clock that stops: for a target of 100 the loop gives up once the
            // audio clock is 230 past its present value. It gives up silently, so the caller's
            // expectations have to notice that the time was not reached.
            const double limit = output->DspTime() + static_cast<double>(time) * 2.0 + 30.0;
            while (game.GetCity().Clock().Time() < time && output->DspTime() < limit) {
                Frame();
            }
        }

        // The order of these members matters both ways: destruction runs backwards, so the game
        // goes first, while the randomator, the hub and the output it was built on still exist.
        std::shared_ptr<OfflineAudioOutput> output;
        AudioSystem hub;
        bool hubStarted;
        GameAudioScope audio;
        Randomator random;
        Game game;
    };

    // One game run for `days` game days or until the game-over screen is scheduled.
    Outcome Play(GameMode mode, float days) {
        Outcome outcome;
        // Capturing starts before the Run is built, so lines logged during its construction are
        // included too.
        LogCapture log;
        Run run(*this, mode);
        EXPECT_TRUE(run.hubStarted);
        Game& game = run.game;
        const float end = Clock::CityStartTime + days * Clock::DAY_LENGTH;
        // Counted from the start of the Run's own new output, so unlike in RunTo no current audio
        // time is added.
        const double limit = static_cast<double>(days * Clock::DAY_LENGTH) * 2.0 + 30.0;
        while (game.GetCity().Clock().Time() < end && run.output->DspTime() < limit) {
            run.Frame();
            // Looked at after every frame, so the recorded hour is that of the first frame in
            // which the screen is scheduled.
            if (game.ScheduledScreen() == GameScreen::GameOver) {
                outcome.over = true;
                outcome.hour = static_cast<int>(game.GetCity().Clock().GetAbsoluteHour(0.0f));
                Station* station = game.GetOvercrowdedStation();
                // Without an overcrowded station the id stays -1 and logged stays false, even
                // though over is true.
                if (station) {
                    outcome.stationId = station->Id();
                    outcome.stationType = EnumName(station->Type());
                    outcome.logged =
                        log->IndexOf("Station overflow; game over at station " + outcome.stationType) != -1;
                }
                break;
            }
        }
        outcome.score = game.Score();
        outcome.clockTime = game.GetCity().Clock().Time();
        return outcome;
    }

    std::unique_ptr<CityDefinition> london;
    QuietScreenFactory screens;

private:
    IGameScreenFactory* previousFactory = nullptr;
    std::filesystem::path folder;
    std::string savedRoot;
};

} // namespace

TEST_F(GameOverTest, AClassicGameWithoutLinesEndsAtTheSameStationAndHourOnEveryRun) {
    const Outcome first = Play(GameMode::CLASSIC, 10.0f);
    // Fatal on purpose of the comparison below: two games that never ended would both report -1
    // and match trivially.
    ASSERT_TRUE(first.over) << "no station overcrowded in ten days";
    EXPECT_TRUE(first.logged);
    EXPECT_GE(first.stationId, 0);
    EXPECT_EQ(first.score, 0);
    const Outcome second = Play(GameMode::CLASSIC, 10.0f);
    ASSERT_TRUE(second.over);
    EXPECT_EQ(second.stationId, first.stationId);
    EXPECT_EQ(second.stationType, first.stationType);
    EXPECT_EQ(second.hour, first.hour);
    // The same in every process: nothing of the run depends on the wall clock or the order of the tests.
    EXPECT_EQ(first.stationId, 1);
    // Fixed values catch a shift that both runs of one process would share. Changing the seeds,
    // the frame step or london's data can move them.
    EXPECT_EQ(first.hour, 144);
    std::printf("game over at station %d (%s), absolute hour %d\n", first.stationId, first.stationType.c_str(),
                first.hour);
}

TEST_F(GameOverTest, AZenGameOnTheSameSeedNeverEnds) {
    const Outcome zen = Play(GameMode::ZEN, 10.0f);
    EXPECT_FALSE(zen.over);
    // Shows that the loop ended by reaching the tenth day and not by running into the audio limit,
    // so the game really was played through.
    EXPECT_GE(zen.clockTime, Clock::CityStartTime + 10.0f * Clock::DAY_LENGTH);
    EXPECT_EQ(zen.stationId, -1);
}

TEST_F(GameOverTest, OnlyClassicAndExtremeGamesEndOnAnOvercrowdedStation) {
    const struct {
        GameMode mode;
        bool ends;
    } cases[] = {{GameMode::EXTREME, true}, {GameMode::SANDBOX, false}};
    for (const auto& c : cases) {
        const Outcome outcome = Play(c.mode, 10.0f);
        EXPECT_EQ(outcome.over, c.ends) << EnumName(c.mode);
        EXPECT_EQ(outcome.logged, c.ends) << EnumName(c.mode);
    }
}

TEST_F(GameOverTest, UpgradesAreAwardedAtTheStartOfEachWeekInClassicAndExtremeOnly) {
    const struct {
        GameMode mode;
        int awards; // after two weeks and a day, with no upgrade taken
    } cases[] = {{GameMode::CLASSIC, 2}, {GameMode::EXTREME, 2}, {GameMode::ZEN, 0}, {GameMode::SANDBOX, 0}};
    for (const auto& c : cases) {
        Run run(*this, c.mode);
        // No station may end the game: only the weeks count here.
        run.game.CanStationsOvercrowd = false;
        // Fifteen days pass two week starts, after 7 and 14 days, and stop short of the third at
        // 21.
        run.RunTo(Clock::CityStartTime + 15.0f * Clock::DAY_LENGTH);
        EXPECT_FALSE(run.game.GetOvercrowdedStation()) << EnumName(c.mode);
        EXPECT_EQ(run.game.PendingAssetCount(), c.awards) << EnumName(c.mode);
        // The week counter reaches 2 in all four modes, also in those that award nothing.
        EXPECT_EQ(run.game.LastWeekAwardsProcessed(), 2) << EnumName(c.mode);
    }
}

TEST_F(GameOverTest, AZenRollingScorePastTwoMilestonesAwardsTwoUpgradesInOneFrame) {
    Run run(*this, GameMode::ZEN);
    int deliverySounds = 0;
    const int listener = run.hub.AddAudioEventListener([&](const std::shared_ptr<AudioEvent>&) { ++deliverySounds; },
                                                       AudioEventFilter(AudioEventType::ScoreMilestone));
    run.RunTo(Clock::CityStartTime + 1.0f);
    EXPECT_EQ(run.game.NextMilestone(), 5);
    EXPECT_EQ(run.game.PreviousMilestone(), 0);
    // All ten points arrive between two frames, so the next frame finds the milestones at 5 and 10
    // both passed and has to handle them together.
    for (int i = 0; i < 10; ++i) {
        run.game.IncreaseScore();
    }
    run.Frame();
    EXPECT_EQ(run.game.NextMilestoneIndex(), 2);
    EXPECT_EQ(run.game.NextMilestone(), 15);
    EXPECT_EQ(run.game.PreviousMilestone(), 10);
    EXPECT_EQ(run.game.PendingAssetCount(), 2);
    // The milestones reached less the locomotives taken so far (london's starting ones count as taken), never
    // below none.
    const Veldra::AssetDatabase& assets = run.game.Assets();
    const int taken = assets.GetChosenAssets(AssetType::Locomotive) + assets.GetChosenAssets(AssetType::Shinkansen) +
                      assets.GetChosenAssets(AssetType::Tram);
    // With one locomotive taken, 2 - 1 leaves 1 pending; with three taken the difference is -1 and
    // is held at 0.
    EXPECT_EQ(run.game.PendingLocomotiveCount(), std::max(0, 2 - taken));
    EXPECT_EQ(deliverySounds, 0);
    // The listener refers to the local counter, which is destroyed before run, so it is removed
    // while the counter still exists.
    run.hub.RemoveAudioEventListener(listener);
}

TEST_F(GameOverTest, EveryClassicDeliverySoundsAndAFinishedGameIsRecordedOnce) {
    Run run(*this, GameMode::CLASSIC);
    Profile& profile = Profile::Instance();
    const CityProfile before = profile.GetCityProfile("london");
    // The profile is shared by the whole process and finishing the game adds to london's
    // statistics. Restoring in a destructor also covers an early return from the test.
    struct Restore {
        CityProfile saved;
        ~Restore() { Profile::Instance().GetCityProfile("london") = saved; }
    } restore{before};
    int deliverySounds = 0;
    const int listener = run.hub.AddAudioEventListener([&](const std::shared_ptr<AudioEvent>&) { ++deliverySounds; },
                                                       AudioEventFilter(AudioEventType::ScoreMilestone));
    run.RunTo(Clock::CityStartTime + 1.0f);
    for (int i = 0; i < 3; ++i) {
        run.game.IncreaseScore();
    }
    run.Frame();
    EXPECT_EQ(deliverySounds, 3);
    const int totalBefore = profile.GetCityProfile("london").GetStatistics(GameMode::CLASSIC).TotalTrips();
    run.game.SetIsOver(true);
    // The repeated call must not record the game again: the total below grows by 3, not 6. The
    // delivery that follows no longer counts either, and the score stays at 3.
    run.game.SetIsOver(true);
    run.game.IncreaseScore();
    EXPECT_EQ(run.game.Score(), 3);
    EXPECT_EQ(profile.GetCityProfile("london").GetStatistics(GameMode::CLASSIC).TotalTrips(), totalBefore + 3);
    run.hub.RemoveAudioEventListener(listener);
}

TEST_F(GameOverTest, TheGameRecordsARowAtItsStartAndAtEveryNewDayAndDumpsThemToTheDataFolder) {
    GlobalStateGuard guard;
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("quelmir-gamestatistics-" + std::to_string(::getpid()));
    // The folder name carries the process id, which the system can reuse, so leftovers of an
    // earlier process are cleared first.
    std::filesystem::remove_all(data);
    Engine::Get().GetStorage().SetFolder(data.string());
    // Declared before run, so the folder is deleted only after the game is gone.
    struct Cleanup {
        std::filesystem::path path;
        ~Cleanup() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } cleanup{data};

    Run run(*this, GameMode::CLASSIC);
    run.game.CanStationsOvercrowd = false;
    const GameStatistics& statistics = run.game.Statistics();
    // This is the index of the latest day, not the number of rows: row 0 can already be read while
    // it returns 0.
    EXPECT_EQ(statistics.GetNumDays(), 0);
    const float openAtStart = statistics.GetStatistic(Statistic::TOTAL_STATIONS, 0);
    EXPECT_GT(openAtStart, 0.0f);
    run.RunTo(Clock::CityStartTime + 3.0f * Clock::DAY_LENGTH);
    // Started at 05:00 of day 0: days 1, 2 and 3 have begun.
    EXPECT_EQ(statistics.GetNumDays(), 3);
    EXPECT_GE(statistics.GetStatistic(Statistic::TOTAL_STATIONS, 3), openAtStart);
    EXPECT_GT(statistics.GetStatistic(Statistic::TOTAL_PASSENGERS, 3), 0.0f);
    // No lines: no trips, and both trip averages are 0.
    for (int day = 0; day <= 3; ++day) {
        EXPECT_FLOAT_EQ(statistics.GetStatistic(Statistic::TRIPS, day), 0.0f);
        EXPECT_FLOAT_EQ(statistics.GetStatistic(Statistic::AVERAGE_TRIP_DISTANCE, day), 0.0f);
        EXPECT_FLOAT_EQ(statistics.GetStatistic(Statistic::AVERAGE_NUM_TRANSFERS, day), 0.0f);
    }

    EXPECT_EQ(run.game.DumpStatistics(), "quelmir-statistics.csv");
    const auto text = Engine::Get().GetStorage().ReadText("quelmir-statistics.csv", 1 << 20);
    ASSERT_TRUE(text);
    // One header line and four rows, for days 0 to 3, each ending in a newline.
    EXPECT_EQ(std::count(text->begin(), text->end(), '\n'), 1 + 4);
    EXPECT_EQ(*text, statistics.ToCsv());

    // The reference taken earlier is still used here, so a restart resets the same statistics
    // object.
    run.game.Restart();
    EXPECT_EQ(statistics.GetNumDays(), 0);
}

TEST_F(GameOverTest, AWeeklyOfferWithNoScreenToAnswerItDoesNotHoldTheGame) {
    // With a screen in the offer's slot the week opens it; with none the awards wait and the game plays on, so
    // that a later game over can still show.
    for (const bool withScreens : {true, false}) {
        GameScreens::InstallFactory(withScreens ? &screens : nullptr);
        Run run(*this, GameMode::CLASSIC);
        run.game.CanStationsOvercrowd = false;
        // Eight days contain a single week start, hence one award in both passes.
        run.RunTo(Clock::CityStartTime + 8.0f * Clock::DAY_LENGTH);
        EXPECT_EQ(run.game.PendingAssetCount(), 1) << withScreens;
        EXPECT_EQ(run.game.Screen(), withScreens ? GameScreen::NewAsset : GameScreen::None);
        EXPECT_FALSE(run.game.IsLocked());
    }
    // The last pass left no factory installed, so the fixture's own is put back.
    GameScreens::InstallFactory(&screens);
}
